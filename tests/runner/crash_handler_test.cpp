/*
 * Drives the crash handler's signal entry directly with hand-built siginfo and ucontext values, so
 * reports can be checked in-process without a real fault. GuardedStack gives a fake stack that
 * ends at an inaccessible page, which lets each test decide where the handler's stack scan must
 * stop. The suite installs the handler once and routes its hand-off to the previous action into
 * recordPassOn. Each test then clears the log, the report count and any substituted word reader
 * before firing one or more faults and comparing the log lines after the "miernik: " prefix.
 */
#include "runner/crash_handler.h"
#include "runner/crash_handler_posix.h"
#include "runner/crash_report.h"

#include "log_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

using runner_test::countContaining;
using runner_test::logLines;
using runner_test::readFile;

const std::string& folder = runner_test::logFolder();

// Every signal the handler hands on, in order; cleared before each test.
std::vector<int> passedOn;
void recordPassOn(int signal, siginfo_t*) { passedOn.push_back(signal); }

// Not inlined, so each has its own address in this program's code; a small offset into them reads
// as a return address there.
__attribute__((noinline)) int markerA(int x) { return x * 3 + 1; }
__attribute__((noinline)) int markerB(int x) { return x * 5 + 2; }

std::uintptr_t addressOf(int (*f)(int)) { return reinterpret_cast<std::uintptr_t>(f); }

// Uppercase hex zero-padded to digits; the default of 1 pads nothing, e.g. 0x1A2B gives "1A2B",
// while digits 16 gives the report's pointer width.
std::string hex(std::uint64_t v, int digits = 1)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

// "runner_core_test+0x1A2B" for an address in this program, computed through the dynamic linker.
std::string location(std::uintptr_t address)
{
    // Returns "?" if the dynamic linker knows no module for the address; otherwise the offset is
    // the address minus that module's base, named after the basename of /proc/self/exe.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(address), &info))
        return "?";
    char exe[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string path(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(path.rfind('/') + 1) + "+0x" + hex(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

// A stack page followed by an inaccessible page: words past the page cannot be read.
class GuardedStack {
public:
    GuardedStack()
    {
        // Maps two read-write pages, then makes the second inaccessible, so the readable stack is
        // exactly the first page.
        page_ = static_cast<char*>(::mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ::mprotect(page_ + kPage, kPage, PROT_NONE);
    }
    ~GuardedStack() { ::munmap(page_, 2 * kPage); }
    // Places the words at the end of the readable page; returns the stack pointer.
    std::uintptr_t place(const std::vector<std::uintptr_t>& words)
    {
        // The words end exactly at the page boundary, so reading one word past the last hits the
        // guard page; e.g. 8 words give a stack pointer 64 bytes below the boundary.
        char* at = page_ + kPage - words.size() * sizeof(std::uintptr_t);
        std::memcpy(at, words.data(), words.size() * sizeof(std::uintptr_t));
        return reinterpret_cast<std::uintptr_t>(at);
    }
    // A stack pointer at the guard page itself, so even the word at rsp cannot be read.
    std::uintptr_t unreadable() const { return reinterpret_cast<std::uintptr_t>(page_ + kPage); }

private:
    static constexpr std::size_t kPage = 4096;
    char* page_;
};

// A SIGSEGV with chosen fault address, code, rip, rsp and error value; rbp is fixed so the final
// register line is predictable.
struct Drive {
    siginfo_t info{};
    ucontext_t context{};
    Drive(std::uintptr_t rip, std::uintptr_t rsp, std::uintptr_t address, long long err, int code = SEGV_MAPERR)
    {
        info.si_signo = SIGSEGV;
        info.si_code = code;
        info.si_addr = reinterpret_cast<void*>(address);
        context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(rip);
        context.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(rsp);
        context.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(0x7FFE0000);
        context.uc_mcontext.gregs[REG_ERR] = static_cast<greg_t>(err);
    }
    // Enters the handler on the calling thread, just as a delivered signal would.
    void fire() { runner::crash::onFatalSignal(SIGSEGV, &info, &context); }
};

class CrashHandlerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The hand-off is replaced before installing, so every handled signal ends up in passedOn.
        runner::crash::testing::setPassOn(&recordPassOn);
        ASSERT_TRUE(runner::installCrashHandler());
    }
    static void TearDownTestSuite() { runner::crash::testing::setPassOn(nullptr); }
    void SetUp() override
    {
        // The report count starts again at zero here, because the handler stops reporting after
        // three.
        runner_test::clearLog();
        runner::crash::resetReportCountForTest();
        runner::crash::testing::setWordReader(nullptr);
        passedOn.clear();
    }
    std::vector<std::string> reportLines() const
    {
        std::vector<std::string> out;
        // Keeps only what follows "miernik: " (9 characters) on each log line.
        for (const std::string& l : logLines(readFile(runner_test::logPath())))
            out.push_back(l.substr(l.find("miernik: ") + 9));
        return out;
    }
};

TEST_F(CrashHandlerTest, ReportsTheFaultAndTheModulesOnTheStack)
{
    GuardedStack stack;
    const std::uintptr_t a = addressOf(&markerA) + 4, b = addressOf(&markerB) + 9;
    std::vector<int> onHeap(4);
    // Scan trace: [rsp] gives the return-point line; 0x1234 is too small; the repeat of a and the
    // zero are skipped; b at +0x20 is logged; the repeated b and the heap pointer are skipped; a
    // at +0x38 is logged again since the last logged was b.
    const std::uintptr_t rsp = stack.place({
        a,                                              // [rsp]: the return address
        0x1234,                                         // too small to be code
        a,                                              // same as the last logged
        0,
        b,                                              // [rsp+0x20]
        b,                                              // repeated
        reinterpret_cast<std::uintptr_t>(onHeap.data()),// no module
        a,                                              // [rsp+0x38]
    });                                                 // then the page ends: the scan stops
    // Error value 0x6 is expected as kind 1 on the first line, as in the access-kind table below.
    Drive d(0x401000, rsp, 0x20, 0x6);
    d.fire();

    const std::vector<std::string> expected = {
        "crash: AV pod 0000000000401000 (0=czytal 1=pisal 8=wykonal, rodzaj=1, adres=0000000000000020)",
        "crash: powrót (skok pod zero z) " + location(a),
        "crash:   [rsp+0x20] " + location(b),
        "crash:   [rsp+0x38] " + location(a),
        "crash: rip=0000000000401000 rsp=" + hex(rsp, 16) + " rbp=000000007FFE0000",
    };
    EXPECT_EQ(reportLines(), expected);
    EXPECT_EQ(passedOn, std::vector<int>{SIGSEGV}) << "the fault always goes on to the previous action";
}

TEST_F(CrashHandlerTest, AccessKindFollowsThePageFaultCode)
{
    struct Case {
        long long err;
        const char* kind;
    } cases[] = {{0x4, "rodzaj=0"}, {0x6, "rodzaj=1"}, {0x14, "rodzaj=8"}, {0x15, "rodzaj=8"}};
    GuardedStack stack;
    for (const Case& c : cases) {
        runner_test::clearLog();
        // Four cases would exceed the three-report cap, so the count is reset for each one.
        runner::crash::resetReportCountForTest();
        Drive d(0x1000, stack.unreadable(), 0x8, c.err);
        d.fire();
        const auto lines = reportLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.kind), std::string::npos) << lines[0];
    }
}

TEST_F(CrashHandlerTest, UnreadableStackPointerIsSaidSo)
{
    GuardedStack stack;
    // With rsp unreadable there is no return-point line, only the note that the stack is
    // unreadable.
    Drive d(0, stack.unreadable(), 0, 0x14);
    d.fire();
    const std::vector<std::string> expected = {
        "crash: AV pod 0000000000000000 (0=czytal 1=pisal 8=wykonal, rodzaj=8, adres=0000000000000000)",
        "crash: stos nieczytelny pod rsp",
        "crash: rip=0000000000000000 rsp=" + hex(stack.unreadable(), 16) + " rbp=000000007FFE0000",
    };
    EXPECT_EQ(reportLines(), expected);
}

TEST_F(CrashHandlerTest, StackScanStopsAfter24Lines)
{
    GuardedStack stack;
    std::vector<std::uintptr_t> words;
    // Even words are markerA's address and odd ones add i, so every word differs from the one
    // before it and would be logged; only the cap of 24 stops the scan.
    for (int i = 0; i < 60; ++i)
        words.push_back(addressOf(&markerA) + static_cast<std::uintptr_t>(i % 2 ? i : 0));
    Drive d(0x1000, stack.place(words), 0x8, 0x4);
    d.fire();
    int scanLines = 0;
    for (const std::string& l : reportLines())
        scanLines += l.rfind("crash:   [rsp+0x", 0) == 0;
    EXPECT_EQ(scanLines, 24);
}

TEST_F(CrashHandlerTest, FourFaultsGiveThreeReports)
{
    GuardedStack stack;
    for (int i = 0; i < 4; ++i) {
        // Each fault has its own rip, 0x1000 to 0x1003, so the missing fourth report can be told
        // apart.
        Drive d(0x1000 + static_cast<std::uintptr_t>(i), stack.unreadable(), 0x8, 0x4);
        d.fire();
    }
    const std::string text = readFile(runner_test::logPath());
    EXPECT_EQ(countContaining(text, "crash: AV pod "), 3);
    EXPECT_EQ(countContaining(text, "crash: AV pod 0000000000001003"), 0);
    EXPECT_EQ(passedOn.size(), 4u);
}

Drive* nested = nullptr;
int nestedCalls = 0;
// On its first call it fires a second fault from inside the running report, then reads the word
// through the handler's protected read.
bool readerThatFaultsAgain(std::uintptr_t address, std::uintptr_t* word)
{
    if (nested && nestedCalls++ == 0)
        nested->fire();   // a fault while the report is being written
    return runner::crash::testing::protectedRead(address, word);
}

TEST_F(CrashHandlerTest, FaultDuringAReportIsNotReportedAgain)
{
    GuardedStack stack;
    Drive inner(0x2222, stack.unreadable(), 0x8, 0x4);
    nested = &inner;
    nestedCalls = 0;
    runner::crash::testing::setWordReader(&readerThatFaultsAgain);
    Drive outer(0x1111, stack.place({addressOf(&markerA)}), 0x8, 0x4);
    outer.fire();
    runner::crash::testing::setWordReader(nullptr);
    nested = nullptr;

    const std::string text = readFile(runner_test::logPath());
    // The reader is expected to run twice in total, with the nested fault fired from the first
    // call.
    EXPECT_EQ(nestedCalls, 2) << "the nested fault happened inside the report";
    EXPECT_EQ(countContaining(text, "crash: AV pod "), 1);
    EXPECT_EQ(countContaining(text, "crash: AV pod 0000000000002222"), 0);
    EXPECT_EQ(countContaining(text, "crash: rip=0000000000001111"), 1) << "the first report finishes";
    // Both faults are handed on, even though only the outer one is reported.
    EXPECT_EQ(passedOn.size(), 2u);

    // The skipped fault used no report: two more are still allowed.
    for (int i = 0; i < 3; ++i) {
        Drive later(0x3000, stack.unreadable(), 0x8, 0x4);
        later.fire();
    }
    EXPECT_EQ(countContaining(readFile(runner_test::logPath()), "crash: AV pod "), 3);
}

TEST_F(CrashHandlerTest, SignalsThatAreNoAccessFaultAreOnlyPassedOn)
{
    GuardedStack stack;
    // A SIGSEGV with SI_USER is a sent signal rather than a fault, so, like the SIGFPE below, it
    // must be passed on without writing anything.
    Drive sent(0x1000, stack.unreadable(), 0, 0, SI_USER);
    sent.fire();
    siginfo_t fpe{};
    fpe.si_signo = SIGFPE;
    fpe.si_code = FPE_INTDIV;
    runner::crash::onFatalSignal(SIGFPE, &fpe, &sent.context);
    EXPECT_EQ(readFile(runner_test::logPath()), "");
    EXPECT_EQ(passedOn, (std::vector<int>{SIGSEGV, SIGFPE}));
}

TEST(CrashReportText, FormatsNumbersLikeTheLog)
{
    char buf[64];
    // Pointers are 16 uppercase hex digits, zero-padded; hex and decimal use no padding, and
    // decimal prints the full 64-bit maximum.
    EXPECT_STREQ(runner::crash::Text(buf, sizeof buf).pointer(0xDEADBEEF).c_str(), "00000000DEADBEEF");
    EXPECT_STREQ(runner::crash::Text(buf, sizeof buf).hex(0).c_str(), "0");
    EXPECT_STREQ(runner::crash::Text(buf, sizeof buf).decimal(18446744073709551615ull).c_str(), "18446744073709551615");
    char small[8];
    // An 8-byte buffer keeps 7 characters plus the terminator, so longer text is cut rather than
    // overflowing.
    EXPECT_STREQ(runner::crash::Text(small, sizeof small).add("abcdefghij").c_str(), "abcdefg");
}

} // namespace
