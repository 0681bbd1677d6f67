/*
 * Holds the table of targets and runs one of them on one input, turning failed googletest
 * assertions into strings. RunFuzzInput() makes a new scratch folder, runs the target under a
 * reporter that intercepts its assertions, then drops the folder; FuzzScratchFolder() gives the
 * same folder to the target meanwhile. PrepareFuzzing() comes before the first run.
 */
#include "FuzzTarget.h"

#include "platform/Locale.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>

// The targets, each defined in its own file under targets/.
extern const TFuzzTarget CollectionFilesTarget, ElementRecordsTarget, HtmlFilterTarget, HtmlTextTarget,
    IniFileTarget, MailboxTarget, MailTextTarget, MimeTarget, QATextTarget, RepetitionHistoryTarget, RtfTarget,
    ScheduleFileTarget, SleepSpreadsheetTarget, SleepTimelineTarget, SubsetFileTarget, TasklistFileTarget,
    CollectionTextTarget, TransferTextTarget, TranslationFileTarget, XmlImportTarget, XmlSyncTarget;

const QList<const TFuzzTarget *> &FuzzTargets()
{
    // FindFuzzTarget() searches only this list, so a new target needs an entry here besides its
    // extern declaration above.
    static const QList<const TFuzzTarget *> targets = {
        &CollectionFilesTarget, &CollectionTextTarget,   &ElementRecordsTarget,    &HtmlFilterTarget,
        &HtmlTextTarget,        &IniFileTarget,          &MailboxTarget,          &MailTextTarget,          &MimeTarget,
        &QATextTarget,          &RepetitionHistoryTarget, &RtfTarget,              &ScheduleFileTarget,
        &SleepSpreadsheetTarget, &SleepTimelineTarget,   &SubsetFileTarget,        &TasklistFileTarget,
        &TransferTextTarget,    &TranslationFileTarget,  &XmlImportTarget,         &XmlSyncTarget,
    };
    return targets;
}

const TFuzzTarget *FindFuzzTarget(const QString &name)
{
    for (const TFuzzTarget *target : FuzzTargets())
        if (name == QLatin1String(target->Name))
            return target;
    return nullptr;
}

namespace {

std::unique_ptr<QTemporaryDir> &scratch()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

} // namespace

void PrepareFuzzing()
{
    if (!QCoreApplication::instance()) {
        // QApplication keeps references to argc and argv, so they are static to outlive this call.
        static int argc = 1;
        static char name[] = "quorvalen_fuzz";
        static char *argv[] = {name, nullptr};
        // Qt reads the platform when the application object is constructed, so this must be set
        // before.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    ForceUsEnglishFormatting();
}

QString FuzzScratchFolder()
{
    std::unique_ptr<QTemporaryDir> &dir = scratch();
    // Outside a run there may be no folder yet, so one is made on demand.
    if (!dir)
        dir = std::make_unique<QTemporaryDir>();
    return dir->path();
}

QStringList RunFuzzInput(const TFuzzTarget &target, const QByteArray &input)
{
    // Each input starts from an empty scratch folder.
    scratch() = std::make_unique<QTemporaryDir>();
    testing::TestPartResultArray results;
    {
        // Every box the reader shows is answered (with Ok, or Yes).
        TMessageRecorder boxes;
        // The reporter lives only in this block: leaving it restores the previous reporter before
        // the results are read. Failures on other threads are not intercepted.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        target.Run(input);
    }
    QStringList broken;
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult &r = results.GetTestPartResult(i);
        // Holds for fatal and non-fatal failures alike; successes and skips are passed over.
        if (r.failed())
            broken << QStringLiteral("%1:%2: %3")
                          .arg(QString::fromUtf8(r.file_name() ? r.file_name() : "?"))
                          .arg(r.line_number())
                          .arg(QString::fromUtf8(r.message()));
    }
    scratch().reset();
    return broken;
}
