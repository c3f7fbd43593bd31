/*
 * Writes at most kMaxReports crash reports per process as log lines. The first line gives the
 * faulting instruction, access kind and address. When registers are known, it adds the word at
 * rsp, up to kMaxStackLines stack words that fall inside a module, and the registers. report()
 * guards against re-entry with an atomic flag, and all text goes through Text into fixed stack
 * buffers, so nothing allocates.
 */
#include "runner/crash_report.h"

#include <atomic>

namespace runner::crash {
namespace {

constexpr std::size_t kLine = 900;

std::atomic<int> busy{0};
int reportsWritten = 0;   // guarded by `busy`

void locationText(const Platform& platform, std::uintptr_t address, char* out, std::size_t cap)
{
    if (platform.moduleText && platform.moduleText(address, out, cap))
        return;
    Text(out, cap).add("0x").hex(address);
}

void writeReport(const Fault& fault, const Platform& platform)
{
    char line[kLine];
    char where[512];

    Text(line, kLine)
        .add("crash: AV pod ").pointer(fault.instruction)
        .add(" (0=czytal 1=pisal 8=wykonal, rodzaj=").decimal(fault.hasAccessKind ? fault.accessKind : 0)
        .add(", adres=").pointer(fault.hasAddress ? fault.address : 0).add(")");
    platform.log(line);

    if (!fault.hasContext)
        return;

    std::uintptr_t first = 0;
    // The word at rsp is logged as a return address; when the report was reached by a jump to
    // zero, the caller's return address is still on top of the stack.
    if (platform.readWord && platform.readWord(fault.rsp, &first)) {
        locationText(platform, first, where, sizeof where);
        platform.log(Text(line, kLine).add("crash: powrót (skok pod zero z) ").add(where).c_str());
        std::uintptr_t last = first;
        int lines = 0;
        for (int i = 1; i <= kStackWords && lines < kMaxStackLines; ++i) {
            const std::uintptr_t offset = static_cast<std::uintptr_t>(i) * sizeof(std::uintptr_t);
            std::uintptr_t word = 0;
            if (!platform.readWord(fault.rsp + offset, &word))
                break;
            // Words up to 0xFFFF and a repeat of the last logged word are skipped, and only words
            // inside a module are logged. The scan covers rsp+8 through rsp+1016 on a 64-bit
            // target (127 words) but prints at most kMaxStackLines of them.
            if (word <= 0xFFFF || word == last)
                continue;
            if (!platform.moduleText || !platform.moduleText(word, where, sizeof where))
                continue;
            platform.log(Text(line, kLine).add("crash:   [rsp+0x").hex(offset).add("] ").add(where).c_str());
            last = word;
            ++lines;
        }
    } else {
        platform.log("crash: stos nieczytelny pod rsp");
    }

    platform.log(Text(line, kLine)
                     .add("crash: rip=").pointer(fault.rip)
                     .add(" rsp=").pointer(fault.rsp)
                     .add(" rbp=").pointer(fault.rbp).c_str());
}

} // namespace

bool report(const Fault& fault, const Platform& platform)
{
    int expected = 0;
    // A second report while one is running returns false at once instead of waiting for the flag.
    if (!busy.compare_exchange_strong(expected, 1))
        return false;
    bool wrote = false;
    // The count rises before the report is written, so a report that faults part-way still uses up
    // one of the kMaxReports.
    if (reportsWritten < kMaxReports && platform.log) {
        ++reportsWritten;
        if (platform.beforeReport)
            platform.beforeReport();
        writeReport(fault, platform);
        wrote = true;
    }
    busy.store(0);
    return wrote;
}

void resetReportCountForTest()
{
    reportsWritten = 0;
}

void Text::put(char c)
{
    // One byte is always kept for the terminator; with capacity 4, adding "abcdef" leaves "abc".
    if (size_ + 1 < capacity_) {
        buffer_[size_++] = c;
        buffer_[size_] = 0;
    }
}

Text& Text::add(const char* s)
{
    while (s && *s)
        put(*s++);
    return *this;
}

// Digits are collected least significant first, zero-padded up to minDigits, then written in
// reverse; 0x2A with minDigits 4 gives "002A". Sixteen slots cover any 64-bit value.
Text& Text::hex(std::uint64_t value, int minDigits)
{
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = n; i < minDigits; ++i)
        put('0');
    while (n > 0)
        put(digits[--n]);
    return *this;
}

// Twenty slots cover the largest 64-bit value, 18446744073709551615.
Text& Text::decimal(std::uint64_t value)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        put(digits[--n]);
    return *this;
}

} // namespace runner::crash
