/*
 * Opens the message boxes through their public builders and inspects them from inside while a
 * ScriptedAnswerer stands in for the user. A test queues its answers first, then calls the
 * builder, which runs the queued step on the shown box and returns once it is closed. Values
 * needed later are copied out during that step. The tests cover the look of the boxes, their size,
 * how keys move the default button, and the copy, search and mail actions. The service doubles
 * record what the boxes do to the main window, the error log and outgoing mail.
 */
#include "core/dialogs/MsgDlg.h"

#include "support/ScriptedAnswerer.h"
#include "support/ServiceDoubles.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The answerer hands over a plain QDialog, so this cast also checks that the box on show is a
// TMsgDialog.
TMsgDialog *asMsg(QDialog *d)
{
    auto *m = dynamic_cast<TMsgDialog *>(d);
    EXPECT_NE(m, nullptr);
    return m;
}

// Collects the shown buttons as one bit per TMsgButton value, the same form MsgButtons builds, so
// two sets compare with ==. A widget counts as visible only while its window is shown, so this has
// to run inside an answer step.
TButtons visibleButtons(const TMsgDialog *d)
{
    TButtons set = 0;
    for (unsigned b = bOK; b <= bGoogle; ++b)
        if (d->Button(TMsgButton(b))->isVisible())
            set |= 1u << b;
    return set;
}

// Gives an empty name when there is no default button, so a comparison fails with a readable
// message.
QString defaultName(const TMsgDialog *d)
{
    return d->DefaultButton ? d->DefaultButton->objectName() : QString();
}

class MsgDlgTest : public ::testing::Test {
protected:
    void SetUp() override { S.OpenCollection(); }
    TServiceDoubles S;
};

// ---------------------------------------------------------------------------
// The builders.

struct BuilderCase {
    // Names the row in failure output through SCOPED_TRACE.
    const char *name;
    std::function<void()> show;
    const char *caption;
    QColor background;
    TButtons buttons;
    const char *defaultButton;
    bool allowEsc;
    // Whether showing the box must leave an error log file behind.
    bool logged;
    // Object name of the button that ends the box, which need not be the default: the fatal box
    // defaults to No but is closed with Yes.
    const char *closeWith;
};

const QColor LightCyan(215, 255, 255);

TEST_F(MsgDlgTest, EachBuilderMakesItsKindOfBox)
{
    const TButtons errorButtons = MsgButtons({bOK, bCopy, bEMail, bReport});
    const TButtons questionButtons = MsgButtons({bCopy, bYes, bNo});
    const std::vector<BuilderCase> cases = {
        {"error", [] { ShowErrorBox("m"); }, "Error!", Qt::yellow, errorButtons, "Ok", true, true, "Ok"},
        {"error help", [] { ShowErrorHelpBox("m", "t"); }, "Error!", Qt::yellow,
         errorButtons | MsgButtons({bGoogle}), "Ok", true, true, "Ok"},
        {"fatal", [] { ShowFatalBox("m"); }, "Fatal Error!!!", Qt::red,
         MsgButtons({bCopy, bEMail, bReport, bYes, bNo}), "No", false, true, "Yes"},
        {"info", [] { ShowInfoBox("m"); }, "Information", Qt::white, MsgButtons({bOK, bCopy}), "Ok", true, false, "Ok"},
        {"info at", [] { ShowInfoBoxAt(5, 6, "m"); }, "Information", Qt::white, MsgButtons({bOK, bCopy}), "Ok", true,
         false, "Ok"},
        {"yes no", [] { AskYesNoBox("m"); }, "Question", LightCyan, questionButtons, "Yes", false, false, "Yes"},
        {"yes no cancel", [] { AskYesNoCancelBox("m"); }, "Question", LightCyan,
         questionButtons | MsgButtons({bCancel}), "Yes", true, false, "Yes"},
        {"default no", [] { AskYesNoDefaultNoBox("m"); }, "Question", LightCyan,
         questionButtons | MsgButtons({bCancel}), "No", true, false, "Yes"},
        {"question", [] { AskQuestion("m"); }, "Question", LightCyan, questionButtons | MsgButtons({bCancel, bAll}),
         "Yes", true, false, "Yes"},
    };
    for (const BuilderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A log written by an earlier row would otherwise make a row that must not log look as if
        // it did.
        QFile::remove(S.ErrorLogFile());
        ScriptedAnswerer answers;
        answers.Then([&](QDialog *d) {
            TMsgDialog *m = asMsg(d);
            EXPECT_EQ(m->palette().color(QPalette::Window), c.background);
            EXPECT_EQ(visibleButtons(m), c.buttons);
            EXPECT_EQ(defaultName(m), c.defaultButton);
            // Ok is the exception: as the default it is not drawn pressed, while Yes or No is.
            EXPECT_EQ(m->DefaultButton->isDown(), m->DefaultButton != m->Ok) << "the default is shown pressed";
            EXPECT_EQ(m->AllowEsc, c.allowEsc);
            EXPECT_FALSE(m->Help->isVisible());
            EXPECT_FALSE(m->Info->isVisible());
            // Buttons that take no focus leave Tab, the arrows and Enter to the dialog, which
            // moves its own default button.
            for (QToolButton *b : m->findChildren<QToolButton *>())
                EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        }, c.closeWith);
        // Runs the whole modal box, including the checks queued above; the title and the log can
        // be examined only after it returns.
        c.show();
        EXPECT_EQ(answers.Titles(), QStringList({c.caption}));
        EXPECT_EQ(QFile::exists(S.ErrorLogFile()), c.logged);
    }
}

// Answers are used up in the order they were queued, one per box: Yes gives 6, No 7, Cancel 2 and
// All 222. The fifth closes the information box.
TEST_F(MsgDlgTest, QuestionBoxesAnswerWithTheirCodes)
{
    ScriptedAnswerer answers;
    answers.Click("Yes").Click("No").Click("Cancel").Click("All").Click("Ok");
    EXPECT_EQ(AskYesNoBox("q"), 6);
    EXPECT_EQ(AskYesNoCancelBox("q"), 7);
    EXPECT_EQ(AskYesNoDefaultNoBox("q"), 2);
    EXPECT_EQ(AskQuestion("q"), 222);
    ShowInfoBox("i"); // OK closes and leaves the result alone
}

// Abort is the No button under another caption, so it comes back to the caller as 7, the same code
// as No in a question box.
TEST_F(MsgDlgTest, FatalBoxCaptionsAndColours)
{
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        TMsgDialog *m = asMsg(d);
        EXPECT_EQ(m->Yes->text(), "Continue");
        EXPECT_EQ(m->No->text(), "&Abort");
        EXPECT_EQ(m->Report->text(), "&Report this error!!!   ");
        EXPECT_EQ(m->MsgLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_TRUE(m->MsgLabel->font().bold());
    }, "No");
    EXPECT_EQ(ShowFatalBox("m"), 7);
}

// The current dialog is set only while the box is open. The picture is hidden once and restored
// once, so the two counts have to stay paired.
TEST_F(MsgDlgTest, ShownBoxIsTheCurrentMessageDialog)
{
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) { EXPECT_EQ(CurrentMsgDialog(), d); }, "Ok");
    EXPECT_EQ(CurrentMsgDialog(), nullptr);
    ShowInfoBox("m");
    EXPECT_EQ(CurrentMsgDialog(), nullptr);
    EXPECT_EQ(S.MainWindow.AboutBoxHides, 1);
    EXPECT_EQ(S.MainWindow.PictureHides, 1);
    EXPECT_EQ(S.MainWindow.PictureRestores, 1);
}

TEST_F(MsgDlgTest, TheMainWindowsFontIsUsed)
{
    S.MainWindow.Font = QFont(QStringLiteral("Serif"), 17);
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) { EXPECT_EQ(d->font().pointSize(), 17); }, "Ok");
    ShowInfoBox("m");
}

// ---------------------------------------------------------------------------
// Layout.

struct Layout {
    QRect box;     // the client area
    QPoint corner; // the window's top left corner, frame included
    // Relative to the box, unlike the two positions above, which are on the screen.
    QRect label;
    int toolBarHeight = 0;
    int buttonWidth = 0;
};

// Measures the box from inside the answer step and returns plain copies, so the result stays valid
// after the dialog is gone.
Layout layoutOf(const std::function<void()> &show)
{
    Layout l;
    ScriptedAnswerer answers;
    answers.Then([&](QDialog *d) {
        TMsgDialog *m = asMsg(d);
        l.box = m->geometry();
        l.corner = m->pos();
        l.label = m->MsgLabel->geometry();
        l.toolBarHeight = m->ToolBar1->height();
        l.buttonWidth = m->ButtonWidth;
    });
    show();
    return l;
}

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// From top to bottom the box holds 15 pixels of margin, the label, 20 pixels of gap and the tool
// bar. The label is centred across: one 100 wide in a box of 400 starts at 150.
void expectHeightRule(const Layout &l)
{
    EXPECT_EQ(l.label.top(), 15);
    EXPECT_EQ(l.box.height(), 15 + l.label.height() + 20 + l.toolBarHeight);
    EXPECT_GT(l.toolBarHeight, 0);
    EXPECT_EQ(l.label.left(), (l.box.width() - l.label.width()) / 2) << "the label is centred";
}

TEST_F(MsgDlgTest, OneWordGivesTheNarrowestBox)
{
    const Layout l = layoutOf([] { ShowInfoBox("Done"); });
    EXPECT_EQ(l.box.width(), 400);
    // 340 is the narrowest box less the 60 pixels kept beside the label, so the text is short
    // enough for the minimum width to decide.
    EXPECT_LT(l.label.width(), 340);
    expectHeightRule(l);
    // Centred on the work area.
    EXPECT_EQ(l.corner.x(), workArea().left() + (workArea().width() - 400) / 2);
}

// The label may be as wide as the work area less 100, and the box adds 60 to it. On a work area of
// 1000 that gives a label of at most 900 and a box of at most 960.
TEST_F(MsgDlgTest, LongMessageWrapsWithinTheWorkArea)
{
    QString text;
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    const Layout l = layoutOf([&] { ShowInfoBox(text); });
    const int maxWidth = workArea().width() - 100;
    EXPECT_LE(l.label.width(), maxWidth);
    EXPECT_GT(l.label.width(), maxWidth - 100) << "the lines fill the width";
    EXPECT_GT(l.label.height(), 3 * QFontMetrics(QApplication::font()).height()) << "the text wraps";
    EXPECT_EQ(l.box.width(), l.label.width() + 60);
    expectHeightRule(l);
}

// 400 lines are meant to be taller than the screen. The label is cut to the work area's height
// less 100, and the box is then built around the cut label by the usual rule.
TEST_F(MsgDlgTest, VeryTallMessageIsCutToTheWorkArea)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    const Layout l = layoutOf([&] { ShowInfoBox(text); });
    EXPECT_EQ(l.label.height(), workArea().height() - 100);
    expectHeightRule(l);
}

TEST_F(MsgDlgTest, ButtonsWiderThanTheMessageSetTheWidth)
{
    TMsgDialog d;
    d.SetMessage("x");
    d.TheButtons = MsgButtons({bOK, bCopy, bEMail, bReport, bHelp, bInfo, bYes, bNo, bCancel, bAll, bGoogle});
    d.ShowButtons();
    // Stops the test if the buttons fit in the minimum width of 400, since the width would then no
    // longer come from the buttons.
    ASSERT_GT(d.ButtonWidth, 400);
    int sum = 0;
    for (unsigned b = bOK; b <= bGoogle; ++b)
        sum += d.Button(TMsgButton(b))->sizeHint().width();
    // The width is the plain sum of the buttons' preferred widths, with nothing added between
    // them.
    EXPECT_EQ(d.ButtonWidth, sum);
    ScriptedAnswerer answers;
    answers.Then([](QDialog *dlg) {
        auto *m = asMsg(dlg);
        EXPECT_EQ(m->width(), m->ButtonWidth);
        EXPECT_TRUE(m->Cancel->isVisible()) << "no button is clipped";
        EXPECT_LE(m->Cancel->geometry().right(), m->ToolBar1->width());
    });
    ShowModal(&d);
}

TEST_F(MsgDlgTest, PlacedBoxTakesItsCorner)
{
    const Layout l = layoutOf([] { ShowInfoBoxAt(30, 40, "Here"); });
    EXPECT_EQ(l.corner, QPoint(30, 40));
}

// ---------------------------------------------------------------------------
// Keys.

struct MoveCase {
    TMsgButton from;
    TButtons visible;
    bool forward;
    TMsgButton to;
};

// Forward runs Yes, No, All, Cancel and back to Yes, skipping hidden buttons; Copy, EMail and
// Report are not stops. Backward from Yes goes round to Cancel where that is shown, but with just
// Yes and No it stays on Yes. Ok stays where it is.
TEST_F(MsgDlgTest, DefaultButtonMoves)
{
    const TButtons yesNo = MsgButtons({bCopy, bYes, bNo});
    const TButtons yesNoCancel = yesNo | MsgButtons({bCancel});
    const TButtons all = yesNoCancel | MsgButtons({bAll});
    const TButtons fatal = MsgButtons({bCopy, bEMail, bReport, bYes, bNo});
    const TButtons info = MsgButtons({bOK, bCopy});
    const std::vector<MoveCase> cases = {
        {bYes, yesNo, true, bNo},           {bNo, yesNo, true, bYes},
        {bNo, yesNo, false, bYes},          {bYes, yesNo, false, bYes},
        {bYes, yesNoCancel, true, bNo},     {bNo, yesNoCancel, true, bCancel},
        {bCancel, yesNoCancel, true, bYes}, {bYes, yesNoCancel, false, bCancel},
        {bCancel, yesNoCancel, false, bNo}, {bNo, all, true, bAll},
        {bAll, all, true, bCancel},         {bCancel, all, false, bAll},
        {bAll, all, false, bNo},            {bNo, fatal, true, bYes},
        {bNo, fatal, false, bYes},          {bYes, fatal, true, bNo},
        {bOK, info, true, bOK},             {bOK, info, false, bOK},
    };
    for (const MoveCase &c : cases)
        EXPECT_EQ(TMsgDialog::NextDefault(c.from, c.visible, c.forward), c.to)
            << "from " << c.from << (c.forward ? " forward" : " back");
}

TEST_F(MsgDlgTest, TabAndArrowsMoveTheDefaultAndEnterPressesIt)
{
    QStringList defaults;
    ScriptedAnswerer answers;
    answers.Then([&](QDialog *d) {
        TMsgDialog *m = asMsg(d);
        // Starting from Yes, four Tabs go through No, All and Cancel back to Yes, and two Lefts
        // then step back to Cancel and All. Return therefore presses All, which answers 222.
        for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Left, Qt::Key_Left}) {
            QTest::keyClick(d, k);
            defaults << defaultName(m);
        }
        EXPECT_FALSE(m->Yes->isDown()) << "the previous default is released";
        EXPECT_FALSE(m->Cancel->isDown());
        EXPECT_TRUE(m->All->isDown());
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_EQ(AskQuestion("q"), 222);
    EXPECT_EQ(defaults, QStringList({"No", "All", "Cancel", "Yes", "Cancel", "All"}));
}

// In the question one Tab moves the default from Yes to No, so Space answers 7. In the information
// box the same kind of moves leave Ok the default, and Enter closes it.
TEST_F(MsgDlgTest, SpacePressesTheDefaultAndOkStaysTheDefault)
{
    ScriptedAnswerer answers;
    answers
        .Then([](QDialog *d) {
            QTest::keyClick(d, Qt::Key_Tab);
            QTest::keyClick(d, Qt::Key_Space);
        })
        .Then([](QDialog *d) {
            QTest::keyClick(d, Qt::Key_Tab);
            QTest::keyClick(d, Qt::Key_Left);
            EXPECT_EQ(defaultName(asMsg(d)), "Ok");
            QTest::keyClick(d, Qt::Key_Enter);
            EXPECT_FALSE(d->isVisible());
        });
    EXPECT_EQ(AskYesNoBox("q"), 7);
    ShowInfoBox("i");
}

// ---------------------------------------------------------------------------
// Copy, links and mail.

TEST_F(MsgDlgTest, CopyPutsTheMessageOnTheClipboard)
{
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        asMsg(d)->Copy->click();
        EXPECT_TRUE(d->isVisible()) << "Copy does not close";
    }, "Ok");
    ShowErrorBox("Cannot read\r\nDisk full");
    // The clipboard gets the message with its original CR LF, not the line breaks converted for
    // display.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Cannot read\r\nDisk full");
}

// The topic is put in encoded quotes and percent-encoded as UTF-8. Left as they are, an ampersand
// would end the query value and a # would start a fragment. The plus before the last word stays
// literal, as the separator between search words.
TEST_F(MsgDlgTest, SearchAddressEncodesTheWholeTopic)
{
    EXPECT_EQ(ErrorHelpURL("Cannot open \"a&b\" #1 +x\r\n\xC3\xA9"),
              "https://www.google.com/search?q=%22Cannot%20open%20%22a%26b%22%20%231%20%2Bx%0D%0A%C3%A9%22+Quorvalen");
    EXPECT_EQ(ErrorHelpURL(QStringLiteral("caf\u00e9")), "https://www.google.com/search?q=%22caf%C3%A9%22+Quorvalen");
}

TEST_F(MsgDlgTest, SearchEngineIsASetting)
{
    SetSearchEngineAddress("https://duckduckgo.com/?q=");
    EXPECT_EQ(ErrorHelpURL("x y"), "https://duckduckgo.com/?q=%22x%20y%22+Quorvalen");
    // A refused address does not keep the previous setting: each of these brings back the Google
    // address. The loop so also ends with that address in force for later tests.
    for (const char *bad : {"javascript:alert(1)//?q=", "file:///etc/passwd?q=", "", "not an address"}) {
        SetSearchEngineAddress(bad);
        EXPECT_EQ(SearchEngineAddress(), "https://www.google.com/search?q=") << bad;
    }
}

// The topic, not the message, goes into the search: the box shows "Cannot open" while the address
// holds "open & save". Clicking the text and pressing Search open the same address, and neither
// closes the box.
TEST_F(MsgDlgTest, ErrorHelpBoxIsALinkToTheSearch)
{
    TUrlRecorder urls;
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        TMsgDialog *m = asMsg(d);
        EXPECT_EQ(m->Message(), "Cannot open\r\n\r\nClick Search to Google for help");
        EXPECT_EQ(m->MsgLabel->palette().color(QPalette::WindowText), QColor(Qt::blue));
        EXPECT_TRUE(m->MsgLabel->font().underline());
        EXPECT_EQ(m->MsgLabel->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(m->MsgLabel, Qt::LeftButton);
        m->Search->click();
    }, "Ok");
    ShowErrorHelpBox("Cannot open", "open & save");
    const QUrl expected("https://www.google.com/search?q=%22open%20%26%20save%22+Quorvalen");
    // ASSERT, not EXPECT, because the lines below index the list and need both entries.
    ASSERT_EQ(urls.Urls.size(), 2);
    EXPECT_EQ(urls.Urls[0], expected);
    EXPECT_EQ(urls.Urls[1], expected);
}

TEST_F(MsgDlgTest, ClickingAMessageWithoutALinkDoesNothing)
{
    TUrlRecorder urls;
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        QTest::mouseClick(asMsg(d)->MsgLabel, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
    }, "Ok");
    ShowErrorBox("Cannot open");
    EXPECT_TRUE(urls.Urls.isEmpty());
}

// Both buttons send the message text and leave the box open, so one step can press them in turn.
// The report address contains the current year, which is why the expected value is built from
// today's date.
TEST_F(MsgDlgTest, ReportAndEMailMailTheMessage)
{
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) {
        asMsg(d)->Report->click();
        asMsg(d)->EMailBtn->click();
    }, "Ok");
    ShowErrorBox("Cannot read");
    ASSERT_EQ(S.Exchange.Mails.size(), 2);
    EXPECT_EQ(S.Exchange.Mails[0].text, "Cannot read");
    EXPECT_EQ(S.Exchange.Mails[0].address, QStringLiteral("bugs%1@quorvalen.org").arg(QDate::currentDate().year()));
    EXPECT_EQ(S.Exchange.Mails[1].address, "");
}

// CR LF and LF CR each count as one break, and a lone CR or LF as one too, so the four breaks here
// become four line feeds with no blank line between.
TEST_F(MsgDlgTest, LineBreaksAreShownAsLines)
{
    EXPECT_EQ(DisplayText("a\r\nb\n\rc\rd\ne"), "a\nb\nc\nd\ne");
}

} // namespace
