/*
 * Collects figures about memory, heap, system, browser, user and network, and joins them into the
 * text of SystemInfoReport. Memory figures come from /proc, heap figures from the allocator in
 * use, and the browser's from the media service. Parsing is mostly kept apart from reading, as in
 * ParseMemoryStatus and BrowserVersionOf, which work on whatever text they are given. Many of the
 * text functions catch their own exceptions and return a substitute, so that one failing figure
 * does not end the report.
 */
#include "core/SystemInfo.h"

#include "core/text/DateText.h"
#include "core/files/Drives.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "platform/Exceptions.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>
#include <cmath>
#include <cstring>
#include <malloc.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature. The tests are nested because a compiler
// without that macro could not evaluate the inner one.
#define QV_ASAN_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces it through this macro instead.
#define QV_ASAN_HEAP 1
#endif
#ifdef QV_ASAN_HEAP
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships the sanitizer runtime without its interface headers.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_free_bytes();
#endif
#endif
#include <pwd.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

// Set by IEVersionText: 0 before its first call, and again when the browser's text holds no
// version.
double IEVersion = 0;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString OutOfMemory = QStringLiteral("Out of memory");
constexpr int MaxNameLength = 128;

// The language codes with their English names.
struct TLanguage {
    // Two-letter codes, some with a region after an underscore. LanguageName compares the whole
    // code, case included, so "pt_BR" is found only when written exactly so.
    const char16_t *Code;
    const char16_t *Name;
};
const TLanguage Languages[] = {
    {u"aa", u"Afar"},
    {u"ab", u"Abkhazian"},
    {u"ae", u"Avestan"},
    {u"af", u"Afrikaans"},
    {u"ak", u"Akan"},
    {u"am", u"Amharic"},
    {u"an", u"Aragonese"},
    {u"ar", u"Arabic"},
    {u"as", u"Assamese"},
    {u"av", u"Avaric"},
    {u"ay", u"Aymara"},
    {u"az", u"Azerbaijani"},
    {u"ba", u"Bashkir"},
    {u"be", u"Belarusian"},
    {u"bg", u"Bulgarian"},
    {u"bh", u"Bihari"},
    {u"bi", u"Bislama"},
    {u"bm", u"Bambara"},
    {u"bn", u"Bengali"},
    {u"bo", u"Tibetan"},
    {u"br", u"Breton"},
    {u"bs", u"Bosnian"},
    {u"ca", u"Catalan"},
    {u"ce", u"Chechen"},
    {u"ch", u"Chamorro"},
    {u"co", u"Corsican"},
    {u"cr", u"Cree"},
    {u"cs", u"Czech"},
    {u"cv", u"Chuvash"},
    {u"cy", u"Welsh"},
    {u"da", u"Danish"},
    {u"de", u"German"},
    {u"de_AT", u"Austrian German"},
    {u"de_CH", u"Swiss German"},
    {u"dv", u"Divehi"},
    {u"dz", u"Dzongkha"},
    {u"ee", u"Ewe"},
    {u"el", u"Greek"},
    {u"en", u"English"},
    {u"en_AU", u"Australian English"},
    {u"en_CA", u"Canadian English"},
    {u"en_GB", u"British English"},
    {u"en_US", u"American English"},
    {u"eo", u"Esperanto"},
    {u"es", u"Spanish"},
    {u"et", u"Estonian"},
    {u"eu", u"Basque"},
    {u"fa", u"Persian"},
    {u"ff", u"Fulah"},
    {u"fi", u"Finnish"},
    {u"fj", u"Fijian"},
    {u"fo", u"Faroese"},
    {u"fr", u"French"},
    {u"fr_BE", u"Walloon"},
    {u"fy", u"Frisian"},
    {u"ga", u"Irish"},
    {u"gd", u"Gaelic"},
    {u"gl", u"Gallegan"},
    {u"gn", u"Guarani"},
    {u"gu", u"Gujarati"},
    {u"gv", u"Manx"},
    {u"ha", u"Hausa"},
    {u"he", u"Hebrew"},
    {u"hi", u"Hindi"},
    {u"ho", u"Hiri Motu"},
    {u"hr", u"Croatian"},
    {u"ht", u"Haitian"},
    {u"hu", u"Hungarian"},
    {u"hy", u"Armenian"},
    {u"hz", u"Herero"},
    {u"ia", u"Interlingua"},
    {u"id", u"Indonesian"},
    {u"ie", u"Interlingue"},
    {u"ig", u"Igbo"},
    {u"ii", u"Sichuan Yi"},
    {u"ik", u"Inupiaq"},
    {u"io", u"Ido"},
    {u"is", u"Icelandic"},
    {u"it", u"Italian"},
    {u"iu", u"Inuktitut"},
    {u"ja", u"Japanese"},
    {u"jv", u"Javanese"},
    {u"ka", u"Georgian"},
    {u"kg", u"Kongo"},
    {u"ki", u"Kikuyu"},
    {u"kj", u"Kuanyama"},
    {u"kk", u"Kazakh"},
    {u"kl", u"Greenlandic"},
    {u"km", u"Khmer"},
    {u"kn", u"Kannada"},
    {u"ko", u"Korean"},
    {u"kr", u"Kanuri"},
    {u"ks", u"Kashmiri"},
    {u"ku", u"Kurdish"},
    {u"kw", u"Cornish"},
    {u"kv", u"Komi"},
    {u"ky", u"Kirghiz"},
    {u"la", u"Latin"},
    {u"lb", u"Luxembourgish"},
    {u"lg", u"Ganda"},
    {u"li", u"Limburgan"},
    {u"ln", u"Lingala"},
    {u"lo", u"Lao"},
    {u"lt", u"Lithuanian"},
    {u"lu", u"Luba-Katanga"},
    {u"lv", u"Latvian"},
    {u"mg", u"Malagasy"},
    {u"mh", u"Marshallese"},
    {u"mi", u"Maori"},
    {u"mk", u"Macedonian"},
    {u"ml", u"Malayalam"},
    {u"mn", u"Mongolian"},
    {u"mo", u"Moldavian"},
    {u"mr", u"Marathi"},
    {u"ms", u"Malay"},
    {u"mt", u"Maltese"},
    {u"my", u"Burmese"},
    {u"na", u"Nauru"},
    {u"nb", u"Norwegian Bokmaal"},
    {u"nd", u"Ndebele, North"},
    {u"ne", u"Nepali"},
    {u"ng", u"Ndonga"},
    {u"nl", u"Dutch"},
    {u"nl_BE", u"Flemish"},
    {u"nn", u"Norwegian Nynorsk"},
    {u"no", u"Norwegian"},
    {u"nr", u"Ndebele, South"},
    {u"nv", u"Navajo"},
    {u"ny", u"Chichewa"},
    {u"oc", u"Occitan"},
    {u"oj", u"Ojibwa"},
    {u"om", u"Oromo"},
    {u"or", u"Oriya"},
    {u"os", u"Ossetian"},
    {u"pa", u"Panjabi"},
    {u"pi", u"Pali"},
    {u"pl", u"Polish"},
    {u"ps", u"Pushto"},
    {u"pt", u"Portuguese"},
    {u"pt_BR", u"Brazilian Portuguese"},
    {u"qu", u"Quechua"},
    {u"rm", u"Raeto-Romance"},
    {u"rn", u"Rundi"},
    {u"ro", u"Romanian"},
    {u"ru", u"Russian"},
    {u"rw", u"Kinyarwanda"},
    {u"sa", u"Sanskrit"},
    {u"sc", u"Sardinian"},
    {u"sd", u"Sindhi"},
    {u"se", u"Northern Sami"},
    {u"sg", u"Sango"},
    {u"si", u"Sinhalese"},
    {u"sk", u"Slovak"},
    {u"sl", u"Slovenian"},
    {u"sm", u"Samoan"},
    {u"sn", u"Shona"},
    {u"so", u"Somali"},
    {u"sq", u"Albanian"},
    {u"sr", u"Serbian"},
    {u"ss", u"Swati"},
    {u"st", u"Sotho, Southern"},
    {u"su", u"Sundanese"},
    {u"sv", u"Swedish"},
    {u"sw", u"Swahili"},
    {u"ta", u"Tamil"},
    {u"te", u"Telugu"},
    {u"tg", u"Tajik"},
    {u"th", u"Thai"},
    {u"ti", u"Tigrinya"},
    {u"tk", u"Turkmen"},
    {u"tl", u"Tagalog"},
    {u"tn", u"Tswana"},
    {u"to", u"Tonga"},
    {u"tr", u"Turkish"},
    {u"ts", u"Tsonga"},
    {u"tt", u"Tatar"},
    {u"tw", u"Twi"},
    {u"ty", u"Tahitian"},
    {u"ug", u"Uighur"},
    {u"uk", u"Ukrainian"},
    {u"ur", u"Urdu"},
    {u"uz", u"Uzbek"},
    {u"ve", u"Venda"},
    {u"vi", u"Vietnamese"},
    {u"vo", u"Volapuk"},
    {u"wa", u"Walloon"},
    {u"wo", u"Wolof"},
    {u"xh", u"Xhosa"},
    {u"yi", u"Yiddish"},
    {u"yo", u"Yoruba"},
    {u"za", u"Zhuang"},
    {u"zh", u"Chinese"},
    {u"zu", u"Zulu"},
};

// A whole /proc file as text.
QString ReadProcFile(const QString &name)
{
    // Files in /proc report a size of 0, so the text is read up to its end and not by size.
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot read ") + name);
    return QString::fromLatin1(f.readAll());
}

// The value of a "Name:   1234 kB" line in bytes; -1 when the line is missing.
int64_t ProcValue(const QString &text, const QString &name)
{
    // The colon keeps a name from matching a longer one that starts with it.
    const QString key = name + u':';
    for (const QString &line : text.split(u'\n')) {
        if (!line.startsWith(key))
            continue;
        // simplified() folds runs of blanks and tabs, so "MemTotal:       16000 kB" gives "16000"
        // and "kB", and the result is 16000 * 1024 = 16384000. A number without the unit is
        // returned as it is, and one that cannot be read counts as missing.
        const QStringList parts = line.mid(key.size()).simplified().split(u' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (!ok)
            return -1;
        return parts.value(1).compare(QLatin1String("kB"), Qt::CaseInsensitive) == 0 ? value * 1024 : value;
    }
    return -1;
}

// The size of the process's address space: its limit when one is set, else
// the user space of the architecture.
uint64_t AddressSpaceSize()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return limit.rlim_cur;
    // 2^47 bytes are 128 TiB, and 3 * 2^30 bytes are 3 GiB. The casts come before the shifts
    // because both results are too large for an int.
    return sizeof(void *) == 8 ? (uint64_t(1) << 47) : (uint64_t(3) << 30);
}

// Cuts the names shown in the report to MaxNameLength UTF-16 units.
QString Limited(const QString &text)
{
    return text.left(MaxNameLength);
}

} // namespace

// ---- Memory ----

void ParseMemoryStatus(const QString &MemInfo, const QString &SelfStatus, uint64_t AddressSpace,
                       TMemoryStatus &Status)
{
    // Starts from a clean record, so that figures missing from the texts stay at their initial
    // values, also when the call ends in an exception.
    Status = TMemoryStatus();
    const int64_t total = ProcValue(MemInfo, QStringLiteral("MemTotal"));
    int64_t available = ProcValue(MemInfo, QStringLiteral("MemAvailable"));
    // Kernels that do not report MemAvailable still have MemFree, which is lower because it leaves
    // out reclaimable cache.
    if (available < 0)
        available = ProcValue(MemInfo, QStringLiteral("MemFree"));
    // Total must be above zero, since the load below is divided by it. Without these two figures
    // the rest would mean little, while the later ones may be missing.
    if (total <= 0 || available < 0)
        throw EReadError(QStringLiteral("No memory figures"));
    const int64_t commitLimit = ProcValue(MemInfo, QStringLiteral("CommitLimit"));
    const int64_t committed = ProcValue(MemInfo, QStringLiteral("Committed_AS"));
    const int64_t used = ProcValue(SelfStatus, QStringLiteral("VmSize"));

    Status.TotalPhys = uint64_t(total);
    // Capped at the total so that the used share cannot become negative.
    Status.AvailPhys = uint64_t(std::min(available, total));
    // The used share as a rounded percentage: with 16000 in total and 4000 available, 100 * 12000
    // / 16000 = 75.
    Status.MemoryLoad = uint32_t(std::lround(100.0 * double(total - int64_t(Status.AvailPhys)) / double(total)));
    if (commitLimit >= 0) {
        Status.TotalPageFile = uint64_t(commitLimit);
        // The kernel may promise more memory than its commit limit. The comparison yields 0 in
        // that case, where an unsigned subtraction would wrap round to a huge number.
        Status.AvailPageFile = committed >= 0 && committed < commitLimit ? uint64_t(commitLimit - committed) : 0;
    }
    Status.TotalVirtual = AddressSpace;
    // Follows the same rule: 0 when VmSize is missing or has reached the address space.
    Status.AvailVirtual = used >= 0 && uint64_t(used) < AddressSpace ? AddressSpace - uint64_t(used) : 0;
    Status.AvailExtendedVirtual = 0;
}

// Supplies the live texts and the address space; the arithmetic stays in ParseMemoryStatus, which
// touches no system call and can be run on fixed texts.
void GetMemoryStatus(TMemoryStatus &Status)
{
    ParseMemoryStatus(ReadProcFile(QStringLiteral("/proc/meminfo")), ReadProcFile(QStringLiteral("/proc/self/status")),
                      AddressSpaceSize(), Status);
}

// The last line has no line break of its own, because SystemInfoReport adds one.
QString MemoryStatusTextOf(const TMemoryStatus &Status)
{
    auto size = [](uint64_t bytes) { return FormatByteSize(double(bytes)); };
    return QStringLiteral("Total physical memory: ") + size(Status.TotalPhys) + CRLF
           + QStringLiteral("Free physical memory: ") + size(Status.AvailPhys) + CRLF
           + QStringLiteral("Page file: ") + size(Status.TotalPageFile) + CRLF
           + QStringLiteral("Free page file: ") + size(Status.AvailPageFile) + CRLF
           + QStringLiteral("Virtual memory: ") + size(Status.TotalVirtual) + CRLF
           + QStringLiteral("Free virtual memory: ") + size(Status.AvailVirtual) + CRLF
           + QStringLiteral("Extended virtual memory: ") + size(Status.AvailExtendedVirtual);
}

QString MemoryStatusText()
{
    try {
        TMemoryStatus status;
        GetMemoryStatus(status);
        return MemoryStatusTextOf(status);
    } catch (const std::exception &) {
        // Any failure, an unreadable /proc file included, is shown as this one line, and the
        // report goes on.
        return QStringLiteral("Memory: ") + OutOfMemory;
    }
}

// ---- Heap ----

double ReadHeapStatus(int64_t &Free, int64_t &Allocated)
{
    // Set before anything can fail: the callers pass uninitialised variables and use them whatever
    // the outcome.
    Free = 0;
    Allocated = 0;
    try {
#ifdef QV_ASAN_HEAP
        // The address sanitizer's allocator replaces the C library's, whose
        // figures then stay at zero: ask the one in use.
        Allocated = int64_t(__sanitizer_get_current_allocated_bytes());
        Free = int64_t(__sanitizer_get_free_bytes());
#else
        // Unlike the older mallinfo, whose int fields wrap round on large heaps, this call returns
        // size_t fields.
        const struct mallinfo2 info = ::mallinfo2();
        // Large blocks are mapped on their own and counted in hblkhd, not in uordblks, so both are
        // needed for the allocated total.
        Allocated = int64_t(info.uordblks) + int64_t(info.hblkhd);
        Free = int64_t(info.fordblks);
#endif
        const int64_t sum = Allocated + Free;
        // The allocated share of the heap: 300 bytes allocated and 100 free give 0.75. An empty
        // heap counts as fully used, which also avoids dividing by zero.
        return sum > 0 ? double(Allocated) / double(sum) : 1.0;
    } catch (const std::exception &e) {
        ErrorMsgExc(OutOfMemory, &e);
        return 1.0;
    }
}

// Takes a reading of its own, as HeapFree and HeapUseRatio do, so figures fetched one after
// another need not add up exactly.
int64_t HeapAllocated()
{
    int64_t free, allocated;
    ReadHeapStatus(free, allocated);
    return allocated;
}

int64_t HeapFree()
{
    int64_t free, allocated;
    ReadHeapStatus(free, allocated);
    return free;
}

double HeapUseRatio()
{
    int64_t free, allocated;
    return ReadHeapStatus(free, allocated);
}

// Formats the allocated bytes; the free ones come from HeapFreeText.
QString FreeHeapText()
{
    try {
        return FormatByteSize(double(HeapAllocated()));
    } catch (const std::exception &) {
        return OutOfMemory;
    }
}

QString HeapFreeText()
{
    try {
        return FormatByteSize(double(HeapFree()));
    } catch (const std::exception &) {
        return OutOfMemory;
    }
}

QString HeapTotalText()
{
    try {
        int64_t free, allocated;
        // Both parts come from one reading, so the total is consistent in itself.
        ReadHeapStatus(free, allocated);
        return FormatByteSize(double(free) + double(allocated));
    } catch (const std::exception &) {
        return OutOfMemory;
    }
}

// Ratio is a fraction, not a percentage: 0.75 is formatted as 75.
QString HeapUseTextOf(double Ratio)
{
    try {
        return FormatFloat(QStringLiteral("##.00%"), Ratio * 100);
    } catch (const std::exception &) {
        return QStringLiteral("100%");
    }
}

QString HeapUseText()
{
    return HeapUseTextOf(HeapUseRatio());
}

// ---- System, browser and languages ----

QString WindowsVersion()
{
    QString name = QSysInfo::prettyProductName();
    // Where no product name can be found, the kernel's type stands in for it.
    if (name.isEmpty())
        name = QSysInfo::kernelType();
    // "6.1.0-18-amd64": major 6, minor 1, build "0-18-amd64"
    const QString kernel = QSysInfo::kernelVersion();
    const QString major = kernel.section(u'.', 0, 0);
    const QString minor = kernel.section(u'.', 1, 1);
    // Without an end index the section runs to the end of the text, so further dots in the build
    // part are kept.
    const QString build = kernel.section(u'.', 2);
    // WordSize is the pointer width this program was built for: a 32-bit build says "32-bit" on a
    // 64-bit system too.
    const QString edition = QSysInfo::WordSize == 64 ? QStringLiteral("64-bit Edition") : QStringLiteral("32-bit Edition");
    return name + QStringLiteral(" (Version ") + major + u'.' + minor + QStringLiteral(", Build ") + build
           + QStringLiteral(", ") + edition + u')';
}

// Tries the "MSIE " marker first and "Chrome/" only when that gives no number. "MSIE 7.0; Windows"
// gives 7, "Chrome/120.0.6099.5" gives 120, and a text with neither gives 0.
double BrowserVersionOf(const QString &AppVersion)
{
    // the number after a marker, up to the first character that ends it
    auto numberAfter = [&AppVersion](const QString &marker, const QString &ends) -> double {
        // Returns -1 both when the marker is missing and when what follows is not a number, so the
        // caller can go on to the next marker.
        const qsizetype at = AppVersion.indexOf(marker);
        if (at < 0)
            return -1;
        QString number;
        for (qsizetype i = at + marker.size(); i < AppVersion.size() && !ends.contains(AppVersion[i]); ++i)
            number += AppVersion[i];
        bool ok = false;
        const double value = number.trimmed().toDouble(&ok);
        return ok ? value : -1;
    };
    double version = numberAfter(QStringLiteral("MSIE "), QStringLiteral(";"));
    // The dot is among the ending characters here because "120.0.6099.5" as a whole is not a
    // number; only the major version is kept.
    if (version < 0)
        version = numberAfter(QStringLiteral("Chrome/"), QStringLiteral(". ;)"));
    return version < 0 ? 0 : version;
}

// Asking for the text also refreshes the global IEVersion.
QString IEVersionText()
{
    IEVersion = BrowserVersionOf(Services().Media().BrowserData().appVersion);
    return FormatFloat(QStringLiteral("0.0"), IEVersion);
}

// Looks the code up in stages, each tried only while no name was found: regional prefixes, common
// codes, then the long table. "en-au" becomes "English (en-au)", "pl" becomes "Polish", and an
// unknown code is returned as it is. All comparisons respect case.
QString LanguageName(const QString &Code)
{
    QString name;
    static const struct {
        const char *Prefix;
        // "ar" has no hyphen, so it matches the plain code as well as its regions: "ar" gives
        // "Arabic (ar)".
        const char *Language;
    } Regional[] = {{"en-", "English"}, {"de-", "German"}, {"es-", "Spanish"}, {"fr-", "French"},
                    {"zh-", "Chinese"}, {"nl-", "Dutch"},  {"ar", "Arabic"}};
    for (const auto &r : Regional)
        if (name.isEmpty() && Code.startsWith(QLatin1String(r.Prefix)))
            name = QLatin1String(r.Language) + QStringLiteral(" (") + Code + u')';
    if (name.isEmpty()) {
        // These take precedence over the long table, which matters for "sr": it is shown as
        // "Serbian (Latin)" instead of "Serbian".
        static const struct {
            const char *Code;
            const char *Name;
        } Common[] = {{"pl", "Polish"},   {"en", "English"}, {"de", "German"},   {"nl", "Dutch"},
                      {"es", "Spanish"},  {"it", "Italian"}, {"fr", "French"},   {"ja", "Japanese"},
                      {"ko", "Korean"},   {"cs", "Czech"},   {"he", "Hebrew"},   {"sr", "Serbian (Latin)"}};
        for (const auto &c : Common)
            if (Code == QLatin1String(c.Code))
                name = QLatin1String(c.Name);
    }
    if (name.isEmpty()) {
        // The code itself is the answer unless the search below replaces it.
        name = Code;
        for (const TLanguage &l : Languages)
            if (Code == QStringView(l.Code)) {
                name = QString::fromUtf16(l.Name);
                break;
            }
    }
    // Replaces the "English (en-gb)" that the prefix stage has already made, so it has to come
    // last.
    if (Code == QLatin1String("en-gb"))
        name = QStringLiteral("English (UK)");
    else if (Code == QLatin1String("en-us"))
        name = QStringLiteral("English (US)");
    return name;
}

// ---- User, computer and network ----

QString GetWindowsUserName()
{
    // Asks the user database for the effective user, which works without a USER variable. The
    // record lies in storage that a later call may overwrite, so the name is copied at once.
    if (const struct passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return Limited(QString::fromLocal8Bit(pw->pw_name));
    return Limited(qEnvironmentVariable("USER"));
}

QString GetComputerNameText()
{
    return Limited(QSysInfo::machineHostName());
}

void HostNameAndAddress(QString &Host, QString &Address)
{
    Host = QHostInfo::localHostName();
    // An address left empty tells the caller that the host has no IPv4 address.
    Address.clear();
    // This lookup blocks until it has an answer, so a slow name server holds up the caller.
    const QHostInfo info = QHostInfo::fromName(Host);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            Address = a.toString();
            return;
        }
}

// Treats two failures differently: a text that is no address is reported through the handler
// below, while an address without a name is ordinary and gives an empty result in silence.
QString HostNameFromAddress(const QString &Address)
{
    try {
        QHostAddress address;
        if (!address.setAddress(Address))
            throw EConvertError(QStringLiteral("Not an address: ") + Address);
        const QHostInfo info = QHostInfo::fromName(address.toString());
        if (info.error() != QHostInfo::NoError)
            return QString();
        const QString name = info.hostName();
        // A lookup that finds no name hands the address back as the host name. Both sides are in
        // the form that toString() writes, so the comparison recognises this.
        return name == address.toString() ? QString() : name;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine name from IP address"), &e);
        return QString();
    }
}

QString VolumeSerialText(const QString &Path)
{
    try {
        struct statfs fs {};
        if (::statfs(QFile::encodeName(Path).constData(), &fs) != 0)
            throw EReadError(QStringLiteral("Cannot read the file system of ") + Path);
        uint32_t words[2] = {0, 0};
        // The bytes are copied because the members of f_fsid have no portable name; the assertion
        // stops the build where the size differs.
        static_assert(sizeof(fs.f_fsid) == sizeof(words));
        std::memcpy(words, &fs.f_fsid, sizeof(words));
        // Folds the 64-bit file system id into 32 bits. The words 1a2b0000 and 0000003c (hex) give
        // 1a2b003c, printed as "1A2B-003C"; each half is padded to four digits.
        const uint32_t serial = words[0] ^ words[1];
        return QStringLiteral("%1-%2")
            .arg(serial >> 16, 4, 16, QLatin1Char('0'))
            .arg(serial & 0xFFFF, 4, 16, QLatin1Char('0'))
            .toUpper();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("HD ID Error"), &e);
        return QStringLiteral("-");
    }
}

QString RegisteredOwnerText()
{
    // An empty text makes SystemInfoReport leave out the owner's line.
    return QString();
}

bool NetworkInstalled()
{
    // The loopback interface is normally up on any machine and proves nothing, so it is passed
    // over. An interface that is up counts even if it has no connection beyond it.
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (i.flags().testFlag(QNetworkInterface::IsUp) && !i.flags().testFlag(QNetworkInterface::IsLoopBack))
            return true;
    return false;
}

// ---- The report ----

QString SystemInfoReport()
{
    // Declared outside the try block, so the lines gathered before a failure are still returned.
    QString report;
    auto line = [&report](const QString &text) { report += text + CRLF; };
    try {
        line(WindowsVersion());
        const TBrowserData browser = Services().Media().BrowserData();
        QString minor = browser.appMinorVersion;
        minor.remove(u';');
        line(QStringLiteral("Internet Explorer MSHTML Engine: Trident ver. ") + IEVersionText() + u'.' + minor);
        // A failure in here costs only the remaining browser lines; in the outer block it would
        // end the report.
        try {
            QString agent = browser.userAgent;
            const QString wow = QStringLiteral("WOW64;");
            // Breaks the long line after each "WOW64;". The search resumes behind the inserted
            // line break: with the marker at 10, the break takes up 16 and 17, and the search goes
            // on at 18.
            for (qsizetype at = IndexOfText(wow, agent); at >= 0; at = IndexOfText(wow, agent, at + wow.size() + 2))
                agent.insert(at + wow.size(), CRLF);
            line(QStringLiteral("IE Agent: ") + agent);
            line(QStringLiteral("User language: ") + LanguageName(browser.userLanguage));
            line(QStringLiteral("System language: ") + LanguageName(browser.systemLanguage));
            line(QStringLiteral("Browser language: ") + LanguageName(browser.browserLanguage));
        } catch (const std::exception &) {
            // the browser's lines are not essential
        }
        line(QStringLiteral("User: ") + GetWindowsUserName());
        line(QStringLiteral("Computer: ") + GetComputerNameText());
        // This may be empty, and printing it then would leave a blank line.
        const QString disks = DiskFreeReport();
        if (!disks.isEmpty())
            line(disks);
        line(MemoryStatusText());
        line(QStringLiteral("Quorvalen heap memory: ") + HeapTotalText());
        line(QStringLiteral("Free heap memory: ") + HeapFreeText());
        line(QStringLiteral("Heap memory use: ") + HeapUseText());
        line(QStringLiteral("Active Code Page: ") + QString::number(AnsiCodePage()));
        line(QStringLiteral("OEM Code Page: ") + NotOnThisSystem);
        QString host, address;
        HostNameAndAddress(host, address);
        line(QStringLiteral("Host: ") + host);
        line(QStringLiteral("IP Address: ") + address);
        // Without an address the name lookup is skipped, because HostNameFromAddress would report
        // an empty text as an error.
        line(QStringLiteral("Server: ") + (address.isEmpty() ? QString() : HostNameFromAddress(address)));
        line(QStringLiteral("Host HD: ") + VolumeSerialText(ProgramFolder()));
        const QString owner = RegisteredOwnerText();
        if (!owner.isEmpty())
            line(QStringLiteral("Owner: ") + owner);
        line(QStringLiteral("Quorvalen owner: ") + OwnerName);
        line(QStringLiteral("Collection author: ") + Services().Collection().CollectionAuthor());
        // The last line gets no line break, so the finished report does not end in one.
        report += NetworkInstalled() ? QStringLiteral("Network installed") : QStringLiteral("Network not installed");
    } catch (const std::exception &e) {
        // Removes the line break of the last complete line, since the error text brings its own;
        // otherwise a blank line would stand between them.
        if (report.endsWith(CRLF))
            report.chop(2);
        report += CRLF + QStringLiteral("Error processing system data") + CRLF + QStringLiteral("Error: ")
                  + ExceptionMessage(&e);
    }
    return report;
}
