/*
 * Tests nativeLog. Each message becomes one CRLF-ended line in LOCALAPPDATA/Kelvaro/logi/app.log,
 * behind a 40-byte prefix holding local time to the millisecond, the level and the "miernik: "
 * tag. The fixture truncates the log before each test. Long messages must be cut to a line of at
 * most 599 bytes without splitting a UTF-8 character, lines from concurrent threads must stay
 * whole, and a renamed file must be created again by the next line. A last test compares the
 * signal-safe local clock with the ordinary one across time zones.
 */
#include "runner/native_log.h"

#include "log_file.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include <ctime>

namespace {

using runner_test::logLines;
using runner_test::readFile;

// Forces the log redirection before the first line is written.
const std::string& folder = runner_test::logFolder();

class NativeLogTest : public ::testing::Test {
protected:
    void SetUp() override { runner_test::clearLog(); }
    std::string log() const { return readFile(runner_test::logPath()); }
};

bool validUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three. Anything else, a stray continuation byte included, is
        // invalid.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A sequence running past the end means the text was cut inside a character.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

TEST_F(NativeLogTest, LineGoesToLocalAppDataWithTimeAndPrefix)
{
    runner::nativeLog("port: COM4 otwarty");
    const std::string text = readFile(folder + "/Kelvaro/logi/app.log");
    const std::regex line(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] miernik: port: COM4 otwarty\r\n$)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(NativeLogTest, NullMessageWritesNothing)
{
    runner::nativeLog(static_cast<const char*>(nullptr));
    EXPECT_EQ(log(), "");
}

TEST_F(NativeLogTest, LongMessagesAreCutToOneLineThatKeepsItsEnd)
{
    struct Case {
        const char* name;
        std::string message;
        std::size_t expectedSize;   // 0: at most 599
    };
    std::string polish;
    for (int i = 0; i < 350; ++i)
        polish += "ą";
    // The prefix is 40 bytes ("YYYY-MM-DD hh:mm:ss.mmm [INFO] miernik: ") and the line end is 2,
    // so 557 message bytes fill 599 exactly and 558 must lose one byte. "krótko" is 7 bytes,
    // giving 49. The 350 two-byte letters make 700 bytes and the cut must fall between letters, so
    // only an upper bound is checked.
    const Case cases[] = {
        {"700 ASCII bytes", std::string(700, 'x'), 599},
        {"exactly fitting", std::string(599 - 40 - 2, 'y'), 599},
        {"one byte too many", std::string(599 - 40 - 1, 'z'), 599},
        {"two-byte letters", polish, 0},
        {"short", "krótko", 40 + 7 + 2},
    };
    for (const Case& c : cases) {
        runner_test::clearLog();
        runner::nativeLog(c.message);
        const std::string text = log();
        const auto lines = logLines(text);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        if (c.expectedSize)
            EXPECT_EQ(text.size(), c.expectedSize) << c.name;
        else
            EXPECT_LE(text.size(), 599u) << c.name;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << c.name;
        EXPECT_TRUE(validUtf8(text)) << c.name << ": cut inside a character";
        // Dropping the 40-byte prefix leaves the kept text, which must be the message's leading
        // bytes.
        const std::string body = lines[0].substr(40);
        EXPECT_EQ(c.message.compare(0, body.size(), body), 0) << c.name << ": the kept text is the message's start";
    }
}

TEST_F(NativeLogTest, LinesOfConcurrentWritersNeverMix)
{
    constexpr int kThreads = 4, kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread writes its number and 200 copies of its own letter, so any interleaving
            // shows as a mismatch in group 2.
            const std::string message = "wątek " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i)
                runner::nativeLog(message);
        });
    for (auto& t : threads)
        t.join();
    const auto lines = logLines(log());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    const std::regex line(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] miernik: wątek (\d) ([a-d]{200})$)");
    for (const std::string& l : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        EXPECT_EQ(m[2].str(), std::string(200, static_cast<char>('a' + std::stoi(m[1].str()))));
    }
}

TEST_F(NativeLogTest, RotatedFileIsCreatedAgainByTheNextLine)
{
    runner::nativeLog("przed");
    // Moving the file aside as rotation does: the writer must not keep appending to the renamed
    // file.
    ASSERT_EQ(::rename(runner_test::logPath().c_str(), (folder + "/Kelvaro/logi/app.1.log").c_str()), 0);
    runner::nativeLog("po");
    EXPECT_NE(log().find("miernik: po\r\n"), std::string::npos);
    EXPECT_EQ(log().find("przed"), std::string::npos);
}

TEST(NativeLogTime, SignalSafeClockAgreesWithLocalTime)
{
    // The zones include offsets of half an hour and three quarters of an hour.
    for (const char* zone : {"Europe/Warsaw", "America/St_Johns", "UTC", "Asia/Kathmandu"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Captured again after TZ changes, so the signal-safe path uses the new zone.
        runner::detail::captureTimeZone();
        runner::detail::LocalTime a, b;
        // Retry across a second boundary.
        for (int attempt = 0; attempt < 5; ++attempt) {
            a = runner::detail::localNow();
            b = runner::detail::localNowFromSignal();
            if (a.second == b.second)
                break;
        }
        EXPECT_EQ(a.year, b.year) << zone;
        EXPECT_EQ(a.month, b.month) << zone;
        EXPECT_EQ(a.day, b.day) << zone;
        EXPECT_EQ(a.hour, b.hour) << zone;
        EXPECT_EQ(a.minute, b.minute) << zone;
        EXPECT_EQ(a.second, b.second) << zone;
    }
    ::unsetenv("TZ");
    ::tzset();
}

} // namespace
