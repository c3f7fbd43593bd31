// The plan session on a real plan folder: every edit command applied, undone and redone with
// the plan JSON on disk read back after each step, the commit chain with its writers, and the
// save kinds (now, after the quiet time, commit).

#include "app/plan/plan_json.h"
#include "app/plan/sesja_planu.h"

#include "plan_test_pomoc.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

const QByteArray kPlan = R"({"licznik":{"notatka":10,"rysunek":10,"kody":{"OOG":4},"pomieszczenie":10},)"
                         R"("notatki":[)"
                         R"({"id":1001,"nr":1,"page":1,"x":10,"y":20,"text":"a","photo":null,"ts":1001,"photoTs":null,"audio":null,"audioMs":null},)"
                         R"({"id":1002,"nr":2,"page":1,"x":30,"y":40,"text":"b","photo":null,"ts":1002,"photoTs":null,"audio":null,"audioMs":null}],)"
                         R"("rysunki":[{"id":1,"page":1,"pts":[1,2,3,4],"color":4294901760,"width":2},)"
                         R"({"id":2,"page":1,"pts":[5,6],"color":4294901760,"width":3,"nazwa":"L1"}],)"
                         R"("pomieszczenia":[{"id":1,"page":1,"pts":[0,0,100,0,100,100],"oznaczenie":"1.01","rgb":1402304,"ts":5}],)"
                         R"("skala_pt_na_metr":50,"sha256_pdf":"0000000000000000000000000000000000000000000000000000000000000000"})";

Note notatka(int64_t id, int64_t nr, const char* tekst)
{
    Note n;
    n.id = id;
    n.nr = nr;
    n.page = 1;
    n.x = 50;
    n.y = 60;
    n.text = QString::fromUtf8(tekst);
    n.ts = id;
    return n;
}

// A writer that records what each commit handed it and answers on a later turn, as a worker would.
class PisarzZapisujacy : public PisarzPlanu {
public:
    QString nazwa() const override { return QStringLiteral("test"); }
    void zapisz(std::shared_ptr<const MigawkaPlanu> m, std::function<void(std::optional<QString>)> gotowe) override
    {
        notatek.push_back(m->plan.dane.notes.size());
        rysunkow.push_back(m->plan.dane.strokes.size());
        QTimer::singleShot(opoznienieMs, [gotowe = std::move(gotowe), b = blad] { gotowe(b); });
    }
    std::vector<qsizetype> notatek;
    std::vector<qsizetype> rysunkow;
    int opoznienieMs = 20;
    std::optional<QString> blad;
};

// While it lives, no file of this process grows past `bajty`: a write beyond fails (EFBIG)
// instead of ending the process.
class LimitRozmiaruPliku {
public:
    explicit LimitRozmiaruPliku(rlim_t bajty)
    {
        getrlimit(RLIMIT_FSIZE, &dawny_);
        sygnal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit nowy = dawny_;
        nowy.rlim_cur = bajty;
        setrlimit(RLIMIT_FSIZE, &nowy);
    }
    ~LimitRozmiaruPliku()
    {
        setrlimit(RLIMIT_FSIZE, &dawny_);
        std::signal(SIGXFSZ, sygnal_);
    }
    LimitRozmiaruPliku(const LimitRozmiaruPliku&) = delete;
    LimitRozmiaruPliku& operator=(const LimitRozmiaruPliku&) = delete;

private:
    rlimit dawny_{};
    void (*sygnal_)(int) = SIG_DFL;
};

class Sesja : public ::testing::Test {
protected:
    void SetUp() override
    {
        zapewnijAplikacje();
        f.pdfPlanu();
        f.zapisz(QStringLiteral("zalaczniki/plan.json"), kPlan);
        s = std::make_unique<SesjaPlanu>(f.pdf());
        s->otworz();
        // The checksum is taken from the PDF when none is stored; this one was stored on purpose.
        ASSERT_FALSE(s->plan()->zapisano);
        s->saveJson();
        poczatek = json();
    }
    QByteArray json() const { return f.czytaj(QStringLiteral("zalaczniki/plan.json")); }
    // Every link of the chain done.
    void poLancuchu() { ASSERT_TRUE(QTest::qWaitFor([&] { return s->lancuchPusty(); }, 5000)); }

    FolderPlanu f;
    std::unique_ptr<SesjaPlanu> s;
    QByteArray poczatek;
};

struct Przypadek {
    const char* nazwa;
    std::function<std::unique_ptr<KomendaPlanu>()> komenda;
    // What the document read back from disk must show after the edit.
    std::function<void(const PlanDokument&)> po;
};

TEST_F(Sesja, KazdaKomendaCofnietaIPonowionaNaDysku)
{
    Stroke nowaKreska{7, 2, {9, 9, 19, 19}, 0xFF00FF00, 1.5, QStringLiteral("L7")};
    Pomieszczenie nowe(8, 1, {0, 0, 50, 0, 50, 50, 0, 50}, QStringLiteral("1.02"), 0x1565C0, 99);
    Note zmieniona = notatka(1002, 2, "b zmieniona");
    Stroke zmienionaKreska{2, 1, {5, 6, 7, 8}, 0xFF0000FF, 3, QStringLiteral("L1")};
    Pomieszczenie zmienione(1, 1, {0, 0, 200, 0, 200, 200}, QStringLiteral("1.01A"), 0x1565C0, 5);
    const std::vector<Przypadek> tabela = {
        {"dodaj notatkę", [] { return dodajNotatke(notatka(1003, 3, "c")); },
         [](const PlanDokument& d) {
             ASSERT_EQ(d.notes.size(), 3);
             EXPECT_EQ(d.notes.back().text, QStringLiteral("c"));
         }},
        {"usuń notatkę", [] { return usunNotatke(1001); },
         [](const PlanDokument& d) {
             ASSERT_EQ(d.notes.size(), 1);
             EXPECT_EQ(d.notes[0].id, 1002);
         }},
        {"zmień notatkę", [=] { return zastapNotatke(zmieniona); },
         [](const PlanDokument& d) { EXPECT_EQ(d.notes[1].text, QStringLiteral("b zmieniona")); }},
        {"dodaj kreskę", [=] { return dodajRysunek(nowaKreska); },
         [=](const PlanDokument& d) {
             ASSERT_EQ(d.strokes.size(), 3);
             EXPECT_EQ(d.strokes.back(), nowaKreska);
         }},
        {"usuń kreskę", [] { return usunRysunek(1); },
         [](const PlanDokument& d) {
             ASSERT_EQ(d.strokes.size(), 1);
             EXPECT_EQ(d.strokes[0].id, 2);
         }},
        {"zmień kreskę", [=] { return zastapRysunek(zmienionaKreska); },
         [=](const PlanDokument& d) { EXPECT_EQ(d.strokes[1], zmienionaKreska); }},
        {"dodaj pomieszczenie", [=] { return dodajPomieszczenie(nowe); },
         [=](const PlanDokument& d) {
             ASSERT_EQ(d.pomieszczenia.size(), 2);
             EXPECT_EQ(d.pomieszczenia.back(), nowe);
         }},
        {"usuń pomieszczenie", [] { return usunPomieszczenie(1); },
         [](const PlanDokument& d) { EXPECT_TRUE(d.pomieszczenia.isEmpty()); }},
        {"zmień pomieszczenie", [=] { return zastapPomieszczenie(zmienione); },
         [=](const PlanDokument& d) { EXPECT_EQ(d.pomieszczenia[0], zmienione); }},
        {"skala", [] { return ustawSkale(72.5); },
         [](const PlanDokument& d) { EXPECT_EQ(d.skalaPtNaMetr, 72.5); }},
        {"bez skali", [] { return ustawSkale(std::nullopt); },
         [](const PlanDokument& d) { EXPECT_FALSE(d.skalaPtNaMetr); }},
        {"obrót", [] { return ustawObrot({{1, 90}, {2, 270}}); },
         [](const PlanDokument& d) { EXPECT_EQ(d.obrot, (ObrotStron{{1, 90}, {2, 270}})); }},
        {"wiele naraz",
         [=] {
             ZestawZmian z;
             z.opis = QStringLiteral("import");
             z.pomieszczenia = {zmienione, nowe};
             z.usunRysunki = {1};
             z.skala = std::optional<double>(80.0);
             return zastapWiele(z);
         },
         [=](const PlanDokument& d) {
             ASSERT_EQ(d.pomieszczenia.size(), 2);
             EXPECT_EQ(d.pomieszczenia[0], zmienione);
             EXPECT_EQ(d.pomieszczenia[1], nowe);
             ASSERT_EQ(d.strokes.size(), 1);
             EXPECT_EQ(d.skalaPtNaMetr, 80.0);
         }},
    };
    for (const Przypadek& p : tabela) {
        SCOPED_TRACE(p.nazwa);
        s->wykonaj(p.komenda());
        poLancuchu();
        const QByteArray poZmianie = json();
        ASSERT_NE(poZmianie, poczatek);
        p.po(wczytajPlan(f.pdf()));
        ASSERT_TRUE(s->moznaCofnac());

        EXPECT_NE(s->cofnij(), 0u);
        poLancuchu();
        // Undo gives the file back byte for byte (the counters were already above these numbers).
        EXPECT_EQ(json(), poczatek);
        ASSERT_TRUE(s->moznaPonowic());

        EXPECT_NE(s->ponow(), 0u);
        poLancuchu();
        EXPECT_EQ(json(), poZmianie);
        p.po(wczytajPlan(f.pdf()));

        s->cofnij();
        poLancuchu();
        EXPECT_EQ(json(), poczatek);
    }
}

TEST_F(Sesja, CofniecieNieOddajeNumerow)
{
    const int64_t nr = s->plan()->dane.licznikNotatek + 1;
    s->wykonaj(dodajNotatke(notatka(2000, nr, "nowa")));
    s->wykonaj(dodajRysunek(Stroke{11, 1, {1, 1}, 0, 1, {}}));
    s->cofnij();
    s->cofnij();
    poLancuchu();
    const PlanDokument d = wczytajPlan(f.pdf());
    EXPECT_EQ(d.notes.size(), 2);
    EXPECT_EQ(d.strokes.size(), 2);
    // The next note and stroke get fresh numbers, never the ones handed out and taken back.
    EXPECT_EQ(d.licznikNotatek, nr);
    EXPECT_EQ(d.licznikRysunkow, 11);
}

TEST_F(Sesja, UsunieteWracajaNaSwojeMiejscaMimoInnychZmian)
{
    // Two strokes of the same id (an older file) and an edit in between.
    s->wykonaj(dodajRysunek(Stroke{1, 3, {0, 0}, 0, 1, {}}));
    s->wykonaj(usunRysunek(1));
    EXPECT_EQ(s->plan()->dane.strokes.size(), 1);
    s->wykonaj(dodajNotatke(notatka(3000, 11, "między")));
    s->cofnij();
    s->cofnij();
    const auto& st = s->plan()->dane.strokes;
    ASSERT_EQ(st.size(), 3);
    EXPECT_EQ(st[0].id, 1);
    EXPECT_EQ(st[1].id, 2);
    EXPECT_EQ(st[2].page, 3);
    // A new edit drops what could be redone.
    EXPECT_TRUE(s->moznaPonowic());
    s->wykonaj(ustawSkale(10));
    EXPECT_FALSE(s->moznaPonowic());
}

// Another copy of the plan taken in as one edit: new records land on disk at once, a note with a
// code entry raises the code counter, undo puts the file back as it was, redo takes them in again;
// a copy with nothing new writes nothing.
TEST_F(Sesja, ScalenieZInnaKopiaJednaZmianaNaDysku)
{
    PlanDokument inny = wczytajPlan(f.pdf());
    Note obca = notatka(5001, 20, "#OOG_009=120lx z drugiego urządzenia");
    inny.notes.append(obca);
    inny.strokes.append(Stroke{40, 1, {1, 1, 2, 2}, 0xFF00FF00, 2, {}});
    inny.kody[QStringLiteral("ST")] = 3;

    const WynikScalenia w = s->scal(inny);
    EXPECT_EQ(w.notatek, 1);
    EXPECT_EQ(w.rysunkow, 1);
    EXPECT_EQ(w.pomieszczen, 0);
    PlanDokument d = wczytajPlan(f.pdf());
    ASSERT_EQ(d.notes.size(), 3);
    EXPECT_EQ(d.notes.last().id, 5001);
    EXPECT_EQ(d.strokes.size(), 3);
    EXPECT_EQ(d.licznikNotatek, 20);
    EXPECT_EQ(d.licznikRysunkow, 40);
    EXPECT_EQ(d.kody.value(QStringLiteral("ST")), 3);
    // The counter holds the next number: after #OOG_009 comes 10.
    EXPECT_EQ(d.kody.value(QStringLiteral("OOG")), 10);
    EXPECT_EQ(s->opisCofniecia(), QStringLiteral("scalenie z inną kopią planu"));

    s->cofnij();
    d = wczytajPlan(f.pdf());
    EXPECT_EQ(d.notes.size(), 2);
    EXPECT_EQ(d.strokes.size(), 2);
    EXPECT_EQ(d.kody.value(QStringLiteral("OOG")), 4);
    EXPECT_FALSE(d.kody.contains(QStringLiteral("ST")));
    s->ponow();
    EXPECT_EQ(wczytajPlan(f.pdf()).notes.size(), 3);

    // The same copy again brings nothing: no edit, no write.
    const QByteArray przed = json();
    const size_t historia = s->dlugoscHistorii();
    const WynikScalenia znowu = s->scal(inny);
    EXPECT_EQ(znowu.notatek + znowu.rysunkow + znowu.pomieszczen, 0);
    EXPECT_EQ(s->dlugoscHistorii(), historia);
    EXPECT_EQ(json(), przed);
}

TEST_F(Sesja, ZapomnianaHistoriaRysunkowZostawiaInne)
{
    s->wykonaj(dodajNotatke(notatka(4000, 11, "n")));
    s->wykonaj(dodajRysunek(Stroke{12, 1, {1, 1}, 0, 1, {}}));
    s->wykonaj(ustawSkale(33));
    s->zapomnijHistorie(czesc::rysunki);
    EXPECT_EQ(s->dlugoscHistorii(), 2u);
    EXPECT_EQ(s->cofnij(), czesc::skala);
    EXPECT_EQ(s->cofnij(), czesc::notatki);
    EXPECT_FALSE(s->moznaCofnac());
    EXPECT_EQ(s->plan()->dane.strokes.size(), 3);
}

TEST_F(Sesja, RodzajeZapisu)
{
    auto pisarz = std::make_shared<PisarzZapisujacy>();
    s->dolaczPisarza(pisarz);
    s->ustawOpoznienie(150);
    QSignalSpy jsony(s.get(), &SesjaPlanu::zapisanoJson);

    // Rotation: the JSON at once, no commit.
    s->wykonaj(ustawObrot({{1, 180}}));
    EXPECT_EQ(jsony.size(), 1);
    EXPECT_FALSE(s->brudny());
    // Two strokes within the quiet time: two JSON saves, one commit.
    s->wykonaj(dodajRysunek(Stroke{20, 1, {1, 1}, 0, 1, {}}));
    s->wykonaj(dodajRysunek(Stroke{21, 1, {2, 2}, 0, 1, {}}));
    EXPECT_EQ(jsony.size(), 3);
    EXPECT_TRUE(s->brudny());
    EXPECT_EQ(wczytajPlan(f.pdf()).strokes.size(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s->brudny(); }, 5000));
    EXPECT_EQ(pisarz->notatek.size(), 1u);
    // A note commits now: JSON in the chain, then the writer.
    s->wykonaj(dodajNotatke(notatka(5000, 11, "n")));
    EXPECT_EQ(jsony.size(), 4);
    poLancuchu();
    EXPECT_EQ(jsony.size(), 5);
    ASSERT_EQ(pisarz->notatek.size(), 2u);
    EXPECT_EQ(pisarz->notatek.back(), 3);
}

TEST_F(Sesja, LancuchKolejnoZMigawkamiIBledami)
{
    auto pierwszy = std::make_shared<PisarzZapisujacy>();
    auto drugi = std::make_shared<PisarzZapisujacy>();
    pierwszy->opoznienieMs = 60;
    s->dolaczPisarza(pierwszy);
    s->dolaczPisarza(drugi);
    QSignalSpy kom(s.get(), &SesjaPlanu::komunikat);

    s->wykonaj(dodajNotatke(notatka(6000, 11, "1")));
    s->wykonaj(dodajNotatke(notatka(6001, 12, "2")));
    // The first writer fails once: its message, and the chain goes on to the second writer.
    pierwszy->blad = QStringLiteral("dysk pełny");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pierwszy->notatek.size() == 1; }, 5000));
    // An edit while the first link's writer works: that link's snapshot keeps its own notes.
    s->wykonaj(dodajNotatke(notatka(6002, 13, "3")));
    pierwszy->blad.reset();
    poLancuchu();
    // Both edits before the first link ran are in its snapshot; the one made while its writers
    // worked is not, even for the second writer that started after it.
    EXPECT_EQ(pierwszy->notatek, (std::vector<qsizetype>{4, 5, 5}));
    EXPECT_EQ(drugi->notatek, (std::vector<qsizetype>{4, 5, 5}));
    ASSERT_GE(kom.size(), 1);
    EXPECT_EQ(kom[0][0].toString(), QStringLiteral("Błąd zapisu PDF: dysk pełny"));
}

TEST_F(Sesja, CudzaBlokadaZatrzymujeZatwierdzenie)
{
    auto pisarz = std::make_shared<PisarzZapisujacy>();
    s->dolaczPisarza(pisarz);
    s->innyPosiadacz = [] { return std::optional<QString>(QStringLiteral("Laptop-Ani")); };
    QSignalSpy kom(s.get(), &SesjaPlanu::komunikat);
    s->wykonaj(dodajNotatke(notatka(7000, 11, "n")));
    poLancuchu();
    EXPECT_TRUE(pisarz->notatek.empty());
    EXPECT_EQ(json(), poczatek);
    ASSERT_EQ(kom.size(), 1);
    EXPECT_EQ(kom[0][0].toString(), QStringLiteral("Plan edytowany na innym urządzeniu (Laptop-Ani) - zapis przerwany"));
}

TEST_F(Sesja, NieudanyZapisObrotuCofaZmiane)
{
    // The disk takes no more than a few bytes of a file: the save fails half way, as on a full disk.
    {
        const LimitRozmiaruPliku limit(16);
        EXPECT_THROW(s->wykonaj(ustawObrot({{1, 90}})), std::exception);
    }
    EXPECT_TRUE(s->plan()->dane.obrot.isEmpty());
    EXPECT_FALSE(s->moznaCofnac());
    EXPECT_EQ(json(), poczatek);
}

TEST_F(Sesja, ZakonczenieCzekaNaLancuch)
{
    auto pisarz = std::make_shared<PisarzZapisujacy>();
    s->dolaczPisarza(pisarz);
    // A note's commit and a stroke's waiting one: the note's link writes both, nothing is left.
    s->wykonaj(dodajNotatke(notatka(8000, 11, "n")));
    s->wykonaj(dodajRysunek(Stroke{31, 1, {1, 1}, 0, 1, {}}));
    bool koniec = false;
    s->zakoncz([&] { koniec = true; });
    EXPECT_FALSE(koniec);
    ASSERT_TRUE(QTest::qWaitFor([&] { return koniec; }, 5000));
    EXPECT_EQ(pisarz->notatek, std::vector<qsizetype>{3});
    EXPECT_EQ(pisarz->rysunkow, std::vector<qsizetype>{3});
    EXPECT_FALSE(s->brudny());
}

TEST_F(Sesja, ZakonczenieZapisujeOczekujace)
{
    auto pisarz = std::make_shared<PisarzZapisujacy>();
    s->dolaczPisarza(pisarz);
    s->ustawOpoznienie(100);
    // A stroke drawn just before the end: its commit was still waiting for the quiet time.
    s->wykonaj(dodajRysunek(Stroke{30, 1, {1, 1}, 0, 1, {}}));
    bool koniec = false;
    s->zakoncz([&] {
        koniec = true;
        EXPECT_EQ(pisarz->rysunkow, std::vector<qsizetype>{3});
    });
    EXPECT_FALSE(koniec);
    ASSERT_TRUE(QTest::qWaitFor([&] { return koniec; }, 5000));
    EXPECT_FALSE(s->brudny());
    // No later commit from the cancelled quiet time.
    QTest::qWait(300);
    EXPECT_EQ(pisarz->rysunkow.size(), 1u);
}

} // namespace
