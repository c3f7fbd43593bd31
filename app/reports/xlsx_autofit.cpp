#include "app/reports/xlsx_autofit.h"

#include <QList>

#include <algorithm>

std::map<int, double> dopasujSzerokosciKolumn(Arkusz& arkusz)
{
    std::map<int, qsizetype> dlugosci;
    for (const auto& [rc, k] : arkusz.komorki()) {
        if (std::holds_alternative<std::monostate>(k.wartosc) || (std::holds_alternative<QString>(k.wartosc) && std::get<QString>(k.wartosc).isEmpty()))
            continue;
        const QString tekst = tekstWartosci(k.wartosc);
        qsizetype najdluzsza = 0;
        for (QStringView linia : QStringView(tekst).split(u'\n')) {
            qsizetype n = linia.size();
            while (n > 0 && linia.at(n - 1).isSpace())
                --n;
            najdluzsza = std::max(najdluzsza, n);
        }
        auto& d = dlugosci[rc.second];
        d = std::max(d, najdluzsza);
    }
    std::map<int, double> szerokosci;
    for (const auto& [c, n] : dlugosci) {
        const double w = std::clamp(static_cast<double>(n) + 2.0, 8.0, 60.0);
        szerokosci[c] = w;
        arkusz.szerokosc(c, w);
    }
    return szerokosci;
}
