/*
 * Keeps process-wide state in globals: text metrics, screen size, application title, main window
 * and its font, cursor state and a floating-point word. InitializeProcessValues fills the public
 * values first; SetMainFormFont later replaces the metrics, and the text-fitting functions measure
 * with that stored font. Wait-cursor calls meet in showCursor and RestoreCursor, where
 * HourglassLock and the busy count decide whether the normal cursor may return.
 */
#include "core/ProcessValues.h"

#include "core/text/Letters.h"
#include "platform/SafeWrite.h"
#include "platform/Rounding.h"

#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

TDateTime BaseDate = 29221.0; // 1 January 1980
int AverageCharWidth = 10;
int LineHeight = 16;
int ScreenWidth = 0;
int ScreenHeight = 0;
bool HourglassLock = false;
bool ImportingText = false;

namespace {

// Unset means that no title was asked for or given yet, which an empty title could not tell apart.
std::optional<QString> gApplicationTitle;
std::optional<QFont> gMainFormFont;
// Turns null when the widget is destroyed, so MainForm does not hand out a dangling address.
QPointer<QWidget> gMainForm;
uint16_t gFPUControlWord = FPUControlWordChecksOn;

void showCursor(Qt::CursorShape shape)
{
    if (!qGuiApp)
        return;
    // Qt stacks override cursors; changing the top one keeps repeated calls from piling up
    // entries.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

void showNormalCursor()
{
    if (!qGuiApp)
        return;
    // Empties the whole stack, including entries pushed by code outside these helpers.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QClipboard *clipboard()
{
    return qGuiApp ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

// Must run before SetMainFormFont, because it puts the metrics back to 10 and 16.
void InitializeProcessValues()
{
    BuildSpecialChars();
    BaseDate = EncodeDate(1980, 1, 1);
    AverageCharWidth = 10;
    LineHeight = 16;
    const QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    ScreenWidth = screen ? screen->size().width() : 0;
    ScreenHeight = screen ? screen->size().height() : 0;
    HourglassLock = false;
}

QString ApplicationTitle()
{
    if (!gApplicationTitle)
        gApplicationTitle = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return *gApplicationTitle;
}

void SetApplicationTitle(const QString &title)
{
    gApplicationTitle = title;
}

void SetMainFormFont(const QFont &font)
{
    gMainFormFont = font;
    const QFontMetrics metrics(font);
    AverageCharWidth = metrics.averageCharWidth();
    LineHeight = metrics.height() + metrics.leading();
}

QFont MainFormFont()
{
    if (gMainFormFont)
        return *gMainFormFont;
    return qGuiApp ? QGuiApplication::font() : QFont();
}

void SetMainForm(QWidget *window)
{
    gMainForm = window;
}

QWidget *MainForm()
{
    return gMainForm.data();
}

void SetWaitCursor()
{
    if (!HourglassLock)
        showCursor(Qt::WaitCursor);
}

namespace {
int gBusyCommands = 0;
} // namespace

void RestoreCursor()
{
    if (HourglassLock || gBusyCommands > 0)
        showCursor(Qt::WaitCursor);
    else
        showNormalCursor();
}

void EnterBusyCommand()
{
    ++gBusyCommands;
    showCursor(Qt::WaitCursor);
}

void LeaveBusyCommand()
{
    // An unmatched leave must not take the count below zero, or the next enter would only bring it
    // back to 0 and RestoreCursor would drop the wait cursor in mid-command.
    if (gBusyCommands > 0)
        --gBusyCommands;
    RestoreCursor();
}

namespace {

// The types under which programs put wave audio on the clipboard.
constexpr const char *WaveTypes[] = {"audio/wav", "audio/x-wav", "audio/wave", "audio/vnd.wave"};

// The clipboard's type of wave audio, empty when it holds none.
QString clipboardWaveType(const QMimeData *data)
{
    if (data)
        for (const char *type : WaveTypes)
            if (data->hasFormat(QLatin1String(type)))
                return QLatin1String(type);
    return QString();
}

const QMimeData *clipboardData()
{
    QClipboard *cb = clipboard();
    return cb ? cb->mimeData() : nullptr;
}

} // namespace

bool ClipboardHoldsWave()
{
    return !clipboardWaveType(clipboardData()).isEmpty();
}

bool SaveClipboardWave(const QString &fileName)
{
    // The type test and the bytes use the same fetched data, and without wave audio the file is
    // left untouched.
    const QMimeData *data = clipboardData();
    const QString type = clipboardWaveType(data);
    if (type.isEmpty())
        return false;
    RewriteFile(fileName, data->data(type));
    return true;
}

void WaitSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    // 1.5 gives 1500 ms; 0.0004 rounds to 0 and returns without running events.
    const int64_t ms = Round(seconds * 1000);
    if (ms <= 0 || !QCoreApplication::instance())
        return;
    // Pending events run while we wait, but in no event loop of our own: an
    // object that a handler deletes later is left to the caller's loop, so the
    // caller still finds its window when the wait ends.
    QDeadlineTimer deadline(ms);
    // The remaining time may reach 0 after the expiry test, hence the minimum of 1 ms.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, deadline.remainingTime())));
}

int MainFormTextWidth(const QString &text)
{
    return QFontMetrics(MainFormFont()).horizontalAdvance(text);
}

// Fits width and height separately, stepping down one point at a time, and takes the smaller
// result: 10 by width and 9 by height give 9.
int FitFontSize(const QString &text, int width, int height)
{
    try {
        const QFont base = MainFormFont();
        int start = base.pointSize();
        // A font sized in pixels reports -1 points; QFontInfo supplies the point size of the font
        // really used.
        if (start <= 0)
            start = QFontInfo(base).pointSize();
        if (start <= 0)
            return 0;
        auto metricsAt = [&base](int size) {
            QFont f = base;
            f.setPointSize(size);
            return QFontMetrics(f);
        };
        int w = start;
        while (metricsAt(w).horizontalAdvance(text) >= width) {
            --w;
            if (w < 8)
                break;
        }
        int h = start;
        // With height 20 the loop goes on until the text height is 17 or less.
        while (metricsAt(h).height() >= height - 2) {
            --h;
            if (h < 8)
                break;
        }
        return std::min(w, h);
    } catch (...) {
        return 0;
    }
}

void FitPanelFont(QWidget *panel)
{
    if (!panel)
        return;
    // The size is measured with the main window's font but applied to the panel's own font.
    const int size = FitFontSize(panel->property("text").toString(), panel->width(), panel->height());
    if (size <= 0)
        return;
    QFont f = panel->font();
    f.setPointSize(size);
    panel->setFont(f);
}

void FitLabelFont(QLabel *label)
{
    FitPanelFont(label);
}

void SetFPUChecks(bool on)
{
    gFPUControlWord = on ? FPUControlWordChecksOn : FPUControlWordChecksOff;
}

bool FPUChecksOn()
{
    return gFPUControlWord == FPUControlWordChecksOn;
}

uint16_t FPUControlWord()
{
    return gFPUControlWord;
}
