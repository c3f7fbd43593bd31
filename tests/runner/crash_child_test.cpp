// The crash handler and the native log in a real child process.
#include "child_process.h"
#include "log_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>

namespace {

using runner_test::countContaining;
using runner_test::readFile;
using runner_test::runChild;


// Picks where the native log goes: a LOCALAPPDATA that is set and usable wins; unset, empty, or
// longer than the handler's buffer all fall back to the working folder.
TEST(CrashInChild, LogFolderRule)
{
    struct Case {
        const char* name;
        bool set;
        std::string value;
        bool underWorkingFolder;
    } cases[] = {
        {"set", true, "", false},
        {"unset", false, "", true},
        {"empty", true, "<empty>", true},
        {"too long for its buffer", true, "/tmp/" + std::string(600, 'd'), true},
    };
    for (const Case& c : cases) {
        const runner_test::TempFolder workFolder, localFolder;
        const std::string& work = workFolder.path();
        const std::string& local = localFolder.path();
        std::vector<std::string> env;
        if (c.set)
            env.push_back("LOCALAPPDATA=" + (c.value.empty() ? local : c.value == "<empty>" ? "" : c.value));
        // The "log" mode writes one line without installing the crash handler, so only the folder
        // choice is exercised.
        const auto r = runChild(RUNNER_CRASH_CHILD, {"log", "linia testowa"}, env, work);
        ASSERT_TRUE(r.exitedWith(0)) << c.name;
        const std::string expectedFile = (c.underWorkingFolder ? work : local) + "/Kelvaro/logi/app.log";
        const std::string text = readFile(expectedFile);
        // The line must carry the INFO level, the "miernik:" prefix and a CRLF ending.
        EXPECT_NE(text.find(" [INFO] miernik: linia testowa\r\n"), std::string::npos) << c.name << ": " << expectedFile;
    }
}

// One fault mode for the child: its argument, the signal it must die with, and whether an
// access-fault report is expected.
struct FaultCase {
    const char* mode;
    int signal;
    bool report;
    const char* firstLine;   // regex of the report's first line
};

class CrashChild : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CrashChild, ReportsAndStillDiesWithTheSignal)
{
    const FaultCase& c = GetParam();
    const runner_test::TempFolder localFolder;
    const std::string& local = localFolder.path();
    // The child gets only LOCALAPPDATA and runs in that same folder, so its log lands in one known
    // place.
    const auto r = runChild(RUNNER_CRASH_CHILD, {c.mode}, {"LOCALAPPDATA=" + local}, local);
    // The handler reports but must still let the process die by the original signal, and the line
    // printed after a survived fault must never appear.
    EXPECT_TRUE(r.signalled(c.signal)) << "status " << r.status << "\n" << r.output;
    EXPECT_EQ(r.output.find("przeżył"), std::string::npos);
    const std::string text = readFile(local + "/Kelvaro/logi/app.log");
    // The install line has to appear exactly once per run.
    EXPECT_EQ(countContaining(text, "miernik: crash: VEH zainstalowany\r\n"), 1) << text;
    // Signals the process sends to itself are not access faults and must leave no AV report, only
    // the install line.
    if (!c.report) {
        EXPECT_EQ(countContaining(text, "crash: AV pod"), 0) << text;
        return;
    }
    EXPECT_TRUE(std::regex_search(text, std::regex(c.firstLine))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(miernik: crash: rip=[0-9A-F]{16} rsp=[0-9A-F]{16} rbp=[0-9A-F]{16}\r\n)")))
        << text;
}

// "write" faults at the child's address 0x10 with kind 1, "call" jumps to zero with kind 8 and
// address zero, and "overflow" has a varying fault address, so its pattern ends after the kind.
INSTANTIATE_TEST_SUITE_P(
    Modes, CrashChild,
    ::testing::Values(
        FaultCase{"write", SIGSEGV, true,
                  R"(miernik: crash: AV pod [0-9A-F]{16} \(0=czytal 1=pisal 8=wykonal, rodzaj=1, adres=0000000000000010\)\r\n)"},
        FaultCase{"call", SIGSEGV, true,
                  R"(miernik: crash: AV pod 0000000000000000 \(0=czytal 1=pisal 8=wykonal, rodzaj=8, adres=0000000000000000\)\r\n)"},
        FaultCase{"overflow", SIGSEGV, true, R"(miernik: crash: AV pod [0-9A-F]{16} \(0=czytal 1=pisal 8=wykonal, rodzaj=1, )"},
        FaultCase{"kill-segv", SIGSEGV, false, ""},
        FaultCase{"raise-fpe", SIGFPE, false, ""}),
    [](const auto& param) {
        // gtest parameter names may hold only letters, digits and underscores, so dashes in the
        // mode become underscores.
        std::string n = param.param.mode;
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

// The child prints callThroughNull's offset from its module base, and the report names the return
// point as a module-plus-offset; both are parsed as hex.
TEST(CrashInChild, CallThroughNullNamesTheCallerAsTheReturnPoint)
{
    const runner_test::TempFolder localFolder;
    const std::string& local = localFolder.path();
    const auto r = runChild(RUNNER_CRASH_CHILD, {"call"}, {"LOCALAPPDATA=" + local}, local);
    ASSERT_TRUE(r.signalled(SIGSEGV));
    std::smatch fn;
    ASSERT_TRUE(std::regex_search(r.output, fn, std::regex(R"(funkcja=([0-9A-F]+))"))) << r.output;
    const std::string text = readFile(local + "/Kelvaro/logi/app.log");
    std::smatch back;
    ASSERT_TRUE(std::regex_search(text, back, std::regex(R"(crash: powrót \(skok pod zero z\) runner_crash_child\+0x([0-9A-F]+)\r\n)")))
        << text;
    const unsigned long long function = std::stoull(fn[1].str(), nullptr, 16);
    const unsigned long long returnPoint = std::stoull(back[1].str(), nullptr, 16);
    // The return address follows the null call inside callThroughNull, so it must fall after the
    // function start and within 256 bytes of it.
    EXPECT_GT(returnPoint, function);
    EXPECT_LT(returnPoint, function + 256) << "the return address lies inside the calling function";
}

} // namespace
