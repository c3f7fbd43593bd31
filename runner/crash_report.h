#pragma once
// The text of a crash report: what the platform's fault handler learnt about an access
// violation, written as log lines. Async-signal-safe: no allocation, no locks, no stdio.

#include <cstddef>
#include <cstdint>

namespace runner::crash {

struct Fault {
    std::uintptr_t instruction = 0;   // address of the faulting instruction
    bool hasAccessKind = false;
    std::uint64_t accessKind = 0;     // 0 read, 1 write, 8 execute
    bool hasAddress = false;
    std::uintptr_t address = 0;       // the address that was accessed
    bool hasContext = false;
    std::uintptr_t rip = 0, rsp = 0, rbp = 0;
};

struct Platform {
    // A read that reports failure instead of faulting.
    bool (*readWord)(std::uintptr_t address, std::uintptr_t* word) = nullptr;
    // "module+0xOFF" into out (cap bytes) when the address lies in a loaded module.
    bool (*moduleText)(std::uintptr_t address, char* out, std::size_t cap) = nullptr;
    // Runs once per report before any look-up (a fresh module table, for example).
    void (*beforeReport)() = nullptr;
    // Writes one log line.
    void (*log)(const char* message) = nullptr;
};

inline constexpr int kMaxReports = 3;
inline constexpr int kStackWords = 127;
inline constexpr int kMaxStackLines = 24;

// Reports the fault unless another report is running (re-entrancy flag) or three reports were
// already written in this process. True when this call wrote a report.
bool report(const Fault& fault, const Platform& platform);

// Tests only: forget the reports written so far.
void resetReportCountForTest();

// Small async-signal-safe text builder into a fixed buffer; output is cut at the capacity.
class Text {
public:
    Text(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) { buffer_[0] = 0; }
    Text& add(const char* s);
    Text& hex(std::uint64_t value, int minDigits = 1);
    Text& pointer(std::uintptr_t value) { return hex(value, 16); }
    Text& decimal(std::uint64_t value);
    const char* c_str() const { return buffer_; }
    std::size_t size() const { return size_; }

private:
    void put(char c);
    char* buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

} // namespace runner::crash
