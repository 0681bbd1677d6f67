// Text conversions, titles and new articles, the rules of text links, and the
// picture files of image components in the element window.
#include "elementwindow/ElWindFixture.h"
#include "elementwindow/editing/TextRules.h"

#include "core/files/FileBrowser.h"
#include "registries/Registry.h"
#include "support/ScriptedAnswerer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

TEST(TextRules, LinksAnchorsAndAddresses)
{
    EXPECT_EQ(TextLinkAnchor(QStringLiteral("QuorvalenElementNo=(7)"), QString()),
              QStringLiteral("<a href=\"QuorvalenElementNo=(7)\">Link</a>"));
    EXPECT_EQ(TextLinkAnchor(QStringLiteral("x"), QStringLiteral("see")), QStringLiteral("<a href=\"x\">see</a>"));
    const struct {
        const char *typed, *address;
    } addresses[] = {
        {"HTTPS://example.org/a", "HTTPS://example.org/a"},
        {"http://example.org", "http://example.org"},
        {"example.org/page", "http://example.org/page"},
        {"ftp://files.example.org", "http://ftp://files.example.org"},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(WebAddressWithScheme(QLatin1String(a.typed)), QLatin1String(a.address)) << a.typed;
}

TEST(TextRules, TheProposedElementNumberComesFromTheFirstSourceThatGivesOne)
{
    const struct {
        const char *selected, *clipboard;
        int history, hyperlink, proposed;
    } cases[] = {
        {"#12 ", "40", 5, 7, 12}, {"\r\n-33\r\n", "", 0, 0, 33}, {"words", "40", 5, 7, 40},
        {"", "none", 5, 7, 5},    {"", "", 0, 7, 7},             {"", "", 0, 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProposedLinkNumber(QLatin1String(c.selected), QLatin1String(c.clipboard), c.history, c.hyperlink),
                  c.proposed)
            << c.selected << " / " << c.clipboard;
}

TEST(TextRules, LeadingMarkupIsCleanedAway)
{
    const struct {
        const char *source, *cleaned;
    } cases[] = {
        {"<p><b>&nbsp; word</b></p>", "word</b></p>"},
        {"\r\n\t&#13;&#10;<div> <span>text", "text"},
        {"plain &nbsp;", "plain"},
        {"<unclosed", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanLeadHTMLText(QLatin1String(c.source)), QLatin1String(c.cleaned)) << c.source;
}

TEST(TextRules, ClonesAndCompressionReports)
{
    EXPECT_EQ(ClonedImageName(QStringLiteral("Owl (source=http://birds.example/owl.jpg)"), QStringLiteral("cloned")),
              QStringLiteral("Owl (from: birds.example/owl.jpg) (cloned)"));
    const QString report = CompressionReport(2000, 500);
    EXPECT_TRUE(report.startsWith(QString(80, QLatin1Char('-')) + QStringLiteral("\r\nTotal image files size: ")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r\n   Compression: 100% ->25%")));
    EXPECT_TRUE(CompressionReport(3000, 1000).endsWith(QStringLiteral("->33.33%")));
    // No image bytes at all: no change rather than a division by zero.
    EXPECT_TRUE(CompressionReport(0, 0).endsWith(QStringLiteral("Compression: 100% ->100%")));
}

class TextAndImageFiles : public ElWindFixture {};

TEST_F(TextAndImageFiles, FilteringAPlainTextDoesNothing)
{
    ShowComponents({{ctText, QStringLiteral("just words")}});
    const int member = W().ComponentData->GetTextItem(1);
    W().MIFilterClick();
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(W().ComponentData->GetTextItem(1), member);
    EXPECT_EQ(W().ComponentData->GetText(1), QStringLiteral("just words"));
}

TEST_F(TextAndImageFiles, APlainMemberOfAnRTFComponentHasNoFormattingToRemove)
{
    ShowComponents({{ctRTF, QStringLiteral("already plain")}});
    W().MIPlainTextClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("This text contains no formatting:\r\n\r\n\"already plain\""));
}

TEST_F(TextAndImageFiles, CroppingWithoutATrimOnlyExplains)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("crop.png", QSize(20, 10)), QStringLiteral("crop"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    const QString file = Db->ImageRegistry->FilenameFromPosition(image);
    const QByteArray before = FileBytes(file);
    W().CropImage(1);
    EXPECT_EQ(Messages.Last(),
              QStringLiteral("You need to zoom or trim the picture to define the margins of the crop"));
    EXPECT_EQ(FileBytes(file), before);
}

TEST_F(TextAndImageFiles, ACroppedPictureKeepsItsOldDate)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("wide.png", QSize(40, 20)), QStringLiteral("wide"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    const QString file = Db->ImageRegistry->FilenameFromPosition(image);
    const QDateTime date = QFileInfo(file).lastModified();
    W().SetTrimPercent(1, 0, 0, 50, 50);
    Messages.Answer(QStringLiteral("Yes"));
    W().CropImage(1);
    const QString cropped = Db->ImageRegistry->FilenameFromPosition(image);
    EXPECT_EQ(QImage(cropped).size(), QSize(20, 10));
    EXPECT_EQ(QFileInfo(cropped).lastModified(), date);
    EXPECT_FALSE(W().TrimSet(1));
    EXPECT_FALSE(QFileInfo::exists(Db->GetTempPath() + QStringLiteral("/trimmed.jpg")));
}

TEST_F(TextAndImageFiles, ACloneIsANewMemberNamedAfterItsSource)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("owl.png", QSize(8, 8)),
                                                    QStringLiteral("Owl (source=http://birds.example/owl.png)"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    W().CloneImage(QStringLiteral("cloned"), 0);
    const int clone = W().ComponentData->GetImageItem(1);
    ASSERT_GT(clone, 0);
    EXPECT_NE(clone, image);
    int p = clone;
    EXPECT_TRUE(Db->ImageRegistry->GetName(p).startsWith(QStringLiteral("Owl (from: birds.example/owl.png) (cloned)")));
}

TEST_F(TextAndImageFiles, FittingToTheBitmapShowsThePictureAtItsSize)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("small.png", QSize(40, 30)), QStringLiteral("small"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    W().SetStretch(1, stProportional);
    W().FitImage(1, 2);
    int x = 0, y = 0, w = 0, h = 0;
    W().GetCors(1, x, y, w, h);
    EXPECT_GE(w, 40);
    EXPECT_GE(h, 30);
    EXPECT_EQ(W().GetStretch(1), stNormal);
}

TEST_F(TextAndImageFiles, ThePictureInsertedTwiceIsShownOnce)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("twice.png", QSize(8, 8)), QStringLiteral("twice"));
    const int e = ShowComponents({{ctText, QStringLiteral("caption")}});
    W().InsertPictureToElement(e, image);
    W().InsertPictureToElement(e, image);
    int shown = 0;
    for (int i = 1; i <= W().ComponentNo(); ++i)
        if (W().GetType(i) == ctImage && W().ComponentData->GetImageItem(i) == image)
            ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(TextAndImageFiles, ANewArticleFromALongFileStartsWithItsLengthsAFactor)
{
    const QString file = CollectionsFolder() + QStringLiteral("/outside/article.txt");
    QDir().mkpath(QFileInfo(file).path());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'a'));
    }
    Db->HTMPath = Db->TextPath = QFileInfo(file).path();
    ScriptedAnswerer answers;
    answers.Click(QStringLiteral("Yes"));
    answers.Then([file](QDialog *d) {
        auto *browser = dynamic_cast<TFileBrowser *>(d);
        ASSERT_NE(browser, nullptr) << d->metaObject()->className() << " " << DialogText(d).toStdString();
        browser->TheResult = file;
        d->done(QDialog::Accepted);
    });
    answers.Click(QStringLiteral("Yes"));
    ASSERT_TRUE(W().AddHTMLArticle(1, 1, QString(), etTopic));
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_NEAR(Db->GetAFactor(W().TheElement()), 1.25 + 0.75 * 0.5 / 50.5, 1e-6);
}
