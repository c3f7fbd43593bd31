#pragma once
// The runner's own lines in the shared application log: one open-append-close per line, so
// lines of the runner's threads, of a crash report and of the application never mix.

#include <cstddef>
#include <string>

namespace runner {

// Appends "<local time> [INFO] miernik: <message>\r\n"; a null message writes nothing.
// Never fails: a line that cannot be written is lost.
void nativeLog(const char* message);
void nativeLog(const std::string& message);

// Async-signal-safe variant for the crash handler: no allocation, no locks, no stdio.
// nativeLogPrepareForSignals() must have run once before (the crash handler's install does it).
void nativeLogFromSignal(const char* message);
void nativeLogPrepareForSignals();

namespace detail {

inline constexpr std::size_t kLineBuffer = 600;
inline constexpr const char* kLinePrefix = " [INFO] miernik: ";

struct LocalTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
};

// Formats the whole line into `out` (kLineBuffer bytes) and returns its length, at most
// kLineBuffer - 1. A long message is cut on a UTF-8 character boundary so that the line keeps
// its "\r\n": a line without its end would swallow the next writer's line.
std::size_t formatLine(char* out, const LocalTime& when, const char* message);

// Platform side (native_log_posix.cpp / native_log_win.cpp).
LocalTime localNow();
LocalTime localNowFromSignal();
void captureTimeZone();
void appendToLog(const char* data, std::size_t size);

} // namespace detail
} // namespace runner
