#pragma once
// One tasklist: its task records in <name>.dat (57-byte records, appended
// only; a deleted task keeps its record with ElementNo and DescriptionPtr 0)
// and its order by priority in <name>.ptr (an on-disk queue of 32-bit task
// positions). A record that is not in the queue is no task of the list.
// Task descriptions are members of the collection's text registry, used by
// the task's element.
#include "planning/Deadlines.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QFile;
class TQueue;

inline constexpr int TaskRecordSize = 57;

struct TTaskInfo {
    int32_t ElementNo = 0;
    int32_t DescriptionPtr = 0;
    TDateTime IntroductionDate = 0;
    double Unused = 0;
    double Value = 0;
    double Time = 0;
    TDateTime Deadline = 0;
    uint8_t DeadlineFunction = dfNone;
    TDateTime HalfTime = 0; // at byte 49, unaligned
    bool operator==(const TTaskInfo &) const = default;
};

QByteArray WriteTaskRecord(const TTaskInfo &info);
// The record's priority parameters as stored (no normalisation).
TTaskParams TaskParamsOf(const TTaskInfo &info);
TTaskInfo ReadTaskRecord(const QByteArray &bytes);

// What a new task starts with.
struct TNewTask {
    int ElementNo = 0;
    double Value = 0;
    double Time = 0;
    QString Description;
};

enum TExportOptions : uint8_t { exDescriptions, exPriorities, exFull };
enum TListFormat : uint8_t { AsText, AsHTML };

// A number typed into a task's cell or a tasklist's default ("," or "."
// as the decimal point); false when the text is no number.
bool ReadTaskNumber(const QString &text, double &value);
// The sort key of a task: its priority to 0.001, a task without value first.
int32_t TaskSortOrdinal(double priority, double value);
// The text export's line of a task.
QString TaskTextLine(double priority, double value, double time, const QString &description);

class TTasklist {
public:
    // Opens the tasklist at path (without extension), creating empty files
    // when <path>.dat does not exist.
    explicit TTasklist(const QString &path);
    virtual ~TTasklist();
    TTasklist(const TTasklist &) = delete;
    TTasklist &operator=(const TTasklist &) = delete;

    const QString &Path() const { return TaskFilename; }

    // Nesting without a counter: only the call that opened closes.
    void OpenTaskFiles(bool &shut);
    void CloseTaskFiles(bool shut);
    int TaskInfoSize();
    bool WrongPosit(int posit);

    virtual int AddTask(const TNewTask &task);
    virtual int GetNextTask();
    virtual bool GetTaskInfo(int posit, TTaskInfo &info);
    virtual void SetTaskInfo(int posit, const TTaskInfo &info);
    bool GetTaskParams(int posit, TTaskParams &params);
    // Value and Time always; Deadline and HalfTime unless -1; the function
    // unless dfIgnore. Sets the element's ordinal to the task's priority.
    void SetTaskParams(int posit, const TTaskParams &params);
    virtual bool TaskExists(int taskNo);
    QString GetDescription(int taskNo);
    virtual int SetDescription(int taskNo, const QString &description);
    virtual int GetDescriptionPtr(int posit);
    int GetTaskElement(int taskNo);
    virtual void Delete(int posit);
    double GetTaskPriority(int posit);
    int FindPosition(double priority);
    void SortTasks();
    void RecoverTasklist();
    // Asks the HTML options itself; false when cancelled.
    bool ExportList(const QString &fileName, TListFormat format);
    // The HTML page with the given options.
    void ExportHTML(const QString &fileName, TExportOptions options);
    void ImportTaskText(QString fileName, int &lines, int &newTasks);

    // The order by priority (position 1 first).
    virtual TQueue *Tasks() { return FTasks.get(); }

protected:
    // For tasklists kept elsewhere (test doubles): no files.
    struct TDetached {};
    TTasklist(const QString &path, TDetached);

private:
    void CreateTasklistFiles();
    TTaskInfo ReadRecord(int posit);
    void WriteRecord(int posit, const TTaskInfo &info);
    bool ImportTaskLine(QString line, int &newTasks);
    QString TaskAtPosText(int p);

    QString TaskFilename;
    std::unique_ptr<TQueue> FTasks;
    std::unique_ptr<TQueue> Titles;
    std::unique_ptr<QFile> TaskInfoFile;
    bool TaskFilesOpened = false;
};

// Adds the task of an imported or transferred element to the named tasklist
// (created when missing), which becomes current.
void IntegrateTask(int elementNo, const QString &tasklistName, const QString &description, double value,
                   double time);
