// The plan screen's document lifecycle with real files: a plan folder in a temporary directory,
// a real PDF, the real page view as renderer (or one that never answers, for the watchdog).

#include "app/diag/dziennik.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_sha.h"
#include "app/reports/pisarz_skoroszytu.h"
#include "app/viewer/sprawdzenie_pdf.h"
#include "app/viewer/viewer_page_state.h"
#include "app/viewer/widok_stron_ekran.h"
#include "pdf_testowy.h"
#include "pisarz_testowy.h"
#include "tests/support/qt_app.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shared, ordered record of events. The lock below adds "blokada?" on each owner query and
// "zwolnij" on release, and the writer attached by stan() adds "skoroszyt". Tests compare exact
// sequences, so the order of entries matters.
struct Zdarzenia {
    QStringList lista;
};

// A lock that records every owner query and every release into the shared Zdarzenia, and reports
// as the other owner whatever a test puts in `inny`.
class FakeBlokada : public BlokadaPlanu {
public:
    explicit FakeBlokada(Zdarzenia& z) : z_(z) {}
    std::optional<QString> innyPosiadacz() override
    {
        z_.lista << QStringLiteral("blokada?");
        return inny;
    }
    void zwolnij() override { z_.lista << QStringLiteral("zwolnij"); }
    // Left empty, so the plan counts as not held elsewhere. A test sets a device name after
    // opening to make the next commit stop with a message naming that device.
    std::optional<QString> inny;

private:
    // Held by reference: the Zdarzenia must outlive the lock. Tests keep this safe by declaring it
    // before the state that owns the lock.
    Zdarzenia& z_;
};

// A renderer that keeps the bytes and key it was last given and counts loads, but never reports a
// ready document. This lets the open flow, the saves and the watchdog be tested with no real
// drawing.
class MilczacyRenderer : public RendererPlanu {
public:
    void wczytajDokument(const QByteArray& b, quint64 k) override
    {
        bajty = b;
        klucz = k;
        ++wczytan;
    }
    // Always false: this is what lets the watchdog's timeout fire in the tests that use this
    // renderer.
    bool gotowyDokument() const override { return false; }
    quint64 kluczDokumentu() const override { return klucz; }
    QPointF pozycjaWidoku() const override { return {}; }
    double zoomWidoku() const override { return 1; }
    void przejdzDoPozycji(QPointF, double) override {}
    void przejdzNaStrone(int) override {}
    int stronaWidoczna() const override { return 0; }
    QByteArray bajty;
    quint64 klucz = 0;
    int wczytan = 0;
};

class CyklPlanu : public ::testing::Test {
protected:
    // Writes a two-page PDF into the temporary folder. It then resets the log, points it at a
    // folder inside that temporary directory and starts it, so Dziennik::ostatnie() can be
    // searched for this test's lines.
    void SetUp() override
    {
        ensureQtApp();
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("plan.pdf"));
        zapisz(pdf, pdfStron(2));
        Dziennik::resetDlaTestow();
        Dziennik::ustawKandydatowDlaTestow({dir.filePath(QStringLiteral("logi"))});
        Dziennik::start(QStringLiteral("test"), QStringLiteral("linux"));
    }
    // Clears the log's candidate folders so that nothing afterwards writes into this test's
    // temporary directory.
    void TearDown() override
    {
        Dziennik::resetDlaTestow();
        Dziennik::ustawKandydatowDlaTestow({});
    }
    // Creates the parent folders first, so json() can be written before the state has ever made
    // "zalaczniki". A failing ASSERT here leaves only this helper, not the test.
    static void zapisz(const QString& p, const QByteArray& b)
    {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    // Where the tests expect the plan's notes: zalaczniki/plan.json beside plan.pdf.
    QString json() const { return dir.filePath(QStringLiteral("zalaczniki/plan.json")); }
    // Returns an empty array when the file cannot be opened, so a missing JSON fails the isEmpty
    // checks and compares unequal to stored bytes.
    QByteArray czytaj(const QString& p) const
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Index of the first log line containing `t` at or after `od`; -1 when none.
    static int linia(const QStringList& log, const QString& t, int od = 0)
    {
        // Scans forward from `od`, which is what lets tests chain searches (a, then b from a, ...)
        // and so check the order of the steps.
        for (int i = od; i < log.size(); ++i)
            if (log[i].contains(t))
                return i;
        return -1;
    }
    // A state with a fake lock that writes into `z`, and the workbook step counting calls.
    std::unique_ptr<ViewerPageState> stan(Zdarzenia& z, FakeBlokada** blokada = nullptr)
    {
        auto b = std::make_unique<FakeBlokada>(z);
        if (blokada)
            *blokada = b.get();
        auto s = std::make_unique<ViewerPageState>(pdf, std::move(b));
        // The writer captures `z` by reference, so `z` must outlive the returned state. It is
        // attached after construction, so "skoroszyt" appears only when the session runs its
        // writers.
        s->sesja().dolaczPisarza(pisarz([&z](const MigawkaPlanu&) { z.lista << QStringLiteral("skoroszyt"); }));
        return s;
    }

    QTemporaryDir dir;
    QString pdf;
};

TEST_F(CyklPlanu, OtwarcieKrokiWDziennikuISumaZapisanaOdRazu)
{
    Zdarzenia z;
    WidokStron widok;
    widok.resize(600, 500);
    auto s = stan(z);
    s->ustawRenderer(&widok);
    QObject::connect(&widok, &WidokStron::wczytano, s.get(), &ViewerPageState::poWczytaniu);
    s->otworz();
    // qWaitFor spins the event loop, which the real page view needs in order to finish and emit
    // wczytano.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->wczytany(); }, 20000));
    EXPECT_FALSE(s->nieudany());

    const QStringList log = Dziennik::ostatnie();
    // Each step is searched from the previous step's index, so the EXPECT_GT checks below prove
    // the steps came in this order, not merely that they were all logged.
    const int a = linia(log, QStringLiteral("[INFO] PLAN otwieram: path=") + pdf + QStringLiteral(" istnieje=true rozmiar="));
    const int b = linia(log, QStringLiteral("PLAN sprawdzony: nagłówek=PDF znacznik_konca=true rozmiar="), a);
    const int c = linia(log, QStringLiteral("PLAN dane gotowe: notatek=0 rysunków=0 — oddaję plik do pdfium"), b);
    const int d = linia(log, QStringLiteral("PLAN wczytany: stron=2"), c);
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_GT(c, b);
    EXPECT_GT(d, c);

    // No stored checksum: the plan JSON gets the file's at once, and there is nothing to warn about.
    const QByteArray j = czytaj(json());
    ASSERT_FALSE(j.isEmpty());
    // The file's current checksum must already appear in the JSON right after opening, before any
    // commit.
    EXPECT_TRUE(j.contains(sha256Pliku(pdf)->toUtf8()));
    EXPECT_FALSE(s->pokazOstrzezenieWersji());
}

TEST_F(CyklPlanu, SkokZarazPoWczytaniuNieJestCofanyNaPierwszaStrone)
{
    Zdarzenia z;
    WidokStron widok;
    widok.resize(600, 500);
    widok.show();
    auto s = stan(z);
    s->ustawRenderer(&widok);
    // The user's jump lands in the same turn of the event loop as the load.
    QPointF cel;
    QObject::connect(&widok, &WidokStron::wczytano, s.get(), [&](int stron) {
        s->poWczytaniu(stron);
        widok.przejdzDo({40, 300}, widok.zoom() * 2);
        cel = widok.pozycja();
    });
    s->otworz();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->wczytany(); }, 20000));
    // A positive y proves the jump really moved the view; otherwise the equality below would pass
    // trivially.
    ASSERT_GT(cel.y(), 0);
    // Gives any deferred step of the load time to run. Any reset to the first page would show as a
    // changed position.
    QTest::qWait(300);
    EXPECT_EQ(widok.pozycja(), cel);
}

TEST_F(CyklPlanu, InnaWersjaPdfOstrzezenieIPrzyjmij)
{
    // A plan with one stroke made on an older PDF.
    zapisz(json(), QByteArrayLiteral(R"({"licznik":{"notatka":0,"rysunek":1,"kody":{}},"notatki":[],)"
                                     R"("rysunki":[{"id":1,"page":1,"pts":[1,2,3,4],"color":-65536,"width":2}],)"
                                     R"("sha256_pdf":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})"));
    Zdarzenia z;
    MilczacyRenderer r;
    auto s = stan(z);
    s->ustawRenderer(&r);
    s->otworz();
    // Decided inside otworz() alone: the renderer never answers, so the warning depends only on
    // the stored checksum differing from the file's. The log line below carries the first eight
    // characters of the stored sum.
    EXPECT_TRUE(s->pokazOstrzezenieWersji());
    EXPECT_GE(linia(Dziennik::ostatnie(), QStringLiteral("[UWAGA] PLAN inna wersja pliku PDF niż zapisane notatki (") + pdf +
                                              QStringLiteral("): json=aaaaaaaa plik=")),
              0);
    QSignalSpy kom(s.get(), &ViewerPageState::komunikat);
    // Hiding only clears the flag. Accepting, next, must store the file's checksum, send exactly
    // one message and leave the strokes as they were.
    s->ukryjOstrzezenieWersji();
    EXPECT_FALSE(s->pokazOstrzezenieWersji());
    s->planWersjaPrzyjmij();
    EXPECT_FALSE(s->pokazOstrzezenieWersji());
    ASSERT_EQ(kom.size(), 1);
    EXPECT_EQ(kom[0][0].toString(), QStringLiteral("Nowa wersja planu przyjęta — notatki są zapisane na tym rysunku"));
    EXPECT_EQ(loadPlanShaPdf(pdf), sha256Pliku(pdf));
    // The stroke was not moved or lost.
    EXPECT_EQ(loadPlanStrokes(pdf).size(), 1);

    // The next opening has nothing to say.
    Zdarzenia z2;
    // A fresh state on the same files: the stored checksum now matches, so no warning.
    auto s2 = stan(z2);
    MilczacyRenderer r2;
    s2->ustawRenderer(&r2);
    s2->otworz();
    EXPECT_FALSE(s2->pokazOstrzezenieWersji());
}

TEST_F(CyklPlanu, WatchdogPanelBleduIPonownaProba)
{
    Zdarzenia z;
    MilczacyRenderer r;
    auto s = stan(z);
    // The short first value lets the failure come within the 3 s wait. The log line and the reason
    // still state 12 s, as checked below.
    s->ustawCzasyDlaTestow(300, 1200);
    s->ustawRenderer(&r);
    s->otworz();
    EXPECT_EQ(r.wczytan, 1);
    EXPECT_EQ(r.bajty, czytaj(pdf));  // no rotation: the file's bytes as they are
    EXPECT_FALSE(s->nieudany());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->nieudany(); }, 3000));
    EXPECT_GE(linia(Dziennik::ostatnie(), QStringLiteral("[UWAGA] PLAN watchdog: dokument nie wczytany w 12 s (path=") + pdf + ")"), 0);
    EXPECT_EQ(s->powodBledu(), QStringLiteral("Wczytywanie trwało dłużej niż 12 s."));
    EXPECT_EQ(s->probaWczytania(), 1);

    const quint64 przed = s->licznikPrzeladowan();
    // A retry clears the failure and reason, raises the attempt number to 2, and raises the reload
    // counter by one. The renderer receives that new counter as its document key.
    s->retryLoad();
    EXPECT_FALSE(s->nieudany());
    EXPECT_TRUE(s->powodBledu().isEmpty());
    EXPECT_EQ(s->probaWczytania(), 2);
    EXPECT_EQ(s->licznikPrzeladowan(), przed + 1);
    EXPECT_EQ(r.wczytan, 2);
    EXPECT_EQ(r.klucz, przed + 1);
    // The retry's own watchdog fails the load again, without a second log line.
    const int linii = static_cast<int>(Dziennik::ostatnie().filter(QStringLiteral("PLAN watchdog")).size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->nieudany(); }, 3000));
    EXPECT_EQ(Dziennik::ostatnie().filter(QStringLiteral("PLAN watchdog")).size(), linii);
    // A renderer that answers at last clears the failure.
    s->poWczytaniu(2);
    EXPECT_FALSE(s->nieudany());
    EXPECT_TRUE(s->wczytany());
}

TEST_F(CyklPlanu, LancuchZapisowKolejnoscIBledy)
{
    Zdarzenia z;
    MilczacyRenderer r;
    // Built directly instead of through stan(), so the only writer is the counting one below. Its
    // numbered entries show the order of the writes.
    auto s = std::make_unique<ViewerPageState>(pdf, std::make_unique<FakeBlokada>(z));
    s->ustawRenderer(&r);
    s->otworz();
    int wywolan = 0;
    s->sesja().dolaczPisarza(pisarz([&](const MigawkaPlanu&) {
        ++wywolan;
        z.lista << QStringLiteral("skoroszyt%1").arg(wywolan);
        if (wywolan == 1)
            throw std::runtime_error("dysk pełny");
    }));
    QSignalSpy kom(s.get(), &ViewerPageState::komunikat);
    // Drops events from opening, so the list holds only what the three commits did.
    z.lista.clear();
    QFuture<void> f1 = s->commit();
    QFuture<void> f2 = s->commit();
    QFuture<void> f3 = s->commit();
    EXPECT_FALSE(f1.isFinished());  // nothing runs inside the call
    ASSERT_TRUE(QTest::qWaitFor([&] { return f3.isFinished(); }, 5000));
    EXPECT_TRUE(f1.isFinished());
    EXPECT_TRUE(f2.isFinished());
    // One write after the other, the failed one not stopping the chain.
    EXPECT_EQ(z.lista, (QStringList{"blokada?", "skoroszyt1", "blokada?", "skoroszyt2", "blokada?", "skoroszyt3"}));
    // Only the failed write produces a message, carrying the exception's text.
    ASSERT_EQ(kom.size(), 1);
    EXPECT_EQ(kom[0][0].toString(), QStringLiteral("Błąd zapisu PDF: dysk pełny"));
}

TEST_F(CyklPlanu, ZapisSkoroszytuPrawdziwymPisarzem)
{
    Zdarzenia z;
    MilczacyRenderer r;
    auto s = std::make_unique<ViewerPageState>(pdf, std::make_unique<FakeBlokada>(z));
    // The real workbook writer, so the .xlsx is actually produced under zalaczniki.
    s->sesja().dolaczPisarza(std::make_shared<PisarzSkoroszytu>());
    s->ustawRenderer(&r);
    s->otworz();
    s->plan()->dane.notes.push_back(Note{1700000000000, 1, 1, 100, 200, QStringLiteral("#OOG_001=350lx"), {},
                                         1700000000000, {}, {}, {}, {}, {}, {}, {}});
    s->plan()->dane.licznikNotatek = 1;
    QFuture<void> f = s->commit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 20000));
    const QByteArray xlsx = czytaj(dir.filePath(QStringLiteral("zalaczniki/plan.xlsx")));
    ASSERT_GT(xlsx.size(), 100);
    // An .xlsx file is a ZIP archive, whose data starts with "PK".
    EXPECT_TRUE(xlsx.startsWith("PK"));
    EXPECT_EQ(loadPlanNotes(pdf).size(), 1);
    // After the commit completes, the state no longer counts as having unsaved changes.
    EXPECT_FALSE(s->brudny());
}

TEST_F(CyklPlanu, CudzaBlokadaPrzerywaZapis)
{
    Zdarzenia z;
    FakeBlokada* b = nullptr;
    MilczacyRenderer r;
    auto s = stan(z, &b);
    s->ustawRenderer(&r);
    s->otworz();
    const QByteArray przed = czytaj(json());
    // Set after opening, so only the commit's lock check sees another owner.
    b->inny = QStringLiteral("Laptop-Ani");
    QSignalSpy kom(s.get(), &ViewerPageState::komunikat);
    QFuture<void> f = s->commit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 5000));
    ASSERT_EQ(kom.size(), 1);
    EXPECT_EQ(kom[0][0].toString(), QStringLiteral("Plan edytowany na innym urządzeniu (Laptop-Ani) - zapis przerwany"));
    // QStringList::contains matches whole entries, so this checks that no "skoroszyt" entry was
    // recorded, that is, that no workbook was written.
    EXPECT_FALSE(z.lista.contains(QStringLiteral("skoroszyt")));
    // The JSON must be byte-for-byte what it was before the aborted commit.
    EXPECT_EQ(czytaj(json()), przed);
}

TEST_F(CyklPlanu, DwieZmianyWOknieTojedenSkoroszytAZamkniecieZapisujePrzedZwolnieniem)
{
    Zdarzenia z;
    MilczacyRenderer r;
    auto s = stan(z);
    // The long first value keeps the silent renderer's watchdog out of this test.
    s->ustawCzasyDlaTestow(12000, 1200);
    s->ustawRenderer(&r);
    s->otworz();
    z.lista.clear();
    s->plan()->dane.strokes.push_back(Stroke{1, 1, {10, 10, 20, 20}, 0xFFFF0000, 2, {}});
    s->queueInkSave();
    EXPECT_EQ(loadPlanStrokes(pdf).size(), 1);  // the JSON at once
    // The second change comes 300 ms after the first, inside the same waiting window, so both must
    // end in a single workbook write.
    QTest::qWait(300);
    s->plan()->dane.strokes.push_back(Stroke{2, 1, {30, 30}, 0xFFFF0000, 2, {}});
    s->queueInkSave();
    EXPECT_EQ(loadPlanStrokes(pdf).size(), 2);
    EXPECT_TRUE(s->brudny());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s->brudny(); }, 5000));
    EXPECT_EQ(z.lista.count(QStringLiteral("skoroszyt")), 1);

    // A change, then closing 500 ms later: the workbook is written, and only then the lock released.
    z.lista.clear();
    s->plan()->dane.strokes.push_back(Stroke{3, 1, {40, 40}, 0xFFFF0000, 2, {}});
    s->queueInkSave();
    // Closing 500 ms after the change, before the window ends: zamknij must write at once and
    // release the lock only afterwards.
    QTest::qWait(500);
    bool gotowe = false;
    s->zamknij([&] { gotowe = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gotowe; }, 5000));
    EXPECT_EQ(z.lista, (QStringList{"blokada?", "skoroszyt", "zwolnij"}));
    QTest::qWait(1400);  // the debounce was cancelled: no second write
    EXPECT_EQ(z.lista.count(QStringLiteral("skoroszyt")), 1);
}

TEST_F(CyklPlanu, ZamkniecieBezZmianZwalniaOdRazu)
{
    Zdarzenia z;
    MilczacyRenderer r;
    auto s = stan(z);
    s->ustawRenderer(&r);
    s->otworz();
    z.lista.clear();
    bool gotowe = false;
    s->zamknij([&] { gotowe = true; });
    // With nothing pending, the callback runs inside zamknij() itself, and no lock query is
    // recorded.
    EXPECT_TRUE(gotowe);
    EXPECT_EQ(z.lista, QStringList{"zwolnij"});
}

TEST_F(CyklPlanu, UszkodzonyJsonNigdyNieJestNadpisany)
{
    // JSON missing its closing brace. No later step may write over these bytes.
    const QByteArray zepsuty("{\"notatki\":[{\"id\":\"x\"}]");
    zapisz(json(), zepsuty);
    Zdarzenia z;
    MilczacyRenderer r;
    auto s = stan(z);
    s->ustawRenderer(&r);
    QSignalSpy kom(s.get(), &ViewerPageState::komunikat);
    s->otworz();
    // The notes did not load, yet the PDF was still handed to the renderer once.
    EXPECT_FALSE(s->dokumentZaladowany());
    EXPECT_EQ(r.wczytan, 1);  // the PDF is still shown
    s->queueInkSave();
    QFuture<void> f = s->commit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 5000));
    // A save, a commit and a rotation are all attempted on the broken plan; each must leave the
    // file untouched. At least two of them report a message.
    s->obrocPdf(1);
    EXPECT_EQ(czytaj(json()), zepsuty);
    EXPECT_FALSE(z.lista.contains(QStringLiteral("skoroszyt")));
    EXPECT_GE(kom.size(), 2);
}

TEST_F(CyklPlanu, ObrotZapisujeMapeIPrzeladowujeKopie)
{
    Zdarzenia z;
    WidokStron widok;
    widok.resize(600, 500);
    auto s = stan(z);
    s->ustawRenderer(&widok);
    QObject::connect(&widok, &WidokStron::wczytano, s.get(), &ViewerPageState::poWczytaniu);
    s->otworz();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->wczytany(); }, 20000));
    QSignalSpy kom(s.get(), &ViewerPageState::komunikat);
    const QSizeF przed = widok.strona(2)->rozmiar();
    // Rotating page 2 stores the map {2: 90} in the plan. It then reloads the renderer with a new
    // key, which the wait below matches against licznikPrzeladowan().
    s->obrocPdf(2);
    ASSERT_EQ(kom.size(), 1);
    EXPECT_EQ(kom[0][0].toString(), QStringLiteral("Obrót strony 2: 90° - zapisane w planie"));
    EXPECT_EQ(loadPlanObrot(pdf), (ObrotStron{{2, 90}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return widok.gotowy() && widok.klucz() == s->licznikPrzeladowan(); }, 20000));
    // After a 90° turn the page's width and height swap, and cwierc is 1.
    EXPECT_EQ(widok.strona(2)->rozmiar(), przed.transposed());
    EXPECT_EQ(widok.strona(2)->cwierc, 1);
    // Page 7 is out of range for a two-page document, so only a message comes out.
    s->obrocPdf(7);
    EXPECT_EQ(kom.last()[0].toString(), QStringLiteral("Nie ma strony 7 (dokument ma 2)"));
    // 0 asks for the visible page; here the state reports that it cannot tell which page that is.
    s->obrocPdf(0);
    EXPECT_EQ(kom.last()[0].toString(), QStringLiteral("Nie wiem, która strona jest widoczna - użyj „wszystkie strony”"));
}

TEST(SprawdzeniePdf, NaglowekIZnacznikKonca)
{
    QTemporaryDir d;
    auto plik = [&](const char* nazwa, const QByteArray& b) {
        const QString p = d.filePath(QString::fromLatin1(nazwa));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return p;
    };
    QByteArray tysiac = "%PDF-1.4\n%%EOF\n";
    // The "%%EOF" marker sits at byte 9 of a 1000-byte file and is found. In `dlugi`, 5015 bytes
    // long, the same marker is about 5000 bytes from the end and is not found. So the end marker
    // counts only within a limited distance of the end.
    tysiac += QByteArray(1000 - tysiac.size(), 'x');  // the marker near the start of a 1000-byte file
    QByteArray dlugi = "%PDF-1.4\n%%EOF\n" + QByteArray(5000, 'x');  // too far from the end
    struct { QString p; bool istnieje, naglowek, koniec; qint64 rozmiar; } t[] = {
        {plik("a.pdf", tysiac), true, true, true, 1000},
        {plik("b.pdf", dlugi), true, true, false, dlugi.size()},
        {plik("c.pdf", "GIF89a%%EOF"), true, false, true, 11},
        {plik("d.pdf", ""), true, false, false, 0},
        {d.filePath("brak.pdf"), false, false, false, -1},
    };
    // c.pdf has the marker but no PDF header, d.pdf is empty, and a missing file reports size -1.
    for (const auto& k : t) {
        const KontrolaPdf w = sprawdzPlikPdf(k.p);
        EXPECT_EQ(w.istnieje, k.istnieje) << k.p.toStdString();
        EXPECT_EQ(w.naglowek, k.naglowek) << k.p.toStdString();
        EXPECT_EQ(w.znacznikKonca, k.koniec) << k.p.toStdString();
        EXPECT_EQ(w.rozmiar, k.rozmiar) << k.p.toStdString();
    }
}

} // namespace
