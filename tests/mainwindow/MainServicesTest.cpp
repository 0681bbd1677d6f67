/*
 * Exercises the main window's services directly: the build texts, the string scrambling, the
 * settings read from an ini file and the ending of the process. The scramble key belongs to the
 * service object, so each test starts with a new one. The search engine's address is reached
 * through free functions and outlives the object, so the settings test clears it at its end.
 */
#include "mainwindow/MainServices.h"

#include "core/dialogs/MsgDlg.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MainServices, BuildString)
{
    const TQVMainServices s;
    EXPECT_EQ(s.GetBuildString(), "Quorvalen 18 (Build 18.05, Oct 29, 2020)");
    EXPECT_EQ(s.BuildNumber(), "18.05");
    EXPECT_EQ(s.BuildDate(), "Oct 29, 2020");
}

TEST(MainServices, ScramblingFlipsTheLowBitsWithTheKeyAndIsItsOwnInverse)
{
    TQVMainServices s;
    QString text = QStringLiteral("Az9 \u00e9");
    s.UnscrambleString(text);
    // 'A' 0x41 ^ 0x5A = 0x1B, 'z' 0x7A ^ 0x5A = 0x20, '9' 0x39 ^ 0x5A = 0x63, ' ' ^ 0x5A = 0x7A, 0xE9 ^ 0x5A = 0xB3
    EXPECT_EQ(text, QString::fromUtf16(u"\u001b\u0020\u0063\u007a\u00b3"));
    s.UnscrambleString(text);
    EXPECT_EQ(text, QStringLiteral("Az9 \u00e9"));

    s.SetScrambleKey(7);
    QString other = QStringLiteral("p");
    s.UnscrambleString(other);
    // 'p' is 0x70, and 0x70 ^ 7 = 0x77, which is 'w'.
    EXPECT_EQ(other, QString(QChar(u'p' ^ 7)));
}

TEST(MainServices, SettingsGiveTheKeyAndTheSearchEngine)
{
    struct Case {
        const char *ini;
        int key;
        const char *engine;
    };
    // A key of 0, 300 or "abc" gives 0x5A, and an address that starts with "javascript:" gives the
    // default engine, just as missing entries do.
    const Case cases[] = {
        {"", 0x5A, "https://www.google.com/search?q="},
        {"[Security]\r\nScramble key=7\r\n[Web]\r\nSearch engine=https://duckduckgo.com/?q=\r\n", 7,
         "https://duckduckgo.com/?q="},
        {"[Security]\r\nScramble key=0\r\n[Web]\r\nSearch engine=javascript:alert(1)\r\n", 0x5A,
         "https://www.google.com/search?q="},
        {"[Security]\r\nScramble key=300\r\n", 0x5A, "https://www.google.com/search?q="},
        {"[Security]\r\nScramble key=abc\r\n", 0x5A, "https://www.google.com/search?q="},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        const QString path = dir.filePath("quorvalen.ini");
        QFile f(path);
        // The cases share one path, so each must cut off the text of the case before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.ini);
        f.close();
        TQVMainServices s;
        // A key that is neither the default nor in a case shows that reading replaces the old key
        // even when the file's own is refused.
        s.SetScrambleKey(33);
        ReadServiceSettings(s, TMemIniFile(path));
        EXPECT_EQ(s.ScrambleKey(), c.key);
        EXPECT_EQ(SearchEngineAddress(), c.engine);
    }
    SetSearchEngineAddress(QString());
}

TEST(MainServicesDeathTest, HaltProgramEndsTheProcessWithCodeZero)
{
    // This style runs the statement in a freshly started copy of the test program rather than in a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TQVMainServices s;
    EXPECT_EXIT(s.HaltProgram(), ::testing::ExitedWithCode(0), "");
}

} // namespace
