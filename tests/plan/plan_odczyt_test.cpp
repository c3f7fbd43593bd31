/*
 * Checks that odczytajPlanJson, which fills records member by member, gives the same notes,
 * strokes and rooms as parseJson followed by each record's fromJson. It also checks that it
 * rejects the same malformed number lists with BladJson, and that real and generated plans write
 * back to identical bytes. The first test builds one plan text from three case lists and takes its
 * expected results from the tree path. losowyDouble and losowyTekst supply edge-case numbers and
 * texts from one seeded generator, so the generated plan is the same on every run.
 */
#include "app/model/json_czytnik.h"
#include "app/model/kody.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_odczyt.h"

#include "plan_test_pomoc.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Views the array's bytes without copying, so the QByteArray must outlive every use of the view.
// In PlanPrzykladowyWracaBezZmian, bajty stays alive across both readers.
std::string_view widok(const QByteArray& b)
{
    return std::string_view(b.constData(), static_cast<size_t>(b.size()));
}

// The reader that fills records member by member must give what the record rules give on the
// tree of the same text: members it skips, duplicates, "pts" read apart, records that are no object.
TEST(PlanOdczyt, RekordyCzytaneWprostJakZDrzewa)
{
    // Records that Stroke::fromJson rejects with BladRekordu are counted below rather than named
    // one by one. The list mixes accepted records with duplicate keys, nested or non-numeric
    // points, missing members and values that are no object at all. It includes 1.0e-400, which
    // underflows and is accepted, while ZlePunktyOdrzucone shows 1e400 overflowing and being
    // refused.
    const std::vector<std::string> rysunki = {
        R"({"page":1,"pts":[1,2.5,-0.0,1e-7],"color":4278190080,"width":3})",
        R"({"page":1,"pts":[1,"x"],"pts":[1,2],"color":1,"width":1})",
        R"({"page":1,"pts":[1,2],"pts":"x","color":1,"width":1})",
        R"({"page":1,"pts":[1,2],"pts":null,"color":1,"width":1})",
        R"({"page":1,"pts":[[1],2],"color":1,"width":1})",
        R"({"page":"x","page":2,"pts":[],"color":1,"width":1,"id":7.9,"nazwa":"a\"b"})",
        R"({"page":2,"pts":[],"color":1,"width":1,"id":"5"})",
        R"({"inne":{"pts":[1,{"page":"x"}],"a":[[[]]]},"page":1,"pts":[3,4],"color":1.9,"width":1})",
        R"({"page":1,"color":1,"width":1})",
        R"({"page":1,"pts":{},"color":1,"width":1})",
        R"({"page":1,"pts":[1,2],"color":1,"width":1,"nazwa":null})",
        R"({"page":1,"pts":[1,2],"color":1,"width":1,"nazwa":5})",
        // Numbers in every form, spaces between them, a list that stops being numbers midway.
        R"({"page":1,"pts":[ 1 , -2.5e3 ,3E+2,0,-0,12345678901234567890,1.0e-400,)"
        "\n\t1.5 ],\"color\":1,\"width\":1}",
        R"({"page":1,"pts":[1,-0.000001,0.1,123456.78901234567,-9007199254740993],"color":1,"width":1})",
        R"({"page":1,"pts":[1,-3,"x",4],"color":1,"width":1})",
        R"({"page":1,"pts":[1,2,[3,4],5],"color":1,"width":1})",
        R"({"page":1,"pts":[1,true],"color":1,"width":1})",
        "5", "[]", "null", R"("rysunek")", "{}",
    };
    // Rooms come through the same compare-with-the-tree path as strokes, with rejections counted.
    // The list includes duplicate members inside parametry and non-object entries such as "[1]"
    // and "true".
    const std::vector<std::string> pomieszczenia = {
        R"({"id":4,"page":1,"pts":[0,0,1,1],"rgb":1193046,"parametry":{"Hp":"0,85"}})",
        R"({"id":9.7,"page":1,"pts":[],"oznaczenie":12,"parametry":{"E":500,"k":0.5,"E":[1,{"a":null}]}})",
        R"({"id":1,"page":1,"pts":[1,"2"],"pts":[1,2],"oznaczenie":{"a":1},"ts":5.5})",
        R"({"id":1,"page":"1","pts":[]})",
        R"({"id":1,"pts":[]})",
        R"({"id":1,"page":1,"pts":[],"parametry":[1,2],"rgb":"x"})",
        "[1]", "true",
    };
    // Every note here must convert, since bladNotatek is expected empty. NotatkiZDuplikatemKlucza
    // shows that one failing note would set the error and drop the whole list.
    const std::vector<std::string> notatki = {
        R"({"id":1,"page":1,"x":1,"y":2,"text":"#ROZ_1.2= a","audioMs":1500.9,"icon":2.7,"rgb":255.2,"oog":"7","nr":4.9})",
        R"({"id":2,"nr":2,"page":1,"x":1.5,"y":-2,"text":"a\u0105\n","photo":"p.jpg","ts":9,"photoTs":10,"audio":null,"audioMs":null,"wideo":"w.mp4","x":3,"inne":[{"id":"x"}]})",
        R"({"id":"3","id":3,"page":1,"x":0,"y":0,"text":""})",
    };

    // The lists are joined with commas into one top-level object. licznik.notatka is 3 so that the
    // reader's licznikNotatek can be checked against it.
    std::string tekst = R"({"licznik":{"notatka":3},"notatki":[)";
    for (size_t i = 0; i < notatki.size(); ++i)
        tekst += (i ? "," : "") + notatki[i];
    tekst += R"(],"rysunki":[)";
    for (size_t i = 0; i < rysunki.size(); ++i)
        tekst += (i ? "," : "") + rysunki[i];
    tekst += R"(],"pomieszczenia":[)";
    for (size_t i = 0; i < pomieszczenia.size(); ++i)
        tekst += (i ? "," : "") + pomieszczenia[i];
    tekst += "]}";

    // Notes are not wrapped in try, because a BladRekordu here would end the test at once.
    QList<Note> oczekiwaneNotatki;
    for (const std::string& n : notatki)
        oczekiwaneNotatki.append(Note::fromJson(parseJson(n)));
    QList<Stroke> oczekiwaneRysunki;
    // This count must equal pominieteRysunki.size(); a stroke the direct reader skipped but the
    // tree path accepted would show up in both checks.
    int zleRysunki = 0;
    for (const std::string& r : rysunki) {
        try {
            oczekiwaneRysunki.append(Stroke::fromJson(parseJson(r)));
        } catch (const BladRekordu&) {
            ++zleRysunki;
        }
    }
    QList<Pomieszczenie> oczekiwanePomieszczenia;
    int zlePomieszczenia = 0;
    for (const std::string& p : pomieszczenia) {
        try {
            oczekiwanePomieszczenia.append(Pomieszczenie::fromJson(parseJson(p)));
        } catch (const BladRekordu&) {
            ++zlePomieszczenia;
        }
    }

    const OdczytanyPlan o = odczytajPlanJson(tekst);
    EXPECT_FALSE(o.bladNotatek);
    EXPECT_EQ(o.dane.notes, oczekiwaneNotatki);
    EXPECT_EQ(o.dane.strokes, oczekiwaneRysunki);
    EXPECT_EQ(o.dane.pomieszczenia, oczekiwanePomieszczenia);
    EXPECT_EQ(o.pominieteRysunki.size(), zleRysunki);
    EXPECT_EQ(o.pominietePomieszczenia.size(), zlePomieszczenia);
    // These bounds guard the case table itself: at least six strokes rejected and at least five
    // accepted, so both outcomes are exercised.
    EXPECT_GT(zleRysunki, 5);
    EXPECT_GT(oczekiwaneRysunki.size(), 4);
    EXPECT_EQ(o.dane.licznikNotatek, 3);
}

// A note that does not convert stops the notes (the plan must not open), unless a later
// "notatki" replaces the list, as the last of duplicate keys wins.
TEST(PlanOdczyt, NotatkiZDuplikatemKlucza)
{
    // blad says whether bladNotatek must hold a value; notatek is the number of notes expected to
    // be read.
    const struct {
        const char* tekst;
        bool blad;
        qsizetype notatek;
    } przypadki[] = {
        {R"({"notatki":[{"id":1,"page":1,"x":0,"y":0,"text":""},{"id":2}]})", true, 0},
        {R"({"notatki":[{"id":2}],"notatki":[{"id":1,"page":1,"x":0,"y":0,"text":""}]})", false, 1},
        {R"({"notatki":[{"id":2}],"notatki":null})", false, 0},
        {R"({"notatki":[],"notatki":{"id":1}})", true, 0},
        {R"([{"id":1,"page":1,"x":0,"y":0,"text":""},{"id":2,"page":1,"x":0,"y":0,"text":""}])", false, 2},
        {R"("x")", true, 0},
    };
    // The cases, in order: the second note is incomplete, so no notes are kept at all. A later
    // valid list replaces a bad one. A later null replaces it with nothing and no error. An object
    // in place of the list is an error. A top-level array is read as the notes list. A top-level
    // string is an error.
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.tekst);
        const OdczytanyPlan o = odczytajPlanJson(p.tekst);
        EXPECT_EQ(o.bladNotatek.has_value(), p.blad);
        EXPECT_EQ(o.dane.notes.size(), p.notatek);
    }
    // Damaged JSON after a bad note is still reported as damaged JSON.
    EXPECT_THROW(odczytajPlanJson(R"({"notatki":[{"id":2}],"x":[1,})"), BladJson);
}

// A list of points the tree reader refuses is refused the same way by the record reader.
TEST(PlanOdczyt, ZlePunktyOdrzucone)
{
    // The cases cover number-syntax errors (leading zero, bare dot, missing digits, explicit plus,
    // empty slots), lists cut off before they close, and exponents out of range.
    for (const char* pts : {"[1,]", "[1 2]", "[1,-]", "[01]", "[1.]", "[-]", "[1,,2]", "[1e]", "[.5]", "[1e400]",
                            "[1,2", "[1,2,", "[1x]", "[1,-1e99999]", "[+1]"}) {
        SCOPED_TRACE(pts);
        // The list is spliced in as the pts of an otherwise complete stroke, so only the points
        // can cause the error.
        const std::string tekst = std::string(R"({"rysunki":[{"page":1,"color":1,"width":1,"pts":)") + pts + "}]}";
        EXPECT_THROW(parseJson(tekst), BladJson);
        EXPECT_THROW(odczytajPlanJson(tekst), BladJson);
    }
}

// The sample project's plan reads and writes back byte for byte (the code counters, kept sorted
// by name, aside).
TEST(PlanOdczyt, PlanPrzykladowyWracaBezZmian)
{
    // The path is built from the KELVARO_TEST_DATA macro up to the sample project.
    QFile f(QStringLiteral(KELVARO_TEST_DATA "/../../samples/Biurowiec/zalaczniki/Rzut parteru.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bajty = f.readAll();
    const OdczytanyPlan o = odczytajPlanJson(widok(bajty));
    ASSERT_FALSE(o.bladNotatek);
    ASSERT_FALSE(o.dane.notes.isEmpty());
    ASSERT_FALSE(o.dane.strokes.isEmpty());
    const PlanDokument& d = o.dane;
    // Every member read is passed back to the writer, so any field the reader drops or alters
    // changes the output.
    const std::string znowu = tekstPlanuJson(d.notes, d.strokes, d.licznikNotatek, d.licznikRysunkow, d.kodOstatni,
                                             d.kody, d.pomieszczenia, d.licznikPomieszczen, d.obrot, d.sha256Pdf,
                                             d.skalaPtNaMetr);
    // The original is parsed again, and only its licznik.kody object is reordered by key, to match
    // the writer's sorted codes. Every other member keeps the file's order, so the comparison also
    // checks member order.
    Json oryginal = parseJson(widok(bajty));
    for (auto& [k, licznik] : oryginal.obj())
        if (k == "licznik")
            for (auto& [kk, kody] : licznik.obj())
                if (kk == "kody")
                    std::sort(kody.obj().begin(), kody.obj().end(),
                              [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(znowu, zapiszJson(oryginal));
}

// Picks one of six shapes from los() % 6. Case 0 is uniform in [0, 2384). Case 1 is quarter steps
// up to 4999/4 = 1249.75. Case 2 is negative zero. Case 3 is a value in (-1, 1) scaled by 2 to a
// power from -1000 to 999, giving very small and very large magnitudes. Case 4 is an integer below
// 100000000000. Case 5 is a multiple of 1e-7 below 1e-4.
double losowyDouble(std::mt19937_64& los)
{
    // Each call draws one or more further values from los, so every later value depends on the
    // order of calls.
    switch (los() % 6) {
    case 0: return std::uniform_real_distribution<double>(0, 2384)(los);
    case 1: return static_cast<double>(static_cast<int>(los() % 5000)) / 4;
    case 2: return -0.0;
    case 3: return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(los), static_cast<int>(los() % 2000) - 1000);
    case 4: return static_cast<double>(los() % 100000000000ULL);
    default: return 1e-7 * static_cast<double>(los() % 1000);
    }
}

// Builds 0 to 39 pieces (los() % 40), so empty texts occur too.
QString losowyTekst(std::mt19937_64& los)
{
    // The pool is built once, on the first call. It holds single UTF-16 characters, including
    // quotes, a backslash, control characters and the euro sign.
    static const QStringList znaki = [] {
        QStringList z;
        for (QChar c : QStringLiteral("aąbćęłńóśźżZ #_=.,0123456789\"\\/\n\t\u0001\u20ac"))
            z.append(QString(c));
        // The character outside the basic plane is one piece of two UTF-16 units, so it is never
        // split into a lone surrogate.
        z.append(QString::fromUcs4(U"\U0001F600"));
        // A multi-character piece, so this prefix also appears inside random texts.
        z.append(QStringLiteral("#ROZ_1.5="));
        return z;
    }();
    QString t;
    const int n = static_cast<int>(los() % 40);
    for (int i = 0; i < n; ++i)
        t += znaki[static_cast<qsizetype>(los() % static_cast<uint64_t>(znaki.size()))];
    return t;
}

// A generated plan with every optional field, special numbers and texts: saved, opened and saved
// again it gives the same records and the same bytes.
TEST(PlanOdczyt, WygenerowanyPlanWracaPoZapisieIOdczycie)
{
    // The fixed seed makes the generated plan the same on every run.
    std::mt19937_64 los(7);
    PlanDokument d;
    // Each optional field is skipped on multiples of a different number, which gives many
    // combinations. For example, i = 210 is a multiple of 2, 3, 5 and 7, so photo, photoTs, audio
    // and audioMs stay unset while wideo, icon and rgb are set.
    for (int i = 1; i <= 400; ++i) {
        Note n;
        n.id = 1700000000000 + i;
        n.nr = i;
        n.page = 1 + i % 4;
        n.x = losowyDouble(los);
        n.y = losowyDouble(los);
        // Only the text goes through kanonizujKody; the other strings are stored exactly as
        // generated and must read back unchanged.
        n.text = kanonizujKody(losowyTekst(los));
        n.ts = n.id + static_cast<int64_t>(los() % 1000);
        if (i % 2)
            n.photo = losowyTekst(los);
        if (i % 3)
            n.photoTs = static_cast<int64_t>(los());
        if (i % 5)
            n.audio = losowyTekst(los);
        if (i % 7)
            n.audioMs = static_cast<int>(los() % 100000);
        if (i % 11)
            n.wideo = losowyTekst(los);
        if (i % 13)
            n.icon = static_cast<int>(los() % 20);
        if (i % 17)
            n.rgb = static_cast<int>(los() % 0xFFFFFF);
        d.notes.append(n);
    }
    for (int i = 1; i <= 400; ++i) {
        Stroke s;
        s.id = i;
        s.page = 1 + i % 3;
        // Gives i % 60 points per stroke, so there are empty and odd-length lists as well as lists
        // of up to 59 values.
        for (int p = 0; p < i % 60; ++p)
            s.pts.push_back(losowyDouble(los));
        // Colours span the whole unsigned 32-bit range, held in int64_t.
        s.color = static_cast<int64_t>(los() % 0x100000000ULL);
        s.width = losowyDouble(los);
        if (i % 4 == 0)
            s.nazwa = losowyTekst(los);
        d.strokes.append(std::move(s));
    }
    for (int i = 1; i <= 100; ++i) {
        std::vector<double> pts;
        // Rooms get an even number of coordinates, from 0 to 22.
        for (int p = 0; p < 2 * (i % 12); ++p)
            pts.push_back(losowyDouble(los));
        ParametryPomieszczenia par;
        // Rooms with an odd i get parameters, one of them with a random key.
        if (i % 2)
            par = {{QStringLiteral("E [lx]"), losowyTekst(los)}, {losowyTekst(los), QStringLiteral("1")}};
        d.pomieszczenia.append(Pomieszczenie(i, 1, pts, losowyTekst(los), 0x1565C0, 1700000000000 + i, par));
    }
    FolderPlanu f;
    // The first save gives the counters, the last code "OOG" with its count, and through
    // OpcjeZapisuPlanu a rotation of page 2, a 64-character sum and a scale.
    savePlanJson(f.pdf(), d.notes, d.strokes, 400, 400, QStringLiteral("OOG"), {{QStringLiteral("OOG"), 3}},
                 d.pomieszczenia, 100, OpcjeZapisuPlanu{ObrotStron{{2, 90}}, QString(64, u'c'), 28.346456692913385});
    const QByteArray pierwszy = f.czytaj(QStringLiteral("zalaczniki/plan.json"));

    const PlanDokument w = wczytajPlan(f.pdf());
    EXPECT_EQ(w.strokes, d.strokes);
    EXPECT_EQ(w.pomieszczenia, d.pomieszczenia);
    EXPECT_EQ(w.notes, d.notes);
    EXPECT_EQ(w.obrot, (ObrotStron{{2, 90}}));
    // The scale must come back as the exact same double, not just a close one.
    EXPECT_EQ(w.skalaPtNaMetr, 28.346456692913385);

    // This save passes no OpcjeZapisuPlanu, yet its bytes must equal the first save's.
    savePlanJson(f.pdf(), w.notes, w.strokes, w.licznikNotatek, w.licznikRysunkow, w.kodOstatni, w.kody,
                 w.pomieszczenia, w.licznikPomieszczen);
    EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")), pierwszy);
}

} // namespace
