// The text form of components: what each key line does when read, the
// failures of a block, hyperlinks from other collections, round trips through
// the writer and the reader, template files and the element block.
#include "core/numeric/NumberMap.h"
#include "components/ComponentData.h"
#include "components/templates/TransferText.h"
#include "core/numeric/Queue.h"
#include "core/text/ListText.h"
#include "database/CollectionFixture.h"
#include "platform/ByteOrder.h"
#include "registries/FontRegistry.h"
#include "registries/Registry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Feeds the text form of components to the reader and checks the components, registry members and
// messages that result. Element and Block build the lines, and Read loads them into new component
// data owned by element E, so that texts and fonts in them are registered for that element. Where
// a text comes from is told by a TTransferSourceScope, which decides whether hyperlinks keep their
// numbers. The later tests run the writer as well: in a round trip, into a template file and as a
// whole element block.
class TransferText : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        E = Db->AddNewElement(-1, 1, dmOnNode, etItem);
        ASSERT_GT(E, 0);
    }
    // The components read from a text of element lines and the blocks.
    std::unique_ptr<TComponentData> Read(QStringList lines)
    {
        auto d = std::make_unique<TComponentData>(Db.get());
        // The parent element is set before loading, because the reader registers the objects it
        // finds with that element as their user.
        d->SetParentElement(E);
        d->LoadFromList(lines);
        return d;
    }
    // One block of that type and key lines.
    static QStringList Block(int n, const QString &type, const QStringList &keys)
    {
        // For example, Block(1, "Text", {"Color=255"}) gives four lines: the begin line,
        // Type=Text, Color=255 and the end line.
        return QStringList{"Begin Component #" + QString::number(n), "Type=" + type} + keys
               + QStringList{"End Component #" + QString::number(n)};
    }
    static QStringList Element(int count, const QStringList &blocks)
    {
        // The count is passed apart from the blocks, so that a test can state a number that does
        // not match them.
        return QStringList{"ElementColor=255", "Scaled=0", "ComponentNo=" + QString::number(count)} + blocks;
    }
    // The last position in the font registry. It stays the same as long as reading adds no font.
    int Fonts() { return Db->FontRegistry->GetLastPosition(); }
    int E = 0;
};

TEST_F(TransferText, CoordinatesAreStoredAsTheyStandOrReplacedWithAMessage)
{
    // Negative numbers and 30000 are stored unchanged. Three numbers, a number too large for 16
    // bits (99999) or missing parentheses replace all four with 10, 10, 300, 200, not just the bad
    // one.
    struct TCase {
        QString Cors;
        std::array<int, 4> Stored;
        bool Reported;
    } cases[] = {{"(5,6,7,8)", {5, 6, 7, 8}, false},
                 {"(-5,0,30000,200)", {-5, 0, 30000, 200}, false},
                 {"(5,6,7)", {10, 10, 300, 200}, true},
                 {"(5,6,7,99999)", {10, 10, 300, 200}, true},
                 {"5,6,7,8", {10, 10, 300, 200}, true}};
    for (const TCase &c : cases) {
        // Messages pile up over the cases, so a report from an earlier one would spoil the check
        // of a case that must give none.
        Messages.Texts.clear();
        auto d = Read(Element(1, Block(1, "Text", {"Cors=" + c.Cors})));
        ASSERT_EQ(d->DComponentNo(), 1) << c.Cors.toStdString();
        // Looks at the stored bytes themselves: the record begins with the four coordinates as
        // little-endian 16-bit numbers, at offsets 0, 2, 4 and 6.
        const char *r = d->GetPointer(1);
        EXPECT_EQ((std::array<int, 4>{GetLE<int16_t>(r), GetLE<int16_t>(r + 2), GetLE<int16_t>(r + 4),
                                      GetLE<int16_t>(r + 6)}),
                  c.Stored)
            << c.Cors.toStdString();
        EXPECT_EQ(Messages.Showed("Cannot read coordinates"), c.Reported) << c.Cors.toStdString();
        // The element's own parameters were read before the blocks.
        EXPECT_EQ(d->ElementParameters.ElementColor(), 255);
        EXPECT_FALSE(d->ElementParameters.Scaleable());
    }
}

TEST_F(TransferText, FlagsAreFalseOnlyForZeroAndFieldsNotGivenStayZero)
{
    struct TCase {
        QString Value;
        bool Transparent;
    } cases[] = {{"0", false}, {"no", true}, {"1", true}, {"", true}};
    for (const TCase &c : cases) {
        auto d = Read(Element(1, Block(1, "Text", {"Transparent=" + c.Value})));
        ASSERT_EQ(d->DComponentNo(), 1);
        EXPECT_EQ(d->GetTransparent(1), c.Transparent) << c.Value.toStdString();
        // The block has no key for the show time or the colour, so both must be zero and not left
        // over from other data.
        EXPECT_EQ(d->GetShowTime(1), 0);
        EXPECT_EQ(d->GetColor(1), 0);
    }
}

TEST_F(TransferText, AnUnknownTypeIsReadAsTextAfterAReport)
{
    // "Picture" is no type name; the one for images is "Image". The block is not dropped: it
    // becomes a text component and its other keys are still read.
    auto d = Read(Element(1, Block(1, "Picture", {"Color=255"})));
    ASSERT_EQ(d->DComponentNo(), 1);
    EXPECT_EQ(d->GetType(1), ctText);
    EXPECT_EQ(d->GetColor(1), 255);
    EXPECT_TRUE(Messages.Showed("Unknown element type: PICTURE"));
    // Both spellings of a program component are read.
    EXPECT_EQ(ComponentTypeFromName("program"), ctBinary);
    EXPECT_EQ(ComponentTypeFromName("Binary"), ctBinary);
    // Case does not matter in type names.
    EXPECT_EQ(ComponentTypeFromName("rrect"), ctRRect);
}

TEST_F(TransferText, TheSameTextReadTwiceGivesTheSameMember)
{
    // Each key takes one line, so a line break inside a value is written as the character 2 and
    // comes back as a carriage return and line feed.
    const QStringList text = Element(1, Block(1, "Text", {QStringLiteral("Text=First line\x02second line")}));
    auto a = Read(text);
    auto b = Read(text);
    const int member = a->GetTextItem(1);
    // Must be positive, since two failed reads would both give 0 and look like the same member.
    ASSERT_GT(member, 0);
    EXPECT_EQ(b->GetTextItem(1), member);
    EXPECT_EQ(a->GetText(1), "First line\r\nsecond line");
    // Both sets registered their element as the member's user.
    EXPECT_TRUE(Db->TextRegistry->IsRegistered(member, E, false));
    // A spell-pad answer is a member of its text too; no font keys, no font.
    const int fonts = Fonts();
    auto s = Read(Element(1, Block(1, "Spell", {QStringLiteral("Text=First line\x02second line"), "CaseSensitive=1"})));
    EXPECT_EQ(s->GetTextItem(1), member);
    EXPECT_TRUE(s->GetCaseSensitive(1));
    EXPECT_EQ(s->GetFontItem(1), 0);
    EXPECT_EQ(Fonts(), fonts);
}

TEST_F(TransferText, FontKeysFindAddOrLeaveTheDefaultFont)
{
    const int fonts = Fonts();
    // The member is unknown and the face is "Default", so there is nothing to add: the size is
    // ignored, the font number stays 0 and the registry does not grow.
    auto d = Read(Element(1, Block(1, "Text", {"FontMember=Unknown face", "FontName=Default", "FontSize=12"})));
    EXPECT_EQ(d->GetFontItem(1), 0);
    EXPECT_EQ(Fonts(), fonts);

    // An unknown member with a face of its own is added under the given name.
    const QStringList keys{"FontMember=Headline", "FontName=Arial", "FontSize=14", "FontColor=clRed extra",
                           "FontStyle=BI", "FontCharset=0"};
    auto a = Read(Element(1, Block(1, "HTML", keys)));
    const int added = a->GetFontItem(1);
    ASSERT_GT(added, 0);
    int position = added;
    EXPECT_EQ(Db->FontRegistry->GetName(position), "Headline");
    const TFontRecord r = Db->FontRegistryExt()->GetFontRecord(position);
    EXPECT_EQ(r.Name, "Arial");
    EXPECT_EQ(r.Size, 14);
    EXPECT_EQ(r.Color, clRed);
    EXPECT_TRUE(r.Style.Contains(fsBold) && r.Style.Contains(fsItalic) && !r.Style.Contains(fsUnderline));
    // The same keys again take that member; a differing record under its
    // name takes (or makes) the member named by the record.
    EXPECT_EQ(Read(Element(1, Block(1, "HTML", keys)))->GetFontItem(1), added);
    QStringList bigger = keys;
    // Index 2 is the FontSize line of keys, so the order of that list matters here.
    bigger[2] = "FontSize=20";
    // "Headline" exists with size 14 and is not overwritten. The differing record gets a member
    // named after its own values, "Arial, 20, Red".
    const int other = Read(Element(1, Block(1, "HTML", bigger)))->GetFontItem(1);
    EXPECT_NE(other, added);
    position = other;
    EXPECT_EQ(Db->FontRegistry->GetName(position), "Arial, 20, Red");
}

TEST_F(TransferText, AnHTMLBlocksStyleIsNotRestored)
{
    auto d = Read(Element(1, Block(1, "HTML", {"Text=page", "Style=7", "ReadOnly=1", "FullHTML=1"})));
    ASSERT_EQ(d->DComponentNo(), 1);
    // The style number 7 in the block is left out and the component has no style, while the other
    // keys of the same block are read.
    EXPECT_EQ(d->GetStyleItem(1), 0);
    EXPECT_TRUE(d->GetReadOnly(1));
    EXPECT_TRUE(d->GetFullHTML(1));
    EXPECT_EQ(d->GetText(1), "page");
}

TEST_F(TransferText, AFailingBlockIsDroppedAndTheCountReported)
{
    // Only the second block fails, on a colour that is a word. It is dropped as a whole, and the
    // blocks after it move up: the image becomes component 2 and the rectangle component 3.
    QStringList blocks = Block(1, "Text", {"Text=one"}) + Block(2, "Text", {"Color=red", "Text=broken"})
                         + Block(3, "Image", {"Stretch=1"}) + Block(4, "RECT", {"Color=65280", "Style=2"});
    auto d = Read(Element(4, blocks));
    ASSERT_EQ(d->DComponentNo(), 3);
    EXPECT_EQ(d->GetType(1), ctText);
    EXPECT_EQ(d->GetType(2), ctImage);
    EXPECT_EQ(d->GetType(3), ctRect);
    EXPECT_EQ(d->GetColor(3), 65280);
    EXPECT_TRUE(Messages.Showed("Cannot read text element"));
    EXPECT_TRUE(Messages.Showed("Wrong number of components in the text source\r\n   Expected=4\r\n   Found=3"));
    // The blocks numbered 3 and 4 now fill places 2 and 3, and this must not count as a wrong
    // sequence.
    EXPECT_FALSE(Messages.Showed("Wrong component initialization sequence"));
}

TEST_F(TransferText, WithoutAComponentCountNothingIsBuiltOrRegistered)
{
    // There is no ComponentNo line, so the first block begins where the reader still expects the
    // element's own keys, and reading stops there.
    auto d = Read({"ElementColor=1", "Begin Component #1", "Type=Text", "Text=orphan", "End Component #1"});
    EXPECT_EQ(d->DComponentNo(), 0);
    EXPECT_FALSE(d->Registered());
    EXPECT_TRUE(Messages.Showed("Wrong token found"));
    int position = 0;
    // The text must not have reached the registry either, or it would stay there without a user.
    EXPECT_FALSE(Db->TextRegistry->FindPosition("orphan", position));
    // A count of 0 gives no components, and the data are registered.
    auto empty = Read({"ComponentNo=0"});
    EXPECT_EQ(empty->DComponentNo(), 0);
    EXPECT_TRUE(empty->Registered());
}

TEST_F(TransferText, HyperlinksKeepTheirNumberOnlyFromThisCollectionOrThroughTheImportTable)
{
    const QStringList text = Element(1, Block(1, "Text", {"Hyperlink=25"}));
    // No source is in force here, so the number cannot be known to mean an element of this
    // collection and is dropped.
    EXPECT_EQ(Read(text)->GetHyperlink(1), 0);
    {
        TTransferSource source;
        source.SourcePath = CollectionsFolder() + "/other";
        // The scope sets the source for as long as it lives. The inner braces end it before the
        // next case, so the sources do not mix.
        TTransferSourceScope scope(source);
        EXPECT_EQ(Read(text)->GetHyperlink(1), 0);
    }
    {
        TTransferSource source;
        source.SourcePath = Db->DatabasePath();
        TTransferSourceScope scope(source);
        EXPECT_EQ(Read(text)->GetHyperlink(1), 25);
    }
    // Maps each number from 1 to 30 to itself plus 1000, so link 25 becomes 1025. The table is
    // declared before the source that points to it, and so outlives it.
    TNumberMap table;
    for (int i = 1; i <= 30; ++i)
        table.Set(i, 1000 + i);
    TTransferSource source;
    source.SourcePath = CollectionsFolder() + "/other";
    source.ElementTable = &table;
    TTransferSourceScope scope(source);
    EXPECT_EQ(Read(text)->GetHyperlink(1), 1025);
}

TEST_F(TransferText, TheWriterAndTheReaderMakeTheSameComponents)
{
    // A picture member with a file in the collection.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString png = QDir(CollectionsFolder()).filePath("dot.png");
    ASSERT_TRUE(picture.save(png));
    const int image = Db->ImageRegistry->ImportFile(png, "green dot");
    ASSERT_GT(image, 0);
    // Drops whatever the import may have reported, as the test ends by requiring that there are no
    // messages.
    Messages.Texts.clear();

    TComponentData made(Db.get());
    made.SetParentElement(E);
    // Rectangles in pixels, stored as they are given.
    made.ElementParameters.SetScaleable(false);
    // Adds a component after the last one and returns its number. The corner depends on the
    // number, so component 2 stands at 20, 40 and component 3 at 30, 60, and two components in the
    // wrong order would show.
    const auto add = [&](TComponentType type) {
        const int n = made.DComponentNo() + 1;
        EXPECT_TRUE(made.CreateNewComponent(n, type));
        made.SetCors(n, 10 * n, 20 * n, 300, 40);
        return n;
    };
    int n = add(ctText);
    made.SetTextItem(n, Db->TextRegistry->AddMember(QStringLiteral("Ünïcode question, one line")));
    made.SetColor(n, clYellow);
    // Survives the round trip only because the source set below is this same collection.
    made.SetHyperlink(n, 1);
    n = add(ctHTM);
    // A text of 304 characters checks that long values come through whole.
    made.SetTextItem(n, Db->TextRegistry->AddMember(QString(300, u'x') + "long"));
    made.SetMCT(n, mctCorrect);
    made.MakeAnswer(n);
    n = add(ctSpell);
    made.SetTextItem(n, Db->TextRegistry->AddMember("answer"));
    n = add(ctImage);
    made.SetImageItem(n, image);
    made.SetTrim(n, 1, 2, 3, 4);
    n = add(ctRRect);
    made.SetColor(n, clRed);
    made.SetBrush(n, bsCross);
    n = add(ctSound);
    made.SetPlayerPositions(n, 100, 2000);
    // The play time is a set of bits, here the single one at the place of stGrading.
    made.SetPlayTime(n, 1 << stGrading);
    made.ElementParameters.SetReadPointStart(12);
    made.ElementParameters.SetReadPointLength(5);

    QStringList lines;
    made.ComponentsToTransferText(lines);
    ListToUTF8Bytes(lines);
    TTransferSource source;
    source.SourcePath = Db->DatabasePath();
    // Must be in force before the text is read, or the hyperlink of the first component would be
    // lost.
    TTransferSourceScope scope(source);
    auto read = Read(lines);
    // Equal records also prove the texts equal: a record holds the number of a text member, and a
    // text that came back altered would have made another member with another number.
    ASSERT_EQ(read->DComponentNo(), made.DComponentNo());
    // Every record alike but the sound's: a sound read from text lacks the
    // mark that a newly created one carries.
    for (int c = 1; c < made.DComponentNo(); ++c)
        EXPECT_EQ(read->Directory(c).Record.toHex(), made.Directory(c).Record.toHex()) << made.ComponentStr(c).toStdString();
    int start = 0, end = 0;
    // n still holds the number of the sound, the last component added. Its fields are compared one
    // by one instead of as a record.
    read->GetPlayerPositions(n, start, end);
    EXPECT_EQ((std::array<int, 3>{start, end, read->GetPlayTime(n)}), (std::array<int, 3>{100, 2000, 1 << stGrading}));
    EXPECT_EQ(read->ElementParameters, made.ElementParameters);
    EXPECT_EQ(Messages.Texts, QStringList());
}

TEST_F(TransferText, TemplateFilesAreIndentedUTF8AndTakeFilesOnlyFromTheirFolder)
{
    TComponentData made(Db.get());
    made.SetClassicTemplate();
    made.SetTextItem(1, Db->TextRegistry->AddMember(QStringLiteral("Straße")));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    made.WriteToTextFile(buffer);
    const QList<QByteArray> written = buffer.data().split('\n');
    // 16711680 is the blue of the Classic template as a decimal number.
    EXPECT_EQ(written[0], "ElementColor=16711680\r");
    EXPECT_TRUE(written.contains("Begin Component #1\r"));
    // Keys inside a block are indented by two spaces, while the begin and end lines are not.
    // Splitting at the line feed leaves the carriage return at the end of each piece.
    EXPECT_TRUE(written.contains("  Type=Text\r"));
    // The literal is split before the e because that letter is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    EXPECT_TRUE(written.contains("  Text=Stra\xc3\x9f" "e\r"));
    EXPECT_TRUE(written.contains("End Component #2\r"));

    QTemporaryDir folder;
    QFile file(folder.filePath("classic.tpl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(buffer.data());
    // A picture beside the template is taken; one elsewhere is not.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(folder.filePath("inside.png")));
    ASSERT_TRUE(picture.save(QDir(CollectionsFolder()).filePath("outside.png")));
    QStringList extra;
    for (const QString &name : {QStringLiteral("inside"), QStringLiteral("outside")}) {
        const QString path = name == "inside" ? folder.filePath("inside.png")
                                              : QDir(CollectionsFolder()).filePath("outside.png");
        // Both blocks carry the number 0. They are taken in the order they stand in and become
        // components 3 and 4.
        extra << Block(0, "Image", {"ImageName=" + name, "ImageFile=" + path});
    }
    file.close();
    QString text = QString::fromUtf8(buffer.data());
    // The written file has two components; with the two image blocks added the count must say four
    // to match.
    text.replace("ComponentNo=2", "ComponentNo=4");
    text += extra.join("\r\n") + "\r\n";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TComponentData read(Db.get());
    read.LoadFromTemplateFile(file);
    ASSERT_EQ(read.DComponentNo(), 4);
    // Data read from a file count as modified, since they are not yet stored in the collection.
    EXPECT_TRUE(read.Modified());
    EXPECT_EQ(read.GetText(1), QStringLiteral("Straße"));
    EXPECT_EQ(read.Directory(2).Record.toHex(), made.Directory(2).Record.toHex());
    // The file beside the template became an image member. For the one outside the folder the
    // component is still made, but without an image, and the refusal is reported.
    EXPECT_GT(read.GetImageItem(3), 0);
    EXPECT_EQ(read.GetImageItem(4), 0);
    EXPECT_TRUE(Messages.Showed("File outside the source collection: "));
}

TEST_F(TransferText, TheElementBlockWrapsTheComponents)
{
    // Element 1 is the parent of E, so this gives the ParentTitle line a known value.
    Db->SetTitle(1, "Root title");
    TComponentData d(Db.get());
    d.SetParentElement(E);
    d.SetWebItemTemplate();
    // The block must be appended to a list that already holds lines, without clearing it.
    QStringList lines{"kept"};
    d.Element2Text(lines, true, false);
    const QString e = QString::number(E);
    EXPECT_EQ(lines[0], "kept");
    EXPECT_EQ(lines[1], "Begin Element #" + e);
    EXPECT_EQ(lines[2], "Source=" + Db->DatabasePath());
    EXPECT_EQ(lines[3], "Parent=1");
    EXPECT_EQ(lines[4], "ParentTitle=Root title");
    // Only the key is checked, because the test sets no priority of its own.
    EXPECT_TRUE(lines[5].startsWith("Priority="));
    EXPECT_EQ(lines[6], "Begin ElementInfo #" + e);
    EXPECT_TRUE(lines.contains("ComponentNo=2"));
    EXPECT_TRUE(lines.contains("Begin Component #2"));
    // Called with these two flags, the writer leaves out the repetition history.
    EXPECT_FALSE(lines.contains("Begin RepHist #" + e));
    // The closing line bears the same element number as the opening one and must come last, after
    // the components.
    EXPECT_EQ(lines.last(), "End Element #" + e);
}

} // namespace
