/*
 * Checks how links with the program's own address forms are recognised, validated and turned into
 * messages posted to the element window, and how imported texts containing such links are found
 * and listed. The fixture sets up a tiny collection whose limits are known, installs a recording
 * window as the target, and follows an address by calling ProcessInternalHyperlink and then
 * delivering the posted events by hand. The remaining tests write small files to a temporary
 * folder and look at the result of the scan or at the queues filled during an import.
 */
#include "database/CollectionFixture.h"

#include "core/numeric/Queue.h"
#include "database/elements/InternalLinks.h"
#include "platform/EventHold.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using Posted = std::tuple<int, qintptr, qintptr>; // message, WParam, LParam

// The element window as far as posted messages go.
class TMessageWindow : public QWidget {
public:
    std::vector<Posted> Messages;

protected:
    bool event(QEvent *e) override
    {
        // The cast below relies on this range: an event of another class with a type between the
        // two limits would be read as a TWindowMessage. Everything else goes on to QWidget.
        if (e->type() > QEvent::User && e->type() < QEvent::User + 100) {
            const auto *m = static_cast<TWindowMessage *>(e);
            Messages.emplace_back(m->Number(), m->WParam, m->LParam);
            return true;
        }
        return QWidget::event(e);
    }
};

// Five elements (element 2 titled "Two words"); image member 1 "pic" and a
// deleted image member 2; script member 1; eight file-space slots.
class InternalLinks : public CollectionFixture {
protected:
    TMessageWindow Window;
    int Picture = 0;
    int Script = 0;

    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        QList<QByteArray> records;
        for (int element = 1; element <= 5; ++element) {
            // The record is all zeros except for the status in byte 1, which is enough to make
            // five pending elements.
            QByteArray record(ItemInfoRecordSize, '\0');
            record[1] = char(esPending);
            records << record;
        }
        WriteElementRecords(records);
        Db->TextRegistry->AddMemberWithUser("Two words", 2);
        // The index found for the title is passed on to AddNewMember. With user 0 the title is
        // registered but leads to no element.
        int index = 0;
        Db->TextRegistry->FindIndexExt("No users", index);
        ASSERT_NE(Db->TextRegistry->AddNewMember(index, "No users", 0), 0);
        Picture = Db->ImageRegistry->AddMemberWithUser("pic", 3);
        // Takes the number right after the picture, so Picture + 1 is a member that exists but is
        // deleted.
        Db->ImageRegistry->AddDeletedMember();
        Script = Db->ScriptRegistry->AddMemberWithUser("run me", 3);
        // Makes 8 the highest slot a link may name; 9 is the first one refused.
        Db->Filespace->AllocatedSlots = 8;
        Doubles.ElementWindow.Owner = &Window;
        Messages.Texts.clear();
    }
    // Window belongs to the fixture and is destroyed after this, so the global must stop pointing
    // to it.
    void TearDown() override { Doubles.ElementWindow.Owner = nullptr; }
    // No event loop runs in the test, so the posted events are delivered explicitly before the
    // record is read. The flag is whether the address counts as internal, which is true even when
    // nothing gets posted.
    std::vector<Posted> Follow(const QString &url, bool expected = true)
    {
        Window.Messages.clear();
        EXPECT_EQ(ProcessInternalHyperlink(url), expected) << url.toStdString();
        QCoreApplication::sendPostedEvents(&Window);
        return Window.Messages;
    }
};

TEST_F(InternalLinks, EachFormPostsItsMessage)
{
    using P = std::vector<Posted>;
    EXPECT_EQ(Follow("QuorvalenElementNo=(4)"), (P{{WM_QV_GOTOELEMENT, 0, 4}}));
    // Text before the form and blanks around the number are tolerated; the title form below also
    // has its %20 decoded before the lookup.
    EXPECT_EQ(Follow("about:blankQuorvalenElementNo=( 3 )"), (P{{WM_QV_GOTOELEMENT, 0, 3}}));
    EXPECT_EQ(Follow("QuorvalenElementTitle=(Two%20words)"), (P{{WM_QV_GOTOELEMENT, 0, 2}}));
    EXPECT_EQ(Follow("QuorvalenRegistryMember=(" + QString::number(Picture) + ",image)"),
              (P{{WM_QV_OPENREGISTRYLINK, rtImage, Picture}}));
    EXPECT_EQ(Follow("file:///x/QuorvalenSlotFile=(8)\r\n"), (P{{WM_QV_OPENSLOTFILE, 0, 8}}));
    // Several forms in one address: each acts, in the fixed order.
    EXPECT_EQ(Follow("QuorvalenSlotFile=(1)QuorvalenElementNo=(5)"),
              (P{{WM_QV_GOTOELEMENT, 0, 5}, {WM_QV_OPENSLOTFILE, 0, 1}}));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(InternalLinks, OrdinaryAddressesAreNotInternal)
{
    EXPECT_TRUE(Follow("https://example.com/a%20b?QuorvalenElementNo", false).empty());
    EXPECT_TRUE(Follow("quorvalenelementno=(1)", false).empty()) << "the forms are case-sensitive";
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(InternalLinks, ValueThatIsNotANumberEndsTheWork)
{
    // The address is still reported as internal, so the caller does not treat it as an ordinary
    // one, but nothing is posted or shown.
    EXPECT_TRUE(Follow("QuorvalenElementNo=(abc)").empty());
    // The slot form after it is not tested.
    EXPECT_TRUE(Follow("QuorvalenElementNo=(x)QuorvalenSlotFile=(2)").empty());
    EXPECT_TRUE(Follow("QuorvalenRegistryMember=(one,image)").empty());
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(InternalLinks, TitlesWithoutUsersOrNotRegisteredDoNothing)
{
    EXPECT_TRUE(Follow("QuorvalenElementTitle=(No users)").empty());
    EXPECT_TRUE(Follow("QuorvalenElementTitle=(Nowhere)").empty());
    EXPECT_EQ(Messages.Shown(), 0);
}

// Links come from texts of any origin: numbers outside the collection are
// refused with a message and post nothing.
TEST_F(InternalLinks, NumbersOutsideTheCollectionAreRefused)
{
    // Valid elements are 1 to 5, so the first three lie just outside or below the range. The rest
    // cover an unknown registry, bad member numbers and bad slots.
    const QStringList refused = {
        "QuorvalenElementNo=(0)",
        "QuorvalenElementNo=(6)",
        "QuorvalenElementNo=(-1)",
        "QuorvalenRegistryMember=(" + QString::number(Picture) + ",no such registry)",
        "QuorvalenRegistryMember=(99,image)",
        "QuorvalenRegistryMember=(0,image)",
        "QuorvalenRegistryMember=(" + QString::number(Picture + 1) + ",image)", // deleted
        "QuorvalenSlotFile=(0)",
        "QuorvalenSlotFile=(9)",
    };
    for (const QString &url : refused) {
        Messages.Texts.clear();
        EXPECT_TRUE(Follow(url).empty()) << url.toStdString();
        ASSERT_EQ(Messages.Shown(), 1) << url.toStdString();
        EXPECT_TRUE(Messages.Last().contains("The internal link is not followed"));
    }
}

TEST_F(InternalLinks, LinkNeverRunsAScript)
{
    EXPECT_TRUE(Follow("QuorvalenRegistryMember=(" + QString::number(Script) + ",script)").empty());
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().contains("does not run script"));
    // Gives the script a slot so that the same script is now reachable by slot number. That way
    // round is refused too, while slot 5, which holds no script, opens normally.
    Db->ScriptRegistry->SetSlot(Script, 6);
    EXPECT_TRUE(Follow("QuorvalenSlotFile=(6)").empty());
    ASSERT_EQ(Messages.Shown(), 2);
    EXPECT_TRUE(Messages.Last().contains("does not run the script in slot 6"));
    EXPECT_EQ(Follow("QuorvalenSlotFile=(5)"), (std::vector<Posted>{{WM_QV_OPENSLOTFILE, 0, 5}}));
}

TEST(InternalReferences, FoundByTheirMarks)
{
    QTemporaryDir dir;
    // Case does not matter here, unlike in following a link. A mark counts together with a link or
    // image attribute, not as bare text, and the title form is not among the marks.
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"<img src=\"x_files\\1.jpg\">", true},
        {"<IMG SRC=\"a_Files/2.png\">", true},
        {"<img src=\"pic.png\"> text_files/", true}, // both marks anywhere
        {"<img src=\"pic.png\">", false},
        {"<a href=\"quorvalenslotfile=(3)\">x</a>", true},
        {"<A HREF=\"QuorvalenElementNo=(3)\">x</A>", true},
        {"<a href=\"QuorvalenElementTitle=(t)\">x</a>", false},
        {"QuorvalenElementNo=(3)", false},
        {"", false},
    };
    for (const auto &[text, expected] : cases) {
        const QString file = dir.filePath("t.htm");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closing flushes the text to disk before the function under test opens the same file.
        f.close();
        EXPECT_EQ(HasInternalReferences(file), expected) << text.constData();
    }
}

TEST_F(InternalLinks, ImportedSlotsAreMappedAndTextsWithLinksListed)
{
    Db->TextRegistry->SetSlot(1, 240);
    Db->ImageRegistry->SetSlot(Picture, 241);
    TQueue map(QString(), InMemory), renumber(QString(), InMemory);
    // Sets the map's size to 5 and holds a value that the import must leave untouched.
    map.SetItem(5, 7);
    QTemporaryDir dir;
    // The file is closed when the local QFile goes out of scope, so its content is complete once
    // the path is returned.
    const auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return dir.filePath(name);
    };
    const QString withLink = write("17.htm", "<a href=\"QuorvalenElementNo=(2)\">x</a>");
    // Has the same link text as the first file but is registered as an image, so its slot is
    // mapped and not listed for renumbering.
    const QString image = write("18.jpg", "<a href=\"QuorvalenElementNo=(2)\">x</a>");
    const QString notANumber = write("abc.htm", "x");
    const QString beyondTheFileSpace = write("2000000000.htm", "x");

    RecordImportedSlot(rtText, 1, withLink); // nothing without the import queues
    EXPECT_EQ(map.Size, 5);

    ImportedSlotMap = &map;
    SlotsToRenumber = &renumber;
    RecordImportedSlot(rtText, 1, withLink);
    RecordImportedSlot(rtText, 1, withLink);
    RecordImportedSlot(rtImage, Picture, image);
    RecordImportedSlot(rtText, 1, notANumber);
    RecordImportedSlot(rtText, 1, beyondTheFileSpace);
    // Cleared before the checks, because a failing ASSERT leaves the function and the globals
    // would then point to destroyed queues.
    ImportedSlotMap = nullptr;
    SlotsToRenumber = nullptr;

    // The number in the file name is the position and the new slot is the value: 17.htm gives 240
    // at position 17. Positions in between read 0, and neither abc.htm nor the huge number extends
    // the map.
    ASSERT_EQ(map.Size, 18);
    EXPECT_EQ(map.GetItem(5), 7);
    for (int p = 6; p <= 16; ++p)
        EXPECT_EQ(map.GetItem(p), 0) << p;
    EXPECT_EQ(map.GetItem(17), 240);
    EXPECT_EQ(map.GetItem(18), 241);
    ASSERT_EQ(renumber.Size, 1) << "only text files, each once";
    EXPECT_EQ(renumber.GetItem(1), 240);
    EXPECT_EQ(Messages.Shown(), 0);
}

} // namespace
