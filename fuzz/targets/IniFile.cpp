// INI files: whatever a file holds, what is read from it is read again the
// same after a write of one more key, and the written key reads back.
#include "fuzz/targets/TargetKit.h"

#include "platform/AsciiCase.h"
#include "platform/IniFile.h"

#include <QFile>

namespace {

// One key as it was read, with the value as text whatever type it was written as.
struct TEntry {
    QString Section, Key, Value;
    bool operator==(const TEntry &) const = default;
};

// Flattens the file into one list, section by section and key by key in the order the reader gives
// them, so two readings can be compared by position. A key that is listed but can't be read back
// shows up with the marked default as its value.
QList<TEntry> entries(const TCustomIniFile &ini)
{
    QList<TEntry> list;
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString &section : sections) {
        QStringList keys;
        ini.ReadSection(section, keys);
        for (const QString &key : keys)
            list.append({section, key, ini.ReadString(section, key, QStringLiteral("\x01missing"))});
    }
    return list;
}

// The list is taken before the new key is written and again from a second object that loads the
// file afresh, so the comparison covers the file and not what the first object holds in memory.
void run(const QByteArray &input)
{
    const QString file = FuzzScratchFolder() + QStringLiteral("/settings.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(input);
    }
    QList<TEntry> before;
    {
        // The inner scope ends this object before the file is loaded again below.
        TMemIniFile ini(file);
        before = entries(ini);
        for (const TEntry &e : before) {
            (void)ini.ReadInteger(e.Section, e.Key, 0);
            (void)ini.ReadFloat(e.Section, e.Key, 0);
            (void)ini.ReadBool(e.Section, e.Key, false);
        }
        // The input may already hold this key, in which case its value is replaced.
        ini.WriteString(QStringLiteral("Fuzz check"), QStringLiteral("Written key"), QStringLiteral("written value"));
        ini.UpdateFile();
    }
    TMemIniFile again(file);
    EXPECT_EQ(again.ReadString(QStringLiteral("Fuzz check"), QStringLiteral("Written key"), QString()),
              QStringLiteral("written value"));
    // The written key aside, every entry reads as before.
    const auto written = [](const TEntry &e) {
        // Letter case is ignored for ASCII, so an input with "fuzz check" counts as the same
        // section and its key is dropped from both lists.
        return SameTextAscii(e.Section, QStringLiteral("Fuzz check")) && SameTextAscii(e.Key, QStringLiteral("Written key"));
    };
    QList<TEntry> after = entries(again);
    after.removeIf(written);
    before.removeIf(written);
    EXPECT_EQ(after.size(), before.size());
    // A difference in size is reported above without ending the run, so the loop stops at the
    // shorter list.
    for (int i = 0; i < std::min(after.size(), before.size()); ++i) {
        EXPECT_EQ(after[i].Section, before[i].Section) << i;
        EXPECT_EQ(after[i].Key, before[i].Key) << i;
        EXPECT_EQ(after[i].Value, before[i].Value) << i;
    }
}

// The three variants differ in their values: Level is 3, 4 and 5, and Ratio is 0, 1.25 and 2.5.
// The last one also erases a section after filling it.
QList<QByteArray> seeds()
{
    const QString file = FuzzScratchFolder() + QStringLiteral("/seed.ini");
    QList<QByteArray> seeds;
    for (int variant = 0; variant < 3; ++variant) {
        // Without this a variant would load the keys of the one before it.
        QFile::remove(file);
        {
            TMemIniFile ini(file);
            ini.WriteString(QStringLiteral("Options"), QStringLiteral("Last recovery"), QStringLiteral("2021-03-01"));
            ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("Level"), 3 + variant);
            ini.WriteBool(QStringLiteral("Web"), QStringLiteral("Offline"), variant % 2);
            ini.WriteFloat(QStringLiteral("Web"), QStringLiteral("Ratio"), 1.25 * variant);
            ini.WriteString(QStringLiteral("Dates"), QStringLiteral("Started"),
                            QStringLiteral("3/%1/2021 12:00:00 PM").arg(1 + variant));
            // A section name beyond ASCII, a key with a space and a value that itself holds an
            // equals sign and a semicolon.
            ini.WriteString(QStringLiteral("Zażółć"), QStringLiteral("Key=with"), QStringLiteral("value = x ; y"));
            if (variant == 2)
                ini.EraseSection(QStringLiteral("Web"));
            ini.UpdateFile();
        }
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            seeds << f.readAll();
    }
    return seeds;
}

} // namespace

extern const TFuzzTarget IniFileTarget{"ini", run, seeds};
