#pragma once
// The program's application object for in-process tests of the host (one per test program).

#include "runner/aplikacja.h"

namespace runner_test {

inline runner::AplikacjaKelvaro& hostApp()
{
    static int argc = 1;
    static char name[] = "runner_host_test";
    static char* argv[] = {name, nullptr};
    static runner::AplikacjaKelvaro app(argc, argv);
    return app;
}

} // namespace runner_test
