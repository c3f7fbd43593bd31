// The tool host without a view: who gets an event, who keeps a gesture, the stacking order of
// the layers and where each step of a mode switch goes.

#include "falszywe_narzedzie.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

using R = RodzajZdarzenia;

ZdarzenieStrony zd(R r, int strona = 1)
{
    ZdarzenieStrony z;
    z.rodzaj = r;
    z.strona = strona;
    return z;
}

TEST(HostNarzedzi, PierwszenstwoIWlascicielGestu)
{
    HostNarzedzi h;
    FalszyweNarzedzie nisko(PriorytetNarzedzia::Zaznaczenie), wysoko(PriorytetNarzedzia::Notatki),
        srodek(PriorytetNarzedzia::Pisak);
    // Added out of order: the host keeps them by priority.
    h.dodaj(&nisko);
    h.dodaj(&wysoko);
    h.dodaj(&srodek);
    ASSERT_EQ(h.narzedzia(), (QVector<NarzedziePlanu*>{&wysoko, &srodek, &nisko}));

    struct Wiersz {
        R rodzaj;
        std::set<R> wysokoBierze, srodekBierze;
        // How many events each tool has seen after the row.
        int wysokoWidzi, srodekWidzi, niskoWidzi;
        bool wziete;
    };
    const Wiersz t[] = {
        // A tap nobody takes walks the whole order.
        {R::Stukniecie, {}, {}, 1, 1, 1, false},
        // The first that takes it stops the walk.
        {R::Stukniecie, {}, {R::Stukniecie}, 2, 2, 1, true},
        {R::DlugieNacisniecie, {R::DlugieNacisniecie}, {}, 3, 2, 1, true},
        {R::KlikWtorny, {}, {}, 4, 3, 2, false},
        {R::Najechanie, {}, {R::Najechanie}, 5, 4, 2, true},
        // The tool that took the long press holds the rest of that gesture, to its cancel.
        {R::Ruch, {R::Ruch}, {R::Ruch}, 6, 4, 2, true},
        {R::Anulowanie, {R::Anulowanie}, {}, 7, 4, 2, true},
        // A move with nobody holding the gesture goes to nobody: the view pans.
        {R::Ruch, {R::Ruch}, {R::Ruch}, 7, 4, 2, false},
        {R::Anulowanie, {R::Anulowanie}, {}, 7, 4, 2, false},
    };
    for (const Wiersz& w : t) {
        wysoko.bierze = w.wysokoBierze;
        srodek.bierze = w.srodekBierze;
        EXPECT_EQ(h.zdarzenie(zd(w.rodzaj)), w.wziete) << int(w.rodzaj);
        EXPECT_EQ(wysoko.zdarzenia.size(), w.wysokoWidzi) << int(w.rodzaj);
        EXPECT_EQ(srodek.zdarzenia.size(), w.srodekWidzi) << int(w.rodzaj);
        EXPECT_EQ(nisko.zdarzenia.size(), w.niskoWidzi) << int(w.rodzaj);
    }

    // The tool that takes the press owns the gesture: its moves and release go to it alone.
    for (auto* n : {&wysoko, &srodek, &nisko}) {
        n->zdarzenia.clear();
        n->bierze.clear();
    }
    srodek.bierze = {R::Wcisniecie};
    EXPECT_TRUE(h.zdarzenie(zd(R::Wcisniecie)));
    EXPECT_TRUE(h.gestZajety());
    EXPECT_FALSE(h.zdarzenie(zd(R::Ruch)));  // seen, not "taken": the owner still gets the rest
    h.zdarzenie(zd(R::Ruch));
    h.zdarzenie(zd(R::Puszczenie));
    EXPECT_FALSE(h.gestZajety());
    EXPECT_EQ(srodek.rodzaje(), (QVector<R>{R::Wcisniecie, R::Ruch, R::Ruch, R::Puszczenie}));
    EXPECT_EQ(wysoko.rodzaje(), (QVector<R>{R::Wcisniecie}));
    EXPECT_TRUE(nisko.zdarzenia.isEmpty());

    // A release with no owner is offered to all, like a tap.
    h.zdarzenie(zd(R::Puszczenie));
    EXPECT_EQ(nisko.rodzaje(), (QVector<R>{R::Puszczenie}));

    // A cancel goes to the owner and ends the gesture; the next press starts afresh.
    h.zdarzenie(zd(R::Wcisniecie));
    h.zdarzenie(zd(R::Anulowanie));
    EXPECT_FALSE(h.gestZajety());
    EXPECT_EQ(srodek.rodzaje().back(), R::Anulowanie);
}

TEST(HostNarzedzi, AnulowanieKlawiszePrzesuwanieIOdejscieNarzedzia)
{
    HostNarzedzi h;
    int odswiezen = 0;
    h.ustawOdswiezanie([&] { ++odswiezen; });
    FalszyweNarzedzie a(PriorytetNarzedzia::Notatki), b(PriorytetNarzedzia::Pisak);
    h.dodaj(&a);
    h.dodaj(&b);
    EXPECT_EQ(odswiezen, 2);

    // Esc: the first tool with something in progress drops it; none: nothing dropped.
    b.wToku = true;
    EXPECT_TRUE(h.anuluj());
    EXPECT_EQ(a.anulowania, 1);
    EXPECT_EQ(b.anulowania, 1);
    EXPECT_FALSE(h.anuluj());
    // The gesture in progress is cancelled first, at its owner.
    b.bierze = {R::Wcisniecie};
    h.zdarzenie(zd(R::Wcisniecie));
    h.anuluj();
    EXPECT_EQ(b.rodzaje().back(), R::Anulowanie);
    EXPECT_FALSE(h.gestZajety());

    b.klawiszeBrane = {Qt::Key_Return};
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier);
    EXPECT_TRUE(h.klawisz(enter));
    EXPECT_FALSE(h.klawisz(x));
    EXPECT_EQ(a.klawisze, (QVector<int>{Qt::Key_Return, Qt::Key_X}));
    EXPECT_EQ(b.klawisze, (QVector<int>{Qt::Key_Return, Qt::Key_X}));

    EXPECT_TRUE(h.przesuwanieDozwolone());
    b.przesuwanie = false;
    EXPECT_FALSE(h.przesuwanieDozwolone());

    b.popros();
    EXPECT_EQ(odswiezen, 3);

    // A tool destroyed while registered leaves by itself, also while it owns the gesture.
    {
        FalszyweNarzedzie c(PriorytetNarzedzia::Notatki + 1);
        c.bierze = {R::Wcisniecie};
        h.dodaj(&c);
        h.zdarzenie(zd(R::Wcisniecie));
        EXPECT_TRUE(h.gestZajety());
    }
    EXPECT_FALSE(h.gestZajety());
    EXPECT_EQ(h.narzedzia().size(), 2);
    h.zdarzenie(zd(R::Ruch));
    // A host that goes first leaves its tools unattached.
    auto h2 = std::make_unique<HostNarzedzi>();
    FalszyweNarzedzie d;
    h2->dodaj(&d);
    h2.reset();
    EXPECT_EQ(d.host(), nullptr);
}

TEST(HostNarzedzi, WarstwyWKolejnosciUkladania)
{
    HostNarzedzi h;
    QVector<QString> kolejnosc;
    struct Opis {
        const char* nazwa;
        int priorytet;
        int miejsce;
    };
    // Registered in no particular order; painted bottom first by place, and among equal places
    // the tool that answers first on top.
    const Opis opisy[] = {
        {"notatki", PriorytetNarzedzia::Notatki, MiejsceWarstwy::Notatki},
        {"tusz", PriorytetNarzedzia::Pisak, MiejsceWarstwy::Tusz},
        {"pomieszczenia", PriorytetNarzedzia::Pomieszczenia, MiejsceWarstwy::Pomieszczenia},
        {"zaznaczenie", PriorytetNarzedzia::Zaznaczenie, MiejsceWarstwy::Zaznaczenie},
        {"siatka", PriorytetNarzedzia::Pomiar, MiejsceWarstwy::SiatkaSwiatla},
        {"pisak-wejscie", PriorytetNarzedzia::Pisak, MiejsceWarstwy::InneNarzedzia},
        {"pomiar-wejscie", PriorytetNarzedzia::Pomiar, MiejsceWarstwy::InneNarzedzia},
    };
    std::vector<std::unique_ptr<FalszyweNarzedzie>> n;
    for (const Opis& o : opisy) {
        n.push_back(std::make_unique<FalszyweNarzedzie>(o.priorytet));
        n.back()->miejsce = o.miejsce;
        n.back()->kwadrat.nazwa = QString::fromUtf8(o.nazwa);
        n.back()->kwadrat.dziennik = &kolejnosc;
        h.dodaj(n.back().get());
    }
    n[2]->kwadrat.strona = 2;  // rooms only on page 2
    QImage obraz(10, 10, QImage::Format_ARGB32);
    QPainter p(&obraz);
    for (WarstwaStrony* w : h.warstwy(1))
        w->rysuj(p, 1, UkladStrony(10, 10, 0, 1));
    EXPECT_EQ(kolejnosc, (QVector<QString>{"zaznaczenie", "tusz", "siatka", "pisak-wejscie", "pomiar-wejscie",
                                           "notatki"}));
    EXPECT_EQ(h.warstwy(2).size(), 1);
}

// Every step a mode switch can ask for reaches exactly the tools that say they carry it out,
// once, and every tool then sees the modes as they are.
TEST(HostNarzedzi, KazdySkutekPrzelaczeniaDochodziDoSwojegoNarzedzia)
{
    struct Wiersz {
        Skutek skutek;
        void (*ustaw)(SkutkiPrzelaczenia&);
    };
    const Wiersz t[] = {
        {Skutek::ResetEdycjiWierzcholkow, [](SkutkiPrzelaczenia& s) { s.resetEdycjiWierzcholkow = true; }},
        {Skutek::WylaczPomiar, [](SkutkiPrzelaczenia& s) { s.wylaczPomiar = true; }},
        {Skutek::KoniecEdycjiLinii, [](SkutkiPrzelaczenia& s) { s.koniecEdycjiLinii = true; }},
        {Skutek::WyczyscHover, [](SkutkiPrzelaczenia& s) { s.wyczyscHover = true; }},
        {Skutek::ZakonczLamanaCicho, [](SkutkiPrzelaczenia& s) { s.zakonczLamanaCicho = true; }},
        {Skutek::PokazObrysy, [](SkutkiPrzelaczenia& s) { s.pokazObrysy = true; }},
        {Skutek::ZamknijEdytowanePomieszczenie, [](SkutkiPrzelaczenia& s) { s.zamknijEdytowanePomieszczenie = true; }},
        {Skutek::ZapiszInkPunktowo, [](SkutkiPrzelaczenia& s) { s.zapiszInkPunktowo = false; }},
    };
    // One tool per step (the rooms vertex edit, the measurement, the line edit, the pen …),
    // and one that handles none.
    HostNarzedzi h;
    std::vector<std::unique_ptr<FalszyweNarzedzie>> n;
    for (const Wiersz& w : t) {
        n.push_back(std::make_unique<FalszyweNarzedzie>());
        n.back()->skutki = {w.skutek};
        h.dodaj(n.back().get());
    }
    FalszyweNarzedzie zadne;
    h.dodaj(&zadne);
    // Every field of the switch's result is in the table.
    SkutkiPrzelaczenia wszystkie;
    for (const Wiersz& w : t)
        w.ustaw(wszystkie);
    EXPECT_EQ(static_cast<size_t>(skutkiWlaczone(wszystkie).size()), std::size(t));

    TrybyWidoku tryby;
    tryby.pisak = true;
    for (size_t i = 0; i < std::size(t); ++i) {
        SCOPED_TRACE(i);
        for (auto& x : n)
            x->otrzymane.clear();
        SkutkiPrzelaczenia s;
        t[i].ustaw(s);
        h.przelaczono(s, tryby);
        for (size_t j = 0; j < n.size(); ++j) {
            // (Two empty lists are not compared: Qt's comparison hands memcmp a null pointer.)
            if (i == j)
                EXPECT_EQ(n[j]->otrzymane, QVector<Skutek>{t[i].skutek});
            else
                EXPECT_TRUE(n[j]->otrzymane.isEmpty()) << j;
        }
        EXPECT_TRUE(zadne.otrzymane.isEmpty());
        EXPECT_EQ(static_cast<size_t>(zadne.tryby.size()), i + 1);
        EXPECT_TRUE(zadne.tryby.back().pisak);
    }

    // A real switch: turning the pen off from the top bar ends the line edit, clears the hover
    // and finishes the polyline quietly, each at its tool.
    for (auto& x : n)
        x->otrzymane.clear();
    TrybyWidoku pisak;
    pisak.pisak = true;
    h.przelaczono(przelacz(pisak, Przelaczenie::Pisak), pisak);
    QVector<Skutek> doszly;
    for (auto& x : n)
        doszly += x->otrzymane;
    EXPECT_EQ(doszly, (QVector<Skutek>{Skutek::KoniecEdycjiLinii, Skutek::WyczyscHover, Skutek::ZakonczLamanaCicho}));
}

} // namespace
