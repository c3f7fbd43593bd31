// Crash handler on Windows: the first vectored exception handler reports access violations
// and never claims the exception.
#include "runner/crash_handler.h"
#include "runner/crash_report.h"
#include "runner/native_log.h"

#include <windows.h>

#include <cstring>

namespace runner::crash {
namespace {

// Reads one pointer-sized word with ReadProcessMemory on its own process, which returns failure
// for an unreadable address instead of raising a fault; the read counts only when the whole word
// was copied.
bool readWord(std::uintptr_t address, std::uintptr_t* word)
{
    SIZE_T got = 0;
    return ::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<LPCVOID>(address), word, sizeof *word, &got)
        && got == sizeof *word;
}

// Finds the module holding the address without touching its reference count, then writes its file
// name (the part after the last slash or backslash) and the offset from the HMODULE, which is the
// module's base address.
bool moduleText(std::uintptr_t address, char* out, std::size_t cap)
{
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(address), &module)
        || !module)
        return false;
    char path[MAX_PATH] = {};
    if (::GetModuleFileNameA(module, path, MAX_PATH) == 0)
        return false;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    Text(out, cap).add(name).add("+0x").hex(address - reinterpret_cast<std::uintptr_t>(module));
    return true;
}

// Constant-initialised: nothing to set up inside the exception handler.
const Platform kPlatform{&readWord, &moduleText, nullptr, &nativeLogFromSignal};

// Only access violations are reported, and every exception is passed on with
// EXCEPTION_CONTINUE_SEARCH, so later handlers and the default crash behaviour still run.
LONG CALLBACK onException(EXCEPTION_POINTERS* info)
{
    if (!info || !info->ExceptionRecord || info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    Fault fault;
    fault.instruction = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
    fault.hasAccessKind = true;
    // For an access violation, ExceptionInformation[0] holds the access kind and [1] the address
    // touched; each is used only when NumberParameters shows that it was filled.
    fault.accessKind = record.NumberParameters >= 1 ? record.ExceptionInformation[0] : 0;
    fault.hasAddress = record.NumberParameters >= 2;
    fault.address = fault.hasAddress ? record.ExceptionInformation[1] : 0;
#if defined(_M_X64) || defined(__x86_64__)
    if (info->ContextRecord) {
        fault.hasContext = true;
        fault.rip = info->ContextRecord->Rip;
        fault.rsp = info->ContextRecord->Rsp;
        fault.rbp = info->ContextRecord->Rbp;
    }
#endif
    report(fault, kPlatform);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace
} // namespace runner::crash

namespace runner {

bool installCrashHandler()
{
    nativeLogPrepareForSignals();
    // The first argument 1 puts this handler at the front of the vectored handler list.
    return ::AddVectoredExceptionHandler(1, &crash::onException) != nullptr;
}

} // namespace runner
