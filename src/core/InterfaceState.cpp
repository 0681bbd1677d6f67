/*
 * Keeps interface state shared across the program, shows wait hints, computes colours for value
 * scales, words time spans and asks a few small questions. InitializeInterfaceState resets the
 * globals and measures the widget style, so it has to run once the QApplication exists for the
 * metrics to be real. The colour scales are pure functions, most of them built on fractionOf,
 * which clamps a value into its range first. Windows and collection settings are reached through
 * Services(), and several functions change the globals as a side effect.
 */
#include "core/InterfaceState.h"

#include "core/dialogs/InputDialogs.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "platform/Locale.h"
#include "platform/Rounding.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <cmath>

// The start values here are repeated in InitializeInterfaceState; a changed default belongs in
// both places.
bool ActivationLock = false;
bool BulkMode = false;
bool ChildrenLimitAccepted = false;
QString LastAddressee;
QString OwnerName = QStringLiteral("User of Quorvalen");
QString AuthorName = QStringLiteral("User of Quorvalen");
bool TopmostDisabled = true;
bool StayOnTop = false;
// Holds only its type's defaults until InitializeInterfaceState fills it.
TSystemMetrics SystemMetrics;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The last hint ShowWaitHint displayed, kept so that ApplicationHint can return it.
QString gApplicationHint;

TSystemMetrics measureSystemMetrics()
{
    TSystemMetrics m;
    // Styles and widget fonts need a QApplication; with a plain core application, or none, the
    // default metrics are returned.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return m;
    const QStyle *style = QApplication::style();
    m.CaptionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight);
    // The menu bar height is put together from its font height plus margin, panel width and item
    // spacing at top and bottom: a font of 16 with 3 in all per side gives 22.
    m.MenuHeight = QFontMetrics(QApplication::font("QMenuBar")).height()
                   + 2 * (style->pixelMetric(QStyle::PM_MenuBarVMargin)
                          + style->pixelMetric(QStyle::PM_MenuBarPanelWidth)
                          + style->pixelMetric(QStyle::PM_MenuBarItemSpacing));
    m.BorderWidth = m.BorderHeight = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    m.FrameWidth = m.FrameHeight = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    m.HScrollHeight = m.VScrollWidth = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    return m;
}

// A channel value, rounded; NaN counts as outside every range.
int64_t channel(double value)
{
    return std::isnan(value) ? -1 : Round(value);
}

// Where Value lies between Low (0) and High (1), clamped into [0, 1]. An empty
// range puts every value at its low end.
double fractionOf(double Value, double High, double Low)
{
    // The NaN test is needed because clamp would pass NaN on to the rounding in the callers. A
    // reversed range works too: Low 10, High 0 and Value 2 give 0.8.
    if (High == Low || std::isnan(Value))
        return 0;
    return std::clamp((Value - Low) / (High - Low), 0.0, 1.0);
}

} // namespace

void InitializeInterfaceState()
{
    ActivationLock = false;
    BulkMode = false;
    ChildrenLimitAccepted = false;
    LastAddressee.clear();
    OwnerName = QStringLiteral("User of Quorvalen");
    AuthorName = QStringLiteral("User of Quorvalen");
    TopmostDisabled = true;
    StayOnTop = false;
    SystemMetrics = measureSystemMetrics();
    gApplicationHint.clear();
}

// Changed reports whether this call altered the lock and must be handed to RestoreHints. In nested
// use the inner call finds the lock already set, gets false, and so its RestoreHints leaves the
// outer lock in place.
void SuppressHints(bool Value, bool &Changed)
{
    Changed = ActivationLock != Value;
    ActivationLock = Value;
}

void RestoreHints(bool Changed)
{
    // The lock is cleared, not set back to an earlier value.
    if (Changed)
        ActivationLock = false;
}

// In bulk mode nothing is shown and the stored hint stays as it was; ShowWaitHint itself ignores
// bulk mode.
void ShowPleaseWait(const QString &Text)
{
    if (!BulkMode)
        ShowWaitHint(Text);
}

void ShowWaitHint(const QString &Text)
{
    // Without a main form the text is neither shown nor remembered. An empty Text clears the hint.
    if (!MainForm())
        return;
    const QString hint = Text.isEmpty() ? QString() : QStringLiteral("Please wait: ") + Text;
    Services().MainWindow().DisplayHint(hint);
    gApplicationHint = hint;
}

QString ApplicationHint()
{
    return gApplicationHint;
}

TColor ShadeOfColor(TColor Base, double Max, double Min, double Value)
{
    // At Min all three curves are 255, so each base starts from white. They then fall at different
    // speeds: at a quarter of the range v is 191, u (squared) still 239 and w (square root)
    // already 127, which makes clRed RGB 255, 127, 239.
    const double g = fractionOf(Value, Max, Min);
    const int v = int(255 - Round(255 * g));
    const int u = int(255 - Round(255 * g * g));
    const int w = int(255 - Round(255 * std::sqrt(g)));
    // Bases are compared as exact values, so a system colour or any unlisted shade gives white.
    switch (Base) {
    case clRed:
        return RGBColor(255, w, u);
    case clGreen:
        return RGBColor(v, 255, u);
    case clYellow:
        return RGBColor(u, v, 255);
    case clNavy:
        return RGBColor(w, w, 255);
    case clPurple:
        return RGBColor(255, w, w);
    case clBlue:
        return RGBColor(v, u, 255);
    default:
        return clWhite;
    }
}

TColor LightenColor(TColor Color, double Percent)
{
    // Moves each channel Percent of its way to 255: 100 at 50 % gains 78 and becomes 178. The
    // clamp covers percentages below 0, which darken, and above 100. The channels are read
    // directly, so Color must not be a system colour.
    auto lighten = [Percent](int c) { return int(std::clamp<int64_t>(c + Round((255 - c) * Percent / 100), 0, 255)); };
    return RGBColor(lighten(RedOf(Color)), lighten(GreenOf(Color)), lighten(BlueOf(Color)));
}

TColor PercentToColor(double X)
{
    int64_t r = 0, g = 0, b = 0;
    if (std::isnan(X))
        return clWhite;
    // The bands run from dark red through red, yellow, green, cyan and blue to black at 100.
    // Channels not set in a band stay 0. At 11, red is 255 and green 6 x 255 / 12 = 127.5, rounded
    // to 128: an orange.
    if (X < 5) {
        r = channel(X * 70 / 5 + 180);
    } else if (X < 17) {
        r = 255;
        g = channel((X - 5) * 255 / 12);
    } else if (X < 45) {
        r = channel(255 - (X - 17) * 130 / 28);
        g = 255;
    } else if (X < 50) {
        r = channel(125 - (X - 45) * 125 / 5);
        g = 255;
    } else if (X < 60) {
        g = 255;
        b = channel((X - 50) * 255 / 10);
    } else if (X < 85) {
        g = channel(255 - (X - 60) * 255 / 25);
        b = 255;
    } else if (X < 90) {
        b = channel(255 - (X - 85) * 100 / 5);
    } else {
        b = channel(155 - (X - 90) * 155 / 10);
    }
    // X outside the scale shows up as a channel out of range and gives white. Below 0 the red only
    // darkens at first and turns white from about -13; above 100 blue soon drops below 0.
    for (const int64_t c : {r, g, b})
        if (c < 0 || c > 255)
            return clWhite;
    return RGBColor(int(r), int(g), int(b));
}

TColor TwoColorScale(bool RedBlue, double X)
{
    // Clamped before rounding, with NaN as 0. X = 0.25 gives b = 64, so the red-blue scale yields
    // RGB 64, 0, 191.
    const int b = int(Round(std::isnan(X) ? 0 : std::clamp(255 * X, 0.0, 255.0)));
    return RedBlue ? RGBColor(b, 0, 255 - b) : RGBColor(b, 255 - b, 0);
}

// From belongs to Low and To to High, although High comes first among the parameters. Values
// outside the range take the nearer end colour.
TColor BlendColor(TColor From, TColor To, double High, double Low, double Value)
{
    const double f = fractionOf(Value, High, Low);
    auto blend = [f](int from, int to) { return int(Round(from + (to - from) * f)); };
    return RGBColor(blend(RedOf(From), RedOf(To)), blend(GreenOf(From), GreenOf(To)),
                    blend(BlueOf(From), BlueOf(To)));
}

TColor ThreePointColor(TColor C1, TColor C2, TColor C3, double High, double Mid, double Low, double Value)
{
    // Mid itself falls in the lower half and gives C2, or C1 if Low equals Mid. NaN fails the
    // comparison, goes to the upper half and gives C2 as well.
    if (Value <= Mid)
        return BlendColor(C1, C2, Mid, Low, Value);
    return BlendColor(C2, C3, High, Mid, Value);
}

TColor HeatColor(double X)
{
    // 0.75 is halfway from blue to red, giving RGB 128, 0, 128.
    return ThreePointColor(clWhite, clBlue, clRed, 1, 0.5, 0, X);
}

QString FormatInterval(double Days)
{
    try {
        // Limits are fractions of a day: 1/1440 is one minute, 1/120 twelve minutes, 1/24 an hour.
        // The tests rely on their ascending order. A negative span also lands in this first case.
        if (Days < 1.0 / 1440)
            return FormatDateTime(QStringLiteral("s"), Days) + QStringLiteral(" sec.");
        if (Days < 1.0 / 120)
            return FormatDateTime(QStringLiteral("nn:ss"), Days) + QStringLiteral(" min.");
        if (Days < 1.0 / 24)
            return FormatFloat(QStringLiteral("0.#"), Days * 1440) + QStringLiteral(" min");
        if (Days < 0.9)
            return FormatFloat(QStringLiteral("0.#"), Days * 24) + QStringLiteral(" h");
        if (Days < 1.5)
            return FormatFloat(QStringLiteral("0.#"), Days) + QStringLiteral(" day");
        if (Days < 100)
            return FormatFloat(QStringLiteral("0.#"), Days) + QStringLiteral(" days");
        if (Days < 367)
            return FormatFloat(QStringLiteral("0"), Days) + QStringLiteral(" days");
        // NaN fails every comparison above and is caught here, before it could reach the
        // whole-number arithmetic below.
        if (Days >= 73000 || std::isnan(Days))
            return QStringLiteral("over 200 years");
        // 500 days: one year leaves 500 - 365 = 135, that holds 4 months of 30.44 days, and 13.24
        // days remain, giving "1yr 4mth 13 days". Zero months are left out, but the days are
        // written even when 0.
        const int64_t years = Trunc(Days / 365.25);
        const double rest = Days - double(Round(double(years) * 365.25));
        const int64_t months = Trunc(rest / 30.44);
        const int64_t days = Round(rest - double(months) * 30.44);
        QString text;
        if (years > 0)
            text += QString::number(years) + QStringLiteral("yr ");
        if (months > 0)
            text += QString::number(months) + QStringLiteral("mth ");
        return text + QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    } catch (const std::exception &) {
        // A span too far below zero to be a date-time has no wording.
        return QString();
    }
}

QString FormatIntThousands(double X)
{
    return FormatThousands(X);
}

void GetIniDefault(int Index, QString &Text)
{
    const TMainWindowServices &main = Services().MainWindow();
    Text = main.CustomInterfaceText(Index);
    // An empty custom text counts as not set, so a custom text cannot blank out a built-in one.
    if (Text.isEmpty())
        Text = main.BuiltInInterfaceText(Index);
}

void SetEnglishFormatSettings()
{
    ForceUsEnglishFormatting();
    // The layout direction belongs to the GUI application; without one, only the formatting is
    // set.
    if (qGuiApp)
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// True means the import should stop. A count equal to the limit passes without a question, and No
// and Cancel both stop.
bool ChildrenLimitExceeded(int Count)
{
    try {
        const int limit = Services().Collection().ChildrenLimit();
        if (Count <= limit)
            return false;
        const int answer = AskYesNoCancel(
            QStringLiteral("Import count exceeds your children per branch limit:") + CRLF
            + QStringLiteral("   Import count: ") + QString::number(Count) + CRLF
            + QStringLiteral("   Children limit: ") + QString::number(limit) + CRLF
            + QStringLiteral("You can change the children limit in Toolkit : Options : Quorvalen.") + CRLF
            + QStringLiteral("Do you want to continue?"));
        if (answer != mrYes)
            return true;
        // Only recorded here, not consulted: a later call over the limit asks again.
        ChildrenLimitAccepted = true;
        return false;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error on children limit count warning"));
        // A failed check does not block the import.
        return false;
    }
}

// An addressee already given is kept, then a sender containing "@" is used. The dialog opens only
// when both are empty.
void GuessEmailAddress(QString &Addressee, const QString &Sender)
{
    try {
        if (!Addressee.isEmpty())
            return;
        if (Sender.contains(u'@')) {
            Addressee = Sender;
            return;
        }
        if (!Sender.isEmpty())
            return; // a sender without an address gives no addressee
        // Set before the dialog, so cancelling still leaves the last addressee. The dialog edits a
        // copy, and LastAddressee changes only after confirmation.
        Addressee = LastAddressee;
        QString typed = LastAddressee;
        if (InputTextDefault(QStringLiteral("Addressee"), QStringLiteral("E-mail"), typed)) {
            Addressee = typed;
            LastAddressee = typed;
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot guess e-mail address"));
    }
}

// A null Item is ignored. Disabling it as well as hiding it also stops its shortcut.
void SetMenuItemShown(QAction *Item, bool Value)
{
    if (!Item)
        return;
    Item->setEnabled(Value);
    Item->setVisible(Value);
}

void HideBalloonHint()
{
    TElementWindowServices &window = Services().ElementWindow();
    // The element window may not exist yet or any more, so this is asked first.
    if (window.Exists())
        window.HideBalloonHint();
}
