/*
 * Defines the command-line commands check and merge, each as a Komenda of name, usage, description
 * and runner. check opens the plan the way the plan screen does and prints a summary, as text or,
 * with --json, as one JSON object. merge reads the other file within kMaksRozmiarPlanuJson and
 * passes its bytes to scalPlanJson. Both runners print failures to the error stream and return 2
 * for wrong usage, 1 for a refused file or a failure, and 0 on success.
 */
#include "app/plan/komenda_plan.h"

#include "app/plan/json_sync.h"
#include "app/plan/sesja_planu.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"
#include "app/plan/plik_wejsciowy.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// Ten significant digits in 'g' form, with a comma in place of the decimal point. Example:
// 2834.645669 becomes "2834,645669".
QString liczbaPolska(double d)
{
    QString s = QString::number(d, 'g', 10);
    return s.replace(u'.', u',');
}

// An absent sum becomes a default-constructed Json in place of a string.
Json sumaJson(const std::optional<QString>& s)
{
    return s ? Json(*s) : Json();
}

int uruchomCheck(const QStringList& argumenty, QTextStream& out, QTextStream& err)
{
    // "--json" may appear anywhere and any number of times; every other argument counts as a path,
    // and exactly one is allowed.
    const bool json = argumenty.contains(QStringLiteral("--json"));
    QStringList pliki;
    for (const QString& a : argumenty)
        if (a != QLatin1String("--json"))
            pliki << a;
    if (pliki.size() != 1) {
        err << "Użycie: Kelvaro check PLAN.pdf [--json]\n";
        return 2;
    }
    // The path is made absolute before it is checked, opened and printed.
    const QString pdf = QFileInfo(pliki.first()).absoluteFilePath();
    if (const auto powod = powodOdrzuceniaPdf(pdf)) {
        err << *powod << "\n";
        return 1;
    }
    // The plan opened as the plan screen opens it.
    SesjaPlanu sesja(pdf);
    // BladPlanu gets the damaged-notes message; any other std::exception gets the general one.
    // Either way the command exits with 1.
    try {
        sesja.otworz();
    } catch (const BladPlanu& b) {
        err << "Uszkodzony plik notatek planu — plik zostaje bez zmian: " << QString::fromUtf8(b.what()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "Nie mogę otworzyć danych planu — plik zostaje bez zmian: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    const OtwartyPlan& p = *sesja.plan();
    const PlanDokument& d = p.dane;
    // Worked out once and used by both the JSON and the text output.
    const bool rozne = planPdfZmieniony(p.sumaPliku, p.sumaZapisana);
    const bool zaszyfrowany = plikPdfZaszyfrowany(pdf);
    if (json) {
        Json::Obiekt o;
        o.emplace_back("plik", Json(pdf));
        o.emplace_back("notatki", Json(static_cast<int64_t>(d.notes.size())));
        o.emplace_back("rysunki", Json(static_cast<int64_t>(d.strokes.size())));
        o.emplace_back("pomieszczenia", Json(static_cast<int64_t>(d.pomieszczenia.size())));
        // The three record counters are nested under "licznik".
        o.emplace_back("licznik", Json(Json::Obiekt{{"notatka", Json(d.licznikNotatek)},
                                                   {"rysunek", Json(d.licznikRysunkow)},
                                                   {"pomieszczenie", Json(d.licznikPomieszczen)}}));
        Json::Obiekt kody;
        for (auto it = p.kody.liczniki.cbegin(); it != p.kody.liczniki.cend(); ++it)
            kody.emplace_back(it.key().toStdString(), Json(it.value()));
        o.emplace_back("kody", Json(std::move(kody)));
        // An empty last code and an absent scale are written as a default Json value, not as a
        // string.
        o.emplace_back("kod", p.kody.ostatni.isEmpty() ? Json() : Json(p.kody.ostatni));
        Json::Obiekt obrot;
        for (auto it = d.obrot.cbegin(); it != d.obrot.cend(); ++it)
            obrot.emplace_back(std::to_string(it.key()), Json(it.value()));
        o.emplace_back("obrot", Json(std::move(obrot)));
        o.emplace_back("skala_pt_na_metr", d.skalaPtNaMetr ? Json(*d.skalaPtNaMetr) : Json());
        o.emplace_back("sha256_zapisana", sumaJson(p.sumaZapisana));
        o.emplace_back("sha256_pliku", sumaJson(p.sumaPliku));
        o.emplace_back("sumy_rozne", Json(rozne));
        o.emplace_back("zapisano", Json(p.zapisano));
        o.emplace_back("pominiete_rekordy", Json(static_cast<int64_t>(d.nieczytelne.ile())));
        o.emplace_back("pdf_zaszyfrowany", Json(zaszyfrowany));
        out << QString::fromStdString(zapiszJson(Json(std::move(o)))) << "\n";
        return 0;
    }
    out << "Plan: " << pdf << "\n";
    out << "Notatki: " << d.notes.size() << ", rysunki: " << d.strokes.size()
        << ", pomieszczenia: " << d.pomieszczenia.size() << "\n";
    // The unreadable-records line is printed only when some were skipped.
    if (!d.nieczytelne.puste())
        out << "pominięte rekordy: " << d.nieczytelne.ile() << ", zachowane w pliku\n";
    out << "Liczniki: notatka " << d.licznikNotatek << ", rysunek " << d.licznikRysunkow << ", pomieszczenie "
        << d.licznikPomieszczen << "\n";
    QStringList kody;
    for (auto it = p.kody.liczniki.cbegin(); it != p.kody.liczniki.cend(); ++it)
        kody << it.key() + u'=' + QString::number(it.value());
    out << "Liczniki kodów: " << (kody.isEmpty() ? QStringLiteral("brak") : kody.join(QStringLiteral(", "))) << "\n";
    out << "Ostatni kod: " << (p.kody.ostatni.isEmpty() ? QStringLiteral("brak") : p.kody.ostatni) << "\n";
    QStringList obrot;
    for (auto it = d.obrot.cbegin(); it != d.obrot.cend(); ++it)
        obrot << QStringLiteral("strona %1: %2°").arg(it.key()).arg(it.value());
    out << "Obrót stron: " << (obrot.isEmpty() ? QStringLiteral("brak") : obrot.join(QStringLiteral(", "))) << "\n";
    // The scale is printed with a comma decimal separator by liczbaPolska.
    out << "Skala: " << (d.skalaPtNaMetr ? liczbaPolska(*d.skalaPtNaMetr) + QStringLiteral(" pt/m") : QStringLiteral("brak"))
        << "\n";
    out << "Suma zapisana: " << p.sumaZapisana.value_or(QStringLiteral("brak")) << "\n";
    out << "Suma pliku:    " << p.sumaPliku.value_or(QStringLiteral("brak")) << "\n";
    out << (rozne ? "Sumy różne: inna wersja pliku PDF niż ta, na której zrobiono notatki\n" : "Sumy zgodne\n");
    if (zaszyfrowany)
        out << "Plik PDF jest zaszyfrowany: notatki działają, warstw rysunku nie da się odczytać\n";
    // The notes file path is printed only when the opened plan reports that it was saved.
    if (p.zapisano)
        out << "Zapisano plik notatek: " << notesJson(pdf) << "\n";
    return 0;
}

int uruchomMerge(const QStringList& argumenty, QTextStream& out, QTextStream& err)
{
    const bool json = argumenty.contains(QStringLiteral("--json"));
    QStringList pliki;
    for (const QString& a : argumenty)
        if (a != QLatin1String("--json"))
            pliki << a;
    // Exactly two paths are needed, the plan and the other JSON file, in that order.
    if (pliki.size() != 2) {
        err << "Użycie: Kelvaro merge PLAN.pdf INNY.json [--json]\n";
        return 2;
    }
    const QString pdf = QFileInfo(pliki[0]).absoluteFilePath();
    if (const auto powod = powodOdrzuceniaPdf(pdf)) {
        err << *powod << "\n";
        return 1;
    }
    // The size limit is checked before reading; the read applies the same limit again and may
    // still fail with BladPlanu.
    if (const auto powod = powodOdrzuceniaPliku(pliki[1], kMaksRozmiarPlanuJson)) {
        err << "Nie mogę odczytać pliku do scalenia. " << *powod << "\n";
        return 1;
    }
    BuforPliku bajty;
    try {
        bajty = czytajBajtyPliku(pliki[1], kMaksRozmiarPlanuJson);
    } catch (const BladPlanu& b) {
        err << "Nie mogę odczytać pliku do scalenia: " << QString::fromUtf8(b.what()) << "\n";
        return 1;
    }
    WynikScalenia w;
    try {
        // The view from `bajty` stays valid because `bajty` outlives the call.
        w = scalPlanJson(pdf, bajty.widok());
    } catch (const BladPlanu& b) {
        err << "Uszkodzony plik notatek planu — plik zostaje bez zmian: " << QString::fromUtf8(b.what()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "Scalenie nieudane — plik notatek zostaje bez zmian: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    // `blad` means the other text could not be used; the plan file was not touched.
    if (w.blad) {
        err << "Nie scalam " << pliki[1] << ": " << *w.blad << " — plik notatek zostaje bez zmian\n";
        return 1;
    }
    if (json) {
        Json::Obiekt o{{"notatki", Json(w.notatek)},
                       {"pomieszczenia", Json(w.pomieszczen)},
                       {"rysunki", Json(w.rysunkow)},
                       {"razem", Json(w.razem())}};
        // "nieczytelne" is added to the JSON only when the other file had unreadable records.
        if (w.nieczytelne > 0)
            o.emplace_back("nieczytelne", Json(w.nieczytelne));
        out << QString::fromStdString(zapiszJson(Json(std::move(o)))) << "\n";
        return 0;
    }
    // razem() excludes strokes, so strokes are checked separately before saying nothing was taken
    // over.
    if (w.razem() == 0 && w.rysunkow == 0)
        out << "Nic nowego do przejęcia — plik notatek bez zmian\n";
    else
        out << "Przejęto notatek: " << w.notatek << ", pomieszczeń: " << w.pomieszczen << " (razem " << w.razem()
            << "), rysunków: " << w.rysunkow << "\n";
    // Repeats that skipped notes were dropped while unreadable strokes and rooms are kept
    // unchanged in the file.
    if (w.nieczytelne > 0)
        out << "Nieczytelne rekordy drugiego pliku: " << w.nieczytelne << " (notatki pominięte: " << w.nieczytelneNotatki
            << "; rysunki i pomieszczenia zachowane w pliku bez zmian)\n";
    return 0;
}

} // namespace

// Registers check with its usage line, a Polish description and uruchomCheck as the runner.
Komenda komendaCheck()
{
    return {QStringLiteral("check"), QStringLiteral("check PLAN.pdf [--json]"),
            QStringLiteral("otwiera dane planu jak ekran planu (migracje, numeracja, suma) i wypisuje podsumowanie"),
            uruchomCheck};
}

// Registers merge the same way, with uruchomMerge as the runner.
Komenda komendaMerge()
{
    return {QStringLiteral("merge"), QStringLiteral("merge PLAN.pdf INNY.json [--json]"),
            QStringLiteral("dołącza do planu notatki, rysunki i pomieszczenia z innej kopii pliku notatek"),
            uruchomMerge};
}
