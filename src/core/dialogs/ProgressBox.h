#pragma once
// The progress box: the non-modal window that long operations show while they
// run (the activity, a bar with the percentage done, counts, elapsed, expected
// and remaining time, memory use, an error count, a message line and Cancel),
// with an optional report file reports/<name>.txt in the open collection's
// folder. A box opened as the message sink turns every error and information
// report of any code into a line of its report until it is freed.
//
// The operation drives it: Show with a total, ShowDone as work proceeds (the
// display is refreshed at most every half second; painting and timers run
// meanwhile while keys, clicks and the program's own messages wait), Break to
// learn whether the user pressed Esc or clicked Cancel, Report for events, and
// delete at the end, which closes the report and opens it for the user when it
// holds errors or when asked to.
//
// Report files are UTF-8 text with CR LF line ends (see TextFiles.h): a
// header when the box is shown, one line per event (errors in a numbered
// banner), and a closing summary.
#include "core/Messages.h"
#include "core/numeric/Stopwatch.h"
#include "platform/DateTime.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

class QFile;
class QFrame;
class QLabel;
class QPushButton;

class TProgressBox : public QDialog, public TMessageSink {
    Q_OBJECT
public:
    explicit TProgressBox(QWidget *parent = nullptr);
    // Closes the report (opening it for the user when wanted), clears the
    // message sink when it is this box and the global ProgressBox when it
    // names it; all under the activation lock.
    ~TProgressBox() override;

    // Controls.
    QWidget *PaintBox1;
    QLabel *ReportLabel;
    QLabel *Passed_, *ToDo_, *Total_, *Passed, *ToDo, *Total;
    QFrame *Panel2;
    QLabel *TimePassed_, *TimeLeft_, *TimeExpected_, *TimePassed, *TimeLeft, *TimeExpected;
    QLabel *CountLabel, *CountValue, *MemoryLabel, *Memory;
    QPushButton *Cancel;

    // Fields.
    TDateTime StartTime = 0;      // when the box was shown with a report
    TDateTime LastTime = 0;       // when the display was last refreshed
    TStopWatch ProgressStopWatch; // elapsed time of the activity, started by Show
    QString ReportFileName;       // the open report; empty: none
    TDateTime LastMsgUpdate = 0;  // when MsgUpdate last showed a message
    TDateTime LastPaint = 0;      // when a message was last painted at once
    int64_t Errors = 0;           // error lines reported so far
    int64_t TotalItems = 0;       // the activity's total; 0: none
    int64_t InternalDone = 0;     // the count last shown
    bool Quit = false;            // the user asked to stop; never reset
    bool AlwaysInspectReport = false;

    // Shows the box, centred on the work area and moved 15 pixels right and
    // 110 down for every other box in existence; writes the report's header.
    void Show(const QString &Activity, int64_t Tot);
    // The total, shown with thousands separators ("Searching" for 0).
    void SetTotal(int64_t Tot);
    // RealDone units are done (the whole part counts). A count beyond the
    // total is reported once and becomes the total.
    void ShowDone(double RealDone);
    void AddDone(int64_t NewDone);
    // True when the user wants to stop: Esc pressed or Cancel clicked, now or
    // before. Enables Cancel.
    bool Break();
    // The message line: shortened to 120 characters on one line.
    void Msg(const QString &S);
    // Msg only when more than T seconds passed since MsgUpdate last showed one.
    void MsgUpdate(const QString &S, double T);
    // The count pair shows Name and Text; a Text hides the memory pair.
    void MsgExtra(const QString &Name, const QString &Text);
    void ShowCount(const QString &S, int64_t N);

    // Opens reports/<Name>.txt. An existing report that is to be appended to
    // asks whether to delete it first (Cancel: no report, false).
    bool OpenReportFile(const QString &Name, bool Appending);
    // OpenReportFile, the box as the message sink when MakeSink, then Show.
    bool ShowWithReportExt(const QString &Activity, const QString &ReportName, int64_t Tot, bool Appending,
                           bool MakeSink);
    // The same, and AlwaysInspectReport := Inspect.
    bool ShowWithReportExt2(const QString &Activity, const QString &ReportName, int64_t Tot, bool Appending,
                            bool MakeSink, bool Inspect);
    // A new report named after the activity; not the sink.
    void ShowFileReport(const QString &Activity, int64_t Tot);
    // A new report named after the activity, the box as the sink, and the
    // report opened at the end in any case.
    bool ShowDisplayReport(const QString &Activity, int64_t Tot);

    // A line of the report (an error line counts and gets a banner), shown as
    // the message. The message sink's entry.
    void Report(const QString &S, bool Error) override;
    void ReportExt(const QString &S, bool Error, bool Show);
    // Everything written so far is on disk after it.
    void FlushReport();
    // Writes the closing lines and closes the report; opens it for the user
    // when it holds errors or AlwaysInspectReport, unless a collection upgrade
    // is pending.
    void CloseReportFile();

    // Progress boxes in existence.
    static int Count();

protected:
    bool event(QEvent *e) override;
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    friend class TProgressBar;
    void PaintBar(QWidget *bar);
    // Writes one line; a failed write ends the report.
    void WriteLine(const QString &text);
    QString Caption() const;
    // CountLabel still names errors.
    bool CountsErrors() const;
    // Paints the box at once, at most every tenth of a second: a message
    // given sooner is painted with the next refresh (operations that report
    // every element would otherwise spend their time drawing text).
    void paintMessage();

    std::unique_ptr<QFile> FReportFile;
    bool FBarBlank = true; // the bar shows white until the first refresh
};

// The box of the operation that runs (cleared when that box is destroyed).
extern TProgressBox *ProgressBox;
