/*
 * Checks the texts and figures of the system report, from single facts up to the complete report.
 * Parsers and formatters that take their input as arguments are tested with fixed samples and
 * exact results. Values that depend on the computer are tested only for their form or for how they
 * relate to each other. Browser and collection data come from service doubles, and a message
 * recorder shows whether a lookup reported an error.
 */
#include "core/SystemInfo.h"

#include "core/text/DateText.h"
#include "core/InterfaceState.h"
#include "platform/Exceptions.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"
#include "support/TestPrinters.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(SystemInfo, LanguageNames)
{
    // Codes are looked up exactly as written. Some have a name of their own (en-us, pt_BR), others
    // get the language name with the code in brackets (de-AT), and an unknown code such as xx or
    // EN comes back unchanged.
    const struct {
        const char *code, *name;
    } cases[] = {
        {"en-US", "English (en-US)"}, // letter case counts: not the "en-us" override
        {"en-us", "English (US)"},
        {"en-gb", "English (UK)"},
        {"de-AT", "German (de-AT)"},
        {"zh-TW", "Chinese (zh-TW)"},
        {"ar", "Arabic (ar)"},
        {"ar-SA", "Arabic (ar-SA)"},
        {"pl", "Polish"},
        {"sr", "Serbian (Latin)"},
        {"pt_BR", "Brazilian Portuguese"},
        {"de_CH", "Swiss German"},
        {"nd", "Ndebele, North"},
        {"zu", "Zulu"},
        {"aa", "Afar"},
        {"EN", "EN"},
        {"xx", "xx"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageName(QString::fromLatin1(c.code)), QString::fromLatin1(c.name)) << c.code;
}

TEST(SystemInfo, HeapUseInPercent)
{
    // The ratio is multiplied by 100 and shown with two decimals and no zero before the point:
    // 0.005 gives .50%, and 0.12345 gives 12.345, rounded to 12.35%.
    const struct {
        double ratio;
        const char *text;
    } cases[] = {{0.005, ".50%"}, {0.452, "45.20%"}, {0, ".00%"}, {1, "100.00%"}, {0.12345, "12.35%"}};
    for (const auto &c : cases)
        EXPECT_EQ(HeapUseTextOf(c.ratio), QString::fromLatin1(c.text)) << c.ratio;
}

TEST(SystemInfo, HeapFiguresFollowAllocations)
{
    // Starting at -1 means that a figure the call fails to set cannot pass the checks below.
    int64_t free = -1, allocated = -1;
    const double ratio = ReadHeapStatus(free, allocated);
    EXPECT_GT(allocated, 0);
    EXPECT_GE(free, 0);
    // The ratio is the allocated share of allocated plus free, worked out from the same reading
    // that filled both figures.
    EXPECT_DOUBLE_EQ(ratio, double(allocated) / double(allocated + free));

    const int64_t before = HeapAllocated();
    // Eight million bytes are large enough to stand out from the small allocations made around
    // them.
    constexpr size_t Block = 8 * 1000 * 1000;
    auto block = std::make_unique<char[]>(Block);
    std::memset(block.get(), 1, Block);
    EXPECT_GE(HeapAllocated() - before, int64_t(Block));
    block.reset();
    // Only an upper limit: other memory may have been taken meanwhile, but the total must be below
    // what it would be with the block still held.
    EXPECT_LT(HeapAllocated(), before + int64_t(Block));

    EXPECT_GT(HeapUseRatio(), 0);
    EXPECT_LE(HeapUseRatio(), 1);
    // Allows digits with separators and a known unit. A minus sign does not match, so a negative
    // size would fail.
    const QRegularExpression size(QStringLiteral("^[0-9.,]+ (bytes|kB|MB|GB)$"));
    for (const QString &text : {FreeHeapText(), HeapFreeText(), HeapTotalText()})
        EXPECT_TRUE(size.match(text).hasMatch()) << text.toStdString();
}

// The figures differ from one another, so a value read from the wrong line shows up in the test
// below.
const char *const SampleMemInfo = "MemTotal:       16000000 kB\n"
                                  "MemFree:         1000000 kB\n"
                                  "MemAvailable:    4000000 kB\n"
                                  "Buffers:          100000 kB\n"
                                  "SwapTotal:       2000000 kB\n"
                                  "CommitLimit:    10000000 kB\n"
                                  "Committed_AS:    7500000 kB\n";
const char *const SampleSelfStatus = "Name:\ttest_core\nVmPeak:\t  300000 kB\nVmSize:\t  250000 kB\n";

TEST(SystemInfo, MemoryFiguresFromProc)
{
    TMemoryStatus status;
    // The size of the address space is passed in, which keeps the expected results independent of
    // the computer. Amounts in kB are units of 1024 bytes.
    ParseMemoryStatus(QString::fromLatin1(SampleMemInfo), QString::fromLatin1(SampleSelfStatus), 1000000000000ull,
                      status);
    EXPECT_EQ(status.Length, 64u);
    EXPECT_EQ(status.TotalPhys, 16000000ull * 1024);
    // MemAvailable is preferred to MemFree, which would have given 1000000 kB.
    EXPECT_EQ(status.AvailPhys, 4000000ull * 1024);
    // 16000000 less 4000000 leaves 12000000 kB in use, which is 75 percent of the total.
    EXPECT_EQ(status.MemoryLoad, 75u);
    // The page file total is CommitLimit, not SwapTotal. What is free is the limit less
    // Committed_AS: 10000000 - 7500000 = 2500000 kB.
    EXPECT_EQ(status.TotalPageFile, 10000000ull * 1024);
    EXPECT_EQ(status.AvailPageFile, 2500000ull * 1024);
    EXPECT_EQ(status.TotalVirtual, 1000000000000ull);
    // The present size VmSize is subtracted, not the larger VmPeak.
    EXPECT_EQ(status.AvailVirtual, 1000000000000ull - 250000ull * 1024);
    EXPECT_EQ(status.AvailExtendedVirtual, 0u);

    const QStringList lines = MemoryStatusTextOf(status).split(QStringLiteral("\r\n"));
    // Seven also proves that no line break follows the last line, since the split would then add
    // an empty eighth entry.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Total physical memory: ") + FormatByteSize(16000000.0 * 1024));
    EXPECT_EQ(lines[1], QStringLiteral("Free physical memory: ") + FormatByteSize(4000000.0 * 1024));
    EXPECT_EQ(lines[2], QStringLiteral("Page file: ") + FormatByteSize(10000000.0 * 1024));
    EXPECT_EQ(lines[3], QStringLiteral("Free page file: ") + FormatByteSize(2500000.0 * 1024));
    // Sizes are shown in decimal units: 1000000000000 bytes divided by 1000000000 is 1,000 GB.
    EXPECT_EQ(lines[4], QStringLiteral("Virtual memory: 1,000 GB"));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Free virtual memory: ")));
    EXPECT_EQ(lines[6], QStringLiteral("Extended virtual memory: 0 bytes"));
}

TEST(SystemInfo, MemoryFiguresOfOlderKernelsAndDamagedTexts)
{
    TMemoryStatus status;
    // no MemAvailable: the free memory counts
    ParseMemoryStatus(QStringLiteral("MemTotal: 1000 kB\nMemFree: 250 kB\n"), QString(), 4096, status);
    EXPECT_EQ(status.AvailPhys, 250u * 1024);
    // Without the commit lines the page file figures are zero, not an error.
    EXPECT_EQ(status.TotalPageFile, 0u);
    // Without a process text the free virtual memory is 0, not the full 4096 passed in.
    EXPECT_EQ(status.AvailVirtual, 0u);
    // Other lines may be absent, but a text with no memory figures at all is refused with an
    // exception.
    EXPECT_THROW(ParseMemoryStatus(QStringLiteral("nothing here"), QString(), 4096, status), EReadError);

    // this computer's figures
    const QStringList lines = MemoryStatusText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Total physical memory: ")));
}

TEST(SystemInfo, BrowserVersions)
{
    // The number after MSIE counts, with its decimals. Otherwise the number after Chrome/ does, so
    // 102.0.5005.177 gives 102 while the WebKit, QtWebEngine and Safari numbers are passed over.
    // With neither, the version is 0.
    const struct {
        const char *appVersion;
        double version;
    } cases[] = {
        {"4.0 (compatible; MSIE 7.0; Windows NT 6.1)", 7},
        {"5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 "
         "Safari/537.36",
         102},
        {"MSIE 5.5", 5.5},
        {"", 0},
        {"5.0 (X11)", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BrowserVersionOf(QString::fromLatin1(c.appVersion)), c.version) << c.appVersion;

    TServiceDoubles doubles;
    doubles.Media.Browser.appVersion = QStringLiteral("5.0 (X11) QtWebEngine/6.4.2 Chrome/102.0.5005.177");
    EXPECT_EQ(IEVersionText(), QStringLiteral("102.0"));
    // The variable is set as a side effect of IEVersionText, so it must be read after that call.
    EXPECT_EQ(IEVersion, 102);
    doubles.Media.Browser.appVersion.clear();
    EXPECT_EQ(IEVersionText(), QStringLiteral("0.0"));
    // An empty browser text resets the variable, so the 102 of the earlier call does not linger.
    EXPECT_EQ(IEVersion, 0);
}

TEST(SystemInfo, SystemUserAndVolume)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^.+ \\(Version \\d+\\.\\d+, Build .*, (32|64)-bit Edition\\)$"))
                    .match(WindowsVersion())
                    .hasMatch())
        << WindowsVersion().toStdString();
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
    EXPECT_LE(GetWindowsUserName().size(), 128);
    EXPECT_FALSE(GetComputerNameText().isEmpty());
    EXPECT_TRUE(RegisteredOwnerText().isEmpty());

    TMessageRecorder messages;
    QTemporaryDir dir;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}$")).match(VolumeSerialText(dir.path())).hasMatch());
    EXPECT_EQ(messages.Shown(), 0);
    // A path that cannot be examined gives a dash and a message instead of an exception.
    EXPECT_EQ(VolumeSerialText(dir.path() + QStringLiteral("/missing/folder")), QStringLiteral("-"));
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("HD ID Error")));
}

TEST(SystemInfo, NamesOfAddresses)
{
    TMessageRecorder messages;
    EXPECT_EQ(HostNameFromAddress(QStringLiteral("not an address")), QString());
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Cannot determine name from IP address")));
    // The name found depends on the computer, so the result is ignored. Only the message count
    // matters: it stays at 1, so a valid address reports nothing.
    HostNameFromAddress(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(messages.Shown(), 1);
}

TEST(SystemInfo, ReportLinesInOrder)
{
    TServiceDoubles doubles;
    doubles.OpenCollection();
    doubles.Collection.Author = QStringLiteral("Jane Author");
    doubles.Media.Browser.appVersion = QStringLiteral("5.0 (X11) Chrome/102.0.5005.177");
    // The semicolon is dropped and the rest is joined to the version, giving 102.0.SP1 in the
    // report.
    doubles.Media.Browser.appMinorVersion = QStringLiteral("SP1;");
    doubles.Media.Browser.userAgent = QStringLiteral("Mozilla/5.0 (Windows NT 6.1; wow64; Trident)");
    doubles.Media.Browser.userLanguage = QStringLiteral("pl");
    doubles.Media.Browser.systemLanguage = QStringLiteral("en-us");
    doubles.Media.Browser.browserLanguage = QStringLiteral("pt_BR");
    // The owner is a global variable. It is put back as soon as the report is built, before the
    // checks begin.
    const QString oldOwner = OwnerName;
    OwnerName = QStringLiteral("Owner Name");
    TMessageRecorder messages;
    const QString report = SystemInfoReport();
    OwnerName = oldOwner;

    EXPECT_FALSE(report.endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("Network installed")) || report.endsWith(QStringLiteral("Network not installed")));
    EXPECT_TRUE(report.startsWith(WindowsVersion() + QStringLiteral("\r\n")));
    // Where a part ends in a line break, the whole line is fixed. Parts that stop after the label
    // have values that vary between computers.
    const QString expectedInOrder[] = {
        QStringLiteral("\r\nInternet Explorer MSHTML Engine: Trident ver. 102.0.SP1\r\n"),
        QStringLiteral("\r\nIE Agent: Mozilla/5.0 (Windows NT 6.1; wow64;\r\n Trident)\r\n"),
        QStringLiteral("\r\nUser language: Polish\r\n"),
        QStringLiteral("\r\nSystem language: English (US)\r\n"),
        QStringLiteral("\r\nBrowser language: Brazilian Portuguese\r\n"),
        QStringLiteral("\r\nUser: ") + GetWindowsUserName() + QStringLiteral("\r\n"),
        QStringLiteral("\r\nComputer: ") + GetComputerNameText() + QStringLiteral("\r\n"),
        QStringLiteral("\r\nTotal physical memory: "),
        QStringLiteral("\r\nExtended virtual memory: 0 bytes\r\n"),
        QStringLiteral("\r\nQuorvalen heap memory: "),
        QStringLiteral("\r\nFree heap memory: "),
        QStringLiteral("\r\nHeap memory use: "),
        QStringLiteral("\r\nActive Code Page: 1252\r\n"),
        QStringLiteral("\r\nOEM Code Page: not available on this system\r\n"),
        QStringLiteral("\r\nHost: "),
        QStringLiteral("\r\nIP Address: "),
        QStringLiteral("\r\nServer: "),
        QStringLiteral("\r\nHost HD: "),
        QStringLiteral("\r\nQuorvalen owner: Owner Name\r\n"),
        QStringLiteral("\r\nCollection author: Jane Author\r\n"),
    };
    qsizetype at = 0;
    for (const QString &part : expectedInOrder) {
        // The search begins where the last part was found, not behind it, because neighbouring
        // parts share a line break: the one that ends a line also starts the next.
        const qsizetype found = report.indexOf(part, at);
        EXPECT_GE(found, at) << part.toStdString() << "\n" << report.toStdString();
        // A part that is not found leaves the position alone, so one absent line does not make all
        // the later ones fail.
        if (found >= 0)
            at = found;
    }
    // Agrees with RegisteredOwnerText being empty. The "Quorvalen owner: " line does not match,
    // because the search wants a line break directly before "Owner".
    EXPECT_FALSE(report.contains(QStringLiteral("\r\nOwner: ")));
    EXPECT_FALSE(report.contains(QStringLiteral("Error processing system data")));
    EXPECT_EQ(messages.Shown(), 0);
}

} // namespace
