// Native log on Windows: %LOCALAPPDATA%\Kelvaro\logi\app.log, shared append-only handle per line.
#include "runner/native_log.h"

#include <windows.h>

#include <cwchar>

namespace runner::detail {
namespace {

constexpr DWORD kBaseCapacity = 520;

struct LogPath {
    wchar_t text[kBaseCapacity + 32] = {};
};

LogPath computePath()
{
    LogPath path;
    // The call returns 0 when the variable is missing, and the required size when the buffer is
    // too small, so n < kBaseCapacity means the value fits.
    const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", path.text, kBaseCapacity);
    if (n == 0 || n >= kBaseCapacity)
        std::wcscpy(path.text, L".");
    std::wcscat(path.text, L"\\Kelvaro");
    ::CreateDirectoryW(path.text, nullptr);
    std::wcscat(path.text, L"\\logi");
    ::CreateDirectoryW(path.text, nullptr);
    std::wcscat(path.text, L"\\app.log");
    return path;
}

const wchar_t* logPath()
{
    static const LogPath path = computePath();
    return path.text;
}

} // namespace

LocalTime localNow()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    LocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.millis = st.wMilliseconds;
    return t;
}

// A vectored exception handler is no signal handler: the ordinary clock serves.
LocalTime localNowFromSignal() { return localNow(); }

// Nothing to capture: GetLocalTime applies the zone itself on every call.
void captureTimeZone() {}

void appendToLog(const char* data, std::size_t size)
{
    // FILE_APPEND_DATA without write access sends every write to the end of the file. The share
    // flags let other handles to the same log stay open, and OPEN_ALWAYS creates the file if it is
    // missing.
    const HANDLE file = ::CreateFileW(logPath(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // A zero size still creates the file.
    if (size > 0) {
        DWORD written = 0;
        ::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    }
    ::CloseHandle(file);
}

} // namespace runner::detail
