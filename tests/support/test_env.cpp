// Linked into every test program: headless Qt, and no leak report at exit (Qt and fontconfig
// keep process-lifetime allocations that are not ours to free).
#include <cstdlib>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {
struct HeadlessQt {
    HeadlessQt()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Programs the tests start (the real Kelvaro among them) inherit the same leak rule.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    }
} const headlessQt;
} // namespace
