// Helper program for the crash tests: installs the crash handler the way the runner does and
// then fails in the way its first argument names, or just logs a line.
#include "runner/crash_handler.h"
#include "runner/native_log.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

volatile std::uintptr_t badAddress = 0x10;
volatile bool keepRecursing = true;
void (*volatile nullFunction)() = nullptr;

// Calls through a null pointer: the fault's stack top is the return address into this function.
__attribute__((noinline)) void callThroughNull()
{
    nullFunction();
    std::puts("nie powinno dojść tutaj");
}

__attribute__((noinline)) int recurse(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (!keepRecursing)
        return pad[0];
    return recurse(depth + 1) + pad[0];
}

void printOffset(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) && info.dli_fbase)
        std::printf("funkcja=%zX\n", reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* mode = argv[1];
    if (std::strcmp(mode, "log") == 0) {
        runner::nativeLog(argc > 2 ? argv[2] : "");
        return 0;
    }
    runner::installCrashHandlerOnce();
    if (std::strcmp(mode, "write") == 0)
        *reinterpret_cast<volatile int*>(badAddress) = 1;
    else if (std::strcmp(mode, "call") == 0) {
        printOffset(reinterpret_cast<const void*>(&callThroughNull));
        callThroughNull();
    } else if (std::strcmp(mode, "overflow") == 0)
        return recurse(0);
    else if (std::strcmp(mode, "kill-segv") == 0)
        ::kill(::getpid(), SIGSEGV);
    else if (std::strcmp(mode, "raise-fpe") == 0)
        ::raise(SIGFPE);
    std::puts("przeżył");
    return 0;
}
