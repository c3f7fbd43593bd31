// Child process of the race test: adds 50 notes of its own to one plan, each acknowledged on the
// standard output once its save returned. "ekran" keeps the plan open in memory as the plan
// screen does; "scal" merges another copy holding the new note, as the merge command does.
#include "app/plan/json_sync.h"
#include "app/plan/otwarcie.h"

#include <cstdio>
#include <cstdlib>

namespace {

Note nowa(int64_t id)
{
    Note n;
    n.id = id;
    n.x = static_cast<double>(id % 500);
    n.y = 10;
    n.ts = id;
    n.text = QStringLiteral("notatka %1").arg(id);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QString tryb = QString::fromLocal8Bit(argv[1]);
    const QString pdf = QString::fromLocal8Bit(argv[2]);
    const int64_t baza = std::atoll(argv[3]) * 1000;
    try {
        if (tryb == QLatin1String("ekran")) {
            OtwartyPlan p = otworzDanePlanu(pdf);
            for (int i = 1; i <= 50; ++i) {
                Note n = nowa(baza + i);
                n.nr = ++p.dane.licznikNotatek;
                p.dane.notes.append(n);
                zapiszOtwartyPlan(pdf, p);
                std::printf("%lld\n", static_cast<long long>(n.id));
                std::fflush(stdout);
            }
        } else {
            for (int i = 1; i <= 50; ++i) {
                Note n = nowa(baza + i);
                n.nr = i;
                std::string tekst = "{\"notatki\":[";
                n.dopiszJson(tekst);
                tekst += "]}";
                const WynikScalenia w = scalPlanJson(pdf, std::string_view(tekst));
                if (w.blad || w.notatek != 1)
                    return 3;
                std::printf("%lld\n", static_cast<long long>(n.id));
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
