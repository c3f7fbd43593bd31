// Saves that copy unchanged strokes from the previous save's text write exactly what a full
// write gives, whatever changed in between.
#include "app/plan/plan_json.h"
#include "app/plan/teksty_rysunkow.h"
#include "plan_test_pomoc.h"

#include <QThreadPool>

#include <cmath>
#include <functional>
#include <limits>

namespace {

QList<Stroke> rysunki()
{
    QList<Stroke> l;
    for (int i = 1; i <= 6; ++i) {
        Stroke s;
        s.id = i;
        s.page = 1 + i % 2;
        s.pts = {10.25 * i, 20.5, 30.125 + i, 40.0 / 3};
        s.color = 0xFF0000 + i;
        s.width = i == 4 ? 0.0 : 2.5;
        if (i == 2)
            s.pts[0] = 0.0;
        if (i % 3 == 0)
            s.nazwa = QStringLiteral("odcinek \"%1\" ż").arg(i);
        l.append(s);
    }
    return l;
}

std::string pelnyTekst(const QList<Stroke>& s)
{
    return tekstPlanuJson({}, s, 0, 0, std::nullopt, {}, {}, 0, {}, std::nullopt, std::nullopt);
}

std::string zapamietanyTekst(const QList<Stroke>& s, TekstyRysunkow& t)
{
    return tekstPlanuJson({}, s, 0, 0, std::nullopt, {}, {}, 0, {}, std::nullopt, std::nullopt, &t);
}

struct Zmiana {
    const char* opis;
    std::function<void(QList<Stroke>&)> zmien;
};

const Zmiana kZmiany[] = {
    {"nic", [](QList<Stroke>&) {}},
    {"punkt przesunięty", [](QList<Stroke>& l) { l[2].pts[1] += 0.5; }},
    // Equal as numbers, written differently.
    {"0.0 na -0.0 w punkcie", [](QList<Stroke>& l) { l[1].pts[0] = -0.0; }},
    {"grubość 0.0 na -0.0", [](QList<Stroke>& l) { l[3].width = -0.0; }},
    {"grubość", [](QList<Stroke>& l) { l[3].width = 4; }},
    {"kolor", [](QList<Stroke>& l) { l[0].color = 0x00FF00; }},
    {"strona", [](QList<Stroke>& l) { l[0].page = 7; }},
    {"nazwa", [](QList<Stroke>& l) { l[2].nazwa = QStringLiteral("inna"); }},
    {"nazwa usunięta", [](QList<Stroke>& l) { l[2].nazwa.clear(); }},
    {"punkt dopisany", [](QList<Stroke>& l) { l[4].pts.push_back(1e21); }},
    {"wszystkie punkty usunięte", [](QList<Stroke>& l) { l[4].pts.clear(); }},
    {"rysunek usunięty", [](QList<Stroke>& l) { l.removeAt(2); }},
    {"rysunek dodany", [](QList<Stroke>& l) {
         Stroke s = l[0];
         s.id = 99;
         s.pts = {1, 2};
         l.append(s);
     }},
    {"kolejność odwrócona", [](QList<Stroke>& l) { std::reverse(l.begin(), l.end()); }},
    {"ten sam id dwa razy", [](QList<Stroke>& l) {
         Stroke s = l[1];
         s.pts[0] = 5;
         l.append(s);
     }},
    {"id zmieniony", [](QList<Stroke>& l) { l[5].id = 1; }},
};

} // namespace

// After any change, two saves in a row still write what a full write gives (the second one
// copies every stroke from the first).
TEST(TekstyRysunkow, ZapisPoZmianieJakPelny)
{
    for (const Zmiana& z : kZmiany) {
        SCOPED_TRACE(z.opis);
        TekstyRysunkow t;
        QList<Stroke> l = rysunki();
        ASSERT_EQ(zapamietanyTekst(l, t), pelnyTekst(l));
        z.zmien(l);
        EXPECT_EQ(zapamietanyTekst(l, t), pelnyTekst(l));
        EXPECT_EQ(zapamietanyTekst(l, t), pelnyTekst(l));
        // Strokes gone from the plan are forgotten; one text per id is kept.
        QSet<int64_t> ids;
        for (const Stroke& s : l)
            ids.insert(s.id);
        EXPECT_EQ(t.rozmiar(), static_cast<size_t>(ids.size()));
    }
}

// A stroke with a number JSON cannot hold fails the save and leaves nothing behind: once
// mended, the save is whole again. A default stroke must not pick up a failed one's text.
TEST(TekstyRysunkow, NieudanyZapisNicNieZostawia)
{
    TekstyRysunkow t;
    QList<Stroke> l = rysunki();
    zapamietanyTekst(l, t);
    l[1].pts[2] = std::numeric_limits<double>::quiet_NaN();
    l.append(Stroke{});
    l.back().pts = {std::numeric_limits<double>::infinity()};
    EXPECT_THROW(zapamietanyTekst(l, t), BladJson);
    l[1].pts[2] = 3;
    l.back().pts.clear();
    EXPECT_EQ(zapamietanyTekst(l, t), pelnyTekst(l));
}

// Texts written ahead on a pool thread, from a copy taken when the plan opened: strokes
// changed afterwards are written anew, and a save during the preparation is never wrong.
TEST(TekstyRysunkow, PrzygotowaneZaWczasu)
{
    FolderPlanu f;
    f.pdfPlanu();
    QList<Stroke> l = rysunki();
    for (int i = 7; i < 3000; ++i) {
        Stroke s = l[i % 6];
        s.id = i;
        s.pts[0] = i / 7.0;
        l.append(s);
    }
    const auto zapisz = [&] {
        savePlanJson(f.pdf(), {}, l, 0, 0, QStringLiteral("OOG"), {}, {}, 0, OpcjeZapisuPlanu{ObrotStron{}, {}, {}});
        return f.czytaj(QStringLiteral("zalaczniki/plan.json")).toStdString();
    };
    przygotujTekstyRysunkow(f.json(), l);
    l[4].pts[0] = -1;
    // The save may come before, during or after the preparation.
    EXPECT_EQ(zapisz(), tekstPlanuJson({}, l, 0, 0, QStringLiteral("OOG"), {}, {}, 0, {}, {}, {}));
    QThreadPool::globalInstance()->waitForDone();
    l[5].nazwa = QStringLiteral("po otwarciu");
    EXPECT_EQ(zapisz(), tekstPlanuJson({}, l, 0, 0, QStringLiteral("OOG"), {}, {}, 0, {}, {}, {}));
    EXPECT_EQ(tekstyRysunkowPlanu(f.json())->rozmiar(), static_cast<size_t>(l.size()));
    // Closed: nothing kept, and the next save is whole again.
    zapomnijTekstyRysunkow(f.json());
    EXPECT_EQ(tekstyRysunkowPlanu(f.json()), nullptr);
    l[6].pts[1] = 2;
    EXPECT_EQ(zapisz(), tekstPlanuJson({}, l, 0, 0, QStringLiteral("OOG"), {}, {}, 0, {}, {}, {}));
}
