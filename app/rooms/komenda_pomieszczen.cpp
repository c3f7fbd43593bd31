/*
 * Runs the "rooms" command: uruchom parses the arguments, checks and opens the plan through a
 * SesjaPlanu, then hands over to one of export, import or listing. Listing and export only read
 * the opened plan's data. Import reads an exchange file, drops rooms on pages the PDF lacks,
 * applies the rest to the session as one command and then rewrites the workbook. Each path writes
 * JSON or Polish text to `out` and errors to `err`, and returns 0 on success, 1 when files or data
 * fail and 2 on wrong usage.
 */
#include "app/rooms/komenda_pomieszczen.h"

#include "app/home/ustawienia_projektu.h"
#include "app/plan/plik_wejsciowy.h"
#include "app/plan/sesja_planu.h"
#include "app/reports/xlsx_notatki.h"
#include "app/rooms/pomieszczenia_plik.h"
#include "app/viewer/obrot.h"

#include <QFile>
#include <QFileInfo>

namespace {

const char* const kSkladnia = "Użycie: Kelvaro rooms PLAN.pdf [--json] [--export PLIK | --import PLIK]\n";

// Fixed decimals with the point turned into a Polish comma, e.g. 12.5 with 2 places gives "12,50".
QString liczbaPL(double v, int miejsca) { return QString::number(v, 'f', miejsca).replace(u'.', u','); }

struct Pole {
    double wartosc;
    bool metry;
};

// Square metres when poleWMetryKwadratowe gives a value for the scale, otherwise the raw pt² area
// with `metry` false; the JSON unit and the text precision both follow that flag.
Pole poleDoPokazania(const Pomieszczenie& p, std::optional<double> skala)
{
    const double pt2 = poleWielokata(p.pts);
    if (const auto m2 = poleWMetryKwadratowe(skala, pt2))
        return {*m2, true};
    return {pt2, false};
}

// Each JSON answer is one serialized object on a single line.
void wypiszJson(QTextStream& out, Json::Obiekt o) { out << QString::fromStdString(zapiszJson(Json(std::move(o)))) << "\n"; }

int lista(const QString& pdf, const OtwartyPlan& plan, bool json, QTextStream& out)
{
    const PlanDokument& d = plan.dane;
    if (json) {
        Json::Tablica lista;
        for (const Pomieszczenie& p : d.pomieszczenia) {
            const Pole pole = poleDoPokazania(p, d.skalaPtNaMetr);
            Json::Obiekt par;
            for (const auto& [k, v] : p.parametry)
                par.emplace_back(k.toStdString(), Json(v));
            lista.emplace_back(Json::Obiekt{{"id", Json(p.id)},
                                            {"oznaczenie", Json(p.oznaczenie)},
                                            {"opis", Json(p.opis())},
                                            {"strona", Json(p.page)},
                                            {"wierzcholki", Json(p.liczbaWierzcholkow())},
                                            {"pole", Json(pole.wartosc)},
                                            {"jednostka", Json(pole.metry ? "m²" : "pt²")},
                                            {"parametry", Json(std::move(par))}});
        }
        // The scale is written as JSON null when the plan has none.
        wypiszJson(out, {{"plan", Json(pdf)},
                         {"skala_pt_na_metr", d.skalaPtNaMetr ? Json(*d.skalaPtNaMetr) : Json()},
                         {"licznik", Json(d.licznikPomieszczen)},
                         {"pomieszczenia", Json(std::move(lista))}});
        return 0;
    }
    out << "Plan: " << pdf << "\n";
    out << "Pomieszczenia: " << d.pomieszczenia.size() << ", skala: "
        << (d.skalaPtNaMetr ? liczbaPL(*d.skalaPtNaMetr, 2) + QStringLiteral(" pt/m") : QStringLiteral("brak")) << "\n";
    for (const Pomieszczenie& p : d.pomieszczenia) {
        const Pole pole = poleDoPokazania(p, d.skalaPtNaMetr);
        // Metres are shown with two decimals and pt² rounded to whole points, both with a comma.
        out << "#" << p.id << " · strona " << p.page << " · " << p.opis() << " · "
            << (pole.metry ? liczbaPL(pole.wartosc, 2) + QStringLiteral(" m²") : liczbaPL(pole.wartosc, 0) + QStringLiteral(" pt²"));
        QStringList par;
        for (const auto& [k, v] : p.parametry)
            par << k + QStringLiteral(" = ") + v;
        if (!par.isEmpty())
            out << " · " << par.join(QStringLiteral("; "));
        out << "\n";
    }
    return 0;
}

// Refuses an empty plan with exit code 1 before any file is touched.
int eksport(const QString& pdf, const OtwartyPlan& plan, const QString& cel, bool json, QTextStream& out, QTextStream& err)
{
    const PlanDokument& d = plan.dane;
    if (d.pomieszczenia.isEmpty()) {
        err << "Nie ma pomieszczeń do zapisania\n";
        return 1;
    }
    // A folder gets the file under the name the screen would give it.
    const QString sciezka = QFileInfo(QFileInfo(cel).isDir() ? cel + u'/' + nazwaPlikuPomieszczen(pdf) : cel).absoluteFilePath();
    // A failed write surfaces as an exception and becomes a message on `err` with exit code 1.
    try {
        zapiszPlikPomieszczen(sciezka, pomieszczeniaDoJson(d.pomieszczenia, d.licznikPomieszczen,
                                                            QFileInfo(pdf).fileName(), d.skalaPtNaMetr));
    } catch (const std::exception& e) {
        err << "Nie udało się zapisać pomieszczeń: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    if (json)
        wypiszJson(out, {{"plik", Json(sciezka)}, {"pomieszczenia", Json(static_cast<int64_t>(d.pomieszczenia.size()))}});
    else
        out << "Pomieszczenia (" << d.pomieszczenia.size() << ") zapisane: " << sciezka << "\n";
    return 0;
}

// Order matters: read the file, filter pages, apply to the session, then write the workbook and
// report.
int import(SesjaPlanu& sesja, const QString& zrodlo, bool json, QTextStream& out, QTextStream& err)
{
    const QString& pdf = sesja.pdfPath();
    const QString nazwa = QFileInfo(zrodlo).fileName();
    PlikPomieszczen plik;
    try {
        plik = wczytajPlikPomieszczen(zrodlo);
    } catch (const std::exception& e) {
        err << "Nie udało się odczytać „" << nazwa << "”: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    QFile f(pdf);
    // The page count handed to odrzucBrakujaceStrony falls back to 1 when the PDF cannot be opened
    // for reading.
    odrzucBrakujaceStrony(plik, f.open(QIODevice::ReadOnly) ? liczbaStronPdf(f.readAll()) : 1);
    const QString pominiete = opisPominietych(plik.pominiete);
    if (plik.pomieszczenia.isEmpty()) {
        err << "Plik nie ma żadnego pomieszczenia\n";
        if (!pominiete.isEmpty())
            err << pominiete << "\n";
        return 1;
    }
    const PlanDokument& d = sesja.plan()->dane;
    // The preview is taken before the import command runs; its count is what the report calls
    // added.
    const PodgladImportu podglad = podgladImportu(plik, d.skalaPtNaMetr, QFileInfo(pdf).fileName());
    QString bladZapisu;
    // Any komunikat emitted while the command runs is kept (the last one wins) and treated as a
    // save error, ending with 1 before the workbook is written.
    QObject::connect(&sesja, &SesjaPlanu::komunikat, [&bladZapisu](const QString& t) { bladZapisu = t; });
    sesja.wykonaj(zastapWiele(zestawImportu(plik.pomieszczenia, d.licznikPomieszczen, nazwa)));
    if (!bladZapisu.isEmpty()) {
        err << bladZapisu << "\n";
        return 1;
    }
    // The workbook follows at once: no screen waits for a quiet moment here.
    QString bladSkoroszytu;
    try {
        writePdfXlsx(pdf, d.notes, wczytajUstawieniaProjektu(QFileInfo(pdf).absolutePath()), d.pomieszczenia);
    } catch (const std::exception& e) {
        bladSkoroszytu = QString::fromUtf8(e.what());
    }
    const int n = podglad.liczba;
    if (json) {
        // "licznik" is read after wykonaj, so it is the counter the session holds at that point.
        wypiszJson(out, {{"dopisano", Json(n)},
                         {"pominieto", Json(plik.pominiete.razem())},
                         {"licznik", Json(d.licznikPomieszczen)},
                         {"inna_skala", Json(podglad.innaSkala)},
                         {"inny_plan", Json(podglad.innyPlan)}});
    } else {
        for (const QString& l : linieImportu(plik, podglad))
            out << l << "\n";
        if (!pominiete.isEmpty())
            out << pominiete << "\n";
        out << komunikatDopisania(n, nazwa) << "\n";
    }
    if (!bladSkoroszytu.isEmpty()) {
        err << "Błąd zapisu PDF: " << bladSkoroszytu << "\n";
        return 1;
    }
    return 0;
}

// Options may come in any order around the single PDF path; --export and --import each consume the
// next argument.
int uruchom(const QStringList& argumenty, QTextStream& out, QTextStream& err)
{
    bool json = false;
    std::optional<QString> eksportDo, importZ;
    QStringList pliki;
    for (int i = 0; i < argumenty.size(); ++i) {
        const QString& a = argumenty[i];
        if (a == QLatin1String("--json")) {
            json = true;
        } else if ((a == QLatin1String("--export") || a == QLatin1String("--import")) && i + 1 < argumenty.size() &&
                   !eksportDo && !importZ) {
            (a == QLatin1String("--export") ? eksportDo : importZ) = argumenty[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            // Also reached by a second --export or --import, or by one given last with no value,
            // so those are reported as unknown options.
            err << "Nieznana opcja: " << a << "\n" << kSkladnia;
            return 2;
        } else {
            pliki << a;
        }
    }
    // Exactly one positional argument, the plan, is required.
    if (pliki.size() != 1) {
        err << kSkladnia;
        return 2;
    }
    const QString pdf = QFileInfo(pliki.first()).absoluteFilePath();
    // A rejection reason from powodOdrzuceniaPdf ends the run with 1 before a session is created.
    if (const auto powod = powodOdrzuceniaPdf(pdf)) {
        err << *powod << "\n";
        return 1;
    }
    SesjaPlanu sesja(pdf);
    try {
        // Only BladPlanu is caught here; it reports a damaged notes file and exits with 1.
        sesja.otworz();
    } catch (const BladPlanu& b) {
        err << "Uszkodzony plik notatek planu — plik zostaje bez zmian: " << QString::fromUtf8(b.what()) << "\n";
        return 1;
    }
    if (eksportDo)
        return eksport(pdf, *sesja.plan(), *eksportDo, json, out, err);
    if (importZ)
        return import(sesja, *importZ, json, out, err);
    return lista(pdf, *sesja.plan(), json, out);
}

} // namespace

// The command's name, usage line, description and handler, in that order.
Komenda komendaRooms()
{
    return {QStringLiteral("rooms"), QStringLiteral("rooms PLAN.pdf [--json] [--export PLIK | --import PLIK]"),
            QStringLiteral("wypisuje pomieszczenia planu (oznaczenie, strona, pole, parametry), zapisuje je do pliku "
                           "wymiany albo dopisuje z takiego pliku"),
            uruchom};
}
