/*
 * Implements the layers command and its two renderings of a drawing's pages. The file is checked,
 * read in binary mode up to kMaksRozmiarPdf bytes, and parsed with ZakresRysunku::tylkoLiczniki,
 * so only counts are kept. Each page's size and the layers from warstwyStrony are then written
 * either as one JSON object or as indented text. Usage errors exit 2; rejected, encrypted,
 * unreadable or unparsable files exit 1.
 */
#include "app/drawing/komenda_layers.h"

#include "app/plan/plik_wejsciowy.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kelvaro::drawing {

namespace {

// For example 595.28 becomes "595.3" and then "595,3", and 842.0 becomes "842".
QString liczba(double v)
{
    // Sizes in points with a decimal comma, without a trailing ",0".
    QString s = QString::number(v, 'f', 1);
    if (s.endsWith(QLatin1String(".0")))
        s.chop(2);
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Keys in the order the command always printed them (alphabetical).
Json warstwyJakoJson(const PdfRysunek& rysunek, const QString& plik)
{
    // A size the drawing does not give as a finite number is null, never a broken text.
    const auto rozmiar = [](double v) { return std::isfinite(v) ? Json(v) : Json(); };
    // Keys are written in alphabetical order within each object, both for pages and for layers.
    Json::Tablica strony;
    for (const PdfStrona& s : rysunek.strony) {
        Json::Tablica warstwy;
        for (const WarstwaRysunku& w : warstwyStrony(s))
            warstwy.emplace_back(Json::Obiekt{{"figur", Json(w.figur)},
                                              {"nazwa", Json(w.nazwa)},
                                              {"opis", Json(w.opisZawartosci())},
                                              {"tekstow", Json(w.tekstow)}});
        // Page-wide figure and text counts are cast to int64, the integer type the JSON value
        // takes.
        strony.emplace_back(Json::Obiekt{{"figur", Json(static_cast<int64_t>(s.liczbaFigur()))},
                                         {"numer", Json(s.numer)},
                                         {"szerokosc", rozmiar(s.szerokosc)},
                                         {"tekstow", Json(static_cast<int64_t>(s.liczbaTekstow()))},
                                         {"warstwy", Json(std::move(warstwy))},
                                         {"wysokosc", rozmiar(s.wysokosc)}});
    }
    return Json(Json::Obiekt{{"plik", Json(plik)}, {"strony", Json(std::move(strony))}});
}

QString warstwyJakoTekst(const PdfRysunek& rysunek)
{
    QString out;
    // A drawing with no readable page still prints one explanatory line, so the text is never
    // empty.
    if (rysunek.strony.empty())
        out += QStringLiteral("Rysunek nie ma żadnej czytelnej strony.\n");
    for (const PdfStrona& s : rysunek.strony) {
        // Produces a header such as "Strona 1: 595,3 × 842 pt", followed by that page's layers
        // indented two spaces.
        out += QStringLiteral("Strona %1: %2 × %3 pt\n").arg(s.numer).arg(liczba(s.szerokosc), liczba(s.wysokosc));
        const auto warstwy = warstwyStrony(s);
        // A page without layers gets a placeholder line so that it is still visibly listed.
        if (warstwy.empty())
            out += QStringLiteral("  (bez warstw)\n");
        for (const WarstwaRysunku& w : warstwy)
            out += QStringLiteral("  ") + w.opis() + QLatin1Char('\n');
    }
    return out;
}

} // namespace kelvaro::drawing

Komenda komendaLayers()
{
    using namespace kelvaro::drawing;
    return Komenda{
        QStringLiteral("layers"), QStringLiteral("layers RYSUNEK.pdf [--json]"),
        QStringLiteral("wypisuje strony rysunku PDF z ich rozmiarem i warstwami (figury i teksty)"),
        [](const QStringList& argumenty, QTextStream& wyjscie, QTextStream& bledy) {
            bool json = false;
            QStringList pliki;
            // Only --json is recognised; any other argument starting with "--" is a usage error
            // with exit code 2.
            for (const QString& a : argumenty) {
                if (a == QLatin1String("--json")) {
                    json = true;
                } else if (a.startsWith(QLatin1String("--"))) {
                    bledy << "Nieznana opcja: " << a << "\nUżycie: Kelvaro layers RYSUNEK.pdf [--json]\n";
                    return 2;
                } else {
                    pliki << a;
                }
            }
            if (pliki.size() != 1) {
                bledy << "Użycie: Kelvaro layers RYSUNEK.pdf [--json]\n";
                return 2;
            }
            // The file must first pass the same PDF rejection and encryption checks used by
            // import-rooms.
            if (const auto powod = powodOdrzuceniaPdf(pliki.first())) {
                bledy << *powod << "\n";
                return 1;
            }
            if (plikPdfZaszyfrowany(pliki.first())) {
                bledy << kPowodSzyfrowania << ": " << pliki.first() << "\n";
                return 1;
            }
            // Straight into the buffer the reader keeps, and only the counts: a big map's
            // geometry would take many times the file.
            std::ifstream f(QFile::encodeName(pliki.first()).toStdString(), std::ios::binary | std::ios::ate);
            std::string dane;
            if (f) {
                // The size judged a moment ago bounds the read, whatever the name points to now.
                const std::streamoff rozmiar = std::clamp<std::streamoff>(f.tellg(), 0, kMaksRozmiarPdf);
                dane.resize(static_cast<std::size_t>(rozmiar));
                f.seekg(0);
            }
            // A failed open and a short read are both reported as "cannot open", with exit code 1.
            if (!f || !f.read(dane.data(), static_cast<std::streamsize>(dane.size()))) {
                bledy << "Nie można otworzyć pliku „" << pliki.first() << "”\n";
                return 1;
            }
            // Only counts are requested, so layer geometry is not kept in memory.
            auto rysunek = wczytajRysunekPdf(std::move(dane), ZakresRysunku::tylkoLiczniki());
            if (!rysunek) {
                bledy << "To nie jest PDF albo plik jest uszkodzony: " << pliki.first() << "\n";
                return 1;
            }
            // JSON goes out on one line with a trailing newline; the text form already ends each
            // line itself.
            if (json)
                wyjscie << QString::fromStdString(zapiszJson(warstwyJakoJson(*rysunek, pliki.first()))) << "\n";
            else
                wyjscie << warstwyJakoTekst(*rysunek);
            return 0;
        }};
}
