/*
 * Checks the settings files both through the values read and through the exact bytes left on disk.
 * TIniFile writes each change through at once unless an update is open, while TMemIniFile collects
 * changes until UpdateFile. Both change only the lines concerned, so comments, order, spelling and
 * other writers' changes survive. The fixture's write and read go around the classes under test,
 * to prepare the file and to see what was really stored.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Each test gets a fresh fixture and so its own directory, which goes away with it.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
    // Opening with WriteOnly empties the file first, so each call replaces the whole content. The
    // function has to stay void, because ASSERT_TRUE returns from it on failure; that ends the
    // helper, not the test.
    void write(const QByteArray &bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file reads as empty here, the same as one without content.
    QByteArray read() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, LooksUpSectionsAndKeysWithoutRegardToCase)
{
    write("[Learning]\r\nMidnight shift=3\r\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("LEARNING", "midnight SHIFT", 0), 3);
    EXPECT_TRUE(ini.SectionExists("learning"));
    EXPECT_TRUE(ini.ValueExists("Learning", "MIDNIGHT shift"));
    ini.WriteInteger("learning", "MIDNIGHT SHIFT", 4);
    // The stored spelling of the section and the key stays as it was.
    EXPECT_EQ(read(), QByteArray("[Learning]\r\nMidnight shift=4\r\n"));
}

// Only the first "=" separates key and value. Later ones, quotes and semicolons are plain text, so
// "Formula" gives back all of a=b; c="d" ;e.
TEST_F(IniFileTest, ValueIsRawTextAfterFirstEquals)
{
    TIniFile ini(path());
    ini.WriteString("S", "Formula", "a=b; c=\"d\" ;e");
    ini.WriteString("Access", "Last recovery", "45000.5");
    // A second object reads the file anew, so the values are known to have come from disk.
    TIniFile again(path());
    EXPECT_EQ(again.ReadString("S", "Formula", ""), "a=b; c=\"d\" ;e");
    EXPECT_EQ(again.ReadString("access", "last recovery", ""), "45000.5");
    EXPECT_EQ(read(), QByteArray("[S]\r\nFormula=a=b; c=\"d\" ;e\r\n[Access]\r\nLast recovery=45000.5\r\n"));
}

// A value is one line: a CR within it (of a hand-edited file) reads as the
// blank that a write stores, so that what is read is written back the same.
TEST_F(IniFileTest, ACarriageReturnWithinAValueReadsAsItIsWritten)
{
    // In "Last=end\r\r\n" the final CR LF ends the line and the CR before it belongs to the value,
    // which therefore reads as "end" and a blank.
    write("[S]\r\nName=Read\rWrite\r\nLast=end\r\r\n");
    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "Read Write");
    EXPECT_EQ(ini.ReadString("S", "Last", ""), "end ");
    QStringList values;
    ini.ReadSectionValues("S", values);
    EXPECT_EQ(values, QStringList({"Name=Read Write", "Last=end "}));
    ini.WriteString("S", "Name", ini.ReadString("S", "Name", ""));
    ini.UpdateFile();
    EXPECT_EQ(TMemIniFile(path()).ReadString("S", "Name", ""), "Read Write");
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty)
{
    TIniFile ini(path("none.ini"));
    EXPECT_EQ(ini.ReadString("A", "B", "default"), "default");
    // Starts with an entry to show that ReadSections clears the list it is given.
    QStringList sections{"x"};
    ini.ReadSections(sections);
    EXPECT_TRUE(sections.isEmpty());
    // Opening and reading must not create the file.
    EXPECT_FALSE(QFile::exists(path("none.ini")));
}

TEST_F(IniFileTest, WriteKeepsCommentsOrderAndOtherSections)
{
    write("; settings\r\n[A]\r\nk1=1\r\n; note\r\nk2=2\r\n\r\n[B]\r\nx=y\r\nodd line\r\n");
    TIniFile ini(path());
    // A new key goes behind the last key of its section, before the blank line that parts it from
    // [B]. An existing key such as k1 changes in place, and an unknown section is added at the
    // end.
    ini.WriteString("A", "k3", "3");
    ini.WriteString("A", "k1", "one");
    ini.WriteString("C", "new", "v");
    EXPECT_EQ(read(), QByteArray("; settings\r\n[A]\r\nk1=one\r\n; note\r\nk2=2\r\nk3=3\r\n\r\n"
                                 "[B]\r\nx=y\r\nodd line\r\n[C]\r\nnew=v\r\n"));
    QStringList keys;
    ini.ReadSection("a", keys);
    // The comment line between k1 and k2 is kept in the file but is not reported as a key.
    EXPECT_EQ(keys, QStringList({"k1", "k2", "k3"}));
    QStringList values;
    ini.ReadSectionValues("A", values);
    EXPECT_EQ(values, QStringList({"k1=one", "k2=2", "k3=3"}));
    ini.ReadSections(keys);
    EXPECT_EQ(keys, QStringList({"A", "B", "C"}));
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    write("[A]\r\nk1=1\r\nk2=2\r\n[B]\r\nx=y\r\n");
    TIniFile ini(path());
    ini.DeleteKey("a", "K1");
    // The header goes together with the lines under it, so the section no longer exists
    // afterwards.
    ini.EraseSection("b");
    EXPECT_EQ(read(), QByteArray("[A]\r\nk2=2\r\n"));
    EXPECT_FALSE(ini.SectionExists("B"));
}

TEST_F(IniFileTest, TypedReadsFallBackToDefaultOnBadText)
{
    write("[N]\r\nhex=$1F\r\nbad=12x\r\nneg=-7\r\nf=2.5\r\nfc=2,25\r\nb0=0\r\nb1=1\r\nbt=true\r\nbx=maybe\r\n");
    TMemIniFile ini(path());
    // A leading "$" marks a hexadecimal number: 1F is 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("N", "hex", 0), 31);
    // Text that is a number only in part counts as bad as a whole: "12x" gives the default 5, not
    // 12.
    EXPECT_EQ(ini.ReadInteger("N", "bad", 5), 5);
    EXPECT_EQ(ini.ReadInteger("N", "neg", 0), -7);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f", 0), 2.5);
    // A comma is accepted as the decimal sign as well as a point.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "fc", 0), 2.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "bad", -1), -1);
    // The default is the opposite of the expected value, so a read that merely fell back to it
    // would fail the test.
    EXPECT_FALSE(ini.ReadBool("N", "b0", true));
    EXPECT_TRUE(ini.ReadBool("N", "b1", false));
    EXPECT_TRUE(ini.ReadBool("N", "bt", false));
    EXPECT_TRUE(ini.ReadBool("N", "bx", true));
}

TEST_F(IniFileTest, FloatsRoundTrip)
{
    TMemIniFile ini(path());
    ini.WriteFloat("F", "a", 0.1);
    ini.WriteFloat("F", "b", 1.5e-5);
    // The shortest text is stored, without digits from the binary form of 0.1.
    EXPECT_EQ(ini.ReadString("F", "a", ""), "0.1");
    EXPECT_EQ(ini.ReadString("F", "b", ""), "1.5E-5");
}

TEST_F(IniFileTest, MemIniFileWritesOnlyOnUpdateFile)
{
    write("[A]\r\nk=1\r\n");
    TMemIniFile ini(path());
    ini.WriteString("A", "k", "2");
    EXPECT_TRUE(ini.Modified());
    // The change is visible in memory, but the file keeps its old bytes until UpdateFile.
    EXPECT_EQ(read(), QByteArray("[A]\r\nk=1\r\n"));
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(read(), QByteArray("[A]\r\nk=2\r\n"));
}

// Running copies of the program share settings files: each writer changes
// only what it changed, on the file as it is on disk at that moment, and a
// write-through file reads what the others wrote.
TEST_F(IniFileTest, WritersOfOneFileKeepEachOthersChanges)
{
    // All three objects are opened on this same content, before the first change is made.
    write("; settings\r\n[Systems]\r\nSystem1=A\r\nSystem2=B\r\n\r\n[Other]\r\nx=1\r\n");
    TIniFile first(path());
    TIniFile second(path());
    TMemIniFile third(path());
    first.WriteString("Systems", "System1", "C");
    // The second object was opened before this value was written, so it must look at the file
    // again when it reads.
    EXPECT_EQ(second.ReadString("Systems", "System1", ""), "C");
    second.WriteString("Other", "y", "2");
    third.WriteString("Other", "x", "3");
    // Changes of the third object wait until UpdateFile, which applies just these to the file as
    // it then is. System1=C and y=2 from the others therefore stay, although its own copy does not
    // have them.
    third.DeleteKey("Systems", "System2");
    third.WriteString("New", "z", "4");
    EXPECT_EQ(third.ReadString("Other", "y", "none"), "none") << "a file in memory reads as it was read";
    third.UpdateFile();
    const QByteArray merged("; settings\r\n[Systems]\r\nSystem1=C\r\n\r\n[Other]\r\nx=3\r\ny=2\r\n[New]\r\nz=4\r\n");
    EXPECT_EQ(read(), merged);
    EXPECT_EQ(first.ReadString("New", "z", ""), "4");
    EXPECT_EQ(third.ReadString("Other", "y", ""), "2") << "written, the file in memory is the file on disk";

    // Another writer's deletion stays deleted; changes that were no change
    // write nothing.
    second.EraseSection("New");
    // A rewrite renames a new file over the old one.
    const auto inode = [this] {
        struct stat status {};
        ::stat(QFile::encodeName(path()).constData(), &status);
        return status.st_ino;
    };
    // Taken after the erasure above, since that one is a real change and rewrites the file.
    const ino_t before = inode();
    // The value is already "C", and the key and section below do not exist, so none of these calls
    // may replace the file.
    first.WriteString("Systems", "System1", "C");
    first.DeleteKey("Systems", "System9");
    first.EraseSection("None");
    // This object last saw the file with [New] in it but has no changes waiting, so it must not
    // bring the section back.
    third.UpdateFile();
    EXPECT_EQ(inode(), before);
    EXPECT_FALSE(read().contains("[New]"));

    // Changes between BeginUpdate and EndUpdate are written once, at the end.
    first.BeginUpdate();
    first.WriteString("Other", "x", "5");
    first.WriteString("Other", "w", "6");
    EXPECT_FALSE(read().contains("x=5"));
    // x keeps its place and the new w follows y, the last key of [Other].
    first.EndUpdate();
    EXPECT_TRUE(read().contains("x=5\r\ny=2\r\nw=6\r\n")) << read().toStdString();
}

TEST_F(IniFileTest, ReadsUtf8AndFallsBackToAnsi)
{
    write("[A]\r\nu=caf\xc3\xa9\r\n");
    EXPECT_EQ(TIniFile(path()).ReadString("A", "u", ""), QString::fromUtf8("caf\xc3\xa9"));
    // The byte E9 followed by a blank is not valid UTF-8, so the text is read as Windows-1252,
    // where 80 is the euro sign.
    write("[A]\r\nu=caf\xe9 \x80\r\n"); // not UTF-8: Windows-1252
    EXPECT_EQ(TIniFile(path()).ReadString("A", "u", ""), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
}

} // namespace
