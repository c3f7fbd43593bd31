/*
 * Exercises the plan JSON layer in-process, each test in a fresh FolderPlanu whose
 * "zalaczniki/plan.json" is the file under test. savePlanJson output is checked byte for byte and
 * read back through the loadPlan* functions. Record rules are checked through Note, Stroke and
 * Pomieszczenie fromJson, and each fast dopiszJson writer must match zapiszJson of its toJson.
 * otworzDanePlanu is checked for migration and the save it makes, and zapiszOtwartyPlan for
 * merging with a save made meanwhile. Damaged, hostile and oversized files must throw or yield
 * empty values while the file's bytes stay untouched.
 */
#include "app/diag/dziennik.h"
#include "app/plan/otwarcie.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"

#include "plan_test_pomoc.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>

namespace {

// Parses the plan file's whole bytes; the explicit length keeps the view from stopping at an
// embedded NUL.
Json jsonPliku(const FolderPlanu& f)
{
    const QByteArray b = f.czytaj(QStringLiteral("zalaczniki/plan.json"));
    return parseJson(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

// Joins an object's keys with commas in the order obj() yields them, for example
// "notatka,rysunek,kody"; it checks the order in which "licznik" keys are saved.
std::string klucze(const Json& o)
{
    std::string s;
    for (const auto& [k, v] : o.obj())
        s += (s.empty() ? "" : ",") + k;
    return s;
}

// A note on page 1 at (10.5, 20) with text "t"; only the id, number and ts vary between callers.
Note notatka(int64_t id, int64_t nr, int64_t ts)
{
    Note n;
    n.id = id;
    n.nr = nr;
    n.page = 1;
    n.x = 10.5;
    n.y = 20;
    n.text = QStringLiteral("t");
    n.ts = ts;
    return n;
}

// The saved text shows the fixed forms. The code " OOG " is trimmed, the sha256 is lower-cased and
// 0xFF00FF00 is written unsigned as 4278255360. Whole doubles get ".0", absent fields are written
// as null and the rotation key is the string "2". The room counter is passed as 2 but saved as 3,
// the id of the saved room.
TEST(PlanJson, ZapisPelnegoDokumentuMaUstalonaKolejnoscIFormy)
{
    FolderPlanu f;
    Note n = notatka(1700000000000, 1, 1700000000001);
    n.wideo = QStringLiteral("a.mp4");
    n.rgb = 0xFF0000;
    // Stroke fields in order: id, page, pts, color, width, nazwa, as the expected text shows.
    Stroke s{4, 2, {1, 2, 3.5, 4}, 0xFF00FF00, 2, QStringLiteral("ściana")};
    // Pomieszczenie arguments: id, page, pts, oznaczenie, rgb, ts and parametry.
    Pomieszczenie p(3, 1, {0, 0, 10, 0, 10, 10}, QStringLiteral("0.05 Kuchnia"), 0x1565C0, 99,
                    ParametryPomieszczenia{{QStringLiteral("E [lx]"), QStringLiteral("500")}});
    savePlanJson(f.pdf(), {n}, {s}, 1, 4, QStringLiteral(" OOG "), {{QStringLiteral("OOG"), 8}}, {p}, 2,
                 OpcjeZapisuPlanu{ObrotStron{{2, 90}}, QString(64, u'A'), 28.35});
    EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")).toStdString(),
              R"({"licznik":{"notatka":1,"rysunek":4,"kody":{"OOG":8},"kod":"OOG","pomieszczenie":3},)"
              R"("notatki":[{"id":1700000000000,"nr":1,"page":1,"x":10.5,"y":20.0,"text":"t","photo":null,)"
              R"("ts":1700000000001,"photoTs":null,"audio":null,"audioMs":null,"wideo":"a.mp4","rgb":16711680}],)"
              R"("rysunki":[{"id":4,"page":2,"pts":[1.0,2.0,3.5,4.0],"color":4278255360,"width":2.0,"nazwa":"ściana"}],)"
              R"("pomieszczenia":[{"id":3,"page":1,"pts":[0.0,0.0,10.0,0.0,10.0,10.0],"oznaczenie":"0.05 Kuchnia",)"
              R"("rgb":1402304,"ts":99,"parametry":{"E [lx]":"500"}}],)"
              R"("skala_pt_na_metr":28.35,"obrot":{"2":90},"sha256_pdf":")" + std::string(64, 'a') + R"("})");
    // The save leaves no temporary file beside the plan.
    EXPECT_TRUE(f.tymczasowe(QStringLiteral("zalaczniki")).isEmpty());
}

// A plan bigger than one piece of the save is written whole and byte for byte and read back
// (through the buffer for big files), and a save that fails after some pieces reached the
// temporary file leaves the plan as it was.
TEST(PlanJson, DuzyZapisWKawalkach)
{
    FolderPlanu f;
    QList<Stroke> rysunki;
    for (int i = 1; i <= 3000; ++i) {
        // Page cycles 1 to 3 and the color varies per stroke, so every record's text differs.
        Stroke s{i, 1 + i % 3, {}, 0xFF000000 + i, 2.5, {}};
        for (int p = 0; p < 120; ++p)
            s.pts.push_back(i * 1.000000001 + p / 7.0);
        rysunki.append(s);
    }
    const QList<Note> notatki{notatka(1700000000000, 1, 1700000000001)};
    savePlanJson(f.pdf(), notatki, rysunki, 1, 3000, QStringLiteral("OOG"), {}, {}, 0,
                 OpcjeZapisuPlanu{ObrotStron{}, {}, {}});
    const QByteArray zapisany = f.czytaj(QStringLiteral("zalaczniki/plan.json"));
    ASSERT_GT(zapisany.size(), 5 * 1024 * 1024);
    // The streamed file must equal what tekstPlanuJson makes as one whole text from the same
    // input.
    EXPECT_EQ(zapisany.toStdString(), tekstPlanuJson(notatki, rysunki, 1, 3000, QStringLiteral("OOG"), {}, {}, 0, {},
                                                     std::nullopt, std::nullopt));
    EXPECT_EQ(loadPlanStrokes(f.pdf()), rysunki);
    EXPECT_EQ(loadPlanNotes(f.pdf()), notatki);

    // The NaN goes into the very last value, so the failure comes only after every earlier piece
    // was produced.
    rysunki.back().pts.back() = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(savePlanJson(f.pdf(), notatki, rysunki, 1, 3000, QStringLiteral("OOG"), {}, {}, 0,
                              OpcjeZapisuPlanu{ObrotStron{}, {}, {}}),
                 BladJson);
    EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")), zapisany);
    EXPECT_TRUE(f.tymczasowe(QStringLiteral("zalaczniki")).isEmpty());
}

// A big plan's strokes are written in pieces, some made on another thread: the list comes out in
// order, every record as it writes alone, and unreadable records kept at their places (first, inside,
// at the end), whether the save streams the file or makes the text whole.
TEST(PlanJson, DuzyZapisRysunkowWKolejnosciZNieczytelnymi)
{
    FolderPlanu f;
    QList<Stroke> rysunki;
    for (int i = 1; i <= 3000; ++i) {
        // Every stroke whose index divides by 7 gets a name; point counts run from 60 to 109.
        Stroke s{i, 1 + i % 3, {}, 0xFF000000 + i, 2.5, i % 7 ? QString() : QStringLiteral("odcinek %1").arg(i)};
        for (int p = 0; p < 60 + i % 50; ++p)
            s.pts.push_back(i / 3.0 + p * 0.1);
        rysunki.append(s);
    }
    NieczytelneRekordy nieczytelne;
    // Places are indexes into the stroke list: 0 twice, 1, inside ones, the last index 2999 and
    // 3000, which is past the end.
    for (qsizetype miejsce : {0, 0, 1, 777, 1500, 2999, 3000})
        nieczytelne.rysunki.push_back({miejsce, R"({"id":"zły )" + std::to_string(miejsce) + R"("})", {}});

    std::string oczekiwane;
    size_t n = 0;
    for (qsizetype i = 0; i <= rysunki.size(); ++i) {
        // The records are in place order, so one index walks them once; each goes before the
        // stroke whose index is not below its place, and the loop runs to size() so place 3000
        // lands after the last stroke.
        for (; n < nieczytelne.rysunki.size() && nieczytelne.rysunki[n].miejsce <= i; ++n)
            oczekiwane += (oczekiwane.empty() ? "" : ",") + nieczytelne.rysunki[n].tekst;
        if (i < rysunki.size()) {
            if (!oczekiwane.empty())
                oczekiwane += ',';
            rysunki[i].dopiszJson(oczekiwane);
        }
    }
    const auto listaRysunkow = [](const std::string& t) {
        // 11 is the length of "\"rysunki\":[", so the slice starts at the first record.
        const size_t od = t.find(R"("rysunki":[)") + 11;
        return t.substr(od, t.find(R"(],"pomieszczenia")", od) - od);
    };
    savePlanJson(f.pdf(), {}, rysunki, 0, 3000, QStringLiteral("OOG"), {}, {}, 0,
                 OpcjeZapisuPlanu{ObrotStron{}, {}, {}, &nieczytelne});
    const std::string zapisany = f.czytaj(QStringLiteral("zalaczniki/plan.json")).toStdString();
    // EXPECT_TRUE is used so that a failure does not print megabytes of text.
    EXPECT_TRUE(listaRysunkow(zapisany) == oczekiwane);
    // The whole-text path given the same unreadable records must produce exactly the same file.
    EXPECT_EQ(zapisany, tekstPlanuJson({}, rysunki, 0, 3000, QStringLiteral("OOG"), {}, {}, 0, {}, std::nullopt,
                                       std::nullopt, nullptr, &nieczytelne));
}

TEST(PlanJson, RekordyWracajaPoZapisieIOdczycie)
{
    FolderPlanu f;
    Note n = notatka(5, 2, 6);
    n.photo = QStringLiteral("20250101_101010.jpg");
    n.photoTs = 7;
    n.audio = QStringLiteral("a.wav");
    n.audioMs = 1500;
    n.icon = 3;
    n.oog = QStringLiteral("007");
    // The text tag and the "oog" field both carry the padded "007" and must come back unchanged.
    n.text = QStringLiteral("Opis\n#OOG_007=342lx");
    Stroke s{1, 1, {5, 5}, 0x80000000, 0.75, {}};
    Pomieszczenie p(1, 2, {0, 0, 1, 1, 2, 0}, QString(), 0x123456, std::nullopt, std::nullopt);
    // No options argument here; the counters must come back as the 2 and 1 passed.
    savePlanJson(f.pdf(), {n}, {s}, 2, 1, std::nullopt, {}, {p}, 1);
    EXPECT_EQ(loadPlanNotes(f.pdf()), QList<Note>{n});
    EXPECT_EQ(loadPlanStrokes(f.pdf()), QList<Stroke>{s});
    EXPECT_EQ(loadPlanPomieszczenia(f.pdf()), QList<Pomieszczenie>{p});
    EXPECT_EQ(loadPlanSeq(f.pdf()), (std::pair<int64_t, int64_t>(2, 1)));
    EXPECT_EQ(loadPlanPomieszczenieSeq(f.pdf()), 1);
}

TEST(PlanJson, OdczytNotatkiWedlugRegul)
{
    struct Przypadek {
        const char* json;
        bool poprawny;
    };
    // Required: integral "id", integral "page", numeric "x" and "y", string "text"; optional
    // fields may be null but, when given, must have their own type, so a numeric "photo" or a
    // fractional "ts" is refused, and so is a non-object.
    const Przypadek przypadki[] = {
        {R"({"id":1,"page":1,"x":1,"y":2,"text":""})", true},
        {R"({"id":1.0,"page":1,"x":1,"y":2,"text":""})", false},
        {R"({"id":1,"page":"1","x":1,"y":2,"text":""})", false},
        {R"({"id":1,"page":1,"x":"1","y":2,"text":""})", false},
        {R"({"id":1,"page":1,"x":1,"y":2})", false},
        {R"({"id":1,"page":1,"x":1,"y":2,"text":5})", false},
        {R"({"id":1,"page":1,"x":1,"y":2,"text":"","photo":5})", false},
        {R"({"id":1,"page":1,"x":1,"y":2,"text":"","ts":1.5})", false},
        {R"({"id":1,"page":1,"x":1,"y":2,"text":"","photo":null,"audioMs":null})", true},
        {R"([1])", false},
    };
    for (const auto& p : przypadki) {
        if (p.poprawny)
            EXPECT_NO_THROW(Note::fromJson(parseJson(p.json))) << p.json;
        else
            EXPECT_THROW(Note::fromJson(parseJson(p.json)), BladRekordu) << p.json;
    }
    const Note n = Note::fromJson(parseJson(
        R"({"id":77,"page":3,"x":1,"y":2,"text":"#ROZ_1.2= a","audioMs":1500.9,"icon":2.7,"rgb":255.2,"oog":"7","nr":4.9})"));
    EXPECT_EQ(n.ts, 77);
    EXPECT_EQ(n.nr, 4);
    EXPECT_EQ(n.audioMs, 1500);
    EXPECT_EQ(n.icon, 2);
    EXPECT_EQ(n.rgb, 255);
    EXPECT_EQ(n.oog, QStringLiteral("007"));
    EXPECT_EQ(n.text, QStringLiteral("#ROZ_012= a"));
    // An "oog" with no digits is kept as it is.
    EXPECT_EQ(Note::fromJson(parseJson(R"({"id":1,"page":1,"x":1,"y":2,"text":"","oog":"abc"})")).oog,
              QStringLiteral("abc"));
}

TEST(PlanJson, SzybkiZapisRekordowDajeTenSamTekst)
{
    // Edge values for number writing: empty pts, a negative id, 1e21, -0.0, 1.5e-7, a long
    // fraction, color -1, and 9007199254740993, 2^53+1, which a double cannot hold, so the id must
    // be written as an exact integer.
    const Stroke rysunki[] = {
        {1, 1, {}, 0, 1, {}},
        {-3, 2, {1e21, -0.0, 1.5e-7, 595.2755905511812}, 0xFFFFFFFF, 0.25, QStringLiteral("\"cudzysłów\"\n")},
        {9007199254740993LL, 7, {100, 200}, -1, 3, QStringLiteral("odcinek")},
    };
    for (const Stroke& s : rysunki) {
        std::string szybki;
        s.dopiszJson(szybki);
        EXPECT_EQ(szybki, zapiszJson(s.toJson()));
    }
    Note pelna = notatka(-5, 0, 7);
    // Backslash, quote, a control character, a tab, a non-ASCII sign and a character outside the
    // BMP, which a QString holds as a surrogate pair, must all be escaped and encoded as the
    // general writer does.
    pelna.text = QStringLiteral("a\\b\"c\u0001\t\u20ac") + QString::fromUcs4(U"\U0001F600");
    pelna.photo = QStringLiteral("f.jpg");
    pelna.photoTs = -1;
    pelna.audio = QString();
    pelna.audioMs = 0;
    pelna.wideo = QStringLiteral("w.mp4");
    pelna.icon = -2;
    pelna.rgb = 0xFFFFFF;
    pelna.oog = QStringLiteral("007");
    pelna.x = -1e-300;
    for (const Note& n : {notatka(1, 2, 3), pelna}) {
        std::string szybki;
        n.dopiszJson(szybki);
        EXPECT_EQ(szybki, zapiszJson(n.toJson()));
    }
    const Pomieszczenie pomieszczenia[] = {
        Pomieszczenie(1, 1, {}, QString(), 0),
        Pomieszczenie(-2, 3, {0.5, 1e22}, QStringLiteral("0.1 \"Hol\""), 0x123456, 99,
                      ParametryPomieszczenia{{QStringLiteral("E [lx]"), QStringLiteral("500")},
                                             {QStringLiteral("E [lx]"), QStringLiteral("zapis\ndwa")}}),
    };
    for (const Pomieszczenie& p : pomieszczenia) {
        std::string szybki;
        p.dopiszJson(szybki);
        EXPECT_EQ(szybki, zapiszJson(p.toJson()));
    }
}

TEST(PlanJson, OdczytRysunkuIPomieszczenia)
{
    // A missing id reads as 0 and page 2.9 as 2; a color above the 32-bit signed range must
    // survive.
    const Stroke s = Stroke::fromJson(parseJson(R"({"page":2.9,"pts":[1,2.5],"color":4278190080,"width":3})"));
    EXPECT_EQ(s.id, 0);
    EXPECT_EQ(s.page, 2);
    EXPECT_EQ(s.color, 4278190080LL);
    EXPECT_EQ(s.pts, (std::vector<double>{1.0, 2.5}));
    EXPECT_TRUE(s.nazwa.isEmpty());
    // A string among the points, or a missing "color", refuses the stroke.
    EXPECT_THROW(Stroke::fromJson(parseJson(R"({"page":1,"pts":[1,"2"],"color":1,"width":3})")), BladRekordu);
    EXPECT_THROW(Stroke::fromJson(parseJson(R"({"page":1,"pts":[1,2],"width":3})")), BladRekordu);

    struct Kolor {
        const char* parametry;
        int rgb;
    };
    // With an "Hp" parameter, written with a decimal comma, the room color follows from it and the
    // stored rgb 1193046 (0x123456) is ignored; without "Hp", or when "parametry" is not an
    // object, the stored rgb stays.
    const Kolor kolory[] = {
        {R"({"Hp":"0,85"})", 0x7E57C2},
        {R"({"Hp":"1"})", 0x2E7D32},
        {R"({"Hp":"0,5"})", 0xE53935},
        {R"({"E":"500"})", 0x123456},
        {"[]", 0x123456},
    };
    for (const auto& k : kolory) {
        const std::string j = std::string(R"({"id":4,"page":1,"pts":[0,0,1,1],"rgb":1193046,"parametry":)") +
                              k.parametry + "}";
        EXPECT_EQ(Pomieszczenie::fromJson(parseJson(j)).rgb, k.rgb) << j;
    }
    const Pomieszczenie p = Pomieszczenie::fromJson(
        parseJson(R"({"id":9.7,"page":1,"pts":[],"oznaczenie":12,"parametry":{"E":500,"k":0.5}})"));
    EXPECT_EQ(p.id, 9);
    EXPECT_EQ(p.ts, 9);
    EXPECT_EQ(p.rgb, 0x1565C0);
    EXPECT_EQ(p.oznaczenie, QStringLiteral("12"));
    EXPECT_EQ(p.parametry, (ParametryPomieszczenia{{QStringLiteral("E"), QStringLiteral("500")},
                                                   {QStringLiteral("k"), QStringLiteral("0.5")}}));
    // A room without "page" is refused.
    EXPECT_THROW(Pomieszczenie::fromJson(parseJson(R"({"id":1,"pts":[]})")), BladRekordu);
    EXPECT_FALSE(p.toJson().find("parametry") == nullptr);
    // toJson writes "parametry" only when the room has them.
    EXPECT_EQ(Pomieszczenie(1, 1, {}, {}, 1).toJson().find("parametry"), nullptr);
}

// The cases a plan JSON file meets when its plan is opened.
TEST(PlanJson, OtwarciePlanuTabelaPrzypadkow)
{
    struct Przypadek {
        const char* nazwa;
        const char* plik;
        const char* oczekiwanyZapis;   // expected file afterwards; nullptr: unchanged
        std::vector<int64_t> numery;   // note numbers after opening
        std::vector<int64_t> rysunki;  // stroke ids after opening
    };
    const std::string sha(64, 'b');
    const Przypadek przypadki[] = {
        {"najstarsza postać: goła lista notatek",
         R"([{"id":1,"nr":3,"page":1,"x":1,"y":1,"text":"a"},{"id":2,"nr":5,"page":1,"x":2,"y":2,"text":"b"}])",
         R"({"licznik":{"notatka":5,"rysunek":0,"kody":{}},"notatki":[)"
         R"({"id":1,"nr":3,"page":1,"x":1.0,"y":1.0,"text":"a","photo":null,"ts":1,"photoTs":null,"audio":null,"audioMs":null},)"
         R"({"id":2,"nr":5,"page":1,"x":2.0,"y":2.0,"text":"b","photo":null,"ts":2,"photoTs":null,"audio":null,"audioMs":null}],)"
         R"("rysunki":[],"pomieszczenia":[],"sha256_pdf":"SUMA"})",
         {3, 5},
         {}},
        {"notatki bez numeru numerowane według ts",
         R"({"licznik":{"notatka":4},"notatki":[{"id":1,"page":1,"x":0,"y":0,"text":"","ts":300},)"
         R"({"id":2,"page":1,"x":0,"y":0,"text":"","ts":100},{"id":3,"page":1,"x":0,"y":0,"text":"","ts":200}]})",
         nullptr,
         {7, 5, 6},
         {}},
        {"rysunki bez id",
         R"({"licznik":{"rysunek":2},"rysunki":[{"id":0,"page":1,"pts":[],"color":1,"width":1},)"
         R"({"id":5,"page":1,"pts":[],"color":1,"width":1},{"page":1,"pts":[],"color":1,"width":1}]})",
         nullptr,
         {},
         {3, 5, 6}},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        FolderPlanu f;
        f.pdfPlanu();
        f.zapisz(QStringLiteral("zalaczniki/plan.json"), p.plik);
        const OtwartyPlan o = otworzDanePlanu(f.pdf());
        std::vector<int64_t> numery, rysunki;
        for (const Note& n : o.dane.notes)
            numery.push_back(n.nr);
        for (const Stroke& s : o.dane.strokes)
            rysunki.push_back(s.id);
        EXPECT_EQ(numery, p.numery);
        EXPECT_EQ(rysunki, p.rysunki);
        // Every case changes something on opening, so every one must save.
        EXPECT_TRUE(o.zapisano);
        const Json po = jsonPliku(f);
        if (p.oczekiwanyZapis) {
            std::string oczekiwany = p.oczekiwanyZapis;
            oczekiwany.replace(oczekiwany.find("SUMA"), 4, o.sumaPliku->toStdString());
            EXPECT_EQ(zapiszJson(po), oczekiwany);
        }
        // After opening, the saved counters are the largest note number and stroke id, or 0 for an
        // empty list.
        EXPECT_EQ(loadPlanSeq(f.pdf()).first, numery.empty() ? 0 : *std::max_element(numery.begin(), numery.end()));
        EXPECT_EQ(loadPlanSeq(f.pdf()).second,
                  rysunki.empty() ? 0 : *std::max_element(rysunki.begin(), rysunki.end()));
        EXPECT_EQ(loadPlanShaPdf(f.pdf()), o.sumaPliku);
    }
}

TEST(PlanJson, OtwarcieBezZmianNicNieZapisuje)
{
    FolderPlanu f;
    f.pdfPlanu();
    // The stored checksum "c"*64 does not match the pdf, yet nothing else needs migrating.
    const QByteArray plik = R"({"licznik":{"notatka":1,"rysunek":0,"kody":{}},"notatki":[{"id":1,"nr":1,"page":1,"x":1,"y":1,"text":""}],"sha256_pdf":")" +
                            QByteArray(64, 'c') + "\"}";
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), plik);
    const OtwartyPlan o = otworzDanePlanu(f.pdf());
    // A checksum that differs from the pdf does not alone make opening save; the file keeps its
    // bytes.
    EXPECT_FALSE(o.zapisano);
    EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")), plik);
    EXPECT_NE(o.sumaZapisana, o.sumaPliku);
}

TEST(PlanJson, ObrotStronOdczytywanyWedlugRegul)
{
    FolderPlanu f;
    f.zapisz(QStringLiteral("zalaczniki/plan.json"),
             R"({"obrot":{"1":90,"x":180,"2":-90,"3":360,"0":90,"4":null,"5":450.7,"6":"90"}})");
    // Kept: page 1 at 90, -90 as 270, 450.7 as 90; dropped: a non-numeric key, page 0, 360, null
    // and the string "90".
    EXPECT_EQ(loadPlanObrot(f.pdf()), (ObrotStron{{1, 90}, {2, 270}, {5, 90}}));
}

TEST(PlanJson, ZapisZachowujeWartosciKtorychNiePodano)
{
    struct Przypadek {
        const char* nazwa;
        std::optional<QString> kod;
        OpcjeZapisuPlanu opcje;
        const char* oczekiwanyLicznikKod;  // nullptr: no "kod"
        std::optional<double> skala;
        std::optional<QString> suma;
        ObrotStron obrot;
    };
    const QString stara = QString(64, u'e');
    // The file starts with kod "ROZ", scale 12.5, rotation {1:90} and a stored checksum. Only a
    // value passed to the save replaces its counterpart; std::nullopt keeps the old one. An empty
    // code removes "kod", a scale of 0 reads back as absent, and an invalid checksum is ignored. A
    // valid upper-case one is saved lower-cased.
    const Przypadek przypadki[] = {
        {"nic nie podano", std::nullopt, {}, "ROZ", 12.5, stara, {{1, 90}}},
        {"pusty kod to nie brak kodu", QString(), {}, nullptr, 12.5, stara, {{1, 90}}},
        {"skala 0 podana wprost", std::nullopt, {std::nullopt, std::nullopt, 0.0}, "ROZ", std::nullopt, stara, {{1, 90}}},
        {"pusty obrót podany wprost", std::nullopt, {ObrotStron{}, std::nullopt, std::nullopt}, "ROZ", 12.5, stara, {}},
        {"zła suma nie zastępuje starej", std::nullopt, {std::nullopt, QStringLiteral("xyz"), std::nullopt}, "ROZ",
         12.5, stara, {{1, 90}}},
        {"nowa suma", std::nullopt, {std::nullopt, QString(64, u'F'), std::nullopt}, "ROZ", 12.5, QString(64, u'f'),
         {{1, 90}}},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        FolderPlanu f;
        f.zapisz(QStringLiteral("zalaczniki/plan.json"),
                 R"({"licznik":{"kod":"ROZ"},"skala_pt_na_metr":12.5,"obrot":{"1":90},"sha256_pdf":")" +
                     stara.toLatin1() + "\"}");
        savePlanJson(f.pdf(), {}, {}, 0, 0, p.kod, {}, {}, 0, p.opcje);
        const Json j = jsonPliku(f);
        const Json* kod = j.find("licznik")->find("kod");
        if (p.oczekiwanyLicznikKod)
            EXPECT_EQ(kod ? kod->str() : "", p.oczekiwanyLicznikKod);
        else
            EXPECT_EQ(kod, nullptr);
        EXPECT_EQ(loadPlanSkalaPtNaMetr(f.pdf()), p.skala);
        EXPECT_EQ(loadPlanShaPdf(f.pdf()), p.suma);
        EXPECT_EQ(loadPlanObrot(f.pdf()), p.obrot);
        // "kod" comes after "kody", and with room counter 0 no "pomieszczenie" key is written.
        EXPECT_EQ(klucze(*j.find("licznik")), p.oczekiwanyLicznikKod ? "notatka,rysunek,kody,kod" : "notatka,rysunek,kody");
    }
}

TEST(PlanJson, SumaPdfWielkoscLiterIDlugosc)
{
    const struct {
        std::string zapisana;
        std::optional<QString> odczytana;
    } przypadki[] = {
        {std::string(64, 'A'), QString(64, u'a')},
        {" " + std::string(64, 'd') + " ", QString(64, u'd')},
        {std::string(63, 'a'), std::nullopt},
        {std::string(64, 'g'), std::nullopt},
    };
    for (const auto& p : przypadki) {
        FolderPlanu f;
        f.zapisz(QStringLiteral("zalaczniki/plan.json"), QByteArray::fromStdString(R"({"sha256_pdf":")" + p.zapisana + "\"}"));
        EXPECT_EQ(loadPlanShaPdf(f.pdf()), p.odczytana) << p.zapisana;
    }
}

TEST(PlanJson, StareLicznikiInstalacjiScalaneIPomijaneWZapisie)
{
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz(QStringLiteral("zalaczniki/plan.json"),
             R"({"licznik":{"notatka":0,"kody":{},"instalacje":{"Oświetlenie ogólne":4,"___":9,"ROZ":0}},)"
             R"("notatki":[{"id":1,"nr":1,"page":1,"x":0,"y":0,"text":"#IZO_12 = x"}]})");
    const OtwartyPlan o = otworzDanePlanu(f.pdf());
    // Old "instalacje" names are folded into code keys ("Oświetlenie ogólne" to
    // OSWIETLENIE_OGOLNE); "___" and the zero ROZ drop out, and the tag "#IZO_12" gives IZO 13.
    EXPECT_EQ(o.kody.liczniki, (LicznikiKodow{{QStringLiteral("OSWIETLENIE_OGOLNE"), 4}, {QStringLiteral("IZO"), 13}}));
    ASSERT_TRUE(o.zapisano);
    const Json j = jsonPliku(f);
    EXPECT_EQ(j.find("licznik")->find("instalacje"), nullptr);
    // The saved file no longer has "instalacje"; its counters live in "kody", written in the order
    // IZO, OSWIETLENIE_OGOLNE.
    EXPECT_EQ(zapiszJson(*j.find("licznik")->find("kody")), R"({"IZO":13,"OSWIETLENIE_OGOLNE":4})");
}

TEST(PlanJson, LicznikiZRecznieEdytowanegoPliku)
{
    FolderPlanu f;
    f.zapisz(QStringLiteral("zalaczniki/plan.json"),
             R"({"licznik":{"notatka":"12","rysunek":3.9,"pomieszczenie":[],"kody":{"A":2.5,"B":-1,"C":"x","D":"4"},"kod":"  "}})");
    EXPECT_EQ(loadPlanSeq(f.pdf()), (std::pair<int64_t, int64_t>(12, 3)));
    EXPECT_EQ(loadPlanPomieszczenieSeq(f.pdf()), 0);
    EXPECT_EQ(loadPlanKody(f.pdf()), (LicznikiKodow{{QStringLiteral("A"), 2}, {QStringLiteral("D"), 4}}));
    EXPECT_EQ(loadPlanKodOstatni(f.pdf()), std::nullopt);
    // A "licznik" that is not an object gives zero counters and no codes.
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), R"({"licznik":[1,2]})");
    EXPECT_EQ(loadPlanSeq(f.pdf()), (std::pair<int64_t, int64_t>(0, 0)));
    EXPECT_TRUE(loadPlanKody(f.pdf()).isEmpty());
}

TEST(PlanJson, BrakPlikuDajePusteWartosci)
{
    // No plan file at all: every loader returns empty or absent values instead of throwing.
    FolderPlanu f;
    EXPECT_TRUE(loadPlanNotes(f.pdf()).isEmpty());
    EXPECT_TRUE(loadPlanStrokes(f.pdf()).isEmpty());
    EXPECT_EQ(loadPlanSeq(f.pdf()), (std::pair<int64_t, int64_t>(0, 0)));
    EXPECT_FALSE(loadPlanSkalaPtNaMetr(f.pdf()));
    EXPECT_FALSE(loadPlanShaPdf(f.pdf()));
    EXPECT_FALSE(loadPlanKodOstatni(f.pdf()));
}

// A damaged stroke or room costs only itself: the rest of its list is read, survives the save
// that opening the plan makes, and the log names what was left out.
TEST(PlanJson, UszkodzonyRekordPomijanyResztaListyZostaje)
{
    QFile fixture(QStringLiteral(KELVARO_TEST_DATA "/plan/uszkodzony_rysunek_i_pomieszczenie.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), fixture.readAll());

    auto idRysunkow = [&] {
        std::vector<int64_t> id;
        for (const Stroke& s : loadPlanStrokes(f.pdf()))
            id.push_back(s.id);
        return id;
    };
    auto idPomieszczen = [&] {
        std::vector<int64_t> id;
        for (const Pomieszczenie& p : loadPlanPomieszczenia(f.pdf()))
            id.push_back(p.id);
        return id;
    };
    EXPECT_EQ(idRysunkow(), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(idPomieszczen(), (std::vector<int64_t>{1, 3}));
    const QStringList log = Dziennik::ostatnie();
    // A matching log line must contain the message start, the plan file's path and the record's
    // number with its reason.
    auto jest = [&](const QString& poczatek, const QString& nr) {
        return std::any_of(log.begin(), log.end(), [&](const QString& l) {
            return l.contains(poczatek) && l.contains(f.json()) && l.contains(nr);
        });
    };
    EXPECT_TRUE(jest(QStringLiteral("[UWAGA] PLAN pominięto uszkodzony rysunek"), QStringLiteral("nr 2: brak pola \"color\"")));
    EXPECT_TRUE(jest(QStringLiteral("[UWAGA] PLAN pominięto uszkodzone pomieszczenie"), QStringLiteral("nr 2: zły typ pola \"pts\"")));

    // No checksum stored: opening saves at once, and that save must keep the readable records.
    const OtwartyPlan o = otworzDanePlanu(f.pdf());
    ASSERT_TRUE(o.zapisano);
    EXPECT_EQ(o.dane.notes.size(), 1);
    EXPECT_EQ(idRysunkow(), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(idPomieszczen(), (std::vector<int64_t>{1, 3}));
    // The save made on opening keeps each readable stroke's fields, including the second stroke's
    // name.
    EXPECT_EQ(loadPlanStrokes(f.pdf())[1].nazwa, QStringLiteral("Ściana"));
}

// Hostile and damaged files: every loader survives; the notes loader refuses, the file stays.
TEST(PlanJson, UszkodzonyPlikNieJestCzytanyJakoPustyPlan)
{
    // 100000 open brackets nest far deeper than any plan.
    const QByteArray gleboko(100000, '[');
    // Empty and blank files, deep nesting, NaN, a number past the double range, bad UTF-8, a
    // string id, "notatki" as an object, a number in the list, top-level scalars and a cut-off
    // object.
    const QByteArray przypadki[] = {
        "",
        "   ",
        gleboko,
        "{\"notatki\":[{\"id\":1,\"page\":1,\"x\":NaN,\"y\":0,\"text\":\"\"}]}",
        "{\"notatki\":[{\"id\":1,\"page\":1,\"x\":1e999,\"y\":0,\"text\":\"\"}]}",
        "{\"notatki\":[{\"id\":1,\"page\":1,\"x\":0,\"y\":0,\"text\":\"\xC3\x28\"}]}",
        "{\"notatki\":[{\"id\":\"1\",\"page\":1,\"x\":0,\"y\":0,\"text\":\"\"}]}",
        "{\"notatki\":{\"id\":1}}",
        "{\"notatki\":[5]}",
        "42",
        "\"tekst\"",
        "{\"notatki\":[]",
    };
    for (const QByteArray& tresc : przypadki) {
        SCOPED_TRACE(tresc.left(60).toStdString());
        FolderPlanu f;
        f.pdfPlanu();
        f.zapisz(QStringLiteral("zalaczniki/plan.json"), tresc);
        // Only the notes loader and opening throw; the other loaders return empty values, so a
        // damaged file is never taken for an empty plan.
        EXPECT_THROW(loadPlanNotes(f.pdf()), BladPlanu);
        EXPECT_THROW(otworzDanePlanu(f.pdf()), BladPlanu);
        EXPECT_TRUE(loadPlanStrokes(f.pdf()).isEmpty());
        EXPECT_TRUE(loadPlanPomieszczenia(f.pdf()).isEmpty());
        EXPECT_EQ(loadPlanSeq(f.pdf()), (std::pair<int64_t, int64_t>(0, 0)));
        EXPECT_TRUE(loadPlanObrot(f.pdf()).isEmpty());
        EXPECT_TRUE(loadPlanKody(f.pdf()).isEmpty());
        EXPECT_FALSE(loadPlanSkalaPtNaMetr(f.pdf()));
        EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")), tresc);
        EXPECT_TRUE(f.tymczasowe(QStringLiteral("zalaczniki")).isEmpty());
    }
}

TEST(PlanJson, PlikPonadLimitOdrzucanyPrzedCzytaniem)
{
    FolderPlanu f;
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), "{\"notatki\":[]}");
    QFile plik(f.json());
    // The size limit is checked before reading, and the oversized file is neither truncated nor
    // replaced.
    ASSERT_TRUE(plik.resize(200LL * 1024 * 1024));  // sparse: no 200 MB written
    EXPECT_THROW(loadPlanNotes(f.pdf()), BladPlanu);
    EXPECT_TRUE(loadPlanStrokes(f.pdf()).isEmpty());
    EXPECT_EQ(QFileInfo(f.json()).size(), 200LL * 1024 * 1024);
}

TEST(PlanJson, FolderZamiastPlikuPlanu)
{
    FolderPlanu f;
    // A directory stands where the plan file belongs: reads give nothing, the save throws, and the
    // directory stays.
    QDir().mkpath(f.json());
    EXPECT_TRUE(loadPlanNotes(f.pdf()).isEmpty());
    EXPECT_TRUE(loadPlanStrokes(f.pdf()).isEmpty());
    EXPECT_THROW(savePlanJson(f.pdf(), {}, {}, 0, 0, std::nullopt, {}, {}, 0), std::runtime_error);
    EXPECT_TRUE(QFileInfo(f.json()).isDir());
}

TEST(PlanJson, NumeracjaPomieszczen)
{
    QList<Pomieszczenie> p{Pomieszczenie(0, 1, {}, {}, 1), Pomieszczenie(7, 1, {}, {}, 1), Pomieszczenie(-2, 1, {}, {}, 1)};
    // Counter 3: id 0 becomes 4, 7 stays, -2 becomes 8 as one past the largest so far, and 8 is
    // returned as the new counter.
    EXPECT_EQ(migratePlanPomieszczenia(p, 3), 8);
    EXPECT_EQ(p[0].id, 4);
    EXPECT_EQ(p[2].id, 8);
}

} // namespace

namespace {

// The plan screen keeps its document in memory: before it writes, it takes in what another writer
// saved meanwhile, brings back what that writer deleted (and says so), and keeps what it cannot
// read, byte for byte.
TEST(PlanJson, ZapisEkranuScalaZmianyInnegoZapisuINieczytelneRekordy)
{
    QFile fixture(QStringLiteral(KELVARO_TEST_DATA "/plan/uszkodzony_rysunek_i_pomieszczenie.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), fixture.readAll());
    const QByteArray zlyRysunek = R"({"id":2,"page":1,"pts":[5.0,6.0],"width":2.0})";
    OtwartyPlan ekran = otworzDanePlanu(f.pdf());
    // The fixture stores no checksum, so opening saves; that save must keep the unreadable stroke.
    ASSERT_TRUE(ekran.zapisano);
    EXPECT_TRUE(f.czytaj(QStringLiteral("zalaczniki/plan.json")).contains(zlyRysunek));

    // Nothing changed beside it: a save merges nothing.
    ekran.dane.strokes.append(Stroke{4, 1, {1, 1}, 1, 1, {}});
    // przejete counts records taken from the file; with no other save in between it is 0.
    EXPECT_EQ(zapiszOtwartyPlan(f.pdf(), ekran).przejete, 0);

    // Another writer deletes the note and room 1 and adds a note of its own.
    {
        // The other writer replaces the notes with note 42 and drops room 1, the first in the
        // list.
        OtwartyPlan inny = otworzDanePlanu(f.pdf());
        inny.dane.notes = {notatka(42, 2, 42)};
        inny.dane.pomieszczenia.removeFirst();
        zapiszOtwartyPlan(f.pdf(), inny);
    }
    ekran.dane.strokes.append(Stroke{5, 1, {2, 2}, 1, 1, {}});
    const ZapisOtwartegoPlanu z = zapiszOtwartyPlan(f.pdf(), ekran);
    EXPECT_TRUE(z.plikZmienionyObok);
    // One record taken (note 42) and two brought back (the deleted note and room 1).
    EXPECT_EQ(z.przejete, 1);
    EXPECT_EQ(z.przywrocone, 2);
    const PlanDokument d = wczytajPlan(f.pdf());
    std::vector<int64_t> notatki, rysunki, pokoje;
    for (const Note& n : d.notes)
        notatki.push_back(n.id);
    for (const Stroke& s : d.strokes)
        rysunki.push_back(s.id);
    for (const Pomieszczenie& p : d.pomieszczenia)
        pokoje.push_back(p.id);
    EXPECT_EQ(notatki, (std::vector<int64_t>{1700000000000, 42}));
    // Strokes 4 and 5 from both screen saves sit after the readable strokes 1 and 3.
    EXPECT_EQ(rysunki, (std::vector<int64_t>{1, 3, 4, 5}));
    EXPECT_EQ(pokoje, (std::vector<int64_t>{1, 3}));
    // The screen's in-memory document also gains the other writer's note.
    EXPECT_EQ(ekran.dane.notes.size(), 2);
    const QByteArray tekst = f.czytaj(QStringLiteral("zalaczniki/plan.json"));
    // Each unreadable record stays exactly once through these repeated saves.
    EXPECT_EQ(tekst.count(zlyRysunek), 1);
    EXPECT_EQ(tekst.count(R"({"id":2,"page":1,"pts":[0.0,"x",10.0,0.0],"oznaczenie":"0.02 Kuchnia","rgb":1402304,"ts":2})"), 1);
    const QStringList log = Dziennik::ostatnie();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& l) {
        return l.contains(QStringLiteral("PLAN zapis: wraca rekord usunięty w innym zapisie: notatka id 1700000000000"));
    }));
    // The save leaves no lock file behind.
    EXPECT_FALSE(f.jest(QStringLiteral("zalaczniki/plan.json.lock")));
}

} // namespace
