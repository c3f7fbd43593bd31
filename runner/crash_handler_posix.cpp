// Crash handler on POSIX systems: SIGSEGV/SIGBUS are reported; together with SIGILL/SIGFPE they
// are then handed back to the action that was there before, so the process dies as it would have.
#include "runner/crash_handler.h"
#include "runner/crash_handler_posix.h"
#include "runner/crash_report.h"
#include "runner/native_log.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace runner::crash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction previousActions[kSignalCount];

// Room for the report on a stack overflow.
constexpr std::size_t kAltStackSize = 64 * 1024;
alignas(16) char altStack[kAltStackSize];

// Probing a word by writing it into a pipe: write() answers EFAULT instead of faulting.
int probePipe[2] = {-1, -1};

std::atomic<void (*)(int, siginfo_t*)> passOnHook{nullptr};
std::atomic<bool (*)(std::uintptr_t, std::uintptr_t*)> readerHook{nullptr};

// Executable mappings of loaded modules, read from /proc/self/maps at the start of a report
// (open/read/close only); guarded by the report's re-entrancy flag.
struct Module {
    std::uintptr_t start, end, base;
    char name[96];
};
constexpr int kMaxModules = 384;
Module modules[kMaxModules];
int moduleCount = 0;

bool parseHex(const char*& p, std::uintptr_t* value)
{
    std::uintptr_t v = 0;
    const char* begin = p;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = v * 16 + static_cast<std::uintptr_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + static_cast<std::uintptr_t>(c - 'a' + 10);
        else
            break;
    }
    *value = v;
    return p != begin;
}

void skipField(const char*& p)
{
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
}

char currentPath[512];
std::uintptr_t currentBase = 0;

// One line: "start-end perms offset dev inode   path".
void takeMapsLine(const char* line)
{
    const char* p = line;
    std::uintptr_t start = 0, end = 0, offset = 0;
    if (!parseHex(p, &start) || *p++ != '-' || !parseHex(p, &end) || *p++ != ' ')
        return;
    const bool executable = p[0] && p[1] && p[2] == 'x';
    skipField(p);
    if (!parseHex(p, &offset))
        return;
    skipField(p);
    skipField(p);
    skipField(p);
    if (*p != '/')
        return;
    if (offset == 0) {
        currentBase = start;
        std::strncpy(currentPath, p, sizeof currentPath - 1);
        currentPath[sizeof currentPath - 1] = 0;
    }
    if (!executable || moduleCount >= kMaxModules)
        return;
    Module& m = modules[moduleCount++];
    m.start = start;
    m.end = end;
    m.base = std::strcmp(currentPath, p) == 0 ? currentBase : start - offset;
    const char* name = std::strrchr(p, '/');
    name = name ? name + 1 : p;
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.name[sizeof m.name - 1] = 0;
}

void readModules()
{
    moduleCount = 0;
    currentPath[0] = 0;
    currentBase = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char chunk[4096];
    char line[768];
    std::size_t used = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                line[used] = 0;
                takeMapsLine(line);
                used = 0;
            } else if (used + 1 < sizeof line) {
                line[used++] = chunk[i];
            }
        }
    }
    ::close(fd);
}

bool moduleText(std::uintptr_t address, char* out, std::size_t cap)
{
    for (int i = 0; i < moduleCount; ++i) {
        const Module& m = modules[i];
        if (address >= m.start && address < m.end) {
            Text(out, cap).add(m.name).add("+0x").hex(address - m.base);
            return true;
        }
    }
    return false;
}

bool readWord(std::uintptr_t address, std::uintptr_t* word)
{
    if (auto hook = readerHook.load())
        return hook(address, word);
    return testing::protectedRead(address, word);
}

void passOnToPrevious(int signal, siginfo_t* info)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    // A fault from an instruction comes back by itself when the handler returns; a signal sent
    // by a process would not, so it is raised again.
    if (!info || info->si_code <= 0)
        ::raise(signal);
}

// Constant-initialised: nothing to set up inside the signal handler.
const Platform kPlatform{&readWord, &moduleText, &readModules, &nativeLogFromSignal};

} // namespace

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    // Only faults raised by the processor count; a SIGSEGV sent by a process accessed nothing.
    if ((signal == SIGSEGV || signal == SIGBUS) && info && info->si_code > 0) {
        Fault fault;
        fault.hasAddress = true;
        fault.address = reinterpret_cast<std::uintptr_t>(info->si_addr);
#if defined(__x86_64__)
        if (context) {
            const auto* uc = static_cast<const ucontext_t*>(context);
            const greg_t* r = uc->uc_mcontext.gregs;
            fault.hasContext = true;
            fault.rip = static_cast<std::uintptr_t>(r[REG_RIP]);
            fault.rsp = static_cast<std::uintptr_t>(r[REG_RSP]);
            fault.rbp = static_cast<std::uintptr_t>(r[REG_RBP]);
            fault.instruction = fault.rip;
            // Page-fault error code: bit 1 a write, bit 4 an instruction fetch.
            const auto err = static_cast<std::uint64_t>(r[REG_ERR]);
            fault.hasAccessKind = true;
            fault.accessKind = (err & 0x10) ? 8 : (err & 0x2) ? 1 : 0;
        }
#endif
        report(fault, kPlatform);
    }
    errno = savedErrno;
    if (auto hook = passOnHook.load())
        hook(signal, info);
    else
        passOnToPrevious(signal, info);
}

namespace testing {

void setPassOn(void (*passOn)(int, siginfo_t*)) { passOnHook.store(passOn); }

void setWordReader(bool (*reader)(std::uintptr_t, std::uintptr_t*)) { readerHook.store(reader); }

bool protectedRead(std::uintptr_t address, std::uintptr_t* word)
{
    if (probePipe[1] < 0)
        return false;
    // Straight system calls: a library write() may be wrapped by a checker that inspects the
    // buffer itself, and the words probed here are exactly the ones nobody may read.
    long n;
    do {
        n = ::syscall(SYS_write, probePipe[1], reinterpret_cast<const void*>(address), sizeof *word);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<long>(sizeof *word))
        return false;
    return ::syscall(SYS_read, probePipe[0], word, sizeof *word) == static_cast<long>(sizeof *word);
}

} // namespace testing
} // namespace runner::crash

namespace runner {

bool installCrashHandler()
{
    nativeLogPrepareForSignals();
    if (crash::probePipe[0] < 0 && ::pipe2(crash::probePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        crash::probePipe[0] = crash::probePipe[1] = -1;

    stack_t stack{};
    stack.ss_sp = crash::altStack;
    stack.ss_size = crash::kAltStackSize;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = &crash::onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    for (int i = 0; i < crash::kSignalCount; ++i)
        ok = ::sigaction(crash::kSignals[i], &action, &crash::previousActions[i]) == 0 && ok;
    return ok;
}

} // namespace runner
