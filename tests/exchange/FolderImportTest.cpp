// Folders of files as topics and elements: the questions about text
// extensions, titles, misnamed files (read by their content, never renamed),
// the first interval and what is deleted after the import.
#include "components/ComponentData.h"
#include "contents/Ancestors.h"
#include "core/files/Folders.h"
#include "exchange/ExchangeFixture.h"
#include "exchange/FolderImport.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Builds real files on disk, imports them and reads the resulting elements back. The component
// helpers load the data anew at each call, so they see what the import stored in the database.
class FolderImport : public ExchangeFixture {
protected:
    // A tree: "Notes/my first NOTE.txt", "Notes/shot.dat" (a PNG picture),
    // "Notes/Sub/tune.err" and "Notes/Sub/pic.png".
    QString MakeTree()
    {
        const QString top = File("Notes");
        EXPECT_TRUE(QDir().mkpath(top + "/Sub"));
        WriteFile(top + "/my first NOTE.txt", "Some plain text");
        // The format is named in the save of shot.dat because Qt could not derive it from that
        // extension. This makes a file whose content is PNG while its name says otherwise.
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(top + "/shot.dat", "PNG"));
        EXPECT_TRUE(image.save(top + "/Sub/pic.png", "PNG"));
        WriteFile(top + "/Sub/tune.err", "error log");
        return top;
    }
    // ASSERT_TRUE leaves just this function when the file can't be opened, and the caller goes on;
    // it also requires the void return type. The QFile is flushed and closed as it goes out of
    // scope.
    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Components are numbered from 1. A number beyond the last gives ctNone, so a missing
    // component fails the caller's comparison instead of being read out of range.
    TComponentType ComponentType(int e, int n)
    {
        TComponentData d(Db.get());
        d.SetParentElement(e);
        EXPECT_TRUE(d.Load(e));
        return n <= d.DComponentNo() ? d.GetType(n) : ctNone;
    }
    int ComponentCount(int e)
    {
        TComponentData d(Db.get());
        d.SetParentElement(e);
        EXPECT_TRUE(d.Load(e));
        return d.DComponentNo();
    }
};

// The answers given to the questions, how many questions they should lead to, and the answers then
// expected in store for "em", for "cap" and for files without an extension.
struct ExtensionCase {
    QStringList answers;
    int questions;
    TFolderImport::TAnswer em, cap, none;
};

TEST_F(FolderImport, EachTextExtensionIsAskedOnceAndAllOrEscEndTheQuestions)
{
    // Case does not matter: a.EM and b.em share one question, as do c.cap and g.CAP, and e.txt
    // raises none. Six files thus give three questions at most.
    const QStringList files{"/f/a.EM", "/f/b.em", "/f/c.cap", "/f/d", "/f/e.txt", "/f/g.CAP"};
    using A = TFolderImport;
    // In the second case "No" settles "em", and "All" means yes for "cap" and for files without an
    // extension, so two questions are enough. In the third, "Cancel" counts as No for "em" and
    // leaves the other two anNotAsked.
    const ExtensionCase cases[] = {
        {{"Yes", "No", "Yes"}, 3, A::anYes, A::anNo, A::anYes},
        {{"No", "All"}, 2, A::anNo, A::anYes, A::anYes},
        {{"Cancel"}, 1, A::anNo, A::anNotAsked, A::anNotAsked},
    };
    for (const ExtensionCase &c : cases) {
        TMessageRecorder messages;
        for (const QString &a : c.answers)
            messages.Answer(a);
        TFolderImport import;
        import.AskTextExtensions(files);
        // The count is asserted, not just expected, because Texts is indexed below and a missing
        // message would be read past the end.
        ASSERT_EQ(messages.Shown(), c.questions) << c.answers.join(",").toStdString();
        EXPECT_EQ(messages.Texts[0],
                  "Do you want to import files with the extension \".EM\" as text?\r\nExemplary file: /f/a.EM");
        if (c.questions == 3)
            EXPECT_EQ(messages.Texts[2],
                      "Do you want to import files without an extension as text?\r\nExemplary file: /f/d");
        // Slot 0 holds the answer for "em", slot 1 that for "cap" and slot 11 that for files
        // without an extension.
        EXPECT_EQ(import.TextAnswers[0], c.em);
        EXPECT_EQ(import.TextAnswers[1], c.cap);
        EXPECT_EQ(import.TextAnswers[11], c.none);
        // An extension accepted as text is mapped to TXT; a refused one, or one never in question
        // such as mp3, comes back as itself in upper case.
        EXPECT_EQ(import.MapTextExtension("em"), c.em == A::anYes ? "TXT" : "EM");
        EXPECT_EQ(import.MapTextExtension("mp3"), "MP3");
    }
}

TEST_F(FolderImport, KindsOfMembersFollowTheExtension)
{
    // The mix of "html" and "TIFF" shows that the case of the extension is ignored. An unknown
    // extension and an empty one both end as rtBinary with the same fraction as text.
    const struct {
        const char *ext;
        TRegistryType kind;
        double fraction;
    } cases[] = {{"html", rtText, 0.65}, {"TIFF", rtImage, 0.7}, {"m4a", rtSound, 0.15},
                 {"mp4", rtVideo, 0.7},  {"xyz", rtBinary, 0.65}, {"", rtBinary, 0.65}};
    for (const auto &c : cases) {
        const TFolderImportKind k = FolderImportKind(c.ext);
        EXPECT_EQ(k.Registry, c.kind) << c.ext;
        EXPECT_DOUBLE_EQ(k.Fraction, c.fraction) << c.ext;
    }
}

// Lays one page for each extension and compares it with the predefined template, loaded separately
// so that the original places and colour remain at hand.
TEST_F(FolderImport, EachFileGetsThePageTemplateOfItsKind)
{
    const struct {
        const char *ext;
        int pageTemplate;
        QList<TComponentType> types;
        bool memberInTemplate; // the template's own component of the type
    } cases[] = {
        {"txt", tmpWeb, {ctHTM, ctHTM}, false},
        {"png", tmpPictureTopic, {ctHTM, ctImage}, true},
        {"wav", tmpSoundTopic, {ctHTM, ctSound}, true},
        {"mp4", tmpVideoTopic, {ctHTM, ctVideo}, true},
        {"xyz", tmpWeb, {ctHTM, ctBinary}, false},
    };
    // Pages laid off screen are placed in the program's element window.
    TRecordingElementWindow window;
    window.AreaSize = QSize(1000, 500);
    // Puts the previous element window back even when an ASSERT leaves the test early. It is
    // declared after window and so destroyed before it, which means the services never keep a
    // pointer to a dead window.
    struct TInstalled {
        TElementWindowServices *Previous;
        ~TInstalled() { Services().SetElementWindow(Previous); }
    } installed{Services().SetElementWindow(&window)};
    const auto rect = [](const TComponentData &d, int n) {
        int x = 0, y = 0, w = 0, h = 0;
        d.GetCors(n, x, y, w, h);
        return QRect(x, y, w, h);
    };
    for (const auto &c : cases) {
        const TFolderImportKind kind = FolderImportKind(c.ext);
        EXPECT_EQ(kind.PageTemplate, c.pageTemplate) << c.ext;
        TComponentData templ(Db.get());
        templ.SetPredefined(c.pageTemplate);
        TComponentData data(Db.get());
        // The return value is the number of the component made for the file. It is 2 here because
        // the page text takes number 1.
        const int member = LayFolderImportPage(data, kind, "<b>The page</b>");
        QList<TComponentType> types;
        for (int n = 1; n <= data.DComponentNo(); ++n)
            types << data.GetType(n);
        EXPECT_EQ(types, c.types) << c.ext;
        EXPECT_EQ(member, 2) << c.ext;
        EXPECT_EQ(data.GetComponentHTMLText(1), "<b>The page</b>") << c.ext;
        EXPECT_EQ(data.ElementParameters.ElementColor(), templ.ElementParameters.ElementColor()) << c.ext;
        // The page keeps the template's place unless the file's component
        // had to be squeezed in beside it.
        const QRect page = rect(data, 1);
        // An empty rectangle at the origin has its right edge at -1 and would pass the "left of"
        // check below without proving anything.
        ASSERT_FALSE(page.isEmpty()) << c.ext;
        EXPECT_EQ(page == rect(templ, 1), c.memberInTemplate) << c.ext;
        if (c.memberInTemplate) {
            EXPECT_EQ(rect(data, 2), rect(templ, 2)) << c.ext;
        } else {
            // Squeezed to the left, the file's component taking its share
            // of the width on the right.
            EXPECT_LT(page.right(), rect(data, 2).left()) << c.ext;
            // The window is 1000 wide, so for "xyz" with its fraction of 0.65 the expected width
            // is 650 - 50 = 600, give or take 1 for rounding.
            EXPECT_NEAR(rect(data, 2).width(), kind.Fraction * 1000 - 50, 1) << c.ext;
        }
        data.DisposeData();
        templ.DisposeData();
    }
}

// Records the hide and show events of a widget.
class TVisibilityEvents : public QObject {
public:
    QStringList Events;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            Events << "hide";
        else if (e->type() == QEvent::Show)
            Events << "show";
        // False lets the event go on to the widget; true would swallow it.
        return false;
    }
};

TEST_F(FolderImport, TheAncestorsWindowIsHiddenWhileTheTreeGrowsAndShownAgain)
{
    const QString top = MakeTree();
    for (bool shown : {true, false}) {
        TAncestors ancestors;
        if (shown)
            ancestors.show();
        TVisibilityEvents events;
        // Installed after show(), so the list holds just what the import causes.
        ancestors.installEventFilter(&events);
        TMessageRecorder messages;
        // The answers go to the question about a text extension, the question about the whole
        // folder and the options dialog, which the empty callback leaves as it opened.
        messages.Answer("No").Answer("Yes").Answer([](QDialog *) {}, "OK");
        const int before = Children(1).size();
        ImportFolderFrom(top);
        EXPECT_EQ(Children(1).size(), before + 1) << shown;
        // A window that was hidden from the start must receive neither event, so the import may
        // not simply show it at the end.
        EXPECT_EQ(events.Events, shown ? QStringList({"hide", "show"}) : QStringList()) << shown;
        EXPECT_EQ(ancestors.isVisible(), shown);
    }
}

TEST_F(FolderImport, FoldersBecomeTopicsAndFilesElementsScheduledInTheFirstInterval)
{
    const QString top = MakeTree();
    for (int interval : {1, 500}) {
        TMessageRecorder messages;
        // ImportFolderBranch is called directly, without the questions that ImportFolderFrom asks
        // first, so the interval and the top element are set by hand here.
        TFolderImport import;
        import.FirstInterval = interval;
        import.TopElement = 1;
        const int topic = import.ImportFolderBranch(1, top);
        ASSERT_GT(topic, 0);
        EXPECT_TRUE(Db->GetTitle(topic).startsWith("Notes ("));
        EXPECT_TRUE(Db->GetTitle(topic).endsWith(") from " + top));
        TItemInfo r;
        Db->GetItemInfo(topic, r);
        // The folder's own topic is dismissed and takes no part in repetitions; the elements made
        // from files are the ones that get a date.
        EXPECT_EQ(r.EStatus, esDismissed);
        const QList<int> children = Children(topic);
        // Two files, then the subfolder's topic.
        ASSERT_EQ(children.size(), 3);
        // The title comes from the file name with its case evened out: "my first NOTE" becomes "My
        // first note". What follows it in the title is left unchecked.
        EXPECT_TRUE(Db->GetTitle(children[0]).startsWith("My first note")) << Db->GetTitle(children[0]).toStdString();
        EXPECT_EQ(Db->GetTitle(children[2]), "Sub");
        EXPECT_EQ(Children(children[2]).size(), 2);
        // The misnamed picture keeps its name and is shown as an image.
        EXPECT_TRUE(QFile::exists(top + "/shot.dat"));
        EXPECT_FALSE(QFile::exists(top + "/shot.png"));
        EXPECT_EQ(ComponentType(children[1], 1), ctHTM);
        EXPECT_EQ(ComponentType(children[1], 2), ctImage);
        EXPECT_EQ(ComponentType(children[0], 2), ctHTM);
        for (int e : {children[0], children[1]}) {
            EXPECT_EQ(ComponentCount(e), 2);
            EXPECT_EQ(Db->GetNextRepetitionDayNo(e), Db->Today() + interval);
        }
        // Counts files and not folders: two in Notes and two in Sub.
        EXPECT_EQ(import.Counter, 4);
    }
}

TEST_F(FolderImport, OnlyCopiedFilesAndTheFoldersThatBecameEmptyAreDeleted)
{
    const QString top = MakeTree();
    TMessageRecorder messages;
    // The subfolder is finished first, then the top folder.
    messages.Answer("Yes").Answer("Yes");
    TFolderImport import;
    import.DeleteAfterImport = true;
    import.TopElement = 1;
    ASSERT_GT(import.ImportFolderBranch(1, top), 0);
    // Two questions for two folders: deleting the single files asks nothing.
    EXPECT_EQ(messages.Shown(), 2);
    EXPECT_TRUE(messages.Texts[0].startsWith("Erase directory?"));
    EXPECT_FALSE(QFile::exists(top + "/shot.dat"));
    EXPECT_FALSE(QFile::exists(top + "/shot.png"));
    // Plain text is kept as a text, with no file of the same size to show.
    EXPECT_TRUE(QFile::exists(top + "/my first NOTE.txt"));
    // Both files of Sub were copied and deleted, so the folder became empty and could go. Notes
    // still holds its text file and stays, although its question was answered with "Yes" too.
    EXPECT_FALSE(QDir(top + "/Sub").exists());
    EXPECT_TRUE(QDir(top).exists());
}

TEST_F(FolderImport, TheFolderQuestionAndTheOptionsCanStopTheImport)
{
    const QString top = MakeTree();
    const int before = Children(1).size();
    // The first list refuses the folder question; the second accepts it but cancels the options
    // dialog. Neither may add a topic under element 1.
    for (const QStringList &answers : {QStringList{"No", "No"}, QStringList{"No", "Yes", "Cancel"}}) {
        TMessageRecorder messages;
        for (const QString &a : answers)
            messages.Answer(a);
        // The trailing slash must not show up in the question, which names the folder without it
        // and counts the files of the subfolder as well.
        ImportFolderFrom(top + "/");
        EXPECT_EQ(messages.Shown(), answers.size());
        EXPECT_TRUE(messages.Showed("Do you want to import the entire folder?\r\nFolder: " + top + "\r\nFiles: 4"));
        EXPECT_EQ(Children(1).size(), before);
    }
}

TEST_F(FolderImport, TheChosenOptionsSetTheFirstIntervalAndDeleteWhatWasCopied)
{
    const QString top = MakeTree();
    const int before = Children(1).size();
    TMessageRecorder messages;
    // An ASSERT inside this lambda ends the lambda alone. It still keeps a missing list from being
    // dereferenced.
    auto checkBoth = [](QDialog *d) {
        auto *list = d->findChild<QListWidget *>("CheckListBox1");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
    };
    auto interval = [](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>("IntervalEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText("12");
    };
    // In order: the text extension, the whole folder, the options with both boxes ticked, the
    // interval, then the two directory questions, first for Sub and last for Notes.
    messages.Answer("No").Answer("Yes").Answer(checkBoth, "OK").Answer(interval, "OK").Answer("Yes").Answer("All");
    ImportFolderFrom(top);
    EXPECT_TRUE(messages.Showed("Select import options:"));
    const QList<int> tops = Children(1);
    ASSERT_EQ(tops.size(), before + 1);
    const QList<int> files = Children(tops.last());
    ASSERT_EQ(files.size(), 3);
    // 12 is the interval typed into the dialog, so it has passed from the edit field to the
    // schedule.
    EXPECT_EQ(Db->GetNextRepetitionDayNo(files[0]), Db->Today() + 12);
    EXPECT_FALSE(QDir(top + "/Sub").exists());
    EXPECT_FALSE(QFile::exists(top + "/shot.dat"));
    EXPECT_FALSE(QFile::exists(top + "/shot.png"));
    EXPECT_TRUE(QFile::exists(top + "/my first NOTE.txt"));
    // The "All" given above must not outlast this import, or later erasures would run without a
    // question.
    EXPECT_FALSE(EraseAllSwitch);
}

} // namespace
