#include "app/reports/xlsx_autofit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Longest line of a text, trailing blanks of each line not counted.
qsizetype najdluzszaLinia(QStringView tekst)
{
    qsizetype najdluzsza = 0;
    qsizetype od = 0;
    while (od <= tekst.size()) {
        qsizetype koniec = tekst.indexOf(u'\n', od);
        if (koniec < 0)
            koniec = tekst.size();
        qsizetype n = koniec - od;
        while (n > 0 && tekst.at(od + n - 1).isSpace())
            --n;
        najdluzsza = std::max(najdluzsza, n);
        od = koniec + 1;
    }
    return najdluzsza;
}

qsizetype cyfry(uint64_t n)
{
    qsizetype ile = 1;
    for (; n >= 10; n /= 10)
        ++ile;
    return ile;
}

// Length of a number as a spreadsheet shows it in General format (15 significant digits).
// Below 10^14, a whole number is all its digits, and a number that is the nearest double to
// some tenth shows exactly that tenth; other numbers are formatted.
qsizetype dlugoscLiczby(double v)
{
    const double a = std::abs(v);
    if (a < 1e14) {
        const qsizetype znak = v < 0 ? 1 : 0;
        if (v == std::trunc(v))
            return v == 0 ? 1 : znak + cyfry(static_cast<uint64_t>(a)); // "0" also for -0
        const auto dziesiate = std::llround(a * 10);
        if (static_cast<double>(dziesiate) / 10.0 == a)
            return znak + cyfry(static_cast<uint64_t>(dziesiate / 10)) + 2;
    }
    return najdluzszaLinia(tekstWartosci(WartoscKomorki(v)));
}

qsizetype dlugosc(const WartoscKomorki& w)
{
    if (const auto* t = std::get_if<QString>(&w))
        return najdluzszaLinia(*t);
    if (const auto* v = std::get_if<double>(&w))
        return dlugoscLiczby(*v);
    if (const auto* f = std::get_if<Formula>(&w)) {
        if (const auto* n = std::get_if<double>(&f->wynik))
            return dlugoscLiczby(*n);
        return najdluzszaLinia(std::get<QString>(f->wynik));
    }
    return 0;
}

} // namespace

std::map<int, double> dopasujSzerokosciKolumn(Arkusz& arkusz)
{
    std::vector<qsizetype> dlugosci;
    std::vector<bool> zajete;
    arkusz.kazdaKomorka([&](int, int c, const Komorka& k) {
        if (std::holds_alternative<std::monostate>(k.wartosc) ||
            (std::holds_alternative<QString>(k.wartosc) && std::get<QString>(k.wartosc).isEmpty()))
            return;
        const auto kolumna = static_cast<size_t>(c);
        if (kolumna >= dlugosci.size()) {
            dlugosci.resize(kolumna + 1, 0);
            zajete.resize(kolumna + 1, false);
        }
        dlugosci[kolumna] = std::max(dlugosci[kolumna], dlugosc(k.wartosc));
        zajete[kolumna] = true;
    });
    std::map<int, double> szerokosci;
    for (size_t c = 0; c < dlugosci.size(); ++c) {
        if (!zajete[c])
            continue;
        const double w = std::clamp(static_cast<double>(dlugosci[c]) + 2.0, 8.0, 60.0);
        szerokosci[static_cast<int>(c)] = w;
        arkusz.szerokosc(static_cast<int>(c), w);
    }
    return szerokosci;
}
