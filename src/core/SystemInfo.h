#pragma once
// The system-information report: the computer, the operating system, the
// embedded browser, the languages, the memory and the program's heap, for the
// properties box and the diagnostic report of feedback. The memory and heap
// figures are also used alone. Everything is read when asked for, from what
// Linux offers (/proc, the C library, Qt's system and storage information);
// a value that Linux has no source for says so.
#include <QString>
#include <cstdint>

// ---- Memory ----

// The memory figures in the layout of the 64-byte memory-status record: its
// length, the memory load in percent, and seven byte counts. Here: physical
// memory and what is available of it (MemAvailable), the commit limit and what
// is left of it (as the page file), the process's address space and what it
// does not use, and no extended virtual memory.
struct TMemoryStatus {
    uint32_t Length = 64;
    uint32_t MemoryLoad = 0;
    uint64_t TotalPhys = 0;
    uint64_t AvailPhys = 0;
    uint64_t TotalPageFile = 0;
    uint64_t AvailPageFile = 0;
    uint64_t TotalVirtual = 0;
    uint64_t AvailVirtual = 0;
    uint64_t AvailExtendedVirtual = 0;
};

// Fills Status from /proc/meminfo and /proc/self/status. Throws EReadError when
// they cannot be read.
void GetMemoryStatus(TMemoryStatus &Status);
// Reads the figures from the texts of /proc/meminfo and /proc/self/status
// (sizes in kB); AddressSpace is the size of the process's address space.
void ParseMemoryStatus(const QString &MemInfo, const QString &SelfStatus, uint64_t AddressSpace,
                       TMemoryStatus &Status);
// Seven lines, "Total physical memory: " ... "Extended virtual memory: ", each
// count as a byte size; "Memory: Out of memory" when the figures cannot be had.
QString MemoryStatusText();
QString MemoryStatusTextOf(const TMemoryStatus &Status);

// ---- Heap ----

// The C library's heap: bytes allocated to the program and bytes it holds
// free; the use ratio allocated / (allocated + free), 1 when that sum is not
// positive. A failure is reported as "Out of memory" and gives 1.
double ReadHeapStatus(int64_t &Free, int64_t &Allocated);
int64_t HeapAllocated();
int64_t HeapFree();
double HeapUseRatio();
// The bytes allocated to the program (not the free ones) as a byte size.
QString FreeHeapText();
QString HeapFreeText();
// Allocated plus free.
QString HeapTotalText();
// The use ratio in percent as "##.00%": 45.20%, .50%; "100%" on failure.
QString HeapUseText();
QString HeapUseTextOf(double Ratio);

// ---- System, browser and languages ----

// The running system: its name, " (Version " kernel major "." minor ", Build "
// the rest of the kernel release ", " and "32-bit Edition" or "64-bit
// Edition" ")".
QString WindowsVersion();
// The version of the embedded browser as the HTML component compares it: the
// number after "MSIE " in the browser's appVersion (up to ";"), or else the
// major version of its engine ("Chrome/<n>"); 0 when there is none.
double BrowserVersionOf(const QString &AppVersion);
// BrowserVersionOf the browser's appVersion formatted "0.0" ("102.0"); the
// number is kept in IEVersion.
QString IEVersionText();
// The browser's version as IEVersionText last read it (0 until then).
extern double IEVersion;
// The English name of a language code ("pl" Polish, "pt_BR" Brazilian
// Portuguese, "de-CH" German (de-CH), "en-gb" English (UK)); an unknown code
// gives itself. Letter case counts.
QString LanguageName(const QString &Code);

// ---- User, computer and network ----

// The logged-on user's name and the computer's name (at most 128 characters).
QString GetWindowsUserName();
QString GetComputerNameText();
// The computer's host name and the first IPv4 address of that name in dotted
// form (empty when the name does not resolve).
void HostNameAndAddress(QString &Host, QString &Address);
// The name registered for a dotted address; empty when none. A failure is
// reported as "Cannot determine name from IP address".
QString HostNameFromAddress(const QString &Address);
// The identifier of the file system that holds Path, as two groups of four
// upper-case hexadecimal digits ("1A2B-3C4D", high half first); "-" after a
// report ("HD ID Error") when it cannot be read.
QString VolumeSerialText(const QString &Path);
// The owner and organisation registered with the system; Linux registers
// none, so the text is empty.
QString RegisteredOwnerText();
// Whether the computer has a network interface that is up, other than the
// loopback.
bool NetworkInstalled();

// The text shown for a value that Linux has no source for.
inline const QString NotOnThisSystem = QStringLiteral("not available on this system");

// The whole report, lines separated by CR LF.
QString SystemInfoReport();
