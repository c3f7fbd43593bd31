// sonel-symulator: a Sonel lux meter on a pseudo-terminal, for running Kelvaro without one.
//   sonel-symulator [--lux 183.4] [--zakres 1] [--ol] [--tryb normalny|cisza|szum|dzielone|podwojne|rozlacz]
//                   [--rozlacz-po 3]
// Prints the port's path, then answers until interrupted:
//   KELVARO_MIERNIK_PORT=<path> build/bin/Kelvaro
#include "tools/sonel_symulator/symulator.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::atomic<bool> koniec{false};
void przerwij(int) { koniec = true; }

int uzycie()
{
    std::fputs("użycie: sonel-symulator [--lux X] [--zakres 0-15] [--ol] "
               "[--tryb normalny|cisza|szum|dzielone|podwojne|rozlacz] [--rozlacz-po N]\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    sonel_symulator::Ustawienia u;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Options that take a value need a following argument; one given last falls to the usage
        // branch and exits with 2.
        const bool maWartosc = i + 1 < argc;
        if (a == "--ol") {
            u.ol = true;
        } else if (a == "--lux" && maWartosc) {
            // strtod and atoi give 0 for text that is not a number.
            u.lux = std::strtod(argv[++i], nullptr);
        } else if (a == "--zakres" && maWartosc) {
            // Masked to four bits, so 17 becomes range 1.
            u.zakres = std::atoi(argv[++i]) & 0x0F;
        } else if (a == "--rozlacz-po" && maWartosc) {
            u.rozlaczPo = std::atoi(argv[++i]);
        } else if (a == "--tryb" && maWartosc) {
            if (!sonel_symulator::trybZNazwy(argv[++i], u.tryb))
                return uzycie();
        } else {
            return uzycie();
        }
    }
    sonel_symulator::Symulator s;
    std::string blad;
    if (!s.otworz(blad)) {
        std::fprintf(stderr, "sonel-symulator: %s\n", blad.c_str());
        return 1;
    }
    s.ustaw(u);
    // The handlers only set the flag; obsluguj sees it within its 20 ms poll.
    std::signal(SIGINT, przerwij);
    std::signal(SIGTERM, przerwij);
    // The path is printed and flushed before serving starts, so a script reading standard output
    // gets it while the simulator keeps running.
    std::printf("%s\n", s.sciezka().c_str());
    std::fflush(stdout);
    s.obsluguj(koniec);
    return 0;
}
