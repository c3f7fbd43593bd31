// The program Kelvaro as a real child process, with stand-in application libraries.
#include "child_process.h"
#include "log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using runner_test::readFile;
using runner_test::runChild;

// A program folder: a copy of Kelvaro with `library` (if any) as data/app.so.
struct ProgramFolder {
    // Builds a program folder in a fresh temporary directory. It holds the program copied as
    // Kelvaro, a lokalne folder used as LOCALAPPDATA, and the library, if one is given, as
    // data/app.so. With nullptr the program finds no application library.
    explicit ProgramFolder(const char* library)
    {
        const fs::path folder = temp.path();
        fs::copy_file(RUNNER_PROGRAM, folder / "Kelvaro");
        fs::create_directory(folder / "lokalne");
        if (library) {
            fs::create_directory(folder / "data");
            fs::copy_file(library, folder / "data" / "app.so");
        }
    }
    // Removed together with the folder when the object goes. Members are built before the
    // constructor body, so its path is ready there.
    runner_test::TempFolder temp;
};

// Keeps the child's log, settings and runtime files inside the test folder.
std::vector<std::string> baseEnvironment(const std::string& folder)
{
    return {"LOCALAPPDATA=" + folder + "/lokalne", "HOME=" + folder, "XDG_RUNTIME_DIR=" + folder};
}

// An offscreen platform with one screen of this size (the default one is 800 x 800).
std::string ekranOffscreen(const std::string& folder, int szerokosc, int wysokosc)
{
    const std::string sciezka = folder + "/ekran-" + std::to_string(szerokosc) + ".json";
    // Configuration for Qt's offscreen platform describing one screen at the origin with the given
    // size and a device pixel ratio of 1.
    std::ofstream(sciezka) << R"({"windowFrameMargins": false, "screens": [{"name": "ekran", "x": 0, "y": 0, "width": )" << szerokosc
                           << R"(, "height": )" << wysokosc << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    return sciezka;
}

TEST(Program, CommandGoesToTheApplicationsCommandEntry)
{
    const ProgramFolder program(RUNNER_APP_PROBNA);
    const std::string& folder = program.temp.path();
    struct Case {
        const char* name;
        std::vector<std::string> extraEnv;
        const char* platform;
    } cases[] = {
        {"no display", {}, "offscreen"},
        {"platform chosen by the caller", {"QT_QPA_PLATFORM=minimal"}, "minimal"},
    };
    for (const Case& c : cases) {
        auto env = baseEnvironment(folder);
        env.insert(env.end(), c.extraEnv.begin(), c.extraEnv.end());
        // The arguments include a non-ASCII file name and options that must reach the application
        // unchanged, among them -style, a name Qt also uses for its own option.
        const auto r = runChild(folder + "/Kelvaro", {"report", "plan ą.pdf", "--json", "-style"}, env, folder);
        // Exit code 3 and the printed lines come from the command entry of the RUNNER_APP_PROBNA
        // library.
        EXPECT_TRUE(r.exitedWith(3)) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find("argumenty: report|plan ą.pdf|--json|-style\n"), std::string::npos) << c.name << ": " << r.output;
        // Without a display the program picks offscreen, while a platform set by the caller is
        // kept.
        EXPECT_NE(r.output.find(std::string("platforma: ") + c.platform + "\n"), std::string::npos) << c.name << ": " << r.output;
    }
}

TEST(Program, CommandWithoutUsableApplicationLibraryFails)
{
    struct Case {
        const char* name;
        const char* library;
        const char* message;
    } cases[] = {
        {"no library", nullptr, "Nie można wczytać biblioteki aplikacji"},
        {"no command entry", RUNNER_APP_BEZ_KOMENDY, "nie udostępnia funkcji kelvaro_app_command"},
    };
    // A missing library and a library without kelvaro_app_command both end with code 1 and a
    // message naming the cause.
    for (const Case& c : cases) {
        const ProgramFolder program(c.library);
    const std::string& folder = program.temp.path();
        const auto r = runChild(folder + "/Kelvaro", {"--version"}, baseEnvironment(folder), folder);
        EXPECT_TRUE(r.exitedWith(1)) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    }
}

TEST(Program, WindowIsShownWithItsFirstPictureAfterThePlugIns)
{
    const ProgramFolder program(RUNNER_APP_PROBNA);
    const std::string& folder = program.temp.path();
    auto env = baseEnvironment(folder);
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + ekranOffscreen(folder, 1920, 1080));
    // With KELVARO_START_PROBE set, the run is expected to print its start-up steps and end with
    // 0.
    env.push_back("KELVARO_START_PROBE=1");
    const auto r = runChild(folder + "/Kelvaro", {}, env, folder);
    ASSERT_TRUE(r.exitedWith(0)) << r.output;
    const std::string& out = r.output;
    // At entry there are no arguments and the window is not yet visible.
    EXPECT_NE(out.find("wejście: argumentów 0, okno widoczne 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("wtyczki: kelvaro/file_selector kelvaro/permissions kelvaro/record "
                       "kelvaro/speech_to_text kelvaro/url_launcher\n"),
              std::string::npos)
        << out;
    // On a 1920 x 1080 screen the default place is 1440 x 900 at 10,10. The window must be shown
    // before its first picture is reported.
    const std::size_t shown = out.find("pokazane: Kelvaro 1440x900+10+10\n");
    const std::size_t picture = out.find("pierwszy obraz: ");
    ASSERT_NE(shown, std::string::npos) << out;
    ASSERT_NE(picture, std::string::npos) << out;
    EXPECT_LT(shown, picture);

    const std::string log = readFile(folder + "/lokalne/Kelvaro/logi/app.log");
    // The meter's registration must be logged before the crash handler line, and both after the
    // session's start line.
    const std::size_t registration = log.find("miernik: rejestracja: start\r\n");
    const std::size_t handler = log.find("miernik: crash: VEH zainstalowany\r\n");
    ASSERT_NE(registration, std::string::npos) << log;
    ASSERT_NE(handler, std::string::npos) << log;
    EXPECT_LT(registration, handler);
    // The application's start line opens the session; the meter's lines belong to it.
    const std::size_t sesja = log.find("=== start");
    ASSERT_NE(sesja, std::string::npos) << log;
    EXPECT_LT(sesja, registration) << log;
}

TEST(Program, WindowFitsASmallScreenAndKeepsThePlaceTheUserLeft)
{
    const ProgramFolder program(RUNNER_APP_PROBNA);
    const std::string& folder = program.temp.path();
    auto env = baseEnvironment(folder);
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + ekranOffscreen(folder, 1366, 768));
    env.push_back("KELVARO_START_PROBE=1");
    // A laptop screen: the designed 1440 x 900 would hide the window's edges, so it fills the screen.
    const auto r = runChild(folder + "/Kelvaro", {}, env, folder);
    ASSERT_TRUE(r.exitedWith(0)) << r.output;
    EXPECT_NE(r.output.find("pokazane: Kelvaro 1366x768+0+0\n"), std::string::npos) << r.output;

    // A place the user left is taken back while it fits the screen.
    fs::create_directories(fs::path(folder) / ".config" / "Kelvaro");
    // Qt's @Rect(x y w h) form: 1000 x 600 at 100,50 fits inside 1366 x 768, so it is taken as it
    // is.
    std::ofstream(fs::path(folder) / ".config" / "Kelvaro" / "Kelvaro.conf")
        << "[General]\nokno_geometria=@Rect(100 50 1000 600)\nokno_na_caly_ekran=false\n";
    const auto r2 = runChild(folder + "/Kelvaro", {}, env, folder);
    ASSERT_TRUE(r2.exitedWith(0)) << r2.output;
    EXPECT_NE(r2.output.find("pokazane: Kelvaro 1000x600+100+50\n"), std::string::npos) << r2.output;
}

TEST(Program, WindowWithoutApplicationLibraryEndsWithCodeOne)
{
    // With no data/app.so and no command, opening the window fails and the process ends with code
    // 1.
    const ProgramFolder program(nullptr);
    const std::string& folder = program.temp.path();
    auto env = baseEnvironment(folder);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    const auto r = runChild(folder + "/Kelvaro", {}, env, folder);
    EXPECT_TRUE(r.exitedWith(1)) << r.output;
    EXPECT_NE(r.output.find("Nie udało się uruchomić programu"), std::string::npos) << r.output;
}

} // namespace
