// Keys typed right after a command that makes an element and moves the focus
// (Alt+A, Alt+X, Alt+Z), while the command still runs: none is lost, and they
// reach, in order, the text that has the focus when the command ends, outside
// the marking that an extract or a cloze leaves in the parent.
#include "ProgramCopy.h"
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "components/web/Web.h"
#include "contents/Contents.h"
#include "core/text/HtmlText.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "registries/text/TextRegistry.h"
#include "support/VirtualScreen.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPlatformSurfaceEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Counts the times a window's native window is destroyed.
class TNativeWindowWatch : public QObject {
public:
    explicit TNativeWindowWatch(QWindow *window) { window->installEventFilter(this); }
    int Destroyed = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            ++Destroyed;
        return false;
    }
};

class TypingAhead : public StartupFixture {
protected:
    // HTML texts are edited only in a browser of a known version, which the
    // program's start reads before any window.
    TypingAhead() { ReadBrowserData(); }
    void SetUp() override
    {
        Start(CollectionPath("Typing.kno"));
        Form()->show();
        Form()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
    }
    void TearDown() override { Exit(); }

    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }

    // A topic under the root whose one HTML text is the page.
    int Page(const QString &html) const
    {
        const int e = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
        GivePage(e, html);
        MainContentsWindow()->NewTree();
        return e;
    }
    // The page shown with its text edited, the focus in it and the words
    // selected.
    void Select(int page, const QString &words) const
    {
        W().NewElement(page);
        W().SetState(1, stEdit);
        W().MakeCurrent(1);
        TWeb *web = W().Web(1);
        ASSERT_NE(web, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return web->Text().contains(words); })) << web->Text().toStdString();
        W().SetTextSelection(1, int(web->Text().indexOf(words)), int(words.size()));
        QWidget *keys = web->focusProxy() ? web->focusProxy() : web;
        keys->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == keys; }));
    }
    // Alt and the key pressed on the focused widget, the keys typed as soon as
    // the command waits for the first time (into the window, as the window
    // system gives them); whether they were typed while it ran. Each time
    // the command waits, the cursor is looked at: Idle counts the times it
    // was not the wait cursor.
    bool PressAltAndType(Qt::Key key, const QString &typed)
    {
        Idle = Looks = 0;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [this] {
            ++Looks;
            const QCursor *c = QGuiApplication::overrideCursor();
            if (!c || c->shape() != Qt::WaitCursor)
                ++Idle;
        });
        look.start(1);
        const bool during = TypeDuring(key, typed);
        look.stop();
        return during;
    }
    bool TypeDuring(Qt::Key key, const QString &typed) const
    {
        bool during = false;
        QTimer::singleShot(0, Form(), [&] {
            during = true;
            // The window system gives the release of the command's key, and
            // then of Alt, while the command runs.
            QCoreApplication::postEvent(Form()->windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, Qt::AltModifier));
            QCoreApplication::postEvent(Form()->windowHandle(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier));
            for (const QChar c : typed) {
                const int code = c == u'\t' ? int(Qt::Key_Tab) : int(c.toUpper().unicode());
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    QCoreApplication::postEvent(Form()->windowHandle(),
                                                new QKeyEvent(type, code, Qt::NoModifier, QString(c)));
            }
        });
        QWidget *focus = QApplication::focusWidget();
        QTest::keyPress(focus ? focus : Form(), key, Qt::AltModifier);
        return during;
    }
    int Idle = 0, Looks = 0;
    // The new item shows the question and the answer typed after Alt+A.
    void ExpectTheQuestionAndTheAnswerShown() const
    {
        ASSERT_TRUE(W().Web(1) && W().Web(2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return W().Web(2)->Text() == QLatin1String("Oslo"); }))
            << W().Web(2)->Text().toStdString();
        EXPECT_EQ(W().Web(1)->Text().toStdString(), "Capital of Norway?");
    }
    // The texts that the markings of the class hold in the HTML.
    static QStringList Marked(const QString &html, const QString &cls)
    {
        QStringList texts;
        const QRegularExpression marking(QStringLiteral("<span class=\"?%1\"?>(.*?)</span>").arg(cls),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
        for (const QRegularExpressionMatch &m : marking.globalMatch(html))
            texts << m.captured(1);
        return texts;
    }
    // The stored HTML of text n of element e (a page that its cleaning
    // leaves as plain words is stored as those words).
    QString StoredHtml(int e, int n) const
    {
        auto d = NewComponentData(Db());
        d->Load(e);
        int position = d->GetTextItem(n);
        QString html = Db()->TextRegistryExt()->HTMLFromPosition(position);
        if (html.isEmpty() && position)
            html = Db()->TextRegistry->GetName(position);
        d->DisposeData();
        return html;
    }
};

} // namespace

// Alt+A and the question, Tab and the answer typed at once: the new item
// takes both whole, each in its own text.
TEST_F(TypingAhead, AQuestionTypedRightAfterAltAReachesTheNewItemWhole)
{
    const int shown = W().TheElement();
    ASSERT_TRUE(PressAltAndType(Qt::Key_A, QStringLiteral("Capital of Norway?\tOslo"))) << "Alt+A never waited";
    // The wait cursor showed whenever the command waited.
    EXPECT_GT(Looks, 0);
    EXPECT_EQ(Idle, 0) << Looks;
    const int item = W().TheElement();
    ASSERT_NE(item, shown);
    ExpectTheQuestionAndTheAnswerShown();
    W().SaveComponents();
    EXPECT_EQ(HTMLToPlainText(StoredHtml(item, 1)).toStdString(), "Capital of Norway?");
    EXPECT_EQ(HTMLToPlainText(StoredHtml(item, 2)).toStdString(), "Oslo");
}

// The same under a real window system (an X server of the test's own), where
// the new item's page is the first page that comes into the element window:
// the window keeps its native window. Were it made anew, the window system
// would drop the keys on their way to the old one.
TEST_F(TypingAhead, TheFirstPageOfTheWindowLeavesItsNativeWindowAsItIs)
{
    if (CopyRole().isEmpty()) {
        const TVirtualScreen screen;
        ASSERT_FALSE(screen.Display().isEmpty()) << "no X server (Xvfb) could be started";
        QProcessEnvironment added;
        added.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        added.insert(QStringLiteral("DISPLAY"), screen.Display());
        // What this offscreen run set for itself: there, pages are drawn
        // through the graphics stack, as on a desktop.
        added.insert(QStringLiteral("QT_QUICK_BACKEND"), QString());
        added.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QString());
        added.insert(QString::fromLatin1(ProgramCopyRole), QStringLiteral("x"));
        TTestInAProcess copy(added);
        EXPECT_TRUE(copy.EndedNormally()) << copy.Said();
        EXPECT_NE(copy.Output.indexOf("[       OK ]"), -1) << copy.Said();
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    ASSERT_EQ(W().Web(1), nullptr) << "the window shows a page already";
    QWindow *native = Form()->windowHandle();
    ASSERT_NE(native, nullptr);
    const WId id = Form()->winId();
    const TNativeWindowWatch watch(native);
    ASSERT_TRUE(PressAltAndType(Qt::Key_A, QStringLiteral("Capital of Norway?\tOslo"))) << "Alt+A never waited";
    ExpectTheQuestionAndTheAnswerShown();
    EXPECT_EQ(watch.Destroyed, 0);
    EXPECT_EQ(Form()->windowHandle(), native);
    EXPECT_EQ(Form()->winId(), id);
}

// Alt+X and Alt+Z on a word with more words typed at once: the parent, shown
// again with the word marked, takes them right after the word, outside its
// marking; the new child takes none of them.
TEST_F(TypingAhead, KeysTypedDuringAnExtractOrAClozeFollowTheMarkedWordInTheParent)
{
    const struct {
        Qt::Key Key;
        const char *Marking;
        const char *Child; // what the child's text holds in place of the word
    } commands[] = {{Qt::Key_X, "extract", "beta"}, {Qt::Key_Z, "clozed", "[...]"}};
    const QStringList before = Messages.Texts;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.Marking);
        const int P = Page(QStringLiteral("<p>Alpha beta gamma delta.</p>"));
        Select(P, QStringLiteral("beta"));
        ASSERT_TRUE(PressAltAndType(c.Key, QStringLiteral("xyz"))) << "the command never waited";
        EXPECT_GT(Looks, 0);
        EXPECT_EQ(Idle, 0) << Looks;
        ASSERT_EQ(Db()->GetChildrenCount(P), 1);
        ASSERT_EQ(W().TheElement(), P);
        TWeb *parent = W().Web(1);
        ASSERT_NE(parent, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return parent->Text().contains(QLatin1String("betaxyz gamma")); }))
            << parent->Text().toStdString();
        EXPECT_EQ(Marked(parent->SourceText(false), QLatin1String(c.Marking)), QStringList{QStringLiteral("beta")})
            << parent->SourceText(false).toStdString();
        W().SaveComponents();
        EXPECT_EQ(Marked(StoredHtml(P, 1), QLatin1String(c.Marking)), QStringList{QStringLiteral("beta")})
            << StoredHtml(P, 1).toStdString();
        const QString child = HTMLToPlainText(StoredHtml(Db()->GetLastChild(P), 1));
        EXPECT_TRUE(child.contains(QLatin1String(c.Child))) << child.toStdString();
        EXPECT_FALSE(child.contains(QLatin1String("xyz"))) << child.toStdString();
    }
    EXPECT_EQ(Messages.Texts, before) << Messages.Texts.join(u'|').toStdString();
}
