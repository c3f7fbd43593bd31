#pragma once
// Test helpers: the process's native log redirected into a fresh folder, and reading it back.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace runner_test {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder()
    {
        char templ[] = "/tmp/kelvaro-test-XXXXXX";
        const char* made = ::mkdtemp(templ);
        path_ = made ? made : "";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The test program's LOCALAPPDATA, set before the first line is logged (static initialisation).
inline const std::string& logFolder()
{
    static const TempFolder folder;
    static const bool redirected = ::setenv("LOCALAPPDATA", folder.path().c_str(), 1) == 0;
    (void)redirected;
    return folder.path();
}

inline std::string logPath() { return logFolder() + "/Kelvaro/logi/app.log"; }

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void clearLog() { std::ofstream(logPath(), std::ios::trunc); }

// Lines split at "\r\n"; the text after the last line end, if any, is the last element.
inline std::vector<std::string> logLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

inline int countContaining(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace runner_test
