#include "mainwindow/PickList.h"

#include "core/text/StrUtils.h"
#include "platform/IniFile.h"
#include "support/TestPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList entries(const TCustomIniFile &ini)
{
    QStringList list = ReadPickList(ini);
    while (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    return list;
}

class PickList : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TMemIniFile Ini{Dir.filePath("quorvalen.ini")};

    // "/c/A" ... "/c/K" as System1 to System11.
    void FillAToK()
    {
        for (int n = 0; n < 11; ++n)
            Ini.WriteString("Systems", "System" + QString::number(n + 1), "/c/" + QString(QChar(u'A' + n)));
    }
    static QStringList paths(const QString &letters)
    {
        QStringList list;
        for (QChar c : letters)
            list << "/c/" + QString(c);
        return list;
    }
};

TEST_F(PickList, OpeningAnEntryTakesItOffAndClosingPutsItBackOnTop)
{
    FillAToK();
    // Opening E: E on top, then the first entry (E) dropped.
    AddToPickList(Ini, "/c/E.kno");
    DropFirstPickListEntry(Ini);
    EXPECT_EQ(entries(Ini), paths("ABCDFGHIJK"));
    EXPECT_EQ(LastOpenDatabaseName(Ini), "/c/A");
    // Closing E: back on top, the list is whole again.
    AddToPickList(Ini, "/c/E");
    EXPECT_EQ(entries(Ini), paths("EABCDFGHIJK"));
}

TEST_F(PickList, AddingTheFifthEntryMovesOnlyTheFirstFourDown)
{
    FillAToK();
    AddToPickList(Ini, "/C/e.KNO"); // the same entry in other letter case
    const QStringList list = ReadPickList(Ini);
    EXPECT_EQ(list[0], "/C/e");
    EXPECT_EQ(list.mid(1, 4), paths("ABCD"));
    EXPECT_EQ(list.mid(5), paths("FGHIJK")); // entries 6 to 11 keep their keys
}

TEST_F(PickList, ANewEntryPushesTheEleventhOff)
{
    FillAToK();
    AddToPickList(Ini, "/d/New.kno");
    EXPECT_EQ(entries(Ini), QStringList{"/d/New"} + paths("ABCDEFGHIJ"));
    // Dropping the first of a short list leaves no stale keys behind.
    TMemIniFile small(Dir.filePath("small.ini"));
    AddToPickList(small, "/x/One");
    AddToPickList(small, "/x/Two");
    DropFirstPickListEntry(small);
    EXPECT_EQ(entries(small), QStringList{"/x/One"});
    EXPECT_FALSE(small.ValueExists("Systems", "System2"));
}

TEST(PickListCaption, NameAndFolderInTheirOwnCaseShortenedAndNumbered)
{
    EXPECT_EQ(PickListCaption("/Home/Ann/Learning/Geography"), "Geography  [/Home/Ann/Learning]");
    EXPECT_EQ(PickListItemCaption(3, "/Home/Ann/Geography"), " &3 Geography  [/Home/Ann]");
    EXPECT_EQ(PickListItemCaption(10, "/x/Tenth"), "1&0 Tenth  [/x]");
    EXPECT_EQ(PickListItemCaption(11, "/x/Eleventh"), "1&0 Eleventh  [/x]");
    // Long parts are shortened the program's way (at a break, never below
    // half, " ..." at the end).
    const QString longName = QString(30, u'n') + " " + QString(30, u'm');
    const QString longFolder = "/" + QString(40, u'F');
    EXPECT_EQ(PickListCaption(longFolder + "/" + longName),
              QString(30, u'n') + " ...  [/" + QString(15, u'F') + " ...]");
    // A long folder is cut at its end: it still begins with "/".
    EXPECT_EQ(PickListCaption("/home/learner/Documents/Courses/Languages/German/Deutsch"),
              "Deutsch  [/home/learner/Documents ...]");
    EXPECT_EQ(PickListItemCaption(2, "/home/learner/Documents/Courses/Languages/German/Deutsch"),
              " &2 Deutsch  [/home/learner/Documents ...]");

    EXPECT_EQ(PickListItemNumber(" &3 Geography  [/home/ann]"), 3);
    EXPECT_EQ(PickListItemNumber("1&0 Tenth  [/x]"), 10);
    EXPECT_EQ(PickListItemNumber("&About"), 0);
    EXPECT_EQ(PickListItemPath(" &3 Geography  [/Home/Ann]"), "/Home/Ann/Geography");
    // A caption gives back the path it was made of.
    EXPECT_EQ(PickListItemPath(PickListItemCaption(3, "/Kurse/Sprachkurs/Deutsch")), "/Kurse/Sprachkurs/Deutsch");
    EXPECT_EQ(PickListItemPath(" &4 Root file  [/]"), "/Root file");
    // An ampersand of a name or folder is doubled so that the menu shows it.
    EXPECT_EQ(PickListItemCaption(5, "/Kurse/Tom & Jerry/Wörter & Sätze"),
              " &5 Wörter && Sätze  [/Kurse/Tom && Jerry]");
    EXPECT_EQ(PickListItemPath(PickListItemCaption(5, "/Kurse/Tom & Jerry/Wörter & Sätze")),
              "/Kurse/Tom & Jerry/Wörter & Sätze");
    EXPECT_EQ(PickListItemPath(" &4 no folder"), "");
}

} // namespace
