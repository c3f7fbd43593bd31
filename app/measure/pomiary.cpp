#include "app/measure/pomiary.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

StatusPaska statusPaskaPomiarow(bool trybPomiaru, const SonelMiernik& miernik)
{
    if (!trybPomiaru || !miernik.aktywny())
        return {QStringLiteral("offline"), kKolorStatusuOffline};
    if (!miernik.tekst().isEmpty())
        return {miernik.tekst(), kKolorStatusuUwaga};
    if (miernik.odczyt())
        return {miernik.odczyt()->podglad(), kKolorStatusuOk};
    return {QStringLiteral("—"), kKolorStatusuOk};
}

int pomiarNumerTeraz(const QString& poleNumeru, const QString& kodPaska, const KodStan& kody)
{
    if (const auto n = numerZPola(poleNumeru); n && *n > 0 && *n <= std::numeric_limits<int>::max())
        return static_cast<int>(*n);
    return kody.nastepny(kodPaska.isEmpty() ? QStringLiteral("ROZ") : kodPaska);
}

QString kodPaskaNaStart(const KodStan& kody)
{
    const QString k = fmtInstalacja(kody.ostatni);
    return typyInstalacji().contains(k) ? k : QStringLiteral("ROZ");
}

std::optional<QString> proponowanyWpis(const QString& kodPaska, int numer, const std::optional<OdczytSonel>& odczyt,
                                       QString* komunikat)
{
    if (kodPaska.isEmpty()) {
        if (komunikat)
            *komunikat = QStringLiteral("Wybierz kod (ROZ/OOG/OAW…) na pasku pomiarów");
        return std::nullopt;
    }
    const QString podglad = odczyt ? odczyt->podglad().trimmed() : QString();
    if (podglad.isEmpty() || podglad == QStringLiteral("—")) {
        if (komunikat)
            *komunikat = QStringLiteral("Brak odczytu z miernika — poczekaj chwilę i dotknij ponownie");
        return std::nullopt;
    }
    const std::optional<QString> wartosc =
        podglad == QLatin1String("OL") ? std::nullopt : std::optional<QString>(podglad);
    return dopiszKod(QString(), kodPaska, numer, wartosc).trimmed();
}

double promienUzycia(std::optional<double> skalaPtNaMetr)
{
    if (!skalaPtNaMetr || !std::isfinite(*skalaPtNaMetr) || !(*skalaPtNaMetr > 0))
        return 2.0;
    return std::max(1.5, *skalaPtNaMetr * 0.12);
}

bool notatkaZOdczytem(const Note& n)
{
    static const QRegularExpression wzor(QStringLiteral("#[A-Z]{2,4}_\\d"));
    return n.text.contains(wzor);
}

const SiatkaSwiatla* SiatkiPlanu::siatkaDla(const Pomieszczenie& p, std::optional<double> skalaPtNaMetr)
{
    const double odsuniecie = odsuniecieZParametrow(p.parametry).value_or(0.5);
    const QByteArray bajty(reinterpret_cast<const char*>(p.pts.data()),
                           static_cast<qsizetype>(p.pts.size() * sizeof(double)));
    const QString klucz = QString::number(p.id) + QLatin1Char('|') + QString::number(p.page) + QLatin1Char('|')
                          + QString::number(qHash(bajty)) + QLatin1Char('|')
                          + QString::number(poleWielokata(p.pts), 'f', 1) + QLatin1Char('|')
                          + (skalaPtNaMetr ? QString::number(*skalaPtNaMetr, 'g', 17) : QStringLiteral("-"))
                          + QLatin1Char('|') + QString::number(odsuniecie, 'g', 17);
    auto it = cache_.find(klucz);
    if (it == cache_.end())
        it = cache_.emplace(klucz, siatkaSwiatlaPomieszczenia(p.id, p.pts, skalaPtNaMetr, p.page, odsuniecie)).first;
    return it->second ? &*it->second : nullptr;
}

std::vector<const SiatkaSwiatla*> SiatkiPlanu::siatkiStrony(int strona, const QList<Pomieszczenie>& pomieszczenia,
                                                            std::optional<double> skalaPtNaMetr)
{
    std::vector<const SiatkaSwiatla*> wynik;
    for (const Pomieszczenie& p : pomieszczenia) {
        if (p.page != strona)
            continue;
        const SiatkaSwiatla* g = siatkaDla(p, skalaPtNaMetr);
        if (g && !g->punkty.empty())
            wynik.push_back(g);
    }
    return wynik;
}

std::vector<SiatkaSwiatla> SiatkiPlanu::wszystkie(const QList<Pomieszczenie>& pomieszczenia,
                                                  std::optional<double> skalaPtNaMetr)
{
    std::vector<SiatkaSwiatla> wynik;
    for (const Pomieszczenie& p : pomieszczenia) {
        if (const SiatkaSwiatla* g = siatkaDla(p, skalaPtNaMetr))
            wynik.push_back(*g);
    }
    return wynik;
}

std::map<int64_t, std::set<int>> SiatkiPlanu::uzyteMapa(const std::vector<const SiatkaSwiatla*>& siatki, int strona,
                                                        const QList<Note>& notatki,
                                                        std::optional<double> skalaPtNaMetr)
{
    std::map<int64_t, std::set<int>> wynik;
    if (siatki.empty())
        return wynik;
    std::vector<PunktPdf> odczyty;
    for (const Note& n : notatki) {
        if (n.page == strona && notatkaZOdczytem(n))
            odczyty.push_back({n.x, n.y});
    }
    if (odczyty.empty())
        return wynik;
    // Sorted by x, each grid looks only at the readings across its own width.
    std::sort(odczyty.begin(), odczyty.end(), [](const PunktPdf& a, const PunktPdf& b) { return a.x < b.x; });
    const double r = promienUzycia(skalaPtNaMetr);
    std::vector<PunktPdf> blisko;
    for (const SiatkaSwiatla* g : siatki) {
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (const PunktPdf& q : g->punkty) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        blisko.clear();
        auto it = std::lower_bound(odczyty.begin(), odczyty.end(), minX - r,
                                   [](const PunktPdf& a, double x) { return a.x < x; });
        for (; it != odczyty.end() && it->x <= maxX + r; ++it) {
            if (it->y >= minY - r && it->y <= maxY + r)
                blisko.push_back(*it);
        }
        if (blisko.empty())
            continue;
        std::set<int> uzyte = uzytePunktySiatki(g->punkty, blisko, r);
        if (!uzyte.empty())
            wynik.emplace(g->pomieszczenieId, std::move(uzyte));
    }
    return wynik;
}

std::optional<TrafienieSiatki> SiatkiPlanu::trafienie(const std::vector<const SiatkaSwiatla*>& siatki,
                                                      const std::map<int64_t, std::set<int>>& uzyte, PunktPdf tap,
                                                      double zoom, bool takzeUzyte) const
{
    if (!std::isfinite(zoom) || !(zoom > 0))
        return std::nullopt;
    static const std::set<int> zadne;
    const double promien = kPromienTrafieniaPx / zoom;
    for (const SiatkaSwiatla* g : siatki) {
        const auto u = uzyte.find(g->pomieszczenieId);
        const std::set<int>& pomin = takzeUzyte || u == uzyte.end() ? zadne : u->second;
        if (const auto i = indeksPunktuSiatki(g->punkty, tap, pomin, promien))
            return TrafienieSiatki{g->pomieszczenieId, *i, g->punkty[static_cast<std::size_t>(*i)]};
    }
    return std::nullopt;
}

Note notatkaPomiaru(const QString& tekst, const QString& kodPaska, int numer, int strona, PunktPdf pozycja, int64_t id,
                    int64_t numerNotatki, KodStan& kody)
{
    Note n;
    n.id = id;
    n.ts = id;
    n.nr = numerNotatki;
    n.page = strona;
    n.x = pozycja.x;
    n.y = pozycja.y;
    n.text = tekst;
    if (kodPaska.trimmed().toUpper() != QLatin1String("OOG")) {
        // Every point of any code is also a point of the general-lighting protocol.
        const int c = kody.nastepny(QStringLiteral("OOG"));
        n.oog = fmtKodNumer(c);
        n.text = dopiszKod(n.text, QStringLiteral("OOG"), c).trimmed();
        kody.uzyj(QStringLiteral("OOG"), c);
    }
    kody.uzyj(kodPaska, numer);
    return n;
}
