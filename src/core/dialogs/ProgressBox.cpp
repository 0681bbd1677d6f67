/*
 * Shows how far a long operation has come and can write a text report of it. The operation runs on
 * the same thread: it calls one of the Show methods, then ShowDone, Msg or Report as it works, and
 * asks Break whether to stop. Cancel, Esc and a close request just set the shared Quit flag; the
 * operation has to notice it and free the box. A report must be opened before Show, which writes
 * its heading, and the destructor writes its closing summary. Screen updates are limited by time,
 * so frequent calls stay cheap.
 */
#include "core/dialogs/ProgressBox.h"
#include "core/Shell.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/InterfaceState.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "core/SystemInfo.h"
#include "platform/EventHold.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

TProgressBox *ProgressBox = nullptr;

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr double kRefreshInterval = 0.5 / 86400; // half a second, in days
constexpr double kPaintInterval = 0.1 / 86400;   // a tenth of a second, in days

// The number of boxes alive, raised at the end of the constructor and lowered in the destructor.
// Show uses it to keep several boxes from covering each other.
int gBoxCount = 0;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

} // namespace

// The bar across the top of the box.
class TProgressBar : public QWidget {
public:
    TProgressBar(TProgressBox *box, QWidget *parent) : QWidget(parent), FBox(box) {}

protected:
    // The bar has no numbers of its own and lets its box do the drawing.
    void paintEvent(QPaintEvent *) override { FBox->PaintBar(this); }

private:
    TProgressBox *FBox;
};

// With customised window hints and just a title bar requested, the window gets no close button.
// Without a given parent the main form is used.
TProgressBox::TProgressBox(QWidget *parent)
    : QDialog(parent ? parent : MainForm(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressBox"));
    setWindowTitle(QStringLiteral("Progress"));
    // Not modal, since the box accompanies work that is already running instead of waiting for an
    // answer.
    setModal(false);
    QFont mainFont;
    if (Services().MainWindow().MainFont(mainFont))
        setFont(mainFont);

    PaintBox1 = new TProgressBar(this, this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setFixedHeight(24);

    ReportLabel = makeLabel(this, "ReportLabel", QStringLiteral("Please wait ..."));
    ReportLabel->setFrameShape(QFrame::Panel);
    ReportLabel->setFrameShadow(QFrame::Sunken);
    ReportLabel->setMinimumWidth(420);

    Passed_ = makeLabel(this, "Passed_", QStringLiteral("Passed"));
    ToDo_ = makeLabel(this, "ToDo_", QStringLiteral("To do"));
    Total_ = makeLabel(this, "Total_", QStringLiteral("Total"));
    Passed = makeLabel(this, "Passed", QString(), Qt::AlignRight);
    ToDo = makeLabel(this, "ToDo", QString(), Qt::AlignRight);
    Total = makeLabel(this, "Total", QStringLiteral("Searching"), Qt::AlignRight);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    TimePassed_ = makeLabel(Panel2, "TimePassed_", QStringLiteral("Time passed"));
    TimeLeft_ = makeLabel(Panel2, "TimeLeft_", QStringLiteral("Time left"));
    TimeExpected_ = makeLabel(Panel2, "TimeExpected_", QStringLiteral("Time expected"));
    TimePassed = makeLabel(Panel2, "TimePassed", FormatTimeSpan(0), Qt::AlignRight);
    TimeLeft = makeLabel(Panel2, "TimeLeft", FormatTimeSpan(0), Qt::AlignRight);
    TimeExpected = makeLabel(Panel2, "TimeExpected", FormatTimeSpan(0), Qt::AlignRight);
    auto *times = new QGridLayout(Panel2);
    times->addWidget(TimePassed_, 0, 0);
    times->addWidget(TimePassed, 0, 1);
    times->addWidget(TimeLeft_, 1, 0);
    times->addWidget(TimeLeft, 1, 1);
    times->addWidget(TimeExpected_, 2, 0);
    times->addWidget(TimeExpected, 2, 1);

    CountLabel = makeLabel(this, "CountLabel", QStringLiteral("Errors:"));
    CountValue = makeLabel(this, "CountValue", QStringLiteral("0"), Qt::AlignRight);
    MemoryLabel = makeLabel(this, "MemoryLabel", QStringLiteral("Memory use:"));
    Memory = makeLabel(this, "Memory", QString(), Qt::AlignRight);

    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    // Stays disabled until the first call of Break, because an operation that does not ask Break
    // cannot be cancelled.
    Cancel->setEnabled(false);
    // Keeps the dialog from making this its default button, which Enter would press.
    Cancel->setAutoDefault(false);
    Cancel->setCursor(Qt::ArrowCursor);
    // The click only raises the flag; the work goes on until the operation next looks at it.
    connect(Cancel, &QPushButton::clicked, this, [this] { Quit = true; });

    auto *counts = new QGridLayout;
    counts->addWidget(Passed_, 0, 0);
    counts->addWidget(Passed, 0, 1);
    counts->addWidget(ToDo_, 1, 0);
    counts->addWidget(ToDo, 1, 1);
    counts->addWidget(Total_, 2, 0);
    counts->addWidget(Total, 2, 1);

    auto *extra = new QGridLayout;
    extra->addWidget(CountLabel, 0, 0);
    extra->addWidget(CountValue, 0, 1);
    extra->addWidget(MemoryLabel, 1, 0);
    extra->addWidget(Memory, 1, 1);
    extra->addWidget(Cancel, 2, 0, 1, 2, Qt::AlignRight);

    auto *middle = new QHBoxLayout;
    middle->addLayout(counts, 1);
    middle->addWidget(Panel2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PaintBox1);
    layout->addWidget(ReportLabel);
    layout->addLayout(middle);
    layout->addLayout(extra);
    setCursor(Qt::WaitCursor);
    // Sized once from the initial texts, so later messages do not make the window jump.
    setFixedSize(sizeHint());

    ++gBoxCount;
}

TProgressBox::~TProgressBox()
{
    bool changed = false;
    SuppressHints(true, changed);
    // Two separate blocks, so that a failure while closing the report does not stop the count and
    // the global pointer from being put right. Exceptions are caught because one leaving a
    // destructor would end the program.
    try {
        CloseReportFile();
        // Another box may have become the sink since, so it is removed only if it is this one.
        if (MessageSink() == this)
            SetMessageSink(nullptr);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error freeing progress box"), &e);
    }
    try {
        --gBoxCount;
        // The global pointer may name a different box; it is cleared only when it would be left
        // dangling.
        if (ProgressBox == this)
            ProgressBox = nullptr;
        Services().MainWindow().FormDestroyed(this);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error disposing of progress box"), &e);
    }
    RestoreHints(changed);
}

int TProgressBox::Count()
{
    return gBoxCount;
}

bool TProgressBox::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        raise();
        update();
    }
    return QDialog::event(e);
}

// Esc that reaches the box, and a close request, stop the activity; the box
// stays until its operation frees it.
void TProgressBox::reject()
{
    Quit = true;
}

void TProgressBox::closeEvent(QCloseEvent *e)
{
    // The request is always refused, since the operation still uses the box. Only a request from
    // the window system raises Quit; a close() made by the program's own code has no effect.
    e->ignore();
    if (e->spontaneous())
        Quit = true;
}

QString TProgressBox::Caption() const
{
    return windowTitle();
}

// The count row can be renamed by MsgExtra or ShowCount to show something else. This test of its
// label keeps the error count from overwriting that value.
bool TProgressBox::CountsErrors() const
{
    return UpperCase(CountLabel->text()).contains(QStringLiteral("ERROR"));
}

void TProgressBox::Show(const QString &Activity, int64_t Tot)
{
    try {
        bool changed = false;
        SuppressHints(true, changed);
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // The other boxes alive shift this one: the second appears 15 pixels to the right of the
        // centred position and 110 below it, the third 30 and 220.
        const int others = gBoxCount - 1;
        move(area.x() + (area.width() - width()) / 2 + 15 * others,
             area.y() + (area.height() - height()) / 2 + 110 * others);
        show();
        raise();
        RestoreHints(changed);

        SetTotal(Tot);
        setWindowTitle(Activity);
        ReportLabel->setText(Activity);
        // Leaves the bar plain white, without a percentage, until the first ShowDone that
        // refreshes the display.
        FBarBlank = true;
        PaintBox1->update();
        ProgressStopWatch.Start();
        Memory->setText(FreeHeapText());

        // The heading goes only to a report opened earlier; one opened after Show would lack it.
        if (FReportFile) {
            StartTime = LastTime = Now();
            WriteLine(QStringLiteral("Quorvalen Report"));
            WriteLine(QStringLiteral("   Activity: ") + Activity);
            WriteLine(QStringLiteral("   Collection: ") + Services().Collection().DatabasePath());
            WriteLine(QStringLiteral("   Date: ") + FormatDateTime(QStringLiteral("dddddd, tt"), StartTime));
            WriteLine(QStringLiteral("   ") + Services().MainWindow().GetBuildString());
            WriteLine(QString());
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying progress box"), &e);
    }
}

// Zero stands for a total that is not known yet, as while the operation is still counting its
// items.
void TProgressBox::SetTotal(int64_t Tot)
{
    TotalItems = Tot;
    Total->setText(Tot == 0 ? QStringLiteral("Searching") : FormatThousands(double(Tot)));
}

void TProgressBox::ShowDone(double RealDone)
{
    try {
        // Makes the conversion to an integer well defined: NaN and infinities count as 0, and the
        // limits of 9e18 lie inside the 64-bit range.
        const int64_t done = std::isfinite(RealDone) ? int64_t(Trunc(std::clamp(RealDone, -9e18, 9e18))) : 0;
        // Going past the total is reported and the total is raised to match, so the fraction stays
        // within 1 and the same amount is not reported again. An unknown total of 0 falls under
        // this too, so a total has to be set before a positive amount is shown.
        if (TotalItems < done) {
            ErrorMsg(QStringLiteral("Executing operations beyond the activity range") + CRLF
                     + QStringLiteral("   Operations done: ") + FormatThousands(double(done)) + CRLF
                     + QStringLiteral("   Expected maximum: ") + FormatThousands(double(TotalItems)) + CRLF
                     + QStringLiteral("   Activity: ") + Caption());
            SetTotal(done);
        }
        // A clock set back since the last refresh does not hold the display.
        const TDateTime now = Now();
        // At most two refreshes a second; calls in between return before touching the labels, so
        // ShowDone can be called for every item.
        if (now >= LastTime && now - LastTime < kRefreshInterval)
            return;

        raise();
        LastTime = now;
        InternalDone = done;
        FBarBlank = false;
        Passed->setText(QString::number(done));
        ToDo->setText(QStringLiteral("      ") + QString::number(TotalItems - done));
        TimePassed->setText(ProgressStopWatch.GetTimeStr());
        try {
            const double elapsed = ProgressStopWatch.GetTime();
            // Assumes a steady pace. With 200 of 1000 items done in 10 seconds, 10 / 200 * 1000
            // gives 50 seconds expected and 40 left. Nothing done yet gives 0, which avoids
            // dividing by zero.
            const double expected = done == 0 ? 0 : elapsed / double(done) * double(TotalItems);
            TimeExpected->setText(FormatTimeSpan(expected));
            TimeLeft->setText(FormatTimeSpan(std::max(0.0, expected - elapsed)));
            Memory->setText(FreeHeapText());
            if (Errors > 0 && CountsErrors())
                CountValue->setText(QString::number(Errors));
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error testing progress time") + CRLF
                            + QStringLiteral("Check for availability of memory"),
                        &e);
        }
        // Painted at once, because the working operation may not return to the event loop for a
        // long time and a queued update would wait until then.
        PaintBox1->repaint();
        try {
            // Lets waiting input through, so a click on Cancel can set Quit here, between two
            // calls of Break.
            SafeProcessMessages(kmKeyboard | kmMouse | kmUser);
        } catch (const std::exception &) {
            ErrorMsg(QStringLiteral("Error processing messages during a progress update"));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating progress"), &e);
    }
}

void TProgressBox::AddDone(int64_t NewDone)
{
    ShowDone(double(InternalDone + NewDone));
}

// Asked repeatedly by the operation. Once it has answered true it keeps doing so, because Quit is
// not lowered here and is tested first.
bool TProgressBox::Break()
{
    if (Quit)
        return true;
    try {
        // The operation has now shown that it asks, so cancelling has an effect and the button can
        // be offered.
        Cancel->setEnabled(true);
        if (EscPressed()) {
            Quit = true;
            return true;
        }
        // The waiting mouse input is taken up to a left-button press on
        // Cancel; what comes after it waits on.
        bool clicked = false;
        // Other kinds of event take their normal course, while mouse events are examined here. The
        // press on Cancel is itself discarded, so the button's own click signal does not follow
        // from it; the local flag sets Quit instead.
        TEventHold hold(ecAll, ecAll, [this, &clicked](QObject *receiver, QEvent *event, unsigned cls) {
            if (cls != ecMouse)
                return THoldAction::Default;
            if (clicked)
                return THoldAction::Keep;
            if (event->type() == QEvent::MouseButtonPress
                && static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton
                && EventTargetWidget(receiver, event) == Cancel)
                clicked = true;
            return THoldAction::Discard;
        });
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        hold.Release();
        if (clicked)
            Quit = true;
        return clicked;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error at ProgressBox.Break"), &e);
        // A failure here counts as a request to stop, so the operation does not run on with no
        // working way to interrupt it.
        Quit = true;
        return true;
    }
}

void TProgressBox::Msg(const QString &S)
{
    try {
        // ShortenAndTrim works in place, hence the copy; the caller's text stays whole, which
        // matters to ReportExt when it also writes it to the report.
        QString text = S;
        ShortenAndTrim(text, 120);
        ReportLabel->setText(QStringLiteral(" ") + text);
        paintMessage();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying progress message"), &e);
    }
}

void TProgressBox::MsgUpdate(const QString &S, double T)
{
    const TDateTime now = Now();
    // T is in seconds and the clock in days, hence the factor 86400. With T = 2, a text arriving
    // 1.5 seconds after the last one shown is dropped, not kept for later. A clock set back lets
    // the message through.
    if (now >= LastMsgUpdate && (now - LastMsgUpdate) * 86400 <= T)
        return;
    LastMsgUpdate = now;
    Msg(S);
}

void TProgressBox::MsgExtra(const QString &Name, const QString &Text)
{
    CountLabel->setText(Name);
    CountValue->setText(Text);
    // A non-empty text takes over this part of the box and hides the memory row; an empty one
    // brings that row back.
    MemoryLabel->setVisible(Text.isEmpty());
    Memory->setVisible(Text.isEmpty());
}

void TProgressBox::ShowCount(const QString &S, int64_t N)
{
    try {
        // In a loop with the same caption, only the number is renewed.
        if (CountLabel->text() != S)
            CountLabel->setText(S);
        CountValue->setText(FormatThousands(double(N)));
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error updating progress count"));
    }
}

// True means that the report is ready for writing. A non-empty ReportFileName marks a report in
// use, so a second call is refused until CloseReportFile has run or the report has been given up.
bool TProgressBox::OpenReportFile(const QString &Name, bool Appending)
{
    if (!ReportFileName.isEmpty()) {
        ErrorMsg(QStringLiteral("OpenReportFile called twice in TProgressBox"));
        return false;
    }
    const QString collection = Services().Collection().DatabasePath();
    const QString folder = collection + QStringLiteral("/reports");
    try {
        // Without an open collection there is no reports folder to write to.
        if (collection.isEmpty())
            throw EFCreateError(QStringLiteral("No collection is open"));
        QString name = Name;
        MakeValidFileName(name);
        if (!ForceFolder(folder, false))
            throw EFCreateError(QStringLiteral("Cannot create the folder"));
        const QString file = folder + QStringLiteral("/") + name + QStringLiteral(".txt");
        // There is nothing to append to without an existing file, and this also skips the question
        // below.
        if (!QFileInfo(file).isFile())
            Appending = false;
        if (Appending) {
            const int answer = AskYesNoCancel(QStringLiteral("Delete the previous report?") + CRLF
                                              + QStringLiteral("File=") + file);
            // Cancel, or closing the question, leaves the box with no report and the old file
            // untouched.
            if (answer != mrYes && answer != mrNo)
                return false;
            // The question is whether to delete, so No means append and Yes leads to opening with
            // truncation.
            Appending = answer == mrNo;
        }
        auto report = std::make_unique<QFile>(file);
        const bool opened = Appending ? OpenLearnerTextForAppending(*report)
                                      : report->open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!opened)
            throw EFCreateError(QStringLiteral("Cannot open \"%1\": %2").arg(file, report->errorString()));
        // The file becomes a member only once it is open, so a failure above leaves no
        // half-prepared report behind. The separator below needs it in place, since WriteLine
        // writes through the member.
        FReportFile = std::move(report);
        ReportFileName = file;
        if (Appending)
            WriteLine(QString(60, u'='));
        return true;
    } catch (const std::exception &e) {
        FReportFile.reset();
        ReportFileName.clear();
        ErrorMsgExc(QStringLiteral("Cannot set up report file: ") + folder, &e);
        return false;
    }
}

bool TProgressBox::ShowWithReportExt(const QString &Activity, const QString &ReportName, int64_t Tot,
                                     bool Appending, bool MakeSink)
{
    // Opened first because Show writes the heading into an open report. If it fails, the box is
    // shown all the same and only the result tells the caller.
    const bool opened = OpenReportFile(ReportName, Appending);
    if (MakeSink)
        SetMessageSink(this);
    Show(Activity, Tot);
    return opened;
}

bool TProgressBox::ShowWithReportExt2(const QString &Activity, const QString &ReportName, int64_t Tot,
                                      bool Appending, bool MakeSink, bool Inspect)
{
    const bool opened = ShowWithReportExt(Activity, ReportName, Tot, Appending, MakeSink);
    AlwaysInspectReport = Inspect;
    return opened;
}

void TProgressBox::ShowFileReport(const QString &Activity, int64_t Tot)
{
    // The activity serves as the file name as well, and a report of that name is overwritten
    // without a question. Whether it could be opened is not passed on.
    ShowWithReportExt(Activity, Activity, Tot, false, false);
}

bool TProgressBox::ShowDisplayReport(const QString &Activity, int64_t Tot)
{
    return ShowWithReportExt2(Activity, Activity, Tot, false, true, true);
}

void TProgressBox::Report(const QString &S, bool Error)
{
    ReportExt(S, Error, true);
}

void TProgressBox::ReportExt(const QString &S, bool Error, bool Show)
{
    // Raised before anything is written, so the first error is headed ERROR #1. Errors are counted
    // even with no report open and nothing shown.
    if (Error)
        ++Errors;
    if (FReportFile) {
        if (Error)
            WriteLine(QString(22, u'+') + QStringLiteral("    ERROR #") + QString::number(Errors)
                      + QStringLiteral("   ") + QString(22, u'+') + CRLF + QStringLiteral("   ") + S);
        else
            WriteLine(S);
    }
    if (Show) {
        Msg(S);
        if (Error && CountsErrors())
            CountValue->setText(QString::number(Errors));
        // Msg has usually painted a moment ago, in which case this only queues an update that
        // brings out the new count.
        paintMessage();
    }
}

void TProgressBox::paintMessage()
{
    if (!isVisible())
        return;
    // A clock set back since the last paint does not hold the messages.
    const TDateTime now = Now();
    if (now >= LastPaint && now - LastPaint < kPaintInterval) {
        // Within a tenth of a second of the last paint the change is left to the event loop, so a
        // stream of messages does not spend its time on drawing.
        update();
        return;
    }
    LastPaint = now;
    repaint();
}

void TProgressBox::WriteLine(const QString &text)
{
    if (!FReportFile)
        return;
    const QByteArray bytes = LearnerLineBytes(text);
    // Each line is flushed at once, so what has been reported is out of the program's buffer even
    // if it ends abruptly. A short write counts as a failure.
    if (FReportFile->write(bytes) == bytes.size() && FReportFile->flush())
        return;
    // A report that cannot be written is given up, so that the operation goes
    // on without failing on every line.
    const QString file = ReportFileName;
    FReportFile.reset();
    ReportFileName.clear();
    ErrorMsg(QStringLiteral("Cannot write report file") + CRLF + file);
}

void TProgressBox::FlushReport()
{
    if (!FReportFile)
        return;
    try {
        FReportFile->close();
        // Append mode keeps the lines already written; opening for writing alone would empty the
        // file. If reopening fails, the report is dropped and the operation goes on.
        if (!FReportFile->open(QIODevice::WriteOnly | QIODevice::Append))
            throw EFOpenError(QStringLiteral("Cannot open \"%1\": %2").arg(ReportFileName, FReportFile->errorString()));
    } catch (const std::exception &e) {
        FReportFile.reset();
        ReportFileName.clear();
        ErrorMsgExc(QStringLiteral("Cannot flush progress report"), &e);
    }
}

void TProgressBox::CloseReportFile()
{
    // Makes the call harmless with no report, after a report was given up, and when repeated, so
    // the destructor need not check.
    if (ReportFileName.isEmpty())
        return;
    try {
        const TDateTime now = Now();
        // The caption ends up in the summary's brackets. For an activity "Checking" stopped after
        // three errors the line reads "3 ERRORS (Checking PRIOR TO INTERRUPTION)"; a clean full
        // run gives "NO ERRORS (Checking)".
        const QString caption = Quit ? Caption() + QStringLiteral(" PRIOR TO INTERRUPTION") : Caption();
        QString summary;
        if (Errors == 0)
            summary = QStringLiteral("NO ERRORS (");
        else if (Errors == 1)
            summary = QStringLiteral("ONE ERROR (");
        else
            summary = QString::number(Errors) + QStringLiteral(" ERRORS (");
        WriteLine(QString());
        WriteLine((Quit ? QStringLiteral("PROCESS INTERRUPTED AT") : QStringLiteral("Process completed at"))
                  + QStringLiteral(" ") + FormatDateTime(QStringLiteral("tt"), now)
                  + (Quit ? QStringLiteral(" AFTER ") : QStringLiteral(" in "))
                  + FormatDateTime(QStringLiteral("hh:nn:ss"), ProgressStopWatch.GetTime()) + QStringLiteral(" sec")
                  + QStringLiteral(" (") + FormatDateTime(QStringLiteral("dddddd"), now) + QStringLiteral(")"));
        WriteLine(QString());
        WriteLine(summary + caption + QStringLiteral(")"));
        WriteLine(QString());
        WriteLine(QString(60, u'_'));
        const QString file = ReportFileName;
        // The file is closed before another program is asked to open it.
        FReportFile.reset();
        // The report is opened for the user if that was requested or there were errors, but not
        // while an upgrade is pending.
        if (!Services().Collection().UpgradePending() && (AlwaysInspectReport || Errors > 0)) {
            // Handles waiting events such as repaints, leaving user input out so that no click or
            // key can act in the middle of closing.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            ShellOpenWrittenFile(file);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot close report file"), &e);
    }
    // Repeated outside the block so that the report is gone even after an exception.
    FReportFile.reset();
    ReportFileName.clear();
}

void TProgressBox::PaintBar(QWidget *bar)
{
    QPainter painter(bar);
    // An unknown total gives 0 instead of a division by zero, and the clamp keeps the filled part
    // inside the bar.
    const double fraction = TotalItems > 0 ? std::clamp(double(InternalDone) / double(TotalItems), 0.0, 1.0) : 0;
    const QRect area = bar->rect();
    try {
        if (FBarBlank) {
            painter.fillRect(area, Qt::white);
            return;
        }
        // A bar 400 pixels wide at a fraction of 0.25 gets 100 blue pixels; the rest takes the
        // window colour.
        const int filled = int(Round(fraction * area.width()));
        painter.fillRect(QRect(0, 0, filled, area.height()), Qt::blue);
        painter.fillRect(QRect(filled, 0, area.width() - filled, area.height()), palette().color(QPalette::Window));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error painting progress rectangle"), &e);
        return;
    }
    try {
        const QString text = QString::number(Round(fraction * 100)) + QStringLiteral("%");
        painter.setBackgroundMode(Qt::TransparentMode);
        // The centred number lies on the window colour while the fill is short of the middle, so
        // it is black, and on blue once the fill has passed, so it is yellow. Near one half the
        // edge runs through it: a yellow copy one pixel up and left lies under the black one,
        // which keeps it readable on both sides.
        if (fraction < 0.485) {
            painter.setPen(Qt::black);
        } else if (fraction > 0.515) {
            painter.setPen(Qt::yellow);
        } else {
            painter.setPen(Qt::yellow);
            painter.drawText(area.translated(-1, -1), Qt::AlignCenter, text);
            painter.setPen(Qt::black);
        }
        painter.drawText(area, Qt::AlignCenter, text);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error painting progress value"));
    }
}
