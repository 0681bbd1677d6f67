/*
 * Runs a script one line per step: the line is executed, ScriptLine moves on by one, and the
 * host's one-shot timer brings the next step, so the window handles its messages between lines.
 * Loading sets the lines, the first line and the starting component, and has to come before
 * RunScript. Commands cut their parameters from the front of a shared rest text, which makes the
 * order of the reads part of the syntax. A bad argument is reported and often replaced by a usable
 * value; the host then does the visible work. Jumps and repeats change ScriptLine before the step
 * adds one.
 */
#include "components/scripts/ScriptInterpreter.h"

#include "components/scripts/ScriptErrorBox.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ServiceSlot.h"
#include "core/Services.h"
#include "core/WindowMessages.h"
#include "core/numeric/Numeric.h"
#include "core/text/ListText.h"
#include "core/text/StrUtils.h"
#include "platform/AnsiCodec.h"
#include "platform/widgets/ModalPresenter.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

namespace {

// constinit sets the slot up before dynamic initialisers run, so a static object elsewhere can use
// it without depending on their order.
constinit TServiceSlot<TScriptHost> HostSlot("script host");

const QString Quote = QStringLiteral("\"");

// The quotes make an empty token visible in an error message: a missing parameter shows as "".
QString quoted(const QString &token)
{
    return Quote + token + Quote;
}

// The whole token has to be a decimal number: 12 passes, while 12a, an empty token or a number too
// large for int gives false and leaves 0 in value.
bool toInt(const QString &token, int &value)
{
    bool ok = false;
    value = token.toInt(&ok);
    return ok;
}

} // namespace

// ---- The host ----

TScriptHost &ScriptHost()
{
    return HostSlot.Get();
}

TScriptHost *SetScriptHost(TScriptHost *host)
{
    return HostSlot.Install(host);
}

TScriptInterpreter &Scripts()
{
    // Created at the first call and kept until the process ends, so callers share one script and
    // its state.
    static TScriptInterpreter interpreter;
    return interpreter;
}

// ---- Helpers ----

QRect FrameRect(QSize target, QSize picture)
{
    // The picture keeps its size, and the two directions are handled apart. A 200x400 picture in a
    // 400x300 target gets left (400 - 200) / 2 = 100 and stays at top 0, its lower part reaching
    // past the target.
    QRect r(QPoint(0, 0), picture);
    if (target.width() > picture.width())
        r.moveLeft((target.width() - picture.width()) / 2);
    if (target.height() > picture.height())
        r.moveTop((target.height() - picture.height()) / 2);
    return r;
}

int ListEntryCount(const QString &text, QChar opening)
{
    // Points and rectangles are counted by their opening parentheses; another character, such as
    // the '0' that DRAGMATCH passes, selects the counting of numbers.
    if (opening == u'(')
        return int(text.count(u'('));
    // Numbers: runs of digits.
    int n = 0;
    bool inNumber = false;
    for (QChar c : text) {
        const bool digit = c.isDigit();
        if (digit && !inNumber)
            ++n;
        // A dot inside a number does not end it, so [12,3.5,7] counts 3 entries and not 4.
        inNumber = digit || (inNumber && c == u'.');
    }
    return n;
}

// ---- Running ----

bool TScriptInterpreter::LoadScript(int Slot, int Control)
{
    try {
        const QString file = ScriptHost().SlotFile(Slot, QStringLiteral("scr"));
        // A missing file is an ordinary answer, false without a message; a file that exists but
        // cannot be opened throws and is reported below.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return false;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot open " + file.toStdString());
        QStringList lines = AnsiToString(f.readAll()).split(u'\n');
        for (QString &line : lines)
            if (line.endsWith(u'\r'))
                line.chop(1);
        // A line end after the last line leaves an empty piece behind the split: two lines that
        // both end in CR LF give three pieces, and the third would count as a script line.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        LoadLines(lines, Control);
        return true;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot load script from filespace slot #") + QString::number(Slot));
        return false;
    }
}

void TScriptInterpreter::LoadLines(const QStringList &Lines, int Control)
{
    ScriptLines = Lines;
    // RunScript starts from wherever ScriptLine stands, so a new script needs it back at 1.
    ScriptLine = 1;
    ScriptControl = Control;
}

void TScriptInterpreter::RunScript()
{
    ShowPleaseWait(QString());
    ScriptRunning = true;
    // The first line runs inside this call; later ones come with the timer's ticks.
    ExecuteNextScriptLine();
}

void TScriptInterpreter::ExecuteNextScriptLine()
{
    try {
        // Lines count from 1, so the script is over once ScriptLine passes the size; an empty
        // script ends here at its first step.
        if (ScriptLine > ScriptLines.size()) {
            StopScript();
            return;
        }
        ExecuteScriptCommand(ScriptLines[ScriptLine - 1]);
        // Added after the command, because error messages name the line at ScriptLine, and because
        // GOTO and WAITFRAME leave it one short of the line they want next.
        ++ScriptLine;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot execute script line"), &e);
    }
}

void TScriptInterpreter::StopScript()
{
    ScriptRunning = false;
    ScriptPlayWait = false;
    // A script started by slot has no component, hence no button to put back.
    if (ScriptControl != 0)
        ScriptHost().SetScriptButtonState(ScriptControl, 0);
    ScriptLine = 1;
}

void TScriptInterpreter::ScheduleNextScriptLine()
{
    // A 1 ms timer instead of a direct call: the stack does not grow from line to line, and a GOTO
    // loop still lets the window handle its messages.
    ScriptHost().StartScriptTimer(1);
}

int TScriptInterpreter::RunningScriptComponent()
{
    if (!ScriptRunning || ScriptControl == 0)
        return 0;
    // Numbers from 256 on are reported and answered with 0, the same answer as for a script
    // started by slot.
    if (ScriptControl >= 256) {
        ErrorMsg(QStringLiteral("Cannot determine script component number"));
        return 0;
    }
    return ScriptControl;
}

void TScriptInterpreter::ScriptTimerTimer()
{
    // A tick set before StopScript can still arrive after it and must not run another line.
    if (ScriptRunning)
        ExecuteNextScriptLine();
}

void TScriptInterpreter::MediaNotify()
{
    // START leaves the flag off, so the end of what it played does not step the script.
    if (!ScriptPlayWait)
        return;
    // Cleared first, so that a second notification does not schedule another step.
    ScriptPlayWait = false;
    ScheduleNextScriptLine();
}

void TScriptInterpreter::ReportScriptError(const QString &Text)
{
    bool changed = false;
    SuppressHints(true, changed);
    // ScriptLine can lie outside the loaded lines, for instance when ExecuteScriptCommand is
    // called with none loaded; the test keeps the report itself from failing.
    const QString command = ScriptLine >= 1 && ScriptLine <= ScriptLines.size() ? ScriptLines[ScriptLine - 1]
                                                                                : QStringLiteral("(unknown)");
    const QString message = QStringLiteral("Script error!\r\nCommand: ") + command + QStringLiteral("\r\nError: ")
                            + Text + QStringLiteral("\r\nScript component: #")
                            + QString::number(RunningScriptComponent()) + QStringLiteral("\r\nScript line: #")
                            + QString::number(ScriptLine);
    TScriptErrorBox box(message);
    const int answer = ShowModal(&box);
    RestoreHints(changed);
    // Closing the box counts as Cancel. The reporting command carries on after either answer,
    // which is why the parameter helpers below return a value it can work with.
    if (answer != QDialog::Accepted)
        ScriptHost().StopScripts();
}

// ---- Parameters ----

void TScriptInterpreter::CheckNoMoreParams(QString &rest, const QString &cmd)
{
    // One further token is enough for the report, however many follow. A token that begins with ;
    // opens a trailing comment, so HIDE 3 ;note passes. Callers get no result and carry on.
    const QString token = NextToken(rest, u' ');
    if (!token.isEmpty() && !token.startsWith(u';'))
        ReportScriptError(QStringLiteral("Too many parameters in ") + cmd);
}

int TScriptInterpreter::ClampComponent(int n, const QString &cmd)
{
    // In an element of 5 components, -2 becomes 1 and 7 becomes 5, both with a report. Without
    // components the second check brings the result down to 0, which callers take as nothing to
    // act on.
    if (n <= 0) {
        ReportScriptError(QStringLiteral("Wrong component in ") + cmd + QStringLiteral(": ") + QString::number(n));
        n = 1;
    }
    const int count = ScriptHost().ComponentNo();
    if (n > count) {
        ReportScriptError(QStringLiteral("Component index out of range in ") + cmd + QStringLiteral(": ")
                          + QString::number(n));
        n = count;
    }
    return n;
}

int TScriptInterpreter::ComponentParam(QString &rest, const QString &cmd)
{
    const QString token = NextToken(rest, u' ');
    try {
        int n = 0;
        // A number is tried before a name, so a component named with digits alone cannot be
        // reached by that name.
        if (!toInt(token, n)) {
            n = ScriptHost().GetComponentFromName(token);
            if (n == 0) {
                ReportScriptError(QStringLiteral("Wrong ") + cmd + QStringLiteral(" parameter: ") + quoted(token));
                n = 1;
            }
        }
        return ClampComponent(n, cmd);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error determining component number\r\n   ") + cmd + QStringLiteral("\r\n   ")
                 + token);
        // 0 tells the command to leave out its action; its remaining parameters are still read.
        return 0;
    }
}

int TScriptInterpreter::CoordinateParam(QString &rest, const QString &cmd)
{
    const QString token = NextToken(rest, u' ');
    int value = 0;
    // The two fallbacks are fixed: a word gives 1, while 2000 or -5 gives 10 and is not moved to
    // the nearer limit.
    if (!toInt(token, value)) {
        ReportScriptError(QStringLiteral("Wrong ") + cmd + QStringLiteral(" parameter: ") + quoted(token));
        return 1;
    }
    if (value < 0 || value > 1500) {
        ReportScriptError(QStringLiteral("Coordinate out of range in ") + cmd + QStringLiteral(": ")
                          + QString::number(value));
        return 10;
    }
    return value;
}

int TScriptInterpreter::ElementParam(QString &rest)
{
    const QString token = NextToken(rest, u' ');
    int value = 0;
    if (!toInt(token, value)) {
        ReportScriptError(QStringLiteral("Wrong ELEMENT parameter: ") + quoted(token));
        return 0;
    }
    // Just the upper bound is checked here: a negative number passes and is dropped by the
    // caller's test for more than 0.
    if (value > ScriptHost().ElementCount()) {
        ReportScriptError(QStringLiteral("Too high ELEMENT parameter: ") + quoted(token));
        return 0;
    }
    return value;
}

// ---- Commands ----

void TScriptInterpreter::ExecuteScriptCommand(const QString &Line)
{
    FCurrentLine = Line;
    QString rest = Line;
    // first keeps the word as written, whose length MESSAGE needs; cmd is its upper-case form for
    // the comparisons. rest shrinks as parameters are taken.
    const QString first = NextToken(rest, u' ');
    const QString cmd = first.toUpper();
    TScriptHost &host = ScriptHost();
    try {
        if (first.isEmpty() || first.startsWith(u';')) {
            // a comment or an empty line
        } else if (cmd == QLatin1String("DISMISS")) {
            host.Post(WM_QV_DISMISSELEMENT, 0, 0, false);
        } else if (cmd == QLatin1String("DISPLAY")) {
            const int n = ComponentParam(rest, cmd);
            const QString member = NextToken(rest, u' ');
            // When n is 0 the type is not asked for; the line is still checked for extra
            // parameters, and the display is skipped.
            if (n > 0 && host.GetType(n) != ctImage) {
                ReportScriptError(QStringLiteral("Non-image component in DISPLAY"));
            } else {
                CheckNoMoreParams(rest, cmd);
                if (n > 0 && !host.DisplayImage(n, member))
                    ReportScriptError(QStringLiteral("Displayed image not in registry: ") + member);
            }
        } else if (cmd == QLatin1String("DRAGMATCH")) {
            DragMatchCommand(rest, cmd);
        } else if (cmd == QLatin1String("DRAGTEXTMODE")) {
            const QString word = NextToken(rest, u' ').toUpper();
            if (word == QLatin1String("OPAQUE") || word == QLatin1String("TRANSPARENT"))
                host.SetTransparentDrags(word == QLatin1String("TRANSPARENT"));
            else
                ReportScriptError(QStringLiteral("Wrong argument: ") + word);
            CheckNoMoreParams(rest, cmd);
        } else if (cmd == QLatin1String("ELEMENT") || cmd == QLatin1String("TOPIC")) {
            const int element = ElementParam(rest);
            CheckNoMoreParams(rest, cmd);
            if (element > 0) {
                // The script ends before the posted jump is handled. The step scheduled at the end
                // of this method then finds ScriptRunning false and does nothing.
                StopScript();
                host.Post(WM_QV_GOTOELEMENT, 0, element, false);
            }
        } else if (cmd == QLatin1String("FONT")) {
            const int n = ComponentParam(rest, cmd);
            const QString member = NextToken(rest, u' ');
            // ctNone stands for a component that could not be determined; that has had its
            // message, so the test below asks for n > 0 and does not report again.
            const TComponentType type = n > 0 ? host.GetType(n) : ctNone;
            if (n > 0 && type != ctText && type != ctSpell && type != ctSound) {
                ReportScriptError(QStringLiteral("Non-text component in FONT"));
            } else {
                CheckNoMoreParams(rest, cmd);
                if (n > 0 && !host.SetFontFromRegistry(n, member))
                    ReportScriptError(QStringLiteral("Font not in registry in FONT"));
            }
        } else if (cmd == QLatin1String("FRAME")) {
            FrameCommand(rest, cmd);
        } else if (cmd == QLatin1String("GOTO")) {
            GotoCommand(rest);
        } else if (cmd == QLatin1String("HIDE")) {
            const int n = ComponentParam(rest, cmd);
            CheckNoMoreParams(rest, cmd);
            if (n > 0)
                host.HideComponent(n);
        } else if (cmd == QLatin1String("HIDEPROGRAM") || cmd == QLatin1String("SHOWPROGRAM")) {
            CheckNoMoreParams(rest, cmd);
        } else if (cmd == QLatin1String("HITTEST")) {
            HitTestCommand(rest, cmd);
        } else if (cmd == QLatin1String("LABEL")) {
            // Reaching a label does nothing; its name matters to GOTO, which searches the lines
            // for it.
            NextToken(rest, u' ');
            CheckNoMoreParams(rest, cmd);
        } else if (cmd == QLatin1String("LEARN")) {
            CheckNoMoreParams(rest, cmd);
            host.Post(WM_QV_CONTINUELEARNING, 0, 0, false);
        } else if (cmd == QLatin1String("LEVEL")) {
            const QString word = NextToken(rest, u' ').toUpper();
            static const QStringList levels = {QStringLiteral("BEGINNER"), QStringLiteral("BASIC"),
                                               QStringLiteral("MIDDLE"), QStringLiteral("PROFESSIONAL")};
            // The position in the list is the value posted: BASIC gives 1 and PROFESSIONAL 3. An
            // unknown word gives -1, which is reported and not posted.
            const int level = int(levels.indexOf(word));
            if (level < 0)
                ReportScriptError(QStringLiteral("Wrong LEVEL parameter: ") + word);
            CheckNoMoreParams(rest, cmd);
            if (level >= 0)
                host.Post(WM_QV_SETLEVEL, level, 0, true);
        } else if (cmd == QLatin1String("MAILTO")) {
            QString parts[4];
            int read = 0;
            for (; read < 4; ++read) {
                // Reading stops after the first empty part, and the parts behind it stay empty.
                // With two parameters the third read comes back empty and the loop ends at read =
                // 3; extra parameters can exist only once four reads were made.
                if (read > 0 && parts[read - 1].isEmpty())
                    break;
                parts[read] = NextToken(rest, u' ');
            }
            if (read == 4)
                CheckNoMoreParams(rest, cmd);
            Services().Exchange().SendMailSimple(parts[0], parts[1], parts[2], parts[3]);
        } else if (cmd == QLatin1String("MESSAGE")) {
            // The text is what follows the command word, not a token, so inner blanks, quotes and
            // ; stay in it: MESSAGE Well done; go on shows "Well done; go on".
            QString text = Line.trimmed();
            text = text.mid(first.size()).trimmed();
            bool changed = false;
            SuppressHints(true, changed);
            InfoMsg(text);
            RestoreHints(changed);
        } else if (cmd == QLatin1String("MOVE")) {
            const int n = ComponentParam(rest, cmd);
            // x and y are read in statements of their own: as arguments of one call their order
            // would be unspecified, and the two could be swapped.
            const int x = CoordinateParam(rest, cmd);
            const int y = CoordinateParam(rest, cmd);
            CheckNoMoreParams(rest, cmd);
            if (n > 0)
                host.MoveComponent(n, x, y);
        } else if (cmd == QLatin1String("PLAY")) {
            PlayCommand(rest, cmd, true);
        } else if (cmd == QLatin1String("START")) {
            PlayCommand(rest, cmd, false);
        } else if (cmd == QLatin1String("SHOW") || cmd == QLatin1String("TOGGLE")) {
            const int n = ComponentParam(rest, cmd);
            CheckNoMoreParams(rest, cmd);
            if (n > 0 && cmd == QLatin1String("SHOW"))
                host.ShowComponent(n);
            else if (n > 0)
                host.ToggleComponent(n);
        } else if (cmd == QLatin1String("STATUS")) {
            const QString word = NextToken(rest, u' ');
            CheckNoMoreParams(rest, cmd);
            host.SetStatusBar(word == QLatin1String("ON"));
        } else if (cmd == QLatin1String("STOP")) {
            NextToken(rest, u' ');
            CheckNoMoreParams(rest, cmd);
            host.StopPlayers();
        } else if (cmd == QLatin1String("TEXTOUT")) {
            const int n = ComponentParam(rest, cmd);
            QString text = NextToken(rest, u' ');
            CheckNoMoreParams(rest, cmd);
            // Single quotes delimit a token, so a script writes an apostrophe as a backquote:
            // 'It`s done' is shown as It's done.
            ReplaceAllText(text, QStringLiteral("`"), QStringLiteral("'"));
            const TComponentType type = n > 0 ? host.GetType(n) : ctNone;
            if (type == ctText || type == ctSound || type == ctRTF || type == ctHTM)
                host.SetTextExtrinsic(n, text);
            else if (n > 0)
                ReportScriptError(QStringLiteral("Cannot use TEXTOUT on a non-text component"));
        } else if (cmd == QLatin1String("TIPS")) {
            CheckNoMoreParams(rest, cmd);
            host.Post(WM_QV_SHOWQOD, 0, 0, true);
        } else if (cmd == QLatin1String("TRANSLATE")) {
            const int n = ComponentParam(rest, cmd);
            CheckNoMoreParams(rest, cmd);
            const TComponentType type = n > 0 ? host.GetType(n) : ctNone;
            if (n > 0 && type != ctText && type != ctSpell && type != ctSound) {
                ReportScriptError(QStringLiteral("Component does not contain text to translate"));
            } else if (n > 0 && host.HasTranslationRegistry()) {
                // Caught here so that a failed translation lets the script go on: the outer
                // handler returns before the next line is scheduled.
                try {
                    host.Translate(n);
                } catch (const std::exception &) {
                    ErrorMsg(QStringLiteral("Error translating a text component within script"));
                }
            }
        } else if (cmd == QLatin1String("UPLAY")) {
            ComponentParam(rest, cmd);
            CheckNoMoreParams(rest, cmd);
        } else if (cmd == QLatin1String("URL")) {
            const QString address = NextToken(rest, u' ');
            CheckNoMoreParams(rest, cmd);
            // Only these three schemes reach OpenURL; a file address or one without a scheme is
            // reported as wrong.
            const QString scheme = QUrl(address).scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
                OpenURL(address);
            else
                ReportScriptError(QStringLiteral("Wrong URL parameter: ") + address);
        } else if (cmd == QLatin1String("WAIT")) {
            const QString token = NextToken(rest, u' ');
            int ms = 0;
            // A word gives a wait of 500 ms; a number outside 1 to 60000 gives 1000, so WAIT 90000
            // is reported and then waits one second.
            if (!toInt(token, ms)) {
                ReportScriptError(QStringLiteral("Wrong WAIT parameter: ") + quoted(token));
                ms = 500;
            } else if (ms <= 0 || ms > 60000) {
                ReportScriptError(QStringLiteral("WAIT parameter out of range: ") + quoted(token));
                ms = 1000;
            }
            CheckNoMoreParams(rest, cmd);
            host.StartScriptTimer(ms);
        } else if (cmd == QLatin1String("WAITFRAME")) {
            const int n = ComponentParam(rest, cmd);
            const QString token = NextToken(rest, u' ');
            int position = 0;
            if (!toInt(token, position)) {
                ReportScriptError(QStringLiteral("Wrong WAITFRAME parameter: ") + quoted(token));
                position = 1;
            }
            CheckNoMoreParams(rest, cmd);
            if (n > 0) {
                if (!host.PlayerOpen(n))
                    ReportScriptError(QStringLiteral("Device is closed"));
                else if (host.PlayerPosition(n) < position)
                    --ScriptLine;
            }
        } else if (cmd == QLatin1String("WAITGRADE")) {
            CheckNoMoreParams(rest, cmd);
            // A script started by slot has no component of its own, so the current one waits in
            // its place.
            host.WaitForGrade(ScriptControl != 0 ? ScriptControl : host.CurrentComponent());
        } else {
            ReportScriptError(QStringLiteral("Unknown command ") + cmd);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot execute: ") + Line, &e);
        return;
    }
    // These commands do not go on by the usual tick. WAIT has set the timer itself, and a new
    // start with 1 ms would cut its time short; PLAY goes on through MediaNotify, and WAITGRADE
    // when the element is graded.
    if (cmd != QLatin1String("PLAY") && cmd != QLatin1String("UPLAY") && cmd != QLatin1String("WAIT")
        && cmd != QLatin1String("WAITGRADE"))
        ScheduleNextScriptLine();
}

void TScriptInterpreter::PlayCommand(QString &rest, const QString &cmd, bool wait)
{
    const int n = ComponentParam(rest, cmd);
    if (wait)
        NextToken(rest, u' '); // a registry member may follow; it is not used
    CheckNoMoreParams(rest, cmd);
    // A component number of 0 becomes ctNone and so falls under the error below, without the host
    // being asked for its type.
    const TComponentType type = n > 0 ? ScriptHost().GetType(n) : ctNone;
    if (type != ctSound && type != ctVideo && type != ctScript && type != ctBinary) {
        ReportScriptError(QStringLiteral("Component cannot be played: ") + QString::number(n));
        return;
    }
    // Set before the request is posted, so that MediaNotify finds it when playing ends. START
    // stores false and goes on with the usual tick.
    ScriptPlayWait = wait;
    ScriptHost().Post(WM_QV_PLAYCOMPONENT, n, 0, false);
}

void TScriptInterpreter::GotoCommand(QString &rest)
{
    const QString argument = NextToken(rest, u' ').left(20);
    CheckNoMoreParams(rest, QStringLiteral("GOTO"));
    int target = 0;
    if (!toInt(argument, target)) {
        target = 0;
        for (int i = 0; i < ScriptLines.size(); ++i) {
            // The first six characters are skipped, the length of "LABEL" and one blank, and the
            // next token is compared with its case. The first match wins, so of two equal labels
            // the upper one is used.
            QString line = ScriptLines[i].mid(6);
            if (NextToken(line, u' ') == argument) {
                target = i + 1;
                break;
            }
        }
        if (target == 0) {
            // The text has 18 characters and the argument at most 20, so the cut at 38 loses
            // nothing. ScriptLine stays as it is, and the script goes on with the line after the
            // GOTO.
            ReportScriptError((QStringLiteral("Wrong GOTO label: ") + argument).left(38));
            return;
        }
    }
    if (target < 1) {
        ReportScriptError((QStringLiteral("Wrong GOTO line: ") + argument).left(37));
        target = 1;
    } else if (target > ScriptLines.size()) {
        ReportScriptError((QStringLiteral("Wrong GOTO line: ") + argument).left(37));
        target = int(ScriptLines.size());
    }
    ScriptLine = uint16_t(target - 1);
}

void TScriptInterpreter::HitTestCommand(QString &rest, const QString &cmd)
{
    const int n = ComponentParam(rest, cmd);
    if (n > 0 && ScriptHost().GetType(n) != ctImage) {
        ReportScriptError(QStringLiteral("Component ") + QString::number(n)
                          + QStringLiteral(" cannot be subject to hit test"));
        return;
    }
    const QString list = NextToken(rest, u' ');
    CheckNoMoreParams(rest, cmd);
    // The area is spanned by at most five points: a longer list is refused.
    const int count = ListEntryCount(list, u'(');
    // Counted before parsing, since the array below has room for five. A refused list also ends an
    // earlier hit test, so that the next press is not graded by an old area.
    if (count > MaxHitPoints) {
        ScriptHost().SetHitTest(0, {});
        ReportScriptError(QStringLiteral("Too many points in HITTEST: ") + QString::number(count));
        return;
    }
    std::array<QPoint, MaxHitPoints> points{};
    const int read = TextToPointList(list, points);
    // The span covers the points read and looks into a local array, so it is valid during this
    // call and the host has to copy what it keeps. If no component was determined, n is 0 and the
    // hit test is switched off.
    ScriptHost().SetHitTest(n, std::span<const QPoint>(points).first(read));
}

void TScriptInterpreter::DragMatchCommand(QString &rest, const QString &cmd)
{
    TScriptHost &host = ScriptHost();
    // Ends an exercise set up earlier, so that a refused DRAGMATCH does not leave the old one to
    // be graded.
    const auto off = [&host] { host.SetDragMatch(dragNone, {}, {}, {}); };
    auto tooMany = [&](int count) {
        off();
        ReportScriptError(QStringLiteral("Too many entries in DRAGMATCH: ") + QString::number(count));
    };
    std::array<int32_t, MaxDragEntries> labels{}, images{};
    rest = rest.trimmed();
    // An opening bracket first means two lists, labels and their images; otherwise a component
    // comes first, followed by labels and rectangles. In the first form the lists are plain
    // tokens, so a blank inside an unquoted one would cut it.
    if (rest.startsWith(u'[')) {
        const QString labelList = NextToken(rest, u' ');
        const QString imageList = NextToken(rest, u' ');
        // The longer list decides, as both arrays hold ten entries: 4 labels with 11 images are
        // refused with the count 11.
        const int count = std::max(ListEntryCount(labelList, u'0'), ListEntryCount(imageList, u'0'));
        if (count > MaxDragEntries)
            return tooMany(count);
        const int labelCount = TextToIntArray(labelList, labels);
        const int imageCount = TextToIntArray(imageList, images);
        host.SetDragMatch(dragMultiple, std::span<const int32_t>(labels).first(labelCount),
                          std::span<const int32_t>(images).first(imageCount), {});
        CheckNoMoreParams(rest, cmd);
        return;
    }
    const int n = ComponentParam(rest, cmd);
    if (n == 0)
        return;
    if (host.GetType(n) != ctImage) {
        off();
        ReportScriptError(QStringLiteral("Component ") + QString::number(n)
                          + QStringLiteral(" cannot be subject to drag-and-match test"));
        return;
    }
    rest = rest.trimmed();
    // The label list is cut at its closing bracket and not at a blank: from "[1, 2] [(" the labels
    // become "[1,2]", and rest begins behind the bracket with the rectangles. Without a bracket
    // the whole rest is taken as labels, and no rectangles remain.
    const qsizetype close = rest.indexOf(u']');
    // The label list may hold blanks.
    const QString labelList = (close < 0 ? rest : rest.left(close + 1)).remove(u' ');
    rest = close < 0 ? QString() : rest.mid(close + 1);
    const QString rects = NextToken(rest, u' ');
    const int labelEntries = ListEntryCount(labelList, u'0');
    const int rectEntries = ListEntryCount(rects, u'(');
    if (std::max(labelEntries, rectEntries) > MaxDragEntries)
        return tooMany(std::max(labelEntries, rectEntries));
    // Two corners make a rectangle, hence twice the room; 6 corners read are 3 rectangles.
    std::array<QPoint, 2 * MaxDragEntries> corners{};
    const int labelCount = TextToIntArray(labelList, labels);
    const int cornerCount = TextToRectList(rects, corners);
    const int rectangles = cornerCount / 2;
    // Label i belongs to rectangle i, so unequal numbers would leave one without its partner.
    if (rectangles != labelCount) {
        off();
        ReportScriptError(QStringLiteral("Label-vs-Rectangle number mismatch: ") + QString::number(rectangles)
                          + QStringLiteral("<>") + QString::number(labelCount));
        return;
    }
    // In this mode the image list has one entry, the component that holds the rectangles.
    images[0] = n;
    host.SetDragMatch(dragSingle, std::span<const int32_t>(labels).first(labelCount),
                      std::span<const int32_t>(images).first(1), std::span<const QPoint>(corners).first(cornerCount));
    CheckNoMoreParams(rest, cmd);
}

void TScriptInterpreter::FrameCommand(QString &rest, const QString &cmd)
{
    TScriptHost &host = ScriptHost();
    int target = 0;
    // Looks at the first word without taking it, so that ComponentParam can still read it from
    // rest when it is not BACKGROUND.
    const QString first = rest.trimmed().section(u' ', 0, 0);
    if (first.toUpper() == QLatin1String("BACKGROUND")) {
        NextToken(rest, u' ');
    } else {
        target = ComponentParam(rest, cmd);
        const TComponentType type = target > 0 ? host.GetType(target) : ctNone;
        // This also stops a target of 0 left by a failed ComponentParam, which would otherwise be
        // drawn on the background.
        if (type != ctImage && type != ctVideo) {
            ReportScriptError(QStringLiteral("Component not of display type in FRAME"));
            return;
        }
    }
    const QString member = NextToken(rest, u' ');
    CheckNoMoreParams(rest, cmd);
    const int position = host.FindImageMember(member);
    if (position == 0) {
        ReportScriptError(QStringLiteral("Image not in registry in FRAME"));
        return;
    }
    // Format 0 is the one accepted here; the check comes before the file is looked up or loaded.
    if (host.ImageFormat(position) != 0) {
        ReportScriptError(QStringLiteral("Only BMP format can be used"));
        return;
    }
    const QString file = host.ImageFile(position);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ReportScriptError(QStringLiteral("File does not exist\r\n") + file);
        return;
    }
    const QImage picture(file);
    // The target's size is asked for at drawing time, and the picture is placed in it at its own
    // size.
    host.PaintFrame(target, picture, FrameRect(host.FrameTargetSize(target), picture.size()));
}
