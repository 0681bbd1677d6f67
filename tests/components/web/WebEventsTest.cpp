// The HTML component's events: the keys it serves on the element window, the
// keyboard hook of an edited component, clicks, the navigations a document
// starts, the pages that keep going back, the context menu and the reference
// block.
#include "components/web/WebFixture.h"
#include "components/web/WebHost.h"
#include "support/NullHosts.h"

#include "database/elements/InternalLinks.h"
#include "registries/references/ReferenceRegistry.h"

#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QThread>

namespace {

// A window that records the program's messages posted to it with their
// parameters ("<number>:<wParam>:<lParam>").
class TPostBox : public QWidget {
public:
    // Messages in the order of arrival. A test that checks in stages clears the list itself;
    // nothing here empties it.
    QStringList Posted;

protected:
    // Returning true ends the handling of a recorded message, so the base class never sees it.
    // Events outside the range keep their normal widget behaviour.
    bool event(QEvent *e) override
    {
        // The range includes both ends, 75 event types in all. The cast below is unchecked, so an
        // event of another class sent to this window with a type in the range would be misread as
        // a TWindowMessage.
        if (e->type() >= QEvent::User && e->type() <= QEvent::User + 74) {
            auto *m = static_cast<TWindowMessage *>(e);
            Posted << QStringLiteral("%1:%2:%3").arg(m->Number()).arg(m->WParam).arg(m->LParam);
            return true;
        }
        return QWidget::event(e);
    }
};

// The windows' answers, recorded.
class TRecordingWebHost : public TNullWebHost {
public:
    QPushButton Learn;
    TPostBox Main;
    // One list for nearly all answers, so a comparison also proves their order across different
    // kinds of call. Registry shortcuts and status texts have lists of their own.
    QStringList Calls;
    QWidget *RegistryWindow = nullptr;
    QList<bool> RegistryShortcuts;
    // The getter is const but hands out a plain pointer, hence the cast. The button and the main
    // window belong to this host, so the pointers are good only while it lives.
    QPushButton *LearnButton() const override { return const_cast<QPushButton *>(&Learn); }
    QObject *MainWindow() const override { return const_cast<TPostBox *>(&Main); }
    // RegistryWindow starts as null, so the null check keeps a missing window from matching it.
    // Until a test sets the field, no window counts as a registry window.
    bool IsRegistryWindow(QWidget *window) const override { return window && window == RegistryWindow; }
    void EnableRegistryShortcuts(QWidget *, bool enable) override { RegistryShortcuts << enable; }
    void RunCommand(TWebCommand command) override { Calls << QStringLiteral("command %1").arg(int(command)); }
    void MakeCurrent(QWidget *, int compNo) override { Calls << QStringLiteral("current %1").arg(compNo); }
    void SetDragState(QWidget *, int compNo) override { Calls << QStringLiteral("drag %1").arg(compNo); }
    // The flag is written as a number: a click with Ctrl at 20, 30 gives "mouse 1 20 30", one
    // without gives "mouse 0 20 30".
    void ElementMouseDown(QWidget *, QWidget *, bool ctrl, int x, int y) override
    {
        Calls << QStringLiteral("mouse %1 %2 %3").arg(int(ctrl)).arg(x).arg(y);
    }
    void PasteImage(QWidget *, int compNo) override { Calls << QStringLiteral("image %1").arg(compNo); }
    void LockReadPointOnSearch() override { Calls << QStringLiteral("lock"); }
    void PopupComponentMenu(QWidget *, int compNo, const QPoint &) override
    {
        Calls << QStringLiteral("menu %1").arg(compNo);
    }
    QStringList Status;
    void ShowStatusText(const QString &text) override { Status << text; }
};

// Gives the same text as RunCommand records, so expected lists can name a command by its
// enumerator. The two formats must be changed together.
QString command(TWebCommand c)
{
    return QStringLiteral("command %1").arg(int(c));
}

// Builds the map that DocumentKeyDown reads. The value of sel is what tells Enter with a selection
// from Enter without one: 3 posts message 22 and ends editing, 0 just marks the text as modified.
QVariantMap keyDown(int key, bool ctrl = false, bool shift = false, bool alt = false, int sel = 0)
{
    return {{"key", key}, {"ctrl", ctrl}, {"shift", shift}, {"alt", alt}, {"sel", sel}};
}

// Builds the map that DocumentMouseDown reads. Button 0 is the left one, as in the browser's mouse
// events, and an empty href means that the click hit no link.
QVariantMap mouseDown(int x, int y, const QString &href = QString(), int button = 0, bool shift = false,
                      bool ctrl = false, bool alt = false)
{
    return {{"x", x}, {"y", y}, {"href", href}, {"button", button}, {"shift", shift}, {"ctrl", ctrl}, {"alt", alt},
            {"body", true}};
}

// Delivers what was posted, which is why it comes before a check of the recorded messages. It
// doesn't sleep, so work that the page does in its own time needs the longer waiting loops used
// further down.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The component on a recording element window with the recording host.
class WebEvents : public WebFixture {
protected:
    // The owner in the doubles and the component's parent form are the same window, which makes it
    // the element window for the component. Element 7 is the number that turns up in "53:0:7" and
    // "70:1:7". The two counters are globals and could still hold values from an earlier test.
    WebEvents()
    {
        FOldHost = SetWebHost(&Host);
        Doubles.ElementWindow.Owner = &Window;
        Doubles.ElementWindow.Element = 7;
        Web.TheParentForm = &Window;
        NavigationCallbacks = 0;
        KeyboardHookCompNo = 0;
    }
    // The component must go first: Window and Host are members of this class and are destroyed
    // before the base fixture, so a component left to the base would outlive the window and the
    // host it points to. The former host returns before Host is gone, and the clipboard is emptied
    // because other tests share it.
    ~WebEvents() override
    {
        Scene.Web.reset();
        SetWebHost(FOldHost);
        NavigationCallbacks = 0;
        KeyboardHookCompNo = 0;
        QGuiApplication::clipboard()->clear();
    }
    TPostBox Window;
    TRecordingWebHost Host;

private:
    // The host in place before the test, put back by the destructor.
    TWebHostServices *FOldHost = nullptr;
};

// ---- Keys of the document ----

struct KeyCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    QVariantMap event;
    // Whether the component is put into the editing state before the key arrives.
    bool editable;
    QStringList posted;   // messages to the element window
    QStringList calls;    // the windows' commands
    // The expected Modified flag; it is cleared just before the key, so true means that this key
    // set it.
    bool modified;
    // The expected state after the key. It differs from editable where the key ends editing, as
    // Enter with a selection does.
    bool stillEditable;
};

class DocumentKeys : public WebEvents, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DocumentKeys, ServeTheElementWindow)
{
    const KeyCase &c = GetParam();
    Scene.Show(QStringLiteral("<p>abc def</p>"));
    if (c.editable)
        Web.SetState(true);
    // Showing and editing may leave traces of their own, so the flag and the calls are reset just
    // before the key. Window.Posted is not reset: a message posted by the preparation would also
    // fail the comparison.
    Web.Modified = false;
    Host.Calls.clear();
    Web.DocumentKeyDown(c.event);
    settle();
    EXPECT_EQ(Window.Posted, c.posted);
    EXPECT_EQ(Host.Calls, c.calls);
    EXPECT_EQ(Web.Modified, c.modified);
    EXPECT_EQ(Web.Editable, c.stillEditable);
}

// The key numbers are the browser's key codes. Alt+Left, for example, posts "53:0:7" with the
// element's number as lParam, while Alt+Right posts "54:0:0" without it. The four F5 cases share
// message 66 and SaveEditors, and the modifiers choose the layout command that follows: with Alt
// there is none. The letter A marks the text just while it is edited and without Ctrl.
INSTANTIATE_TEST_SUITE_P(
    WebEvents, DocumentKeys,
    ::testing::Values(
        KeyCase{"EnterWithSelection", keyDown(13, false, false, false, 3), true, {"22:0:0"}, {}, false, false},
        KeyCase{"EnterWithoutSelection", keyDown(13), true, {}, {}, true, true},
        KeyCase{"AltLeft", keyDown(37, false, false, true), false, {"53:0:7"}, {}, false, false},
        KeyCase{"AltRight", keyDown(39, false, false, true), false, {"54:0:0"}, {}, false, false},
        KeyCase{"F5", keyDown(116), false, {"66:0:0"},
                {command(TWebCommand::SaveEditors), command(TWebCommand::WarriorLayout)}, false, false},
        KeyCase{"CtrlF5", keyDown(116, true), false, {"66:0:0"},
                {command(TWebCommand::SaveEditors), command(TWebCommand::DefaultLayout)}, false, false},
        KeyCase{"CtrlShiftF5", keyDown(116, true, true), false, {"66:0:0"},
                {command(TWebCommand::SaveEditors), command(TWebCommand::NewLayout)}, false, false},
        KeyCase{"AltF5", keyDown(116, false, false, true), false, {"66:0:0"},
                {command(TWebCommand::SaveEditors)}, false, false},
        KeyCase{"CtrlShiftI", keyDown(73, true, true), true, {}, {command(TWebCommand::IgnoreStyle)}, false, true},
        KeyCase{"CtrlL", keyDown(76, true), false, {"22:0:0"}, {}, false, false},
        KeyCase{"CtrlS", keyDown(83, true), false, {}, {command(TWebCommand::FindTexts)}, false, false},
        KeyCase{"CtrlUp", keyDown(38, true), false, {"55:0:0"}, {}, false, false},
        KeyCase{"CtrlVWithText", keyDown(86, true), true, {}, {}, true, true},
        KeyCase{"Letter", keyDown(65), true, {}, {}, true, true},
        KeyCase{"LetterWhileViewed", keyDown(65), false, {}, {}, false, false},
        KeyCase{"Escape", keyDown(27), true, {}, {}, false, true},
        KeyCase{"Arrow", keyDown(40), true, {}, {}, false, true},
        KeyCase{"CtrlLetter", keyDown(65, true), true, {}, {}, false, true}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(WebEvents, CtrlShiftLTogglesABullet)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    Web.SetState(true);
    // A length of 0 puts the caret inside the paragraph with nothing selected, so the bullet has
    // to come from the caret's place alone. Without Shift the same key posts message 22 instead,
    // as the table above shows.
    Web.SetSelection(1, 0);
    Web.DocumentKeyDown(keyDown(76, true, true));
    EXPECT_TRUE(Web.SourceText(false).contains(QStringLiteral("<li>")))
        << Web.SourceText(false).toStdString();
}

TEST_F(WebEvents, PastedPicturesAndElementLinksAreTheElementWindows)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    Web.SetState(true);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // With a picture on the clipboard, Ctrl+V and Shift+Insert together must give exactly one
    // image call for component 1 and one message 69, so neither key may be served twice.
    QGuiApplication::clipboard()->setImage(picture);
    Web.DocumentKeyDown(keyDown(86, true));
    Web.DocumentKeyDown(keyDown(45, false, true));
    settle();
    EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("image 1")});
    EXPECT_EQ(Window.Posted, QStringList{QStringLiteral("69:1:0")});
    // A text is pasted by the program (the page leaves the key to it).
    Window.Posted.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    // The caret goes behind the three letters, so the pasted text must end up as "abcxyz".
    Web.SetSelection(3, 0);
    Web.DocumentKeyDown(keyDown(45, false, true));
    settle();
    EXPECT_EQ(Web.Text(), QStringLiteral("abcxyz"));
    EXPECT_EQ(Window.Posted, QStringList{QStringLiteral("46:0:0")});
}

// The parent form is no longer the owner of the element window. Alt+Left, which posts message 53
// there, now posts nothing to either window and marks the text, even though the component is not
// being edited.
TEST_F(WebEvents, OnAnotherWindowEveryKeyOnlyMarksTheText)
{
    TPostBox other;
    Web.TheParentForm = &other;
    Scene.Show(QStringLiteral("<p>abc</p>"));
    Web.Modified = false;
    Web.DocumentKeyDown(keyDown(37, false, false, true));
    settle();
    EXPECT_TRUE(Web.Modified);
    EXPECT_TRUE(other.Posted.isEmpty());
    EXPECT_TRUE(Window.Posted.isEmpty());
}

TEST_F(WebEvents, ThePageKeepsTheSelectionForEnterAndThePasteForShiftInsert)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    Web.SetState(true);
    // The keys' events then reach no window.
    TPostBox other;
    Web.TheParentForm = &other;
    // Sends a made-up key press to the page and returns true if the page held it back:
    // dispatchEvent answers false once a handler has called preventDefault, which works only on a
    // cancelable event. The property is redefined so that a handler is sure to read the wanted key
    // code. The first argument fills both places of %1.
    const QString probe = QStringLiteral(
        "const e = new KeyboardEvent('keydown', {keyCode: %1, shiftKey: %2, bubbles: true, cancelable: true});"
        "Object.defineProperty(e, 'keyCode', {get: () => %1});"
        "return !document.body.dispatchEvent(e);");
    // Two characters are selected here, so Enter is held back. With the bare caret set further
    // down, the same Enter and an ordinary letter pass through.
    Web.SetSelection(0, 2);
    EXPECT_TRUE(Scene.Js(probe.arg(13).arg(QStringLiteral("false"))).toBool());
    EXPECT_TRUE(Scene.Js(probe.arg(45).arg(QStringLiteral("true"))).toBool());
    Web.SetSelection(1, 0);
    EXPECT_FALSE(Scene.Js(probe.arg(13).arg(QStringLiteral("false"))).toBool());
    EXPECT_FALSE(Scene.Js(probe.arg(65).arg(QStringLiteral("false"))).toBool());
    // Elsewhere the browser keeps every key.
    Web.AssignDocumentEvents();
    // The same selection as in the first probe. Enter was held back then and passes now, so the
    // difference comes from assigning the events anew under a foreign parent form.
    Web.SetSelection(0, 2);
    EXPECT_FALSE(Scene.Js(probe.arg(13).arg(QStringLiteral("false"))).toBool());
}

// ---- The keyboard hook ----

TEST_F(WebEvents, EditingHooksTheKeyboardUntilItsComponentLetsGo)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    // The button starts as the default one, so that losing this on editing and regaining it
    // afterwards can both be seen.
    Host.Learn.setDefault(true);
    Web.SetState(true);
    EXPECT_EQ(KeyboardHookCompNo, 1);
    EXPECT_FALSE(Host.Learn.isDefault());
    // Another component cannot take the hook away.
    TWeb second;
    second.Tag = 2;
    second.TheParentForm = &Window;
    // False asks to let go of the hook. The number 2 doesn't match the holder, 1, so the hook and
    // the Learn button stay as they are.
    second.ReassignKeyboardHandler(2, false);
    EXPECT_EQ(KeyboardHookCompNo, 1);
    EXPECT_FALSE(Host.Learn.isDefault());
    Web.SetState(false);
    EXPECT_EQ(KeyboardHookCompNo, 0);
    EXPECT_TRUE(Host.Learn.isDefault());

    // On a registry window only its shortcuts are switched.
    Host.RegistryWindow = &Window;
    // The hook is free at this point, so the 0 below shows that a registry window doesn't take it.
    // Asking for the hook there switches the window's shortcuts off instead, recorded as a single
    // false.
    Web.ReassignKeyboardHandler(1, true);
    EXPECT_EQ(KeyboardHookCompNo, 0);
    EXPECT_EQ(Host.RegistryShortcuts, QList<bool>{false});
}

TEST_F(WebEvents, CtrlThenOOpensTheFavouritesAndTheDocumentNeverSeesTheO)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    Web.SetState(true);
    Web.SetSelection(3, 0);
    Web.setFocus();
    // The web view takes its input through an inner widget, its focus proxy. Events for the view
    // itself would miss the page, so the view is just the fallback.
    QWidget *keys = Web.focusProxy() ? Web.focusProxy() : &Web;
    // The event queue takes ownership of posted events, hence new without a delete. Queued this
    // way, the keys arrive in order through the application, where the hook can see them before
    // the page does.
    QCoreApplication::postEvent(keys, new QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier));
    QCoreApplication::postEvent(keys, new QKeyEvent(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, QStringLiteral("o")));
    QCoreApplication::postEvent(keys, new QKeyEvent(QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier, QStringLiteral("o")));
    QCoreApplication::postEvent(keys, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier));
    // A plain letter afterwards reaches the document.
    QCoreApplication::postEvent(keys, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    QCoreApplication::postEvent(keys, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    // The page reports the shortcut and takes the letter on its own
    // schedule: either may come first.
    for (int i = 0; i < 200 && (Web.Text() != QStringLiteral("abcx") || Host.Main.Posted.isEmpty()); ++i) {
        // The loop gives up after 200 rounds without failing; the checks after it then report what
        // is missing.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // The caret stood behind "abc", so "abcx" proves that the x arrived and the o did not. The
    // shortcut itself shows as message 63 to the main window, not to the element window.
    EXPECT_EQ(Web.Text(), QStringLiteral("abcx"));
    EXPECT_EQ(Host.Main.Posted, QStringList{QStringLiteral("63:0:0")});
    EXPECT_FALSE(Web.CtrlToBeProcessed);
}

TEST_F(WebEvents, TheHookReadsShortcutsFromTheOrderOfKeyPresses)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    Web.SetState(true);
    QWidget *keys = Web.focusProxy() ? Web.focusProxy() : &Web;
    // Counts up so that no two presses carry the same timestamp: the first gets 1001, the next
    // 1002.
    quint64 stamp = 1000;
    // Calls the hook directly, without the event queue or the page. The result true means that the
    // hook swallowed the key, false that the document gets it.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        e.setTimestamp(++stamp);
        return Web.ApplicationMessage(keys, &e);
    };
    // Shift alone is swallowed and remembered.
    EXPECT_TRUE(press(Qt::Key_Shift, Qt::ShiftModifier));
    // The flag remembers Shift until a letter completes the shortcut. Shift, Ctrl, P then gives
    // ElementParameters, and both flags are clear again, so the next Ctrl, P gives Plan.
    EXPECT_TRUE(Web.ShiftToBeProcessed);
    EXPECT_TRUE(press(Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_FALSE(Web.CtrlToBeProcessed || Web.ShiftToBeProcessed);
    EXPECT_TRUE(press(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_F, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_N, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_L, Qt::ControlModifier));
    // Five shortcuts leave six entries, because Ctrl+F first locks the read point and then runs
    // FindElements.
    EXPECT_EQ(Host.Calls, (QStringList{command(TWebCommand::ElementParameters), command(TWebCommand::Plan),
                                       QStringLiteral("lock"), command(TWebCommand::FindElements),
                                       command(TWebCommand::AddArticle), command(TWebCommand::LearnOutstanding)}));
    // A letter without Ctrl before it goes to the document and marks the text.
    Web.Modified = false;
    // The press carries the Ctrl modifier, yet it is no shortcut: the preceding L used up the
    // remembered Ctrl. The hook goes by the order of presses, not by the modifiers.
    EXPECT_FALSE(press(Qt::Key_L, Qt::ControlModifier));
    EXPECT_TRUE(Web.Modified);
    // Another key between Ctrl and the letter ends the shortcut.
    EXPECT_TRUE(press(Qt::Key_Control, Qt::ControlModifier));
    // The arrow clears the remembered Ctrl, so the O after it passes through and message 63 is not
    // posted to the main window.
    EXPECT_FALSE(press(Qt::Key_Left, Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::Key_O, Qt::ControlModifier));
    settle();
    EXPECT_TRUE(Host.Main.Posted.isEmpty());
}

// ---- Clicks ----

TEST_F(WebEvents, ALeftClickOnALinkLeavesTheDocumentUnlessShiftIsHeld)
{
    Scene.Show(QStringLiteral("<p><a href=\"https://example.org/\">out</a></p>"));
    // The fourth argument is Shift. Such a click still records the address in LastHyperlink but
    // does not count as leaving, so the plain click that follows must turn both flags round.
    Web.DocumentMouseDown(mouseDown(10, 10, QStringLiteral("https://example.org/"), 0, true));
    EXPECT_FALSE(Web.ExternalSite);
    EXPECT_TRUE(Web.QuorvalenMenu);
    EXPECT_EQ(LastHyperlink, QStringLiteral("https://example.org/"));
    Web.DocumentMouseDown(mouseDown(10, 10, QStringLiteral("https://example.org/")));
    EXPECT_TRUE(Web.ExternalSite);
    EXPECT_FALSE(Web.QuorvalenMenu);
    EXPECT_TRUE(Host.Calls.isEmpty());
}

TEST_F(WebEvents, AClickGoesToTheElementWindowButNotOnAScrollBar)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    // Four pixels from the right edge and then from the bottom edge, where the scroll bars lie.
    // The places are taken from the component's size, so they hold for any size.
    Web.DocumentMouseDown(mouseDown(Web.width() - 4, 20));
    Web.DocumentMouseDown(mouseDown(20, Web.height() - 4));
    EXPECT_TRUE(Host.Calls.isEmpty());
    Web.DocumentMouseDown(mouseDown(20, 30, QString(), 0, false, true));
    Web.DocumentMouseDown(mouseDown(25, 35));
    EXPECT_EQ(Host.Calls, (QStringList{QStringLiteral("mouse 1 20 30"), QStringLiteral("mouse 0 25 35")}));
    EXPECT_EQ(Web.LastClickX, 25);
    EXPECT_EQ(Web.LastClickY, 35);
    // An edited component is made current; Alt drags it.
    Host.Calls.clear();
    Web.SetState(true);
    // While editing, both clicks make component 1 current and neither is passed on as a
    // mouse-down. The second has Alt held and so adds the drag state after that.
    Web.DocumentMouseDown(mouseDown(20, 30));
    Web.DocumentMouseDown(mouseDown(20, 30, QString(), 0, false, false, true));
    EXPECT_EQ(Host.Calls, (QStringList{QStringLiteral("current 1"), QStringLiteral("current 1"),
                                       QStringLiteral("drag 1")}));
}

TEST_F(WebEvents, TheRightClickShowsTheComponentMenuOutsideTheSimplifiedInterface)
{
    Scene.Show(QStringLiteral("<p>abc abc abc</p>"));
    Web.show();
    QWidget *target = Web.focusProxy() ? Web.focusProxy() : &Web;
    const QPoint at(20, 15);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                        Qt::RightButton, Qt::RightButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                        Qt::RightButton, Qt::NoButton, Qt::NoModifier));
    // The menu is asked for after the page has handled the click in its own time, so one pass of
    // the event loop would not do. The wait ends with the first recorded call.
    for (int i = 0; i < 1000 && Host.Calls.isEmpty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("menu 1")});
    // The click's own mouse-down waited for nothing and failed nowhere.
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    class TSimplified : public TRecordingMainWindow {
    public:
        bool IsSimplified() const override { return true; }
    } simplified;
    // The double is a local object, so the former services must be back before the test ends. They
    // are also needed for the next check, where ReadOnly alone must stop the menu.
    TMainWindowServices *old = Services().SetMainWindow(&simplified);
    EXPECT_FALSE(Web.DocumentContextMenu(QPoint(5, 5)));
    Services().SetMainWindow(old);
    Web.ReadOnly = true;
    EXPECT_FALSE(Web.DocumentContextMenu(QPoint(5, 5)));
    // The one call is the menu from the right click above, so neither refused request opened
    // another.
    EXPECT_EQ(Host.Calls.size(), 1);
}

// ---- Navigation ----

TEST_F(WebEvents, APageReachesOutsideAddressesOnlyByAClickOnAWebLink)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    const QUrl web(QStringLiteral("https://example.org/page"));
    // The result says whether the navigation may go on. The same web address is refused when a
    // script or a form starts it and accepted further down when a click does; the file and ftp
    // addresses are refused even for a click.
    EXPECT_FALSE(Web.BeforeNavigate2(web, QWebEnginePage::NavigationTypeOther));
    EXPECT_FALSE(Web.BeforeNavigate2(web, QWebEnginePage::NavigationTypeFormSubmitted));
    EXPECT_FALSE(Web.BeforeNavigate2(QUrl(QStringLiteral("file:///etc/passwd")),
                                     QWebEnginePage::NavigationTypeLinkClicked));
    EXPECT_FALSE(Web.BeforeNavigate2(QUrl(QStringLiteral("ftp://example.org/")),
                                     QWebEnginePage::NavigationTypeLinkClicked));
    // Cleared so that the true expected below can come only from the accepted click. The redirect
    // must follow that click, since it continues a page already opened outside.
    Web.ExternalSite = false;
    EXPECT_TRUE(Web.BeforeNavigate2(web, QWebEnginePage::NavigationTypeLinkClicked));
    EXPECT_TRUE(Web.ExternalSite);
    // The page it opened may redirect to another web address.
    EXPECT_TRUE(Web.BeforeNavigate2(QUrl(QStringLiteral("https://www.example.org/")),
                                    QWebEnginePage::NavigationTypeRedirect));
}

TEST_F(WebEvents, InternalLinksAreFollowedByTheProgram)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    // Both values are set to the opposite of the expected result, so the checks prove that
    // following an internal link resets them.
    Web.ExternalSite = true;
    LastHyperlink = QStringLiteral("x");
    // Stands for a relative link after the browser has resolved it against a local folder: the
    // target is in the file name. The navigation is refused although it is a click, because the
    // program does the following.
    const QUrl link = QUrl::fromLocalFile(QStringLiteral("/tmp/QuorvalenElementNo=(1)"));
    EXPECT_FALSE(Web.BeforeNavigate2(link, QWebEnginePage::NavigationTypeLinkClicked));
    EXPECT_FALSE(Web.ExternalSite);
    EXPECT_TRUE(LastHyperlink.isEmpty());
}

TEST_F(WebEvents, APageThatKeepsGoingBackIsReloadedThreeTimes)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    // A message of this kind is already waiting, with wParam 0. It is absent from the expected
    // list, so it must have been removed from the queue before the reloads were posted.
    PostWindowMessage(&Window, WM_QV_HISTORYBACK, 0, 7);
    for (int i = 0; i < 4; ++i) {
        // Set anew in each round because the call clears it, and a page that isn't outside would
        // not be counted.
        Web.ExternalSite = true;
        Web.CommandStateChange(2, false);
        EXPECT_FALSE(Web.ExternalSite);
    }
    // Only the state of going back counts, and only for a page outside.
    Web.CommandStateChange(2, false);
    Web.ExternalSite = true;
    Web.CommandStateChange(2, true);
    // Neither this call nor the one before counts: going back is reported as possible there, and
    // here the state is a different one. The counter therefore stays at 4.
    Web.CommandStateChange(1, false);
    settle();
    EXPECT_EQ(Window.Posted, (QStringList{"70:1:7", "70:1:7", "70:1:7"}));
    // Rounds one to three each post a reload with the element's number 7. The fourth raises the
    // counter to 4, posts nothing and shows the message instead.
    EXPECT_EQ(NavigationCallbacks, 4);
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("This HTML page keeps calling back navigation\r\nPlease filter, edit or "
                                              "delete!\r\nScript filters with F6 might help"));
}

TEST_F(WebEvents, TheLinkUnderThePointerIsTheStatusText)
{
    Web.StatusTextChange(QStringLiteral("https://example.org/"));
    EXPECT_EQ(Host.Status.last(), QStringLiteral("https://example.org/"));
}

// A component on an element window of an open collection.
class WebLinks : public WebCollectionFixture {
protected:
    // The base opens the collection first. After that the owner and the parent form are set to one
    // window, so that links followed by the program are posted where the test can read them.
    void SetUp() override
    {
        WebCollectionFixture::SetUp();
        Doubles.ElementWindow.Owner = &Window;
        Web.TheParentForm = &Window;
    }
    // A left click in the middle of the document's link n (from 0).
    void ClickLink(int n)
    {
        // Asks the page for the middle of the link's rectangle and uses the result as a position
        // in the view. Measuring it spares the tests from depending on fonts and line breaks.
        const QVariantList r = Scene.Js(QStringLiteral("const r = document.links[%1].getBoundingClientRect();"
                                                       "return [r.left + r.width / 2, r.top + r.height / 2];")
                                            .arg(n))
                                   .toList();
        // A failed assertion leaves just this function, not the test that called it.
        ASSERT_EQ(r.size(), 2);
        QWidget *target = Web.focusProxy() ? Web.focusProxy() : &Web;
        const QPoint at(r[0].toInt(), r[1].toInt());
        // A click needs both events: the press reports the left button as held, the release
        // reports no button held any more.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                                                                type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                 : Qt::NoButton,
                                                                Qt::NoModifier));
    }
    // Runs the event loop until done() is true or 1000 rounds have passed. Running out of time is
    // not a failure in itself, so callers must check the condition again afterwards.
    template <typename F> static void WaitFor(F done)
    {
        for (int i = 0; i < 1000 && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    TPostBox Window;
};

TEST_F(WebLinks, AClickedInternalLinkIsFollowedByTheProgramAndOtherLinksNotAtAll)
{
    Scene.Show(QStringLiteral("<p><a href=\"QuorvalenElementNo=(1)\">root</a> or "
                              "<a href=\"file:///nowhere/page.htm\">file</a></p>"));
    Web.show();
    // Kept so that both clicks can be shown to leave the displayed page where it was.
    const QUrl shown = Web.Page()->url();
    ClickLink(0);
    WaitFor([&] { return !Window.Posted.isEmpty(); });
    // The lParam 1 is the element number written in the link.
    EXPECT_EQ(Window.Posted, QStringList{QStringLiteral("5:0:1")});
    EXPECT_FALSE(Web.ExternalSite);
    EXPECT_TRUE(LastHyperlink.isEmpty());
    EXPECT_EQ(Web.Page()->url(), shown);

    ClickLink(1);
    // The mouse-down records the address before the navigation is refused, so this wait comes
    // first. ExternalSite is false even before the click, and waiting for that alone could end
    // before anything had happened.
    WaitFor([&] { return LastHyperlink == QLatin1String("file:///nowhere/page.htm"); });
    EXPECT_EQ(LastHyperlink, QStringLiteral("file:///nowhere/page.htm"));
    WaitFor([&] { return !Web.ExternalSite; });
    EXPECT_FALSE(Web.ExternalSite);
    EXPECT_TRUE(Web.QuorvalenMenu);
    EXPECT_EQ(Web.Page()->url(), shown);
    EXPECT_EQ(Window.Posted.size(), 1);
    // The refused navigation ended no load of the document shown.
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// ---- The reference block ----

class WebReferences : public WebCollectionFixture {
protected:
    // Builds a small branch: an article under element 1 and an extract under the article. The
    // extract gets a root article and a concept group because the block has a line for each of
    // them. No reference is registered yet; the tests add it where they need one.
    void SetUp() override
    {
        WebCollectionFixture::SetUp();
        FOldHost = SetWebHost(&Host);
        Article = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
        Db->SetTitle(Article, QStringLiteral("Astronomy"));
        Extract = Db->AddNewElement(-1, Article, dmOnNode, etTopic);
        Db->SetRootArticle(Extract, Article);
        Db->SetConceptGroup(Extract, 1);
        Doubles.ElementWindow.Element = Extract;
    }
    void TearDown() override { SetWebHost(FOldHost); }
    // Registers a reference with just a subject and returns its number in the registry. The
    // subject comes out in the block as "#Title: Moon".
    int Reference(int element)
    {
        return Db->ReferenceRegistryExt()->AddReference(element, {.Subject = QStringLiteral("Moon")});
    }
    static int Count(const QString &text, const QString &part) { return int(text.count(part)); }
    TRecordingWebHost Host;
    int Article = 0, Extract = 0;

private:
    TWebHostServices *FOldHost = nullptr;
};

TEST_F(WebReferences, AnElementWithoutAReferenceGetsNoBlock)
{
    QString html = QStringLiteral("<HTML><BODY>text</BODY></HTML>");
    Web.AppendReferences(html);
    EXPECT_EQ(html, QStringLiteral("<HTML><BODY>text</BODY></HTML>"));
    EXPECT_FALSE(Web.HadReferences);
}

TEST_F(WebReferences, TheBlockGoesBeforeTheBodyEndWithTheElementsPlaces)
{
    const int member = Reference(Extract);
    QString html = QStringLiteral("<HTML><BODY>text</BODY></HTML>");
    Web.AppendReferences(html);
    EXPECT_TRUE(Web.HadReferences);
    int position = member;
    QString block = Db->ReferenceRegistryExt()->GetReferenceHTML(position);
    // The tail is cut off because the element's places are inserted before it. The expected text
    // is thus the body, the block without its tail, the lines from "#Article: " on, the tail once,
    // and then the closing tags.
    block.remove(ReferenceBlockTail);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<HTML><BODY>text") + block + QStringLiteral("<br>#Article: ")))
        << html.toStdString();
    EXPECT_TRUE(html.endsWith(ReferenceBlockTail + QStringLiteral("</BODY></HTML>"))) << html.toStdString();
    EXPECT_EQ(Count(html, ReferenceBlockTail), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("#Concept group: ")));

    // A text saved with its block shows the current block once.
    QString again = html;
    Web.AppendReferences(again);
    // The input already held a block, so counts of 1 show that the old one was replaced and not
    // joined by a second.
    EXPECT_EQ(Count(again, ReferenceOpenTag), 1);
    EXPECT_EQ(Count(again, ReferenceMarker), 1);
    EXPECT_TRUE(again.startsWith(QStringLiteral("<HTML><BODY>text"))) << again.toStdString();
}

TEST_F(WebReferences, AnItemUnderItsArticleNamesNeitherParentNorArticle)
{
    const int item = Db->AddNewElement(-1, Article, dmOnNode, etItem);
    Db->SetRootArticle(item, Article);
    // The item has the same parent and root article as Extract, whose block does name the article.
    // The lines are left out for the item, while the reference itself still appears.
    Doubles.ElementWindow.Element = item;
    Reference(item);
    QString html = QStringLiteral("<BODY>q</BODY>");
    Web.AppendReferences(html);
    EXPECT_TRUE(Web.HadReferences);
    EXPECT_FALSE(html.contains(QStringLiteral("#Article: ")));
    EXPECT_FALSE(html.contains(QStringLiteral("#Parent: ")));
    EXPECT_TRUE(html.contains(QStringLiteral("#Title: Moon")));
}

TEST_F(WebReferences, AnswersOtherWindowsAndUpgradesGetNoBlock)
{
    Reference(Extract);
    const QString original = QStringLiteral("<BODY>q</BODY>");
    QString html = original;
    Web.Answer = true;
    Web.AppendReferences(html);
    EXPECT_EQ(html, original);
    Web.Answer = false;
    QWidget other;
    Web.TheParentForm = &other;
    Web.AppendReferences(html);
    EXPECT_EQ(html, original);
    // Each obstacle is tried alone: the answer flag and the foreign window are undone before the
    // next step, so the last refusal is due to UpgradePending. That flag is global and is reset at
    // once for the tests that follow.
    Web.TheParentForm = &Scene.ElementWindow;
    UpgradePending = true;
    Web.AppendReferences(html);
    UpgradePending = false;
    EXPECT_EQ(html, original);
    EXPECT_FALSE(Web.HadReferences);
}

TEST_F(WebReferences, SavingTakesTheBlockBackAsTheElementsReference)
{
    Reference(Extract);
    QString html = QStringLiteral("<BODY>q</BODY>");
    Web.AppendReferences(html);
    // Later steps depend on this flag: a text without a block counts as a deletion because a block
    // had been shown before.
    ASSERT_TRUE(Web.HadReferences);
    // The text is read line by line by its field names. The registered reference had a subject but
    // no date, so 1969 can only come from here.
    Web.UpdateReferences(QStringLiteral("#Title: Moon\r\n#Date: 1969"));
    EXPECT_EQ(Db->GetReferences(Extract).Date, QStringLiteral("1969"));
    // A block the user deleted takes the reference away.
    Web.UpdateReferences(QStringLiteral("just text"));
    // Number 0 stands for an element without a reference. HadReferences falls with it, so the
    // component no longer counts as showing a block.
    EXPECT_EQ(Db->GetReferenceNo(Extract), 0);
    EXPECT_FALSE(Web.HadReferences);
}

} // namespace

