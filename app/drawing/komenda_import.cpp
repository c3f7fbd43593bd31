/*
 * Implements the import-rooms command. It parses the arguments and checks the plan PDF and any
 * separate drawing, then reads the drawing's bytes whole and hands them to the drawing reader,
 * which turns outlines and labels into rooms. The plan's notes are first read with no side
 * effects, to compare scales and count rooms already on the pages. Only outside a dry run, and
 * only when the import found something, is a plan session opened and the rooms, and perhaps a new
 * scale, applied as one change set. Output is a JSON object or a text summary; usage errors exit
 * 2, file, save and empty-import failures exit 1.
 */
#include "app/drawing/komenda_import.h"

#include "app/drawing/pomieszczenia_import.h"
#include "app/model/json_dom.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plik_wejsciowy.h"
#include "app/plan/sesja_planu.h"

#include <QDateTime>
#include <QFileInfo>

#include <fstream>

using namespace kelvaro::drawing;

namespace {

// The usage text printed by every usage error and registered as the command's syntax.
const char* kSkladnia = "import-rooms PLAN.pdf [--from RYSUNEK.pdf] [--outline-layer NAZWA] [--label-layer NAZWA] "
                        "[--dry-run] [--json] [--use-drawing-scale]";

// Parsed options; an unset optional means the flag was absent, and with no rysunek the plan file
// itself is the drawing read.
struct Opcje {
    QString plan;
    std::optional<QString> rysunek;
    std::optional<QString> warstwaObrysu;
    std::optional<QString> warstwaOpisu;
    bool proba = false;
    bool json = false;
    bool skalaRysunku = false;
};

// The whole file, straight into the buffer the reader keeps (no second copy).
std::optional<std::string> czytajPlik(const QString& sciezka, QString& blad)
{
    // Opening at the end (ios::ate) makes tellg the file size; binary mode keeps the bytes
    // untranslated.
    std::ifstream in(QFile::encodeName(sciezka).toStdString(), std::ios::binary | std::ios::ate);
    if (!in) {
        blad = QStringLiteral("nie można otworzyć pliku");
        return std::nullopt;
    }
    const std::streamoff rozmiar = in.tellg();
    // A negative tellg, as on failure, becomes an empty buffer instead of an enormous size.
    std::string dane(static_cast<std::size_t>(std::max<std::streamoff>(rozmiar, 0)), '\0');
    in.seekg(0);
    // A read that returns fewer bytes than the size measured above, for example because the file
    // shrank, is reported as a read error.
    if (!in.read(dane.data(), static_cast<std::streamsize>(dane.size()))) {
        blad = QStringLiteral("błąd odczytu");
        return std::nullopt;
    }
    return dane;
}

// The plan's data read without the migrations of opening (which move and create files).
PlanDokument planBezZmian(const QString& pdf)
{
    // The three candidate notes files are tried in this order and the first one that exists wins;
    // with none, a default document is returned. A BladPlanu raised while parsing is handled by
    // uruchom.
    for (const QString& p : {notesJson(pdf), oldNotesJson(pdf), legacyJson(pdf)})
        if (QFileInfo(p).isFile())
            return planZJson(czytajPlikJson(p));
    return {};
}

QString skalaTekst(double ptNaMetr)
{
    // The source field is left empty because only the denominator is printed, for example "1:100".
    return QStringLiteral("1:") + QString::number(SkalaRysunku{ptNaMetr, {}}.mianownik());
}

// Builds the --json result; keys appear in the order appended, and an absent scale, layer or area
// becomes JSON null.
Json jsonWyniku(const Opcje& o, const ImportPomieszczen& w, std::optional<double> skalaPrzed,
                std::optional<double> skalaPo, bool zapisano)
{
    Json::Obiekt j;
    j.emplace_back("plan", Json(QFileInfo(o.plan).absoluteFilePath()));
    // Same fallback as the source chosen in uruchom: without --from the plan itself is reported as
    // the drawing.
    j.emplace_back("rysunek", Json(QFileInfo(o.rysunek.value_or(o.plan)).absoluteFilePath()));
    if (w.skala)
        j.emplace_back("skala", Json(Json::Obiekt{{"pt_na_metr", Json(w.skala->ptNaMetr)},
                                                  {"mianownik", Json(static_cast<int64_t>(w.skala->mianownik()))},
                                                  {"zrodlo", Json(w.skala->zrodlo)}}));
    else
        j.emplace_back("skala", Json());
    j.emplace_back("warstwa_obrysu", w.warstwaObrysu ? Json(*w.warstwaObrysu) : Json());
    j.emplace_back("warstwa_opisu", w.warstwaOpisu ? Json(*w.warstwaOpisu) : Json());
    Json::Tablica pomieszczenia;
    for (const auto& p : w.pomieszczenia) {
        Json::Obiekt parametry;
        // Room parameters become an object keyed by their names, in the container's iteration
        // order.
        for (const auto& [k, v] : p.pomieszczenie.parametry)
            parametry.emplace_back(k.toStdString(), Json(v));
        pomieszczenia.push_back(Json(Json::Obiekt{{"id", Json(p.pomieszczenie.id)},
                                                  {"strona", Json(static_cast<int64_t>(p.pomieszczenie.page))},
                                                  {"oznaczenie", Json(p.pomieszczenie.oznaczenie)},
                                                  {"pole_m2", p.poleM2 ? Json(*p.poleM2) : Json()},
                                                  {"wierzcholki",
                                                   Json(static_cast<int64_t>(p.pomieszczenie.liczbaWierzcholkow()))},
                                                  {"rgb", Json(static_cast<int64_t>(p.pomieszczenie.rgb))},
                                                  {"parametry", Json(std::move(parametry))}}));
    }
    j.emplace_back("pomieszczenia", Json(std::move(pomieszczenia)));
    Json::Tablica komunikaty;
    for (const QString& k : w.komunikaty)
        komunikaty.push_back(Json(k));
    j.emplace_back("komunikaty", Json(std::move(komunikaty)));
    // Both plan scales come from the side-effect-free read at the start, not from the session
    // opened for saving.
    j.emplace_back("skala_planu_przed", skalaPrzed ? Json(*skalaPrzed) : Json());
    j.emplace_back("skala_planu_po", skalaPo ? Json(*skalaPo) : Json());
    j.emplace_back("proba", Json(o.proba));
    j.emplace_back("zapisano", Json(zapisano));
    return Json(std::move(j));
}

int uruchom(const QStringList& argumenty, QTextStream& out, QTextStream& err)
{
    Opcje o;
    QStringList pliki;
    for (qsizetype i = 0; i < argumenty.size(); ++i) {
        const QString& a = argumenty[i];
        // Takes the next argument as the option's value and advances i past it, so a value is
        // never also taken as a file name; at the end of the list it yields none.
        const auto wartosc = [&]() -> std::optional<QString> {
            if (i + 1 >= argumenty.size())
                return std::nullopt;
            return argumenty[++i];
        };
        // Points at the field of one of the three valued options; repeating an option overwrites
        // its earlier value.
        std::optional<QString>* cel = a == QLatin1String("--from")            ? &o.rysunek
                                      : a == QLatin1String("--outline-layer") ? &o.warstwaObrysu
                                      : a == QLatin1String("--label-layer")   ? &o.warstwaOpisu
                                                                              : nullptr;
        if (cel) {
            *cel = wartosc();
            // For example "import-rooms plan.pdf --from" with nothing after it ends with exit code
            // 2.
            if (!*cel) {
                err << "Opcja " << a << " wymaga wartości\nUżycie: Kelvaro " << kSkladnia << "\n";
                return 2;
            }
        } else if (a == QLatin1String("--dry-run")) {
            o.proba = true;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--use-drawing-scale")) {
            o.skalaRysunku = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "Nieznana opcja: " << a << "\nUżycie: Kelvaro " << kSkladnia << "\n";
            return 2;
        } else {
            pliki << a;
        }
    }
    // Exactly one positional argument, the plan, is accepted.
    if (pliki.size() != 1) {
        err << "Użycie: Kelvaro " << kSkladnia << "\n";
        return 2;
    }
    // Made absolute so later paths and the JSON "plan" field do not depend on the working
    // directory.
    o.plan = QFileInfo(pliki.first()).absoluteFilePath();
    if (const auto powod = powodOdrzuceniaPdf(o.plan)) {
        err << *powod << "\n";
        return 1;
    }
    const QString zrodlo = o.rysunek.value_or(o.plan);
    // The drawing is checked separately only when --from names it; otherwise zrodlo is the plan,
    // already checked above.
    if (const auto powod = o.rysunek ? powodOdrzuceniaPdf(zrodlo) : std::nullopt) {
        err << *powod << "\n";
        return 1;
    }
    // Encryption is checked on the file actually read, the drawing when --from is given.
    if (plikPdfZaszyfrowany(zrodlo)) {
        err << kPowodSzyfrowania << ": " << zrodlo << "\n";
        return 1;
    }
    const QString nazwaPliku = QFileInfo(zrodlo).fileName();
    QString blad;
    // The whole source is held in memory and later moved into the drawing reader, not copied.
    std::optional<std::string> bajty = czytajPlik(zrodlo, blad);
    if (!bajty) {
        err << "Nie udało się odczytać „" << nazwaPliku << "”: " << blad << "\n";
        return 1;
    }

    // The plan's data read without writing anything; opened as the plan screen opens it only
    // when rooms are to be added.
    OtwartyPlan plan;
    try {
        plan.dane = planBezZmian(o.plan);
        // The migration runs on the in-memory copy only, so zRysunku receives the room counter as
        // it stands after migration while nothing on disk changes.
        plan.dane.licznikPomieszczen = migratePlanPomieszczenia(plan.dane.pomieszczenia, plan.dane.licznikPomieszczen);
    } catch (const BladPlanu& b) {
        err << "Uszkodzony plik notatek planu — plik zostaje bez zmian: " << QString::fromUtf8(b.what()) << "\n";
        return 1;
    }

    ImportPomieszczen wynik;
    // zakresImportu decides from the outline layer how much of the drawing is read; when reading
    // fails, wynik stays empty apart from the message.
    if (auto rysunek = wczytajRysunekPdf(std::move(*bajty), zakresImportu(o.warstwaObrysu)))
        wynik = zRysunku(*rysunek, kKolorPomieszczeniaDomyslny, plan.dane.licznikPomieszczen, o.warstwaObrysu,
                         o.warstwaOpisu);
    else
        wynik.komunikaty << QStringLiteral("To nie jest PDF albo plik jest uszkodzony");

    const std::optional<double> skalaPrzed = plan.dane.skalaPtNaMetr;
    const std::optional<double> skalaPo = skalaPoImporcie(skalaPrzed, wynik.skala, o.skalaRysunku);
    // Counted on the unmodified plan data, before anything is saved.
    const int juzNaStronach = pomieszczenNaStronachImportu(plan.dane.pomieszczenia, wynik);
    bool zapisano = false;
    // A dry run or an empty import never opens the session, so the plan files stay untouched.
    if (!o.proba && !wynik.pusty()) {
        // The same edit "Importuj" makes: one command of the plan session, saved as rooms are.
        try {
            // Opening the session may migrate and move files, so its data d, not plan.dane,
            // supplies the counter and the current scale for the change set.
            SesjaPlanu sesja(o.plan);
            sesja.otworz();
            const PlanDokument& d = sesja.plan()->dane;
            ZestawZmian z;
            z.opis = QStringLiteral("Import pomieszczeń z „") + nazwaPliku + QStringLiteral("”");
            // Rooms are built against the session's counter and stamped with the current epoch
            // milliseconds.
            for (Pomieszczenie& p : pomieszczeniaDoPlanu(wynik, d.licznikPomieszczen, QDateTime::currentMSecsSinceEpoch()))
                z.pomieszczenia.append(std::move(p));
            const std::optional<double> skala = skalaPoImporcie(d.skalaPtNaMetr, wynik.skala, o.skalaRysunku);
            // The scale goes into the change set only when it would change, so otherwise the
            // plan's scale is left alone.
            if (skala != d.skalaPtNaMetr)
                z.skala = skala;
            QString bladZapisu;
            // Save problems arrive through the komunikat signal rather than as exceptions; the
            // last message is kept and rethrown so that one handler reports both kinds of failure.
            QObject::connect(&sesja, &SesjaPlanu::komunikat, [&bladZapisu](const QString& k) { bladZapisu = k; });
            sesja.wykonaj(zastapWiele(std::move(z)));
            if (!bladZapisu.isEmpty())
                throw std::runtime_error(bladZapisu.toStdString());
        } catch (const std::exception& e) {
            err << "Nie udało się zapisać planu: " << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
        // Reached only when wykonaj finished without an error message or exception.
        zapisano = true;
    }
    if (o.json) {
        // The JSON goes to out while diagnostics stay on err, so the output can be parsed as it
        // is.
        out << QString::fromStdString(zapiszJson(jsonWyniku(o, wynik, skalaPrzed, skalaPo, zapisano))) << "\n";
    } else {
        const PodsumowanieImportu p =
            podsumowanieImportu(wynik, juzNaStronach);
        out << "Import pomieszczeń — " << nazwaPliku << "\n" << p.skala << "\n" << p.warstwy << "\n" << p.obrysy << "\n";
        for (const QString& l : p.lista)
            out << "  " << l << "\n";
        for (const QString& k : p.ostrzezenia)
            out << "! " << k << "\n";
        if (skalaRozna(skalaPrzed, wynik.skala))
            out << (o.skalaRysunku ? QStringLiteral("Skala planu %1 zastąpiona skalą rysunku %2\n")
                                   : QStringLiteral("Skala planu %1 zostaje (rysunek: %2; --use-drawing-scale ją zastępuje)\n"))
                       .arg(skalaTekst(*skalaPrzed), skalaTekst(wynik.skala->ptNaMetr));
        // A dry run always states that the plan is unchanged; the post-import message appears only
        // after a successful save.
        if (o.proba)
            out << "Próba (--dry-run): plan bez zmian\n";
        else if (zapisano)
            out << komunikatPoImporcie(wynik, nazwaPliku) << "\n";
    }
    // An empty import outside a dry run still prints its summary or JSON first and only then fails
    // with exit code 1; in a dry run it returns 0.
    if (!o.proba && wynik.pusty()) {
        err << "Brak pomieszczeń w tym PDF-ie — plan bez zmian\n";
        return 1;
    }
    return 0;
}

} // namespace

// Registers the command's name, usage, description and handler.
Komenda komendaImportRooms()
{
    return {QStringLiteral("import-rooms"), QString::fromUtf8(kSkladnia),
            QStringLiteral("czyta obrysy pomieszczeń, opisy i skalę z warstw rysunku PDF i dodaje je do planu"), uruchom};
}
