// The element window's concept and link commands, backgrounds, text
// conversions, media and picture extracts, new topics from the clipboard and
// mail.
#include "ElWindFixture.h"
#include "contents/ContentsServices.h"
#include "support/Screenshots.h"

#include "components/TranslationEditor.h"
#include "core/dialogs/ProgressBox.h"
#include "exchange/web/SitePages.h"
#include "components/VideoLinks.h"
#include "components/web/Web.h"
#include "components/templates/ComponentTexts.h"
#include "core/InterfaceState.h"
#include "core/WindowMessages.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/HtmlText.h"
#include "database/CollectionSettings.h"
#include "database/learning/SubsetFiles.h"
#include "elementwindow/MailRules.h"
#include "exchange/mail/MailImport.h"
#include "exchange/mail/MailSending.h"
#include "elementwindow/reading/MediaExtractRules.h"
#include "mainwindow/menu/ElementTarget.h"
#include "memory/older/OlderServices.h"
#include "platform/IniFile.h"
#include "platform/Wallpaper.h"
#include "platform/web/WebBrowser.h"
#include "registries/Registry.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/templates/TemplateRegistry.h"
#include "registries/text/TextRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryFormLogic.h"
#include "registries/window/RegistryWindows.h"

#include <QTimer>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QMenu>
#include <QToolButton>
#include <QTextEdit>
#include <random>

namespace {

// The main window opens real registry windows.
class TRegistryOpeningMain : public TCollectionMainWindow {
public:
    // Opens a real registry window where the fixture's own main window is replaced. The tests then
    // find the form with RegistryWindowOf.
    bool OpenReg(int registryType) override { return OpenRegistryWindow(registryType, 0, nullptr); }
};

// Records the contents window's link requests.
class TLinkRecorder : public TContentsWindowServices {
public:
    // Takes the place of the current services and remembers them; the destructor puts them back.
    // Recorders that overlap must therefore end in the reverse order of their creation, as local
    // variables do.
    TLinkRecorder() : FOld(SetContentsServices(this)) {}
    ~TLinkRecorder() override { SetContentsServices(FOld); }
    QList<int> Modes;
    // Keeps just the link mode. Nothing is passed on, so no link is waiting in a contents window
    // afterwards.
    void SetUpLink(int status, QObject *, int, int, int) override { Modes << status; }

private:
    TContentsServices *FOld;
};

// Records the mails handed to the mail program.
class TMailRecorder : public TMailProgram {
public:
    // Stands in for the mail program while it lives, so no mail leaves the test. The program
    // before it is put back by the destructor.
    TMailRecorder() : FOld(SetMailProgram(this)) {}
    ~TMailRecorder() override { SetMailProgram(FOld); }
    struct Mail {
        QString address, subject, text;
        QStringList attachments;
    };
    QList<Mail> Sent;
    // What Send reports to the window: 0 counts as sent, and the reply test uses 1 for a failure.
    int Result = 0;
    int Send(const TMailMessage &m) override
    {
        // The mail is recorded before the result is returned, so Sent also holds a mail that was
        // reported as failed. Several recipients are joined with commas.
        Sent << Mail{m.Recipients.join(u','), m.Subject, m.Text, m.Attachments};
        return Result;
    }

private:
    TMailProgram *FOld;
};

} // namespace

class ConceptsMailAndExtracts : public ElWindFixture {
public:
    // A topic with one text component of the type holding text, shown, current.
    int ShowOneText(TComponentType type, const QString &text)
    {
        // The form is shown before the element is loaded, so that the component is laid out in a
        // visible window.
        Form->show();
        const int e = ShowComponents({{type, text}});
        return e;
    }
    // The next input box gets this typed and OK (Cancel when typed is null).
    void Type(const QString &typed)
    {
        // The text is captured by value because the handler runs later, when the box opens. Tests
        // that cancel a box queue that answer with Messages.Answer themselves.
        Messages.Answer([typed](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(typed); },
                        QStringLiteral("OK"));
    }
    // The next choice window gets the alternative whose caption is caption.
    void Choose(const QString &caption)
    {
        Messages.Answer(
            [caption](QDialog *d) {
                // The caption is compared in full, with the ampersand that marks its shortcut key,
                // so a caller has to pass "&Feet" and not "Feet".
                for (auto *b : d->findChildren<QRadioButton *>())
                    if (b->text() == caption)
                        b->setChecked(true);
            },
            QStringLiteral("OK"));
    }
    QString Comment(int element)
    {
        TItemInfo info;
        Db->GetItemInfo(element, info);
        int position = info.Comment;
        // An element without a comment has no positive position and gives an empty string, which
        // the tests read as "no mail noted".
        return position > 0 ? Db->CommentRegistry->GetName(position) : QString();
    }
    // Selects the first length characters of the RTF text of component 1.
    void SelectRTF(int length)
    {
        // The text has to be in the editing state before its cursor is set. A failed assertion
        // here leaves this helper but not the test that called it.
        W().SetState(1, stEdit);
        QTextEdit *edit = W().RichEdit(1);
        ASSERT_NE(edit, nullptr);
        QTextCursor c = edit->textCursor();
        c.setPosition(0);
        // KeepAnchor leaves the anchor at 0 while the position moves, so the characters from 0 up
        // to length, without the one at length, become the selection.
        c.setPosition(length, QTextCursor::KeepAnchor);
        // textCursor() gives a copy, so the selection takes effect when the cursor is set back.
        edit->setTextCursor(c);
    }
    QString RTFText() { return W().RichEdit(1) ? W().RichEdit(1)->toPlainText() : QString(); }
};

// ---- Concepts and links ----

TEST_F(ConceptsMailAndExtracts, FontAndStyleLinksOpenTheirRegistryForTheCurrentComponent)
{
    TRegistryOpeningMain main;
    // The fixture's main window is replaced for this test and put back at the end, because the
    // replacement is a local object.
    TMainWindowServices *old = Services().SetMainWindow(&main);
    const int e = ShowComponents({{ctText, QStringLiteral("x")}, {ctHTM, QStringLiteral("<p>y</p>")}});
    const int font = Db->FontRegistry->AddMember(QStringLiteral("Serif"));
    const int style = Db->StyleRegistry->AddMember(QStringLiteral("Plain"));
    // Linking the members beforehand gives each component an old link, which the registry's link
    // record has to report as OldLink.
    W().ComponentData->SetFontItem(1, font);
    W().ComponentData->SetStyleItem(2, style);
    const struct {
        const char *item;
        int comp;
        TRegistryType registry;
        int old;
    } cases[] = {{"MILinkFont", 1, rtFont, font}, {"MIFontLink", 1, rtFont, font}, {"MILinkStyle", 2, rtStyle, style},
                 {"MILinkStyle2", 2, rtStyle, style}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // The font commands are run on the text and the style commands on the HTML component, so
        // CallerCompNo also shows that the command used the current component and not the first
        // one.
        W().TheCurrentComponent = c.comp;
        QAction *item = Form->findChild<QAction *>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        TRegistryForm *form = RegistryWindowOf(c.registry);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->LinkStatus(), 0);
        const TRegistryLinkRecord &r = form->Logic->RegistryLinkRecord;
        EXPECT_EQ(r.CallerType, lsComponent);
        EXPECT_EQ(r.CallerElementNo, e);
        EXPECT_EQ(r.CallerCompNo, c.comp);
        EXPECT_EQ(r.OldLink, c.old);
        CloseRegistryWindows();
        // Closed windows may still wait for their deletion. Carrying it out here keeps the next
        // case from finding this one's window when it asks for the same registry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Services().SetMainWindow(old);
}

TEST_F(ConceptsMailAndExtracts, ConceptAndLinkCommandsOpenTheirRegistryInTheirLinkMode)
{
    TRegistryOpeningMain main;
    TMainWindowServices *old = Services().SetMainWindow(&main);
    const int e = ShowComponents({{ctText, QStringLiteral("x")}});
    // Each row pairs a command with the registry it opens and the mode put into the link record.
    // Three commands open the concept registry, so the mode is what tells them apart.
    const struct {
        const char *name;
        std::function<void(TElWind &)> run;
        TRegistryType registry;
        TCallerType mode;
    } cases[] = {
        {"default concept", [](TElWind &w) { w.DefaultConceptBtnClick(); }, rtConcept, lsDefaultConcept},
        {"link concept", [](TElWind &w) { w.MILinkConceptClick(); }, rtConcept, lsConcept},
        {"unlink concept", [](TElWind &w) { w.UnlinkConcept(); }, rtConcept, lsUnlinkConcept},
        {"link element", [](TElWind &w) { w.MILinkElementClick(); }, rtLink, lsLink},
        {"unlink element", [](TElWind &w) { w.UnlinkElement(); }, rtLink, lsUnlinkElement},
        {"background", [](TElWind &w) { w.MILinkBackgroundClick(); }, rtImage, lsBackgroundImage},
    };
    for (const auto &c : cases) {
        c.run(W());
        TRegistryForm *form = RegistryWindowOf(c.registry);
        ASSERT_NE(form, nullptr) << c.name;
        EXPECT_EQ(form->LinkStatus(), 0) << c.name;
        EXPECT_EQ(form->Logic->RegistryLinkRecord.CallerType, c.mode) << c.name;
        EXPECT_EQ(form->Logic->RegistryLinkRecord.CallerElementNo, e) << c.name;
        CloseRegistryWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The element had no link member of its own; the command that links it has to make one before
    // the registry can offer it.
    EXPECT_NE(Db->GetLinkNo(e), 0) << "linking an element makes its link member";
    Services().SetMainWindow(old);

    // The recorder starts after the registry commands, so the list holds the two branch commands
    // alone, in the order they were run.
    TLinkRecorder contents;
    W().MILinkBranchClick();
    W().MIMoveElementClick();
    EXPECT_EQ(contents.Modes, (QList<int>{lsLink, lsElementMove}));
}

TEST_F(ConceptsMailAndExtracts, TheLinkListIsASubsetFileOpenedInABrowser)
{
    const int e = ShowComponents({{ctText, QStringLiteral("x")}});
    // Without a link member the element would not be in the list.
    ASSERT_NE(Db->CreateLink(e), 0);
    auto *item = Form->findChild<QAction *>(QStringLiteral("MIListLinks"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(Main.SubsetBrowsers.size(), 1);
    EXPECT_EQ(Main.SubsetBrowsers[0], Db->GetTempPath() + QStringLiteral("/linklist.sub"));
    // The file is read back into element numbers. The test looks for its own element among them
    // and leaves open what else the list holds.
    const std::vector<int32_t> listed = ReadSubsetFile(Main.SubsetBrowsers[0]);
    EXPECT_NE(std::find(listed.begin(), listed.end(), e), listed.end());
}

TEST_F(ConceptsMailAndExtracts, TheConceptBoxShowsTheConceptsName)
{
    int position = 1;
    const QString name = Db->ConceptRegistry->GetName(position);
    W().DisplayCurrentConcept(1);
    EXPECT_EQ(Form->ConceptEdit->text(), name);
    // Number 0 stands for no concept and has to empty the box, or the name from the call before
    // would stay.
    W().DisplayCurrentConcept(0);
    EXPECT_TRUE(Form->ConceptEdit->text().isEmpty());
}

// ---- Backgrounds ----

TEST_F(ConceptsMailAndExtracts, TheElementsBackgroundElseTheCollectionsIsShownAndRelinkingDoesNotReload)
{
    // The two pictures differ in size, 8 x 8 and 4 x 4, so the size of the loaded picture tells
    // which one is shown.
    const int own = Db->ImageRegistry->ImportFile(Picture(QStringLiteral("own.png"), {8, 8}), QStringLiteral("own"));
    const int shared = Db->ImageRegistry->ImportFile(Picture(QStringLiteral("all.png"), {4, 4}), QStringLiteral("all"));
    const int32_t oldDefault = SettingsInForce.Background;
    const auto file = [this](int member) {
        TFileStatus status = fsNone;
        return Db->ImageRegistry->FileFromPosition(member, faFirst, status);
    };
    // With no default and no background of its own the element has nothing to load, which is the
    // starting point for the steps below.
    SettingsInForce.Background = 0;
    ShowComponents({{ctText, QStringLiteral("x")}});
    EXPECT_TRUE(W().BImageLoaded.isEmpty());
    EXPECT_TRUE(W().BackgroundPicture.isNull());

    SettingsInForce.Background = shared;
    // Changing the setting does not load anything by itself, so the load is asked for here.
    W().LoadBackground();
    EXPECT_EQ(W().BImageLoaded, file(shared));
    EXPECT_EQ(W().BackgroundPicture.size(), QSize(4, 4));

    W().NewBackgroundLink(0, own);
    EXPECT_EQ(W().BImageLoaded, file(own));
    EXPECT_EQ(W().BackgroundPicture.size(), QSize(8, 8));
    // Marks the picture in memory. Loading the file again would bring back the original pixel, so
    // a surviving mark proves that relinking the same member left the picture alone.
    W().BackgroundPicture.setPixel(0, 0, qRgb(1, 2, 3));
    W().NewBackgroundLink(own, own);
    EXPECT_EQ(W().BackgroundPicture.pixel(0, 0), qRgb(1, 2, 3)) << "the same file is not loaded again";

    W().MIDeleteBackgroundClick();
    EXPECT_EQ(W().ComponentData->ElementParameters.Background(), 0);
    EXPECT_EQ(W().BImageLoaded, file(shared)) << "without its own the collection's background shows again";
    SettingsInForce.Background = oldDefault;
}

TEST_F(ConceptsMailAndExtracts, TheWallpaperIsSetOnlyWhereTheDesktopIsKnown)
{
    EXPECT_TRUE(WallpaperCommands(QStringLiteral("KDE"), QStringLiteral("/p.bmp")).isEmpty());
    // The desktop name may be a list with colons, and GNOME is recognized as its second entry. The
    // command is a list of arguments, so the space in the path needs no quoting.
    const QList<QStringList> gnome = WallpaperCommands(QStringLiteral("ubuntu:GNOME"), QStringLiteral("/p q.bmp"));
    ASSERT_FALSE(gnome.isEmpty());
    EXPECT_EQ(gnome[0], (QStringList{"gsettings", "set", "org.gnome.desktop.background", "picture-uri",
                                     "file:///p q.bmp"}));

    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    QStringList ran;
    // Records the commands instead of running them, so the desktop of the machine stays as it is.
    // The runner refers to the local list and has to be taken off before the test ends.
    SetWallpaperRunner([&ran](const QStringList &c) {
        ran << c.join(u' ');
        return true;
    });
    const int image = Db->ImageRegistry->ImportFile(Picture(QStringLiteral("wall.png"), {6, 6}), QStringLiteral("wall"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    for (const char *desktop : {"XFCE", "GNOME"}) {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        Messages.Texts.clear();
        W().MIDesktopPictureClick();
        // Compares two truth values: the message has to appear for XFCE and has to be absent for
        // GNOME.
        EXPECT_EQ(Messages.Showed(QStringLiteral("The desktop picture cannot be set on this desktop")),
                  QByteArray(desktop) == "XFCE")
            << desktop;
    }
    // XFCE runs nothing, so both commands recorded come from the GNOME case.
    ASSERT_EQ(ran.size(), 2);
    EXPECT_TRUE(ran[0].endsWith(QStringLiteral("/WindowsDesktopPicture.bmp")));
    SetWallpaperRunner(nullptr);
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
}

// ---- Text conversions ----

TEST_F(ConceptsMailAndExtracts, ConversionsRewriteTheSelection)
{
    // 5:6 is 5 feet 6 inches, or 66 inches x 2.54 = 167.64 cm, hence 1.676 m. The ride takes 1.5
    // hours, so 45 km gives 45 / 1.5 = 30 km/h. The upper case command asks nothing and has no
    // answer to queue.
    const struct {
        const char *text;
        std::function<void(ConceptsMailAndExtracts &)> answer;
        std::function<void(TElWind &)> run;
        const char *result;
    } cases[] = {
        {"5:6 tall", [](ConceptsMailAndExtracts &t) { t.Choose(QStringLiteral("&Feet")); },
         [](TElWind &w) { w.PickUnit(); }, "1.676 m tall"},
        {"1:30:00 ride", [](ConceptsMailAndExtracts &t) { t.Type(QStringLiteral("45")); },
         [](TElWind &w) { w.MITimeToSpeedClick(); }, "1:30:00   (30 km/h to cover 45 km in 1.5 hours) ride"},
        {"big cat", nullptr, [](TElWind &w) { w.MICaseUpperClick(); }, "BIG cat"},
    };
    for (const auto &c : cases) {
        ShowOneText(ctRTF, QString());
        W().SetState(1, stEdit);
        W().RichEdit(1)->setPlainText(QLatin1String(c.text));
        // Just the first word is selected, so the rest of the line shows that a conversion
        // replaces the selection and leaves the other text as it is.
        const QString first = QString(QLatin1String(c.text)).section(u' ', 0, 0);
        SelectRTF(int(first.size()));
        if (c.answer)
            c.answer(*this);
        c.run(W());
        // A queued answer is used up when its box opens, so none left means that the command did
        // ask.
        EXPECT_EQ(Messages.Pending(), 0) << c.text;
        EXPECT_EQ(RTFText(), QLatin1String(c.result)) << c.text;
    }
    ShowOneText(ctRTF, QString());
    W().SetState(1, stEdit);
    W().RichEdit(1)->setPlainText(QStringLiteral("abc"));
    SelectRTF(3);
    Choose(QStringLiteral("&Inches"));
    W().PickUnit();
    // "abc" cannot be read as a number: the message quotes the selection, and the text stays as it
    // was.
    EXPECT_EQ(Messages.Last(), QStringLiteral("Wrong unit number\r\nabc"));
    EXPECT_EQ(RTFText(), QStringLiteral("abc"));
}

TEST_F(ConceptsMailAndExtracts, EncodingAsciiTextAsUtf8ChangesNothing)
{
    ShowOneText(ctText, QStringLiteral("plain words"));
    // Plain ASCII characters have the same bytes in UTF-8, so decoding them gives the same text,
    // which is reported instead of stored.
    W().MIEncodeUTF8Click();
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("UTF-8 decoding yields no change\r\nText: plain words")));
    EXPECT_EQ(W().ComponentData->GetText(1), QStringLiteral("plain words"));
}

TEST_F(ConceptsMailAndExtracts, AQuestionMarkTranslationIsNeverShown)
{
    Db->SystemTranslation = QStringLiteral("trans");
    Db->CreateTranslationRegistry();
    ASSERT_NE(Db->TranslationRegistry, nullptr);
    for (const char *translation : {"?", "Hola"}) {
        // The translation is part of the text, so the two cases have different texts and do not
        // share one text member.
        const int e = ShowOneText(ctText, QStringLiteral("Hello ") + QLatin1String(translation));
        int member = W().ComponentData->GetTextItem(1);
        ASSERT_GT(member, 0);
        // A translation stands at the same position as its text member, so the registry is filled
        // with placeholder names until that position exists.
        while (Db->TranslationRegistry->GetLastPosition() < member)
            Db->TranslationRegistry->AddMember(QStringLiteral("t%1").arg(Db->TranslationRegistry->GetLastPosition() + 1));
        Db->TranslationRegistry->RenameMember(member, QLatin1String(translation), false);
        int named = member;
        ASSERT_EQ(Db->TranslationRegistry->GetName(named), QLatin1String(translation));
        // The element is loaded again so that it is shown with the translation just stored.
        W().NewElement(e);
        const bool shown = QByteArray(translation) != "?";
        EXPECT_EQ(W().Translate(1, true), shown) << translation;
        EXPECT_EQ(W().ComponentData->IsExtrinsic(1), shown) << translation;
        auto *label = qobject_cast<QLabel *>(W().Object(1));
        ASSERT_NE(label, nullptr);
        // A single question mark stands for a missing translation, so the label has to keep its
        // own text "Hello ?" and the component must not count as extrinsic.
        EXPECT_EQ(label->text(), shown ? QStringLiteral("Hola") : QStringLiteral("Hello ?")) << translation;
        W().Untranslate(1, true);
        EXPECT_FALSE(W().ComponentData->IsExtrinsic(1));
    }
}

TEST_F(ConceptsMailAndExtracts, ATranscriptionStopsWhenAnotherElementIsShown)
{
    const int first = ShowOneText(ctText, QStringLiteral("one two"));
    // Sets up a transcription in the middle of its work: one word done, two to go, started for the
    // first element. Index 0 belongs to component 1.
    W().TransliterateRec[0] = {QStringLiteral("ONE"), QStringLiteral(" two three"), first};
    ShowOneText(ctText, QStringLiteral("other"));
    W().ComponentData->SetExtrinsic(1, true);
    Posts.clear();
    // The step finds another element than the one it was started for. It has to clear its record
    // and post no further step, or the old text would be written into the new element.
    W().TransliterateStep(1);
    EXPECT_TRUE(W().TransliterateRec[0].Rest.isEmpty());
    EXPECT_EQ(W().TransliterateRec[0].ElementNo, 0);
    EXPECT_FALSE(Posted(WM_QV_TRANSLITERATESTEP, 0));
}

// ---- Media and picture extracts ----

TEST_F(ConceptsMailAndExtracts, APortionOfARecordingBecomesAChildThatPlaysIt)
{
    SetRandomForTesting([] { return 0.5; });
    // Each row gives the portion, the answer to the reset question, and the positions the parent
    // holds afterwards. An extract ending at 20000 moves the start to 19995, 5 before its end, and
    // clears the end. One that ends with the recording asks whether to reset: Yes gives 0 and 0,
    // No keeps both.
    const struct {
        int start, end;
        const char *answer;
        bool made;
        int nextStart, nextEnd;
        const char *message;
    } cases[] = {
        {5000, 5000, nullptr, false, 5000, 5000, "Extracted selection must be non-zero"},
        {10000, 20000, nullptr, true, 19995, 0, nullptr},
        {50000, 60000, "Yes", true, 0, 0, "Last extract made!\r\nReset Start/End?"},
        {50000, 60000, "No", true, 50000, 60000, "Last extract made!\r\nReset Start/End?"},
    };
    for (const auto &c : cases) {
        const int parent = ShowComponents({{ctSound, QString()}});
        // Gives a fixed length without a player. It makes the portion ending at 60000 the last one
        // of the recording.
        W().MediaLength = [](int) { return 60000; };
        W().SetPlayerPositions(1, c.start, c.end);
        W().SaveComponents();
        if (c.answer)
            Messages.Answer(QLatin1String(c.answer));
        Messages.Texts.clear();
        // The caption goes into the title of the extract, so it is taken before ExtractPlay can
        // change it.
        const QString caption = W().WindowCaption();
        W().ExtractPlay(1);
        EXPECT_EQ(Messages.Pending(), 0) << c.start;
        if (c.message) {
            EXPECT_TRUE(Messages.Showed(QLatin1String(c.message))) << c.start;
        }
        // Gives 0 when the parent has no child, which is the expected result for the empty portion
        // 5000 to 5000.
        const int child = Db->GetLastChild(parent);
        EXPECT_EQ(child != 0, c.made) << c.start;
        // The parent is loaded again, so the positions come from what was stored and not from the
        // player as it was left.
        W().NewElement(parent);
        int start = -1, end = -1;
        W().GetPlayerPositions(1, start, end);
        EXPECT_EQ(start, c.nextStart) << c.start;
        EXPECT_EQ(end, c.nextEnd) << c.start;
        if (!c.made)
            continue;
        auto data = NewComponentData(Db.get());
        ASSERT_TRUE(data->Load(child));
        data->GetPlayerPositions(1, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        data->DisposeData();
        EXPECT_EQ(Db->GetStatus(child), esMemorized) << c.start;
        ASSERT_FALSE(Main.Titles.isEmpty());
        EXPECT_TRUE(Main.Titles.contains(MediaExtractTitle(c.start, c.end, caption))) << c.start;
    }
    // Puts the usual random numbers back for the tests that follow.
    SetRandomForTesting(nullptr);
}

TEST_F(ConceptsMailAndExtracts, ExtractOfThePictureMenuTrimsACopyOfTheElement)
{
    const int image = Db->ImageRegistry->ImportFile(Picture(QStringLiteral("src.png"), {200, 100}), QStringLiteral("src"));
    const int e = ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    QAction *extract = Form->findChild<QAction *>(QStringLiteral("MIExtractImage"));
    ASSERT_NE(extract, nullptr);
    extract->trigger();
    // The window remembers the source element and its component while the copy is on screen; both
    // are needed to find the way back.
    EXPECT_EQ(W().ExtractingImageComponent, 1);
    EXPECT_EQ(W().ExtractingImageElement, e);
    EXPECT_NE(W().TheElement(), e) << "the copy is shown";
    EXPECT_EQ(Db->GetParent(W().TheElement()), e);
    EXPECT_EQ(W().SelectedImage, 1) << "its picture is being trimmed";
    // Ending the extract returns to the source, although it was a copy that was trimmed.
    W().FinishPictureExtract();
    EXPECT_EQ(W().TheElement(), e);
}

// With no text edited the learn bar's Extract button extracts from the
// element's first picture, also when the question's text is current (as
// learning shows a question on a picture).
TEST_F(ConceptsMailAndExtracts, TheExtractButtonTrimsTheFirstPictureWhenNoTextIsEdited)
{
    const int image = Db->ImageRegistry->ImportFile(Picture(QStringLiteral("src.png"), {200, 100}), QStringLiteral("src"));
    const int e = ShowComponents({{ctText, QStringLiteral("Where is the sun?")}, {ctImage, QString()}});
    W().SetComponentItem(2, image, rtImage);
    W().TheCurrentComponent = 1;
    // Checks the starting condition: the question is the current component, but its text is not
    // being edited, so the button has no text to work on.
    ASSERT_NE(W().ComponentData->GetState(1), stEdit);
    auto *extract = Form->findChild<QAbstractButton *>(QStringLiteral("ExtractButton"));
    ASSERT_NE(extract, nullptr);
    extract->click();
    // The result is the picture's number 2 and not the current component's number 1, so the button
    // looked for the picture itself.
    EXPECT_EQ(W().ExtractingImageComponent, 2);
    EXPECT_EQ(W().ExtractingImageElement, e);
    EXPECT_NE(W().TheElement(), e) << "the copy is shown";
    EXPECT_EQ(Db->GetParent(W().TheElement()), e);
    W().FinishPictureExtract();
    EXPECT_EQ(W().TheElement(), e);
}

TEST_F(ConceptsMailAndExtracts, ThePictureExtractIsOutlinedOnTheSource)
{
    const int image = Db->ImageRegistry->ImportFile(Picture(QStringLiteral("src.png"), {200, 100}), QStringLiteral("src"));
    const int e = ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    // On a plain white picture a changed pixel can come from the outline alone.
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    // Sets by hand what trimming would have left behind: the picture file, the source component
    // and element, and the rectangle. FinishPictureExtract can then be tested without the mouse.
    W().ExtractingImageBMPFile = Db->GetTempPath() + QStringLiteral("/ImageExtract.bmp");
    ASSERT_TRUE(white.save(W().ExtractingImageBMPFile, "BMP"));
    W().ExtractingImageComponent = 1;
    W().ExtractingImageElement = e;
    W().ExtractX = 10, W().ExtractY = 20, W().ExtractW = 60, W().ExtractH = 80;
    W().FinishPictureExtract();
    EXPECT_EQ(W().ExtractingImageComponent, 0);
    // The file was needed just to carry the extract, so finishing has to remove it.
    EXPECT_FALSE(QFile::exists(W().ExtractingImageBMPFile));
    const QString file = W().ComponentFilename(1);
    QImage marked(file);
    ASSERT_FALSE(marked.isNull()) << file.toStdString();
    // The expected rectangle is worked out by the program's own rule from the extract's position
    // and size and the size of the picture, 200 x 100.
    const QRect r = PictureExtractOutline(10, 20, 60, 80, 200, 100);
    // Looks one pixel in from the left side at half height, where the line has to be. The middle
    // must still have lightness 255, which is pure white, so the outline is not filled.
    EXPECT_NE(marked.pixel(r.left() + 1, r.center().y()), qRgb(255, 255, 255)) << "the left edge is drawn";
    EXPECT_EQ(marked.pixelColor(r.center()).lightness(), 255) << "the inside stays";
}

// What a video page holds (its positions and its named ranges) is taken
// when its element's components are saved; leaving the element then makes
// the pending extracts.
TEST_F(ConceptsMailAndExtracts, AVideoPagesRangesBecomeExtractsWhenItsElementIsLeft)
{
    QString code;
    FormatYouTubeCode(QStringLiteral("dQw4w9WgXcQ"), 0, code, 0, 0, 0);
    const int parent = ShowComponents({{ctHTM, QStringLiteral("Talk ") + code}});
    ASSERT_NE(W().Web(1), nullptr);
    ASSERT_TRUE(W().Web(1)->IsYouTube);
    // Stands in for reading the page: the positions 5, 7 and 9, and one named range from 30 to 40.
    // No video has to be loaded.
    W().ReadYouTubePage = [](int, double &start, double &mark, double &stop, QVector<TElWind::TYouTubeExtract> &named) {
        start = 5, mark = 7, stop = 9;
        named = {{QStringLiteral("Chorus"), 30, 40}};
        return true;
    };
    const int other = AddTopic();
    W().NewElement(other);
    // The window has left the video element by now, so the replacement is taken off before the
    // results are read.
    W().ReadYouTubePage = nullptr;
    EXPECT_EQ(W().TheElement(), other);
    ASSERT_EQ(Db->GetChildrenCount(parent), 1);
    QString kept;
    // The expected code takes the positions as start, stop and then mark, so the page's 5, 7 and 9
    // appear here as 5, 9 and 7.
    FormatYouTubeCode(QStringLiteral("dQw4w9WgXcQ"), 0, kept, 5, 9, 7);
    auto data = NewComponentData(Db.get());
    ASSERT_TRUE(data->Load(parent));
    // The positions must have been written into the parent's own text before it was left, with the
    // words before the code still in front.
    EXPECT_TRUE(data->GetText(1).endsWith(kept)) << data->GetText(1).toStdString();
    data->DisposeData();
}

TEST_F(ConceptsMailAndExtracts, PendingVideoExtractsAreMadeInListOrderWhenTheElementIsLeft)
{
    QString code;
    FormatYouTubeCode(QStringLiteral("dQw4w9WgXcQ"), 0, code, 0, 0, 0);
    const int parent = ShowComponents({{ctText, QStringLiteral("Talk ") + code}});
    const int other = AddTopic();
    // The entry listed first lies later in the video, at 70 against 10, so the order of the
    // children shows whether the list or the time decides. The second has no name, for the other
    // form of the title.
    W().YouTubeExtracts = {{QStringLiteral("Second"), 70, 80}, {QString(), 10, 20}};
    // Titles from building the elements are already recorded; remembering the count lets the test
    // look at the new ones alone.
    const int titlesBefore = int(Main.Titles.size());
    W().NewElement(other);
    EXPECT_EQ(W().TheElement(), other);
    // The list has to be empty afterwards, or the same extracts would be made again when the next
    // element is left.
    EXPECT_TRUE(W().YouTubeExtracts.isEmpty());
    ASSERT_EQ(Db->GetChildrenCount(parent), 2);
    const QStringList titles = Main.Titles.mid(titlesBefore);
    EXPECT_EQ(titles, (QStringList{VideoExtractTitle(70, 80, QStringLiteral("Second"), QStringLiteral("Talk")),
                                   VideoExtractTitle(10, 20, QString(), QStringLiteral("Talk"))}));
    EXPECT_TRUE(titles.value(0).startsWith(QStringLiteral("Ex: ")) && titles.value(0).contains(QStringLiteral(": Second: Talk")));
    const int first = Db->GetFirstChild(parent);
    auto data = NewComponentData(Db.get());
    ASSERT_TRUE(data->Load(first));
    QString before, id;
    int start = 0, stop = 0, resume = 0, version = 0;
    // Takes the stored text apart again, so the range is checked as the player would get it: 70 to
    // 80, for the same video.
    ASSERT_TRUE(ParseYouTubeCode(data->GetText(1), before, id, start, stop, resume, version));
    EXPECT_EQ(id, QStringLiteral("dQw4w9WgXcQ"));
    EXPECT_EQ(start, 70);
    EXPECT_EQ(stop, 80);
    data->DisposeData();
}

// ---- New topics ----

TEST_F(ConceptsMailAndExtracts, APastedArticleGetsTheAFactorOfItsLengthAndAnElementTextNoNewTopic)
{
    const int shown = ShowOneText(ctText, QStringLiteral("x"));
    QApplication::clipboard()->setText(QString(2000, u'a'));
    W().PasteArticle();
    const int article = W().TheElement();
    ASSERT_NE(article, shown);
    EXPECT_NEAR(Db->GetAFactor(article), StartingAFactor(2000), 1e-6);
    // The line above compares with the program's own rule, so this one fixes the rule's value for
    // 2000 characters.
    EXPECT_NEAR(StartingAFactor(2000), 1.3181818, 1e-6);

    const int before = Db->GetChildrenCount(Db->GetParent(article));
    QApplication::clipboard()->setText(QStringLiteral("Begin ElementInfo #1\r\nParentTitle=x\r\nEnd Element #1"));
    // Makes sure that the clipboard is recognized as an element's text. Otherwise the paste would
    // make an ordinary topic and the checks below would not be about this case.
    ASSERT_EQ(ClipboardContentKind(), fElement);
    W().PasteIntoNewTopic(imCurrentLeaf);
    // The shown element and the number of its parent's children both stay, so no topic was made,
    // not even one left unseen.
    EXPECT_EQ(W().TheElement(), article);
    EXPECT_EQ(Db->GetChildrenCount(Db->GetParent(article)), before);
}

// ---- Mail ----

TEST_F(ConceptsMailAndExtracts, TheSelectionLengthDecidesWhetherToAskForAReply)
{
    TMailRecorder mail;
    // Two selected characters are too few for a reply, so the address is asked for at once and the
    // mail goes out. From three on the question comes first, and No ends the command without a
    // mail.
    const struct {
        int selected;
        bool asked;
    } cases[] = {{2, false}, {3, true}};
    for (const auto &c : cases) {
        ShowOneText(ctRTF, QString());
        W().SetState(1, stEdit);
        W().RichEdit(1)->setPlainText(QStringLiteral("abcdef"));
        SelectRTF(c.selected);
        if (c.asked)
            Messages.Answer(QStringLiteral("No"));
        else
            Type(QStringLiteral("ann@example.com"));
        Messages.Texts.clear();
        W().SendEMail(mailElement);
        // Shows that the queued box did open in each case: the address box for two characters, the
        // reply question for three.
        EXPECT_EQ(Messages.Pending(), 0) << c.selected;
        EXPECT_EQ(Messages.Showed(QStringLiteral("Reply to the selected text?")), c.asked) << c.selected;
        EXPECT_EQ(mail.Sent.size(), c.asked ? 0 : 1) << c.selected;
        mail.Sent.clear();
    }
}

TEST_F(ConceptsMailAndExtracts, ASentMailIsNotedAndACancelledOrInvalidAddressSendsNothing)
{
    TMailRecorder mail;
    // Each row is an outcome of the address box: Cancel sends nothing and says nothing, two
    // addresses in one line are refused as invalid, and a single address sends the mail.
    const struct {
        const char *typed; // null: Cancel
        bool sent;
        const char *message;
    } cases[] = {
        {nullptr, false, nullptr},
        {"ann@ex.com, bob@ex.com", false, "Invalid e-mail address: ann@ex.com, bob@ex.com"},
        {"ann@example.com", true, nullptr},
    };
    for (const auto &c : cases) {
        const int e = ShowOneText(ctText, QStringLiteral("Some words"));
        if (c.typed)
            Type(QLatin1String(c.typed));
        else
            Messages.Answer(QStringLiteral("Cancel"));
        mail.Sent.clear();
        W().SendEMail(mailTexts);
        EXPECT_EQ(mail.Sent.size(), c.sent ? 1 : 0) << c.typed;
        if (c.message) {
            EXPECT_EQ(Messages.Last(), QLatin1String(c.message));
        }
        const QString comment = Comment(e);
        // The comment doubles as the record of the mail, so it must be there after a sent mail and
        // absent after one that was not.
        EXPECT_EQ(comment.startsWith(QStringLiteral("Mail sent on ")), c.sent) << c.typed;
        if (!c.sent)
            continue;
        const auto &m = mail.Sent[0];
        EXPECT_EQ(m.address, QStringLiteral("ann@example.com"));
        // The subject ends with the element's number in brackets, which ties the mail to its
        // element.
        EXPECT_TRUE(m.subject.endsWith(QStringLiteral("#") + QString::number(e) + u']'));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Some words\r\n\r\nSender ID: ")));
        EXPECT_TRUE(comment.contains(QStringLiteral("\r\n    To: ann@example.com\r\n    Subject: ") + m.subject
                                     + QStringLiteral("\r\n    Text: Some words")));
    }
}

TEST_F(ConceptsMailAndExtracts, APictureIsCopiedUnlessTheMaximumIsBelowNinetyPercent)
{
    TMailRecorder mail;
    // A picture of noise, so that it keeps its size when stored.
    QImage noise(300, 200, QImage::Format_RGB32);
    // Random colours compress badly, so the stored file stays large enough for the shares taken of
    // it below. The seed is fixed.
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
    const QString noiseFile = CollectionsFolder() + QStringLiteral("/outside/noise.png");
    QDir().mkpath(QFileInfo(noiseFile).path());
    ASSERT_TRUE(noise.save(noiseFile));
    const int image = Db->ImageRegistry->ImportFile(noiseFile, QStringLiteral("pic"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    // The limit is compared with the file as the registry stored it, so the shares are taken from
    // that size and not from the size of the imported file.
    const qint64 size = QFileInfo(W().ComponentFilename(1)).size();
    // Half of more than 2048 bytes is still at least 1 when divided by 1024 and cut to a whole
    // number, so the typed maximum cannot become 0.
    ASSERT_GT(size, 2048);
    const struct {
        double share;
        bool compressed;
    } cases[] = {{0.95, false}, {0.5, true}};
    for (const auto &c : cases) {
        Doubles.Media.Calls.clear();
        // Lets the media double write the files it is asked for, so there is a compressed picture
        // to attach.
        Doubles.Media.WriteTargets = true;
        // The maximum is typed in units of 1024 bytes and cut to a whole number: a picture of
        // 200000 bytes at a share of 0.5 gives 97. This box comes before the one for the address,
        // and the answers are queued in that order.
        Type(QString::number(int(size * c.share / 1024)));
        Type(QStringLiteral("ann@example.com"));
        W().MISendPictureClick();
        EXPECT_EQ(Messages.Pending(), 0);
        bool compressedCall = false;
        for (const auto &call : Doubles.Media.Calls)
            compressedCall = compressedCall || call.name == QStringLiteral("CompressPicture");
        EXPECT_EQ(compressedCall, c.compressed) << c.share;
        ASSERT_FALSE(mail.Sent.isEmpty());
        // The text of the mail mentions the compression just when the picture was compressed, so a
        // mail with a plain copy does not claim it.
        EXPECT_EQ(mail.Sent.last().text.contains(QStringLiteral("#Compression: ")), c.compressed) << c.share;
        EXPECT_TRUE(mail.Sent.last().subject.startsWith(QStringLiteral("Picture from Quorvalen: ")));
        ASSERT_EQ(mail.Sent.last().attachments.size(), 1);
        EXPECT_TRUE(mail.Sent.last().attachments[0].endsWith(QStringLiteral(".jpg")));
    }
}

// The address offered for a picture is the element's own: the one its first
// text names in a form the program takes an address from (as "[mailto:";
// an address merely written in the text is not one); nothing without one.
TEST_F(ConceptsMailAndExtracts, APictureGoesToTheElementsOwnAddressByDefault)
{
    TMailRecorder mail;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString file = CollectionsFolder() + QStringLiteral("/outside/green.png");
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(picture.save(file));
    const int image = Db->ImageRegistry->ImportFile(file, QStringLiteral("green"));
    // The second row has an address in its running text but not in a mailto form, so the box must
    // open empty. The third has it in the page's source and not in the words shown.
    const struct {
        TComponentType type;
        const char *text, *offered;
    } cases[] = {
        {ctText, "Questions to [mailto:carol@example.com] please", "carol@example.com"},
        {ctText, "Questions to erin@example.net please", ""},
        // An article's address may stand only in its page's source.
        {ctHTM, "<p>Questions to <a href=\"mailto:dave@example.org\">Dave</a> please</p>", "dave@example.org"},
    };
    for (const auto &c : cases) {
        Form->show();
        ShowComponents({{c.type, QLatin1String(c.text)}, {ctImage}});
        W().SetComponentItem(2, image, rtImage);
        // A maximum of 1000 is far above the size of this small picture, so the size box is
        // answered without a compression.
        Type(QStringLiteral("1000"));
        // This value stays if the address box does not open, which tells that case from a box that
        // opened empty.
        QString offered = QStringLiteral("(not asked)");
        Messages.Answer(
            [&offered](QDialog *d) {
                auto *memo = d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
                offered = memo->toPlainText();
                if (offered.isEmpty())
                    memo->setPlainText(QStringLiteral("typed@example.com"));
            },
            QStringLiteral("OK"));
        mail.Sent.clear();
        Form->findChild<QAction *>(QStringLiteral("MISendPicture"))->trigger();
        EXPECT_EQ(Messages.Pending(), 0) << c.text;
        EXPECT_EQ(offered, QLatin1String(c.offered)) << c.text;
        ASSERT_EQ(mail.Sent.size(), 1) << c.text;
        // An empty offer is replaced by a typed address in the handler above, so that a mail is
        // sent in each case and its recipient can be compared.
        EXPECT_EQ(mail.Sent[0].address, *c.offered ? QLatin1String(c.offered) : QLatin1String("typed@example.com"));
    }
}

TEST_F(ConceptsMailAndExtracts, AnAnsweredFragmentIsStampedWithTheAddressee)
{
    // The stamp holds the date and the time, so the clock is fixed. It is set free again at the
    // end with an invalid date.
    SetNowForTesting(QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
    const QString oldAddressee = LastAddressee;
    const struct {
        const char *typed; // null: Cancel
        const char *text;
    } cases[] = {{nullptr, "answered rest"}, {"bob@ex.com", "answered---[mailto:bob@ex.com](Mar 4, 2026, Wed, 09:05) rest"}};
    for (const auto &c : cases) {
        ShowOneText(ctRTF, QString());
        W().SetState(1, stEdit);
        W().RichEdit(1)->setPlainText(QStringLiteral("answered rest"));
        // Selects "answered", the first 8 characters. The stamp has to go between this fragment
        // and the rest.
        SelectRTF(8);
        if (c.typed)
            Type(QLatin1String(c.typed));
        else
            Messages.Answer(QStringLiteral("Cancel"));
        W().MarkMailFragment(1);
        EXPECT_EQ(Messages.Pending(), 0);
        EXPECT_EQ(RTFText(), QLatin1String(c.text));
    }
    // The address typed in the last case is remembered for the next mail. The variable is global,
    // so the old value is put back after the check.
    EXPECT_EQ(LastAddressee, QStringLiteral("bob@ex.com"));
    LastAddressee = oldAddressee;
    SetNowForTesting(QDateTime());
}

// ---- The main window's commands ----

TEST_F(ConceptsMailAndExtracts, TheMainWindowReachesTheNewCommands)
{
    ShowOneText(ctText, QStringLiteral("x"));
    // The new article comes last: the others work on the text shown first.
    const QStringList offered = {"ChooseHighlighter",   "MICaseCapitalizedClick", "MIDownloadImagesClick",
                                 "MIEMailClick",        "MIEMailFAQClick",        "MILinkBranchClick",
                                 "MILinkConceptClick",  "MITransliterateClick",   "MIWebSearchClick",
                                 "PickUnit",            "SendEMailElement",       "SendEMailResponse",
                                 "MICreateConceptClick", "PasteArticle"};
    // These commands open a box. Each gets a Cancel, since a box without an answer would not let
    // the command end as planned.
    const QStringList asking = {"ChooseHighlighter", "MIEMailClick", "MIWebSearchClick", "SendEMailElement",
                                "SendEMailResponse"};
    TLinkRecorder contents;
    for (const QString &name : offered) {
        TMailRecorder mail;
        // A recorder for each command, so that a message found below belongs to this command and
        // not to an earlier one.
        TMessageRecorder boxes;
        if (asking.contains(name))
            boxes.Answer(QStringLiteral("Cancel"));
        // Taken before the command runs: pasting an article has to leave this element, and making
        // a concept has to turn this very one into a concept.
        const int element = W().TheElement();
        QApplication::clipboard()->setText(QStringLiteral("pasted text"));
        // Runs the command by its name, as the main window does. A false result would mean that
        // the name is not known there.
        EXPECT_TRUE(ElementTarget().Run(name)) << name.toStdString();
        EXPECT_TRUE(mail.Sent.isEmpty()) << name.toStdString();
        // Without a selection the text commands end in a message. That message proves the command
        // was really reached and not just accepted by name.
        if (name == QStringLiteral("PickUnit")) {
            EXPECT_TRUE(boxes.Showed(QStringLiteral("You need to select text first")));
        }
        if (name == QStringLiteral("MICaseCapitalizedClick")) {
            EXPECT_TRUE(boxes.Showed(QStringLiteral("Selection is empty")));
        }
        if (name == QStringLiteral("MIWebSearchClick")) {
            EXPECT_TRUE(boxes.Showed(QStringLiteral("Searched text:")));
        }
        if (name == QStringLiteral("SendEMailElement") || name == QStringLiteral("SendEMailResponse")
            || name == QStringLiteral("MIEMailClick"))
            EXPECT_TRUE(boxes.Showed(QStringLiteral("Address:"))) << name.toStdString();
        if (name == QStringLiteral("MIEMailFAQClick")) {
            EXPECT_TRUE(boxes.Showed(QStringLiteral("Invalid e-mail address: ")));
        }
        if (name == QStringLiteral("PasteArticle")) {
            EXPECT_NE(W().TheElement(), element);
        }
        if (name == QStringLiteral("MILinkBranchClick")) {
            EXPECT_EQ(contents.Modes, QList<int>{lsLink});
        }
        if (name == QStringLiteral("MICreateConceptClick")) {
            EXPECT_NE(Db->GetConceptNo(element), 0);
        }
    }
}

// ---- Translations by the mouse ----

namespace {

// The collection's language settings for one case, restored afterwards.
struct TLanguageSettings {
    // The order of the fields matters, because the test table fills them by position: the two
    // settings for moving come first, then the two for the middle click.
    bool TranslateOnMove = false, TranscribeOnMove = false, TranslateOnMiddle = false, TranscribeOnMiddle = false;
};
class TLanguageScope {
public:
    // The copy is taken in the initializer, before the body changes the settings, so the
    // destructor can put all of them back even when an assertion leaves the test early.
    explicit TLanguageScope(const TLanguageSettings &s) : FOld(SettingsInForce)
    {
        SettingsInForce.TranslationOnMouseMove = s.TranslateOnMove;
        SettingsInForce.PhoneticOnMouseMove = s.TranscribeOnMove;
        SettingsInForce.TranslationOnMiddleClick = s.TranslateOnMiddle;
        SettingsInForce.PhoneticOnMiddleClick = s.TranscribeOnMiddle;
        SettingsInForce.TranslateSoundsOnMouseMove = true;
    }
    ~TLanguageScope() { SettingsInForce = FOld; }

private:
    TSettingsInForce FOld;
};

} // namespace

class LanguageClicks : public ConceptsMailAndExtracts {
protected:
    void SetUp() override
    {
        ConceptsMailAndExtracts::SetUp();
        // A phonetic pair in the program folder and a translation registry.
        QDir().mkpath(Doubles.ProgramDir() + QStringLiteral("/phonetic"));
        // Two empty files whose names differ in the digit 1 or 2 make up the phonetic pair called
        // Test.
        for (const char *twin : {"1", "2"}) {
            QFile f(Doubles.ProgramDir() + QStringLiteral("/phonetic/Test") + QLatin1String(twin) + QStringLiteral(".rtx"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The language settings are read when the collection is opened, so it is closed, its file
        // is changed and it is opened again. The inner block ends the life of the ini object
        // before that.
        Db->CloseDatabase();
        {
            TIniFile ini(CollectionFolder() + QStringLiteral("/collection.ini"));
            ini.WriteString(QStringLiteral("Language"), QStringLiteral("System Translation"), QStringLiteral("trans"));
            ini.WriteString(QStringLiteral("Language"), QStringLiteral("Phonetic Transcription"), QStringLiteral("Test"));
        }
        ASSERT_TRUE(Open(CollectionFile()));
        // Both registries exist because of the two settings. The tests below use them without
        // asking again.
        ASSERT_NE(Db->TranslationRegistry, nullptr);
        ASSERT_NE(Db->PhoneticRegistry, nullptr);
        Db->PhoneticRegistry->AddItem(QStringLiteral("Hello"), QStringLiteral("HEL-LO"));
    }
    // A text "Hello" whose translation is "Hola", shown.
    int ShowTranslatedText(TComponentType type = ctText)
    {
        const int e = ShowOneText(type, QStringLiteral("Hello"));
        // The translation is found at the position of the text's member, so the registry is filled
        // up to there before the name is set.
        const int member = W().ComponentData->GetTextItem(1);
        while (Db->TranslationRegistry->GetLastPosition() < member)
            Db->TranslationRegistry->AddMember(QStringLiteral("t%1").arg(Db->TranslationRegistry->GetLastPosition() + 1));
        Db->TranslationRegistry->RenameMember(member, QStringLiteral("Hola"), false);
        // Shown a second time, because the translation was stored after the first load.
        W().NewElement(e);
        return e;
    }
    // Gives an empty string when the component is not shown by a label, which makes a comparison
    // fail instead of crashing the test.
    QString Shown() { return qobject_cast<QLabel *>(W().Object(1)) ? qobject_cast<QLabel *>(W().Object(1))->text() : QString(); }
    // Calls the mouse handler directly with a point inside the component, so the result does not
    // depend on the real mouse.
    void Move() { W().FormMouseMove(W().Object(1), 0, 5, 5); }
    void Middle() { W().FormMouseDown(W().Object(1), Qt::MiddleButton, 0, 5, 5); }
    // The window asked to bring back component 1's own text once the mouse
    // has left it.
    bool UntranslatePosted() const
    {
        return std::any_of(Posts.begin(), Posts.end(),
                           [](const Post &p) { return p.Number == WM_QV_UNTRANSLATE && p.WParam == 1; });
    }
};

TEST_F(LanguageClicks, TheLanguageSettingsDecideWhatAMoveAndAMiddleClickShow)
{
    enum TAction { aMove, aMiddle, aMoveThenMiddle };
    // A row is the settings, the action, whether the text is a choice of a test, the text then
    // shown, and whether the return to the own text was asked for. A move asks for the return, a
    // middle click alone does not. A choice of a test is not changed by a move, but it is by a
    // middle click.
    const struct {
        TLanguageSettings settings;
        TAction action;
        bool testChoice; // the text is a choice of a multiple-choice test
        const char *shown;
        bool untranslatePosted;
    } cases[] = {
        {{}, aMove, false, "Hello", false},
        {{true}, aMove, false, "Hola", true},
        {{true}, aMove, true, "Hello", false},
        {{false, true}, aMove, false, "HEL-LO", true},
        {{false, false, true}, aMove, false, "Hello", false},
        {{false, false, true}, aMiddle, false, "Hola", false},
        {{false, false, false, true}, aMiddle, false, "HEL-LO", false},
        {{false, false, true}, aMiddle, true, "Hola", false},
        // A middle click on what the move showed switches to the other form,
        // or back to the own text.
        {{true, false, false, true}, aMoveThenMiddle, false, "HEL-LO", true},
        {{false, true, true}, aMoveThenMiddle, false, "Hola", true},
        {{true}, aMoveThenMiddle, false, "Hello", true},
    };
    for (const auto &c : cases) {
        TLanguageScope scope(c.settings);
        ShowTranslatedText();
        if (c.testChoice)
            W().SetMCT(1, mctCorrect);
        // Loading the element posts messages of its own, so the list is emptied just before the
        // mouse acts.
        Posts.clear();
        if (c.action != aMiddle)
            Move();
        if (c.action != aMove)
            Middle();
        EXPECT_EQ(Shown(), QLatin1String(c.shown)) << int(&c - cases);
        EXPECT_EQ(UntranslatePosted(), c.untranslatePosted) << int(&c - cases);
        // A component counts as extrinsic exactly when it shows something other than its own text
        // "Hello".
        EXPECT_EQ(W().ComponentData->IsExtrinsic(1), QLatin1String(c.shown) != QLatin1String("Hello"))
            << int(&c - cases);
        // Once the mouse is elsewhere, the own text comes back.
        W().UntranslateAll(true);
        EXPECT_EQ(Shown(), QStringLiteral("Hello"));
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join(u'\n').toStdString();
}

TEST_F(LanguageClicks, CopyTranscriptionOfTheClipboardMenuCopiesTheTextsTranscription)
{
    ShowTranslatedText();
    Form->show();
    W().TheCurrentComponent = 1;
    // The menu prepares its entries when it is about to show. Sending the signal does that without
    // opening the menu, which would wait for the user.
    emit Form->ClipboardMenu->aboutToShow();
    ASSERT_TRUE(Form->MICopyTranscription->isVisible());
    ASSERT_TRUE(Form->MICopyTranscription->isEnabled());
    // A known text on the clipboard, so that a command which copies nothing cannot pass on what
    // was there before.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Form->MICopyTranscription->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("HEL-LO"));
}

TEST_F(LanguageClicks, CtrlClickOpensTheTranslationEditorOverTheText)
{
    const struct {
        TComponentType type;
        const char *text;
        bool opened;
        const char *message;
    } cases[] = {
        {ctText, "Hello", true, nullptr},
        {ctText, "", false, "Cannot translate empty strings"},
        {ctHTM, "Hello", false, nullptr},
    };
    for (const auto &c : cases) {
        // Just the text "Hello" gets a stored translation; the empty text and the HTML component
        // are shown without one.
        if (c.type == ctText && *c.text)
            ShowTranslatedText();
        else
            ShowOneText(c.type, QLatin1String(c.text));
        Messages.Texts.clear();
        const bool opened = W().ExecuteCtrlClick(1);
        EXPECT_EQ(opened, c.opened) << c.text;
        if (c.message) {
            EXPECT_EQ(Messages.Last(), QLatin1String(c.message));
        }
        TTranslationDlg *dialog = TranslationDlg();
        // The dialog may not exist yet or may be hidden from an earlier case, and both count as
        // not opened.
        EXPECT_EQ(dialog && dialog->isVisible(), c.opened) << c.text;
        if (!c.opened)
            continue;
        EXPECT_EQ(dialog->ParentCompNo, 1);
        EXPECT_EQ(dialog->TextMemo->toPlainText(), QStringLiteral("Hello"));
        EXPECT_EQ(dialog->TranslationMemo->toPlainText(), QStringLiteral("Hola"));
        int X, Y, Wd, H;
        W().GetCors(1, X, Y, Wd, H);
        // The editor stands exactly over the text: its position is the component's corner in
        // screen coordinates, and its size is the component's size.
        EXPECT_EQ(QPoint(dialog->X, dialog->Y), Form->ComponentArea->mapToGlobal(QPoint(X, Y)));
        EXPECT_EQ(QSize(dialog->W, dialog->H), QSize(Wd, H));
        KeepScreenshot(dialog, QStringLiteral("translation_over_text"));
        // Hidden before the next case, whose check would otherwise find this editor still visible.
        HideTranslationEditor();
    }
    // Without a translation registry a Ctrl+click on a text opens nothing.
    delete std::exchange(Db->TranslationRegistry, nullptr);
    // The registry's pointer was set to null before the object was deleted, so the window finds no
    // registry here and not a dangling one.
    ShowOneText(ctText, QStringLiteral("Hello"));
    EXPECT_FALSE(W().ExecuteCtrlClick(1));
    delete TranslationDlg();
}

// ---- The answered question and answer, the HTML page, the import menu ----

TEST_F(ConceptsMailAndExtracts, AnAnsweredQuestionAndAnswerFollowTheStamp)
{
    SetNowForTesting(QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
    const QString oldAddressee = LastAddressee;
    const QString rule(50, u'_');
    const QString stamp = QStringLiteral("---[mailto:bob@ex.com](Mar 4, 2026, Wed, 09:05)");
    // A question begins on a new line below the stamp, while an answer without a question follows
    // the stamp with its rule at once. When an answer is given, a further rule closes the block.
    const struct {
        const char *question, *answer;
        QString text;
    } cases[] = {
        {"", "", QStringLiteral("answered") + stamp + QStringLiteral(" rest")},
        {"Why?", "", QStringLiteral("answered") + stamp + u'\n' + rule + QStringLiteral("\nWhy?\n rest")},
        {"", "Because.", QStringLiteral("answered") + stamp + rule + QStringLiteral("\nBecause.\n") + rule
                             + QStringLiteral("\n rest")},
        {"Why?", "Because.", QStringLiteral("answered") + stamp + u'\n' + rule + QStringLiteral("\nWhy?\n") + rule
                                 + QStringLiteral("\nBecause.\n") + rule + QStringLiteral("\n rest")},
    };
    for (const auto &c : cases) {
        ShowOneText(ctRTF, QString());
        W().SetState(1, stEdit);
        W().RichEdit(1)->setPlainText(QStringLiteral("answered rest"));
        SelectRTF(8);
        W().MailQuestion = QLatin1String(c.question);
        W().MailAnswer = QLatin1String(c.answer);
        Type(QStringLiteral("bob@ex.com"));
        W().MarkMailFragment(1);
        EXPECT_EQ(Messages.Pending(), 0);
        EXPECT_EQ(RTFText(), c.text) << c.question << c.answer;
        // Question and answer are used up by the stamp. Left in place, they would be written again
        // after the next fragment.
        EXPECT_TRUE(W().MailQuestion.isEmpty() && W().MailAnswer.isEmpty());
        // The caret stands after the stamp.
        EXPECT_EQ(W().RichEdit(1)->textCursor().position(), 8 + stamp.size());
    }
    LastAddressee = oldAddressee;
    SetNowForTesting(QDateTime());
}

TEST_F(ConceptsMailAndExtracts, ASentReplyToTheSelectionStampsTheAnsweredFragment)
{
    SetNowForTesting(QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
    const QString oldAddressee = LastAddressee;
    // The same reply with both results of the mail program: a failed mail leaves the text alone,
    // and a sent one brings the stamp after the fragment.
    const struct {
        int result; // the mail program's answer
        QString text;
    } cases[] = {{1, QStringLiteral("answered rest")},
                 {0, QStringLiteral("answered---[mailto:bob@ex.com](Mar 4, 2026, Wed, 09:05) rest")}};
    for (const auto &c : cases) {
        TMailRecorder mail;
        mail.Result = c.result;
        // A reply needs a text of the element's own.
        ShowOneText(ctRTF, QStringLiteral("answered rest"));
        SelectRTF(8);
        Type(QStringLiteral("ann@example.com")); // the address
        // The box for the addressee opens after a successful mail alone. Queued for the failed
        // one, this answer would be left over and the check for pending answers would fail.
        if (c.result == 0)
            Type(QStringLiteral("bob@ex.com")); // the addressee stamp
        Form->findChild<QAction *>(QStringLiteral("MIReplyToSelection"))->trigger();
        // The stamp is set through a message posted to the form, so it is delivered before the
        // text is read.
        QCoreApplication::sendPostedEvents(Form.get());
        EXPECT_EQ(Messages.Pending(), 0) << c.result;
        ASSERT_EQ(mail.Sent.size(), 1);
        EXPECT_TRUE(mail.Sent[0].text.startsWith(QStringLiteral(">>>answered\r\n\r\n"))) << mail.Sent[0].text.toStdString();
        EXPECT_EQ(RTFText(), c.text) << c.result;
        // With both results the reply has to be finished, so that a later mail is not taken for
        // the answer to this selection.
        EXPECT_FALSE(MailReplyPending());
    }
    LastAddressee = oldAddressee;
    SetNowForTesting(QDateTime());
}

TEST_F(ConceptsMailAndExtracts, AMailedFAQAnswerFollowsTheFragmentWithItsQuestion)
{
    SetNowForTesting(QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
    const QString oldAddressee = LastAddressee, oldFile = SettingsInForce.FAQFile;
    // The page is a small one with the marker for the table of contents, so the command has a file
    // to work on. The setting is put back at the end.
    SettingsInForce.FAQFile = Outside(QStringLiteral("faq.htm"), "<body><!--#FAQ_TableOfContents#--></body>");
    const QString rule(50, u'_');
    const QString stamp = QStringLiteral("---[mailto:hans@web.de](Mar 4, 2026, Wed, 09:05)");
    const struct {
        const char *button; // on the answer dialog
        QString text;
    } cases[] = {
        {"Cancel", QStringLiteral("Why so rest")},
        {"OK", QStringLiteral("Why so") + stamp + u'\n' + rule + QStringLiteral("\nWhy so\n") + rule
                   + QStringLiteral("\nBecause.\n") + rule + QStringLiteral("\n rest")},
    };
    for (const auto &c : cases) {
        TMailRecorder mail;
        const int e = ShowOneText(ctRTF, QStringLiteral("Why so rest"));
        // The reference supplies the name and address of the sender, to whom the answer goes.
        TReference ref;
        ref.FromName = QStringLiteral("Hans");
        ref.FromAddress = QStringLiteral("hans@web.de");
        ASSERT_GT(Db->ReferenceRegistryExt()->AddReference(e, ref), 0);
        // Selects "Why so", which becomes the question and appears a second time between the
        // rules.
        SelectRTF(6);
        const bool sent = QLatin1String(c.button) == QLatin1String("OK");
        Messages.Answer([](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Answer"))->insertPlainText(QStringLiteral("Because.")); },
                        QLatin1String(c.button));
        // The answers are queued in the order in which the boxes open. After OK come the offer to
        // view the file and the addressee, after Cancel the question whether to give up the
        // message.
        if (sent) {
            Messages.Answer(QStringLiteral("No")); // View the file?
            Type(QStringLiteral("hans@web.de"));   // the addressee stamp
        } else {
            Messages.Answer(QStringLiteral("Yes")); // Abandon message?
        }
        Form->findChild<QAction *>(QStringLiteral("MIEMailFAQ"))->trigger();
        QCoreApplication::sendPostedEvents(Form.get());
        EXPECT_EQ(Messages.Pending(), 0) << c.button;
        EXPECT_EQ(mail.Sent.size(), sent ? 1 : 0) << c.button;
        // A cancelled answer leaves the fragment without stamp, question or answer.
        EXPECT_EQ(RTFText(), c.text) << c.button;
        EXPECT_FALSE(MailReplyPending());
    }
    SettingsInForce.FAQFile = oldFile;
    LastAddressee = oldAddressee;
    SetNowForTesting(QDateTime());
}

TEST_F(ConceptsMailAndExtracts, TheElementGoesAsAnHtmlPageToItsSender)
{
    TMailRecorder mail;
    TRecordingLauncher launcher;
    // Records what would be opened, so that no browser starts for the preview. The launcher is a
    // local object and is replaced again at the end.
    TShellLauncher *oldLauncher = SetShellLauncher(&launcher);
    // Cancel at the preview question stops the mail, while No and Yes both send it and differ in
    // the preview alone. Two addresses are refused before the question is asked.
    const struct {
        const char *address;
        const char *preview; // the answer to "Preview HTML file?"; null: not asked
        bool previewed, sent;
    } cases[] = {
        {"ann@example.com", "Cancel", false, false},
        {"ann@example.com", "No", false, true},
        {"ann@example.com", "Yes", true, true},
        {"ann@example.com, eve@example.com", nullptr, false, false},
    };
    for (const auto &c : cases) {
        const int e = ShowOneText(ctText, QStringLiteral("Words of the page"));
        TReference ref;
        // A subject with a line break: both of its characters become spaces, which gives the two
        // spaces in "Line one  line two" below.
        ref.Subject = QStringLiteral("Line one\r\nline two");
        ref.FromName = QStringLiteral("Ann");
        ref.FromAddress = QLatin1String(c.address);
        ASSERT_GT(Db->ReferenceRegistryExt()->AddReference(e, ref), 0);
        if (c.preview)
            Messages.Answer(QLatin1String(c.preview));
        Messages.Texts.clear();
        mail.Sent.clear();
        launcher.Opened.clear();
        W().SendElementAsHTML();
        EXPECT_EQ(Messages.Pending(), 0) << c.preview;
        // The page is named after the element's number in the temporary folder. The preview and
        // the attachment both have to be this one file.
        const QString page = Db->GetTempPath() + u'/' + QString::number(e) + QStringLiteral(".htm");
        EXPECT_EQ(launcher.Opened.size(), c.previewed ? 1 : 0) << c.preview;
        if (c.previewed) {
            EXPECT_EQ(launcher.Opened.value(0).toLocalFile(), page);
        }
        ASSERT_EQ(mail.Sent.size(), c.sent ? 1 : 0) << c.preview;
        if (!c.preview) {
            EXPECT_EQ(Messages.Last(), QStringLiteral("Invalid e-mail address: ") + QLatin1String(c.address));
            continue;
        }
        if (!c.sent)
            continue;
        const auto &m = mail.Sent[0];
        EXPECT_EQ(m.address, QStringLiteral("ann@example.com"));
        EXPECT_EQ(m.subject, QStringLiteral("Line one  line two [Quorvalen HTML Element #") + QString::number(e) + u']');
        EXPECT_EQ(m.attachments, QStringList{page});
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("The attachment contains an HTML Quorvalen element\r\n\r\n")));
        EXPECT_TRUE(m.text.contains(QStringLiteral("Line one"))) << "the reference block follows";
        // The file is opened to see that the page holds the element's text, since a correct name
        // alone would not show that.
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Words of the page")));
    }
    SetShellLauncher(oldLauncher);
}

TEST_F(ConceptsMailAndExtracts, TheImportMenuOffersItsSources)
{
    ShowOneText(ctText, QStringLiteral("x"));
    ASSERT_NE(Form->ImportMenu, nullptr);
    EXPECT_EQ(Form->ImportBtn->menu(), Form->ImportMenu);
    QStringList names;
    // The entries are compared by object name and in order, so neither a changed caption nor a
    // translation affects the check.
    for (QAction *a : Form->ImportMenu->actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"Alldocuments1", "MIImportPictures", "Wikipediaarticles1", "Importmail1",
                                  "YouTubevideos1"}));
    // popup returns at once, unlike exec, so the picture can be taken while the menu is open.
    Form->ImportMenu->popup(Form->ImportBtn->mapToGlobal(QPoint(0, Form->ImportBtn->height())));
    KeepScreenshot(Form->ImportMenu, QStringLiteral("element_import_menu"));
    Form->ImportMenu->hide();
    const auto trigger = [this](const char *name) {
        Form->ImportMenu->findChild<QAction *>(QLatin1String(name))->trigger();
    };

    // Mail: the import asks where the mail comes from, unless the collection
    // names the mail program; then it asks whether to import from there.
    const struct {
        const QString mailer;
        const char *question;
    } mailers[] = {{QString(), "Choose the application to import mail from:"},
                   {MailerMailProgram, "Do you want to import mail from the mail program?"}};
    const QString oldMailer = SettingsInForce.Mailer;
    for (const auto &m : mailers) {
        SettingsInForce.Mailer = m.mailer;
        const int elements = Db->ItemInfoSize();
        Messages.Texts.clear();
        Messages.Answer(QStringLiteral("Cancel"));
        trigger("Importmail1");
        EXPECT_EQ(Messages.Pending(), 0);
        // One box and no more: the Cancel has to end the import without a second question.
        ASSERT_EQ(Messages.Shown(), 1) << m.question;
        EXPECT_TRUE(Messages.Last().startsWith(QLatin1String(m.question))) << Messages.Last().toStdString();
        EXPECT_EQ(SettingsInForce.Mailer, m.mailer) << "a cancelled import keeps the choice";
        EXPECT_EQ(Db->ItemInfoSize(), elements);
    }
    SettingsInForce.Mailer = oldMailer;

    // The video site's search asks for a text and opens its results.
    {
        // Takes the address that would be opened. It lives in a block of its own, so it is gone
        // again before the next source is tried.
        TUrlRecorder urls;
        Type(QStringLiteral("big cats"));
        trigger("YouTubevideos1");
        ASSERT_EQ(urls.Urls.size(), 1);
        // The space between the words has to be encoded as %20 in the address.
        EXPECT_EQ(urls.Urls[0].toString(QUrl::FullyEncoded),
                  QStringLiteral("https://www.youtube.com/results?search_query=big%20cats"));
    }

    // The encyclopedia: a cancelled title opens nothing; a title opens its
    // article, and the wait for it can be cancelled.
    QStringList opened;
    // Collects the addresses instead of opening pages. It refers to a local list, so it is taken
    // off again after the last use.
    ArticleOpener = [&opened](const QString &address) { opened << address; };
    Messages.Answer(QStringLiteral("Cancel"));
    trigger("Wikipediaarticles1");
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Text to search for:")));
    EXPECT_TRUE(opened.isEmpty());
    // The spaces and the line break around the title have to go, while the space inside becomes an
    // underscore in the address.
    Type(QStringLiteral(" Spaced repetition \r\n"));
    Messages.Answer(QStringLiteral("No"));
    // The command waits for the article in a loop of its own, so the click on Cancel is planned
    // before it starts. After 100 ms the timer looks through the open windows for the progress
    // box.
    QTimer::singleShot(100, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<TProgressBox *>(w))
                box->Cancel->click();
    });
    trigger("Wikipediaarticles1");
    ArticleOpener = nullptr;
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://en.wikipedia.org/wiki/Spaced_repetition")});
}

// ---- Web addresses as elements ----

TEST_F(ConceptsMailAndExtracts, AWebAddressBecomesAnHtmlArticleInTheWebLayout)
{
    // The web layout's text, as a new topic gets it.
    ShowOneText(ctText, QStringLiteral("x"));
    W().CreateTemplate(tmpWeb);
    ASSERT_EQ(W().ComponentNo(), 1);
    // Keeps the rectangle that the web layout gives its one component, as the measure for the
    // articles made below.
    QRect web;
    {
        int X, Y, Wd, H;
        W().GetCors(1, X, Y, Wd, H);
        web = QRect(X, Y, Wd, H);
    }
    // Where a new topic of the current leaf goes.
    const int parent = Db->GetParent(W().AppendElementExt(etTopic, imCurrentLeaf, false, true));
    const struct {
        TElementType type;
    } cases[] = {{etTopic}, {etItem}};
    for (const auto &c : cases) {
        const int before = W().TheElement();
        Main.Titles.clear();
        // The link's text becomes both the content and the title, and the same steps are tried for
        // a topic and for an item.
        W().AddNewURL(QStringLiteral("<a href=\"https://example.com/page\">Example page</a>"), c.type, imCurrentLeaf);
        const int e = W().TheElement();
        ASSERT_NE(e, before);
        EXPECT_EQ(Db->GetParent(e), parent);
        EXPECT_EQ(Db->GetElementType(e), c.type);
        ASSERT_EQ(W().ComponentNo(), 1);
        EXPECT_EQ(W().GetType(1), ctHTM);
        EXPECT_TRUE(W().HTMLToPlainTextOf(1).contains(QStringLiteral("Example page")));
        // The main window stores the title it is given.
        ASSERT_FALSE(Main.Titles.isEmpty());
        EXPECT_EQ(Main.Titles.last(), QStringLiteral("Example page"));
        // The factor is the one for 1000 characters, although the link's text is far shorter.
        EXPECT_DOUBLE_EQ(Db->GetAFactor(e), StartingAFactor(1000));
        int X, Y, Wd, H;
        W().GetCors(1, X, Y, Wd, H);
        // The article takes over the place and size of the web layout and not those of an ordinary
        // text.
        EXPECT_EQ(QRect(X, Y, Wd, H), web);
    }
}

// ---- The video player page and the templates of video extracts ----

TEST(VideoPageRules, PositionsComeFromTheFourthToSixthInput)
{
    // Counting from 0, input 3 is the mark, 4 the start and 5 the stop, in hours, minutes and
    // seconds: 1:00:05 is 3600 + 5 = 3605. Spaces around a time are ignored, a plain 5 is 5
    // seconds, and "bad" gives 0. Fewer than six inputs are incomplete, yet those present are
    // still read.
    const struct {
        QStringList inputs;
        bool complete;
        double start, mark, stop;
    } cases[] = {
        {{"Name", "abc", "", "0:01:30", "0:00:10", "1:00:05"}, true, 10, 90, 3605},
        {{"", "", "", " 0:30 ", "5", "bad"}, true, 5, 30, 0},
        {{"", "", "", "0:01:30", "0:00:10", "0:00:20", "extra"}, true, 10, 90, 20},
        {{"", "", "", "0:01:30", "0:00:10"}, false, 10, 90, 0},
        {{}, false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Starting from -1 shows that the missing positions are really set to 0 and not left as
        // they were.
        double start = -1, mark = -1, stop = -1;
        EXPECT_EQ(VideoPagePositions(c.inputs, start, mark, stop), c.complete) << c.inputs.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(start, c.start) << c.inputs.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(mark, c.mark) << c.inputs.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(stop, c.stop) << c.inputs.join(u'|').toStdString();
    }
    // A range is two times in one value, start and then stop. Dashes around or between them do not
    // count, so "-0:00:05 - 0:00:07-" gives 5 and 7.
    const struct {
        const char *text, *value;
        double start, stop;
    } ranges[] = {
        {"Intro", "0:00:10 0:01:00", 10, 60},
        {"Dashes", "-0:00:05 - 0:00:07-", 5, 7},
        {"Long", "1:00:00 1:30:00", 3600, 5400},
    };
    for (const auto &r : ranges) {
        const TVideoRange range = VideoPageRange(QLatin1String(r.text), QLatin1String(r.value));
        EXPECT_EQ(range.Name, QLatin1String(r.text));
        EXPECT_DOUBLE_EQ(range.Start, r.start) << r.value;
        EXPECT_DOUBLE_EQ(range.Stop, r.stop) << r.value;
    }
}

TEST_F(ConceptsMailAndExtracts, TheShownPlayerPageGivesItsPositionsAndRanges)
{
    // A page of the player's layout: three inputs before the positions, and
    // the named ranges in a list.
    Form->show();
    ShowComponents({{ctHTM, QStringLiteral(
                                 "<p><input value=\"Talk\"><input value=\"abc\"><input value=\"\">"
                                 "<input value=\"0:00:30\"><input value=\"0:00:10\"><input value=\"0:01:15\">"
                                 "<select><option value=\"0:00:40 0:00:50\">Second</option>"
                                 "<option value=\"0:01:00 0:01:10\">Third</option></select></p>")}});
    ASSERT_NE(W().Web(1), nullptr);
    // The positions are read from the loaded page, so the test waits until it is there.
    W().Web(1)->WaitLoad(false);
    double start = 0, mark = 0, stop = 0;
    QVector<TElWind::TYouTubeExtract> named;
    ASSERT_TRUE(W().GetYouTubePositions(1, start, mark, stop, named));
    // The start comes from the fifth input and the mark from the fourth, so the smaller number
    // stands second in the page. The sixth, 0:01:15, gives 75.
    EXPECT_DOUBLE_EQ(start, 10);
    EXPECT_DOUBLE_EQ(mark, 30);
    EXPECT_DOUBLE_EQ(stop, 75);
    ASSERT_EQ(named.size(), 2);
    // The name of a range is the option's text, while its times come from the option's value.
    EXPECT_EQ(named[0].ExtractName, QStringLiteral("Second"));
    EXPECT_DOUBLE_EQ(named[0].Start, 40);
    EXPECT_DOUBLE_EQ(named[0].Stop, 50);
    EXPECT_EQ(named[1].ExtractName, QStringLiteral("Third"));
    EXPECT_DOUBLE_EQ(named[1].Start, 60);
    EXPECT_DOUBLE_EQ(named[1].Stop, 70);
}

TEST_F(ConceptsMailAndExtracts, AVideoExtractTakesTheVideoExtractTemplateElseItsOwnInYellow)
{
    QString code;
    FormatYouTubeCode(QStringLiteral("dQw4w9WgXcQ"), 0, code, 0, 0, 0);
    TTemplateRegistry *templates = Db->TemplateRegistryExt();
    ASSERT_NE(templates, nullptr);
    int video = tmpYouTube;
    ASSERT_EQ(templates->GetName(video), QStringLiteral("YouTube")) << "a new collection has the video layout";
    // The template named for video extracts first; else the collection's
    // video layout; else the extract keeps its own layout, in yellow.
    enum TSetup { sPredefined, sNone, sNamed };
    // The order of the cases matters: the second deletes the predefined layout for good, so the
    // named template of the third is found without it.
    const struct {
        TSetup setup;
        bool yellow;
    } cases[] = {{sPredefined, false}, {sNone, true}, {sNamed, false}};
    for (const auto &c : cases) {
        // Stays 0 in the case without a template, which is also what the child's record has to
        // hold then.
        int templ = 0;
        switch (c.setup) {
        case sPredefined:
            templ = tmpYouTube;
            break;
        case sNone:
            ASSERT_TRUE(templates->DeleteMember(tmpYouTube, false));
            break;
        case sNamed:
            ShowComponents({{ctHTM, QStringLiteral("layout")}});
            // The layout is taken from the element shown, so one is built first. The number
            // returned is the one the extract has to carry.
            templ = W().SaveAsNamedTemplate(QStringLiteral("YouTube Extract"), false);
            ASSERT_GT(templ, 0);
            break;
        }
        const int parent = ShowComponents({{ctText, QStringLiteral("Talk ") + code}});
        const int other = AddTopic();
        W().YouTubeExtracts = {{QStringLiteral("Part"), 10, 20}};
        W().NewElement(other);
        EXPECT_EQ(W().TheElement(), other);
        ASSERT_EQ(Db->GetChildrenCount(parent), 1) << c.setup;
        const int child = Db->GetFirstChild(parent);
        EXPECT_EQ(Db->GetTemplate(child), templ) << c.setup;
        W().NewElement(child);
        // Yellow marks an extract that kept its own layout, so it must be absent as soon as a
        // template was applied.
        EXPECT_EQ(W().ComponentData->ElementParameters.ElementColor() == clYellow, c.yellow) << c.setup;
        bool hasCode = false;
        // The template decides which component holds the video, so the code is searched for in all
        // of them.
        for (int n = 1; n <= W().ComponentNo(); ++n)
            hasCode = hasCode || IsYouTubeCode(W().ComponentData->GetText(n));
        EXPECT_TRUE(hasCode) << c.setup;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join(u'\n').toStdString();
}
