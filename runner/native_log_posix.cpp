// Native log on POSIX systems: LOCALAPPDATA (or ".") + /Kelvaro/logi/app.log, O_APPEND writes.
#include "runner/native_log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runner::detail {
namespace {

// Leaves 32 characters after the base for "/Kelvaro/logi/app.log" (21 characters) plus its
// terminator.
constexpr std::size_t kBaseCapacity = 520;

struct LogPath {
    char text[kBaseCapacity + 32] = {};
};

LogPath computePath()
{
    LogPath path;
    const char* base = std::getenv("LOCALAPPDATA");
    // An unset, empty or overlong variable falls back to the working directory, so the strcpy and
    // strcat calls below never overrun the buffer.
    if (!base || !*base || std::strlen(base) >= kBaseCapacity)
        base = ".";
    std::strcpy(path.text, base);
    std::strcat(path.text, "/Kelvaro");
    ::mkdir(path.text, 0755);
    std::strcat(path.text, "/logi");
    ::mkdir(path.text, 0755);
    std::strcat(path.text, "/app.log");
    return path;
}

const char* logPath()
{
    // Computed once on the first call, which is also when the directories are created; later calls
    // return the same buffer.
    static const LogPath path = computePath();
    return path.text;
}

// Read by localNowFromSignal without locks; it stays 0 (UTC) until captureTimeZone has run.
std::atomic<long> zoneOffsetSeconds{0};

// Days since 1970-01-01 to a proleptic Gregorian date (eras of 400 years, March-based years).
void civilFromDays(long long days, unsigned* year, unsigned* month, unsigned* day)
{
    days += 719468;
    // Subtracting 146096 (one less than the days in a 400-year era) makes the division round
    // towards minus infinity for negative day counts.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long d = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long m = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long y = yearOfEra + era * 400 + (m <= 2 ? 1 : 0);
    *year = static_cast<unsigned>(y);
    *month = static_cast<unsigned>(m);
    *day = static_cast<unsigned>(d);
}

} // namespace

LocalTime localNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    LocalTime t;
    t.year = static_cast<unsigned>(local.tm_year + 1900);
    t.month = static_cast<unsigned>(local.tm_mon + 1);
    t.day = static_cast<unsigned>(local.tm_mday);
    t.hour = static_cast<unsigned>(local.tm_hour);
    t.minute = static_cast<unsigned>(local.tm_min);
    t.second = static_cast<unsigned>(local.tm_sec);
    // Whole milliseconds, 0 to 999, truncated from the nanoseconds.
    t.millis = static_cast<unsigned>(now.tv_nsec / 1000000);
    return t;
}

void captureTimeZone()
{
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    // Seconds east of UTC, for example 3600 for UTC+1, including any daylight-saving shift in
    // effect now.
    zoneOffsetSeconds.store(local.tm_gmtoff);
}

// localtime_r may take locks and read files; inside a signal handler the offset captured at
// install time is applied by hand instead.
LocalTime localNowFromSignal()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = static_cast<long long>(now.tv_sec) + zoneOffsetSeconds.load();
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Keeps the time of day in 0..86399. For example, seconds = -1 gives days 0 and rest -1, which
    // becomes day -1 at 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    LocalTime t;
    civilFromDays(days, &t.year, &t.month, &t.day);
    t.hour = static_cast<unsigned>(rest / 3600);
    t.minute = static_cast<unsigned>(rest / 60 % 60);
    t.second = static_cast<unsigned>(rest % 60);
    t.millis = static_cast<unsigned>(now.tv_nsec / 1000000);
    return t;
}

void appendToLog(const char* data, std::size_t size)
{
    // The file is opened and closed on every call, so no descriptor is held between lines. Mode
    // 0644 applies only when the file is created.
    const int fd = ::open(logPath(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // A log that cannot be opened drops the line silently.
    if (fd < 0)
        return;
    if (size > 0) {
        // One write call per line: O_APPEND keeps concurrent writers' lines whole.
        ssize_t written;
        // Only an interrupted call is retried.
        do {
            written = ::write(fd, data, size);
        } while (written < 0 && errno == EINTR);
    }
    ::close(fd);
}

} // namespace runner::detail
