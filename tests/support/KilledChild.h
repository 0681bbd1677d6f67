#pragma once
// A child process that works on a collection and is killed at a moment the
// parent chooses, for tests that show a kill loses nothing and the next open
// puts the collection right.
#include <QByteArray>
#include <QList>

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Tells the parent one line through out; a child whose parent stopped
// listening ends.
inline void TellParent(int out, const QByteArray &line)
{
    const QByteArray text = line + '\n';
    if (write(out, text.constData(), size_t(text.size())) != text.size())
        _exit(2);
}

// Forks a child that runs work(out), which tells the parent what it does
// (TellParent) and never returns by itself. The parent hands each line to
// take until take returns false, waits pause, kills the child with SIGKILL
// and hands take the lines the child wrote before it died (their answers do
// not count). True when the child died of the kill; false when it ended by
// itself or could not be started.
inline bool RunChildAndKill(const std::function<void(int out)> &work,
                            const std::function<bool(const QByteArray &line)> &take,
                            std::chrono::microseconds pause)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        work(fds[1]);
        _exit(4);
    }
    close(fds[1]);
    QByteArray input;
    bool more = true;
    // Hands on the whole lines read; false at the end of the pipe.
    const auto readSome = [&] {
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            return false;
        input.append(buffer, n);
        for (qsizetype end; (end = input.indexOf('\n')) >= 0; input.remove(0, end + 1))
            if (!take(input.left(end)))
                more = false;
        return true;
    };
    while (more && readSome()) {
    }
    std::this_thread::sleep_for(pause);
    kill(child, SIGKILL);
    int status = 0;
    const bool waited = waitpid(child, &status, 0) == child;
    while (readSome()) {
    }
    close(fds[0]);
    return waited && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Forks a child that runs work(out), telling the parent what it does
// (TellParent), and ends when work returns; the lines it told, and whether it
// ended normally with status 0 (in exited).
inline QList<QByteArray> RunChild(const std::function<void(int out)> &work, bool &exited)
{
    exited = false;
    QList<QByteArray> lines;
    int fds[2];
    if (pipe(fds) != 0)
        return lines;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return lines;
    }
    if (child == 0) {
        close(fds[0]);
        work(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    QByteArray input;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        input.append(buffer, n);
    close(fds[0]);
    int status = 0;
    exited = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (const QByteArray &line : input.split('\n'))
        if (!line.isEmpty())
            lines << line;
    return lines;
}
