/*
 * Builds each log line in a fixed stack buffer: the timestamp, the prefix, the message cut to fit,
 * and CRLF. The line is then handed to the platform appender in one call. The signal variant
 * differs only in its time source; formatting itself does no allocation.
 */
#include "runner/native_log.h"

#include <cstring>

namespace runner {
namespace detail {
namespace {

// Writes exactly width digits with zero padding and drops higher digits: 5 with width 2 gives
// "05".
char* putDigits(char* p, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

// Length of the longest prefix of `text` not above `limit` bytes that ends on a character
// boundary (continuation bytes 10xxxxxx never start a character).
std::size_t cutUtf8(const char* text, std::size_t length, std::size_t limit)
{
    if (length <= limit)
        return length;
    std::size_t n = limit;
    // If the limit falls on a continuation byte, it backs up to the lead byte of that character,
    // which is then left out. text[n] is in range because length exceeds limit here.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

std::size_t formatLine(char* out, const LocalTime& when, const char* message)
{
    char* p = out;
    p = putDigits(p, when.year, 4);
    *p++ = '-';
    p = putDigits(p, when.month, 2);
    *p++ = '-';
    p = putDigits(p, when.day, 2);
    *p++ = ' ';
    p = putDigits(p, when.hour, 2);
    *p++ = ':';
    p = putDigits(p, when.minute, 2);
    *p++ = ':';
    p = putDigits(p, when.second, 2);
    *p++ = '.';
    p = putDigits(p, when.millis, 3);
    const std::size_t prefix = std::strlen(kLinePrefix);
    std::memcpy(p, kLinePrefix, prefix);
    p += prefix;

    const std::size_t used = static_cast<std::size_t>(p - out);
    // The 23-character timestamp plus the 17-character prefix use 40 bytes, so room is 600 − 1 −
    // 40 − 2 = 557, which leaves two bytes for CRLF.
    const std::size_t room = kLineBuffer - 1 - used - 2;
    const std::size_t length = cutUtf8(message, std::strlen(message), room);
    std::memcpy(p, message, length);
    p += length;
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

} // namespace detail

void nativeLog(const char* message)
{
    if (!message)
        return;
    // The line is not null-terminated; its length goes to appendToLog explicitly.
    char line[detail::kLineBuffer];
    const std::size_t n = detail::formatLine(line, detail::localNow(), message);
    detail::appendToLog(line, n);
}

void nativeLog(const std::string& message) { nativeLog(message.c_str()); }

void nativeLogFromSignal(const char* message)
{
    if (!message)
        return;
    char line[detail::kLineBuffer];
    const std::size_t n = detail::formatLine(line, detail::localNowFromSignal(), message);
    detail::appendToLog(line, n);
}

void nativeLogPrepareForSignals()
{
    detail::captureTimeZone();
    // Computes the path now, outside any signal handler.
    detail::appendToLog("", 0);
}

} // namespace runner
