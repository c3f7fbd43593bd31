// The notes on the real plan screen, headless: the sample ground floor opened in ViewerPage,
// pins placed with the mouse, notes saved, previewed, deleted and listed, and the plan JSON on
// disk read back after every change.

#include "app/diag/komunikaty.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/viewer/notatki/edycja_notatki_dialog.h"
#include "app/viewer/notatki/notatka_dialog.h"
#include "app/viewer/notatki/notatki_ekran.h"
#include "app/viewer/notatki/notatki_lista_dialog.h"
#include "app/viewer/notatki/podglad_notatki_dialog.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "pomoc.h"
#include "tests/support/okna_testowe.h"
#include "tests/support/plan_przykladowy.h"
#include "tests/support/qt_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A lock that reports no other holder and whose release does nothing, so the viewer never sees the
// plan as taken by someone else.
class Blokada : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

// The returned pointer is only good while the list lives, so callers keep the list in a local when
// they use the pointer across statements.
const Note* poNr(const QList<Note>& lista, int64_t nr)
{
    for (const Note& n : lista)
        if (n.nr == nr)
            return &n;
    return nullptr;
}

class NotatkiNaPlanie : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        // The names pick where QSettings stores its values; both are set before the path below and
        // the clear, so each test starts from empty settings.
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("notatki_ekran_test"));
        // Each test its own settings file: ctest runs the tests of this program side by side.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings().clear();
        // The sample plan is copied into the temporary folder, and an empty path means the copy
        // failed.
        pdf = kopiujPlanPrzykladowy(dir.path());
        ASSERT_FALSE(pdf.isEmpty());
        // A small real photo picked in the editor's chooser.
        zdjecie = dir.filePath(QStringLiteral("z aparatu.JPG"));
        QFile f(zdjecie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg(dwukolorowy(64, 48)));
    }

    void otworz()
    {
        // The page opens the copied PDF with the lock stub.
        strona = std::make_unique<ViewerPage>(pdf, std::make_unique<Blokada>());
        UslugiEdytora u;
        // Replaces the file chooser: it answers at once with the test photo, whatever title and
        // filters were asked for.
        u.wybor = [this](const QString&, const QStringList&, std::function<void(std::optional<QString>)> wybrany) {
            wybrany(zdjecie);
        };
        // Records the local path instead of launching an application and reports success, so tests
        // can check which file would have opened.
        u.otwieracz = [this](const QUrl& url) {
            otwarte << url.toLocalFile();
            return true;
        };
        strona->notatki().ustawUslugi(u);
        strona->resize(1200, 800);
        strona->show();
        // Loading runs asynchronously; the wait allows up to 30 s before failing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return strona->stan().wczytany() && widok().gotowy(); }, 30000));
        // The A3 sheet is taller than the view: once its scroll bar is in, the width fit is final.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return widok().verticalScrollBar()->isVisible() &&
                   std::abs(widok().zoom() - widok().zoomDoSzerokosci(1)) < 1e-9;
        }, 10000));
    }

    WidokStron& widok() { return strona->widok(); }
    QWidget* vp() { return widok().viewport(); }
    // The view position of a stored point on page 1.
    QPoint naWidoku(QPointF pdfPunkt)
    {
        // The page layout maps a PDF point to page-local screen units. Adding the page rectangle's
        // top-left gives content coordinates, and subtracting the scroll position gives viewport
        // coordinates for mouse events.
        const QPointF l = widok().prostokatyStron().at(0).topLeft() + widok().ukladStrony(1).naEkran(pdfPunkt);
        return (l - widok().pozycja()).toPoint();
    }
    // Reads the plan file on each call, so it reflects only what has already been written.
    QList<Note> naDysku() { return loadPlanNotes(pdf); }
    void wlaczNotatki()
    {
        // The mode is switched through the toolbar button, as a user would, and must be on
        // afterwards.
        QTest::mouseClick(strona->pasek().notatki, Qt::LeftButton);
        ASSERT_TRUE(strona->stan().tryby.trybNotatek);
    }
    // The button stays down while waiting, so the long press fires from the press alone and any
    // dialog it opens is served before release. A wait that times out fails the test but still
    // releases.
    void dlugieNacisniecie(QPoint p, const std::function<bool()>& az)
    {
        QTest::mousePress(vp(), Qt::LeftButton, {}, p);
        EXPECT_TRUE(QTest::qWaitFor(az, 20000));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, p);
    }
    QString ostatniKomunikat() { return pasekKomunikatu(strona.get())->tekst(); }

    QTemporaryDir dir;
    QString pdf;
    QString zdjecie;
    QStringList otwarte;
    std::unique_ptr<ViewerPage> strona;
};

TEST_F(NotatkiNaPlanie, DlugieNacisniecieZapisujeNotatkeZeZdjeciemWJsonieIWLiscie)
{
    otworz();
    // Counter and note count are taken before the gesture, since the new note must take the next
    // number and add exactly one note.
    const int64_t licznik = strona->stan().plan()->dane.licznikNotatek;
    const int ile = int(strona->stan().plan()->dane.notes.size());
    wlaczNotatki();
    const QPoint gdzie(vp()->width() / 2, 260);
    // The point must land on a page, or the placed note's position could not be compared below.
    const auto trafienie = widok().trafienie(gdzie);
    ASSERT_TRUE(trafienie);

    bool zapisano = false;
    QString naglowek;
    bool pinezkaWidoczna = false;
    // The handler runs when the editor shows. It records the title and whether the pin is drawn
    // before saving.
    gdyPokaze<NotatkaDialog>([&](NotatkaDialog* d) {
        naglowek = d->windowTitle();
        pinezkaWidoczna = strona->notatki().marker().has_value();
        // The surrounding spaces are trimmed on save, as checked against the stored text below.
        d->pole()->setPlainText(QStringLiteral("  Brak osłony oprawy w korytarzu  "));
        // The photo button goes through the stubbed chooser, which hands over the test JPEG.
        d->przyciskZdjecia()->click();
        d->zapisz()->click();
        zapisano = true;
    });
    dlugieNacisniecie(gdzie, [&] { return zapisano && !strona->notatki().edytorOtwarty(); });
    EXPECT_EQ(naglowek, QStringLiteral("Notatka #%1, str. 1").arg(licznik + 1));
    EXPECT_TRUE(pinezkaWidoczna);
    // The temporary pin is gone once the editor has closed.
    EXPECT_FALSE(strona->notatki().marker());

    // On disk once the commit chain has written it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(naDysku().size()) == ile + 1; }, 20000));
    // Kept in a local so the pointer from poNr stays valid for all the checks below.
    const QList<Note> dysk = naDysku();
    const Note* n = poNr(dysk, licznik + 1);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->page, 1);
    EXPECT_EQ(n->text, QStringLiteral("Brak osłony oprawy w korytarzu"));
    // The stored position may differ from the hit point by up to one PDF point.
    EXPECT_NEAR(n->x, trafienie->punkt.x(), 1.0);
    EXPECT_NEAR(n->y, trafienie->punkt.y(), 1.0);
    ASSERT_TRUE(n->photo);
    EXPECT_TRUE(n->photo->endsWith(QStringLiteral(".jpg")));
    // The photo is stored as a copy in the plan's photo folder under a .jpg name, although the
    // source ended in .JPG.
    EXPECT_TRUE(QFile::exists(fotoDir(pdf) + u'/' + *n->photo));
    EXPECT_TRUE(n->photoTs.has_value());
    EXPECT_FALSE(n->audio);
    // The stored sequence now equals the new note's number.
    EXPECT_EQ(loadPlanSeq(pdf).first, licznik + 1);

    // Its thumbnail comes from the worker, and its mark is drawn in the photo colour.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strona->notatki().miniatury().ma(*n->photo); }, 20000));
    const QPoint srodek = naWidoku(QPointF(n->x, n->y));
    const QImage obraz = vp()->grab().toImage();
    // Samples 10 px left of the pin centre, beside the number, and masks off alpha; a note with a
    // photo and no chosen colour is drawn blue.
    EXPECT_EQ(QColor(obraz.pixel(srodek + QPoint(-10, 0))).rgb() & 0xFFFFFF, 0x1E88E5u);

    // A tap on its thumbnail (above the pin) opens the photo with the system's application.
    const Thumb* t = strona->notatki().miniatury().thumb(*n->photo);
    const UkladStrony u = widok().ukladStrony(1);
    // Rebuilds the thumbnail rectangle as the view places it: 120 wide, in PDF units relative to
    // the page origin (x0, y0), then mapped to the screen.
    const QRectF r = u.prostokatNaEkran(thumbRectPdf(t->aspect, u.cwierc, 120, u.szerPdf(), u.wysPdf(), n->x - u.x0, n->y - u.y0));
    // The thumbnail must lie above the pin, so the click below cannot hit the pin instead.
    ASSERT_LT(r.bottom(), u.naEkran(QPointF(n->x, n->y)).y());
    // The same content-to-viewport conversion as naWidoku, applied to the thumbnail centre.
    const QPoint naMiniaturze = (widok().prostokatyStron().at(0).topLeft() + r.center() - widok().pozycja()).toPoint();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, naMiniaturze);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !otwarte.isEmpty(); }, 5000));
    ASSERT_EQ(otwarte.size(), 1);
    // Canonical paths are compared, so differences in separators or links do not matter.
    EXPECT_EQ(QFileInfo(otwarte[0]).canonicalFilePath(), QFileInfo(fotoDir(pdf) + u'/' + *n->photo).canonicalFilePath());

    // The notes list holds it and finds it by its number.
    QString tytul;
    int wierszy = -1;
    int znalezionych = -1;
    QString znaleziony;
    // The handler reads the full row count, then types "#number" into the search box and expects
    // exactly one row, whose text it keeps.
    gdyPokaze<NotatkiListaDialog>([&](NotatkiListaDialog* d) {
        tytul = d->windowTitle();
        wierszy = d->model()->rowCount();
        d->szukaj()->setText(QStringLiteral("#%1").arg(licznik + 1));
        znalezionych = d->model()->rowCount();
        if (znalezionych == 1)
            znaleziony = d->model()->notatka(0)->text;
        d->reject();
    });
    // The "attach" menu entry opens the list dialog.
    strona->wybierzZMenu(QStringLiteral("attach"));
    EXPECT_EQ(tytul, QStringLiteral("Notatki (%1)").arg(ile + 1));
    EXPECT_EQ(wierszy, ile + 1);
    EXPECT_EQ(znalezionych, 1);
    EXPECT_EQ(znaleziony, QStringLiteral("Brak osłony oprawy w korytarzu"));
    // Entry 7 of the menu shows the same total in its second line.
    EXPECT_EQ(strona->wpisyMenu()[7].drugaLinia, QStringLiteral("wszystkie notatki (%1), także bez plików").arg(ile + 1));
}

// Which pointer gestures place a pin, and that a cancelled editor leaves nothing behind.
TEST_F(NotatkiNaPlanie, KtoreGestyStawiajaPinezke)
{
    otworz();
    const int64_t licznik = strona->stan().plan()->dane.licznikNotatek;
    const QPoint p(vp()->width() / 2, 300);
    struct Przypadek {
        const char* opis;
        bool trybNotatek;
        std::function<void()> gest;
        bool pinezka;
    };
    int edytorow = 0;
    // Every editor that shows gets text and a photo, then is cancelled, so the photo copy made for
    // it must be removed again. The poller timer is returned so each case can dispose of it.
    auto anulujKazdy = [&] {
        return gdyPokaze<NotatkaDialog>([&](NotatkaDialog* d) {
            ++edytorow;
            d->pole()->setPlainText(QStringLiteral("nie zapisuj"));
            d->przyciskZdjecia()->click();
            d->anuluj()->click();
        });
    };
    // Middle press and release, shifted right by the given pixels; the cases show that 4 px still
    // counts as a click and 5 px does not.
    auto srodkowy = [&](int przesuniecie) {
        return [&, przesuniecie] {
            QTest::mousePress(vp(), Qt::MiddleButton, {}, p);
            QTest::mouseRelease(vp(), Qt::MiddleButton, {}, p + QPoint(przesuniecie, 0));
        };
    };
    // Holds 200 ms past the long-press threshold, so the press counts as long.
    auto dlugie = [&] {
        QTest::mousePress(vp(), Qt::LeftButton, {}, p);
        QTest::qWait(WidokStron::kDlugieNacisniecieMs + 200);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, p);
    };
    const QVector<Przypadek> przypadki{
        {"długie naciśnięcie bez trybu notatek", false, dlugie, false},
        {"kliknięcie środkowym bez trybu notatek", false, srodkowy(0), false},
        {"długie naciśnięcie w trybie notatek", true, dlugie, true},
        {"środkowy przesunięty o 4 px", true, srodkowy(4), true},
        {"środkowy przesunięty o 5 px", true, srodkowy(5), false},
    };
    for (const Przypadek& c : przypadki) {
        SCOPED_TRACE(c.opis);
        // The mode is set straight on the state so each case starts from a known mode.
        strona->stan().tryby.trybNotatek = c.trybNotatek;
        edytorow = 0;
        QPointer<QTimer> czeka = anulujKazdy();
        c.gest();
        if (c.pinezka)
            EXPECT_TRUE(QTest::qWaitFor([&] { return edytorow == 1 && !strona->notatki().edytorOtwarty(); }, 20000));
        else
            QTest::qWait(300);
        EXPECT_EQ(edytorow, c.pinezka ? 1 : 0);
        EXPECT_FALSE(strona->notatki().marker());
        // The poller left waiting for an editor that never came.
        delete czeka.data();
    }
    // Nothing was saved and the cancelled photo copies are gone.
    EXPECT_EQ(strona->stan().plan()->dane.licznikNotatek, licznik);
    // No .jpg is left in the photo folder, so each cancelled photo copy was removed.
    const QStringList pliki = QDir(fotoDir(pdf)).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    EXPECT_TRUE(pliki.isEmpty()) << pliki.join(u',').toStdString();
}

TEST_F(NotatkiNaPlanie, PodgladUsuwaNotatkeINumerNieWraca)
{
    otworz();
    const int64_t licznik = strona->stan().plan()->dane.licznikNotatek;  // 6 in the sample
    const Note piata = *poNr(strona->stan().plan()->dane.notes, 5);
    // 10 px left of the mark's centre samples the mark's colour rather than its digit.
    const QPoint obokCyfry = naWidoku(QPointF(piata.x, piata.y)) + QPoint(-10, 0);
    auto kolorObok = [&] { return QColor(vp()->grab().toImage().pixel(obokCyfry)).rgb() & 0xFFFFFF; };
    // Note 5 of the sample has no media and no chosen colour, so it is drawn red.
    ASSERT_EQ(kolorObok(), 0xF44336u);
    // A tap on note 5's mark opens its preview; "Usuń" removes it without another question.
    QString tytul;
    gdyPokaze<PodgladNotatkiDialog>([&](PodgladNotatkiDialog* d) {
        tytul = d->windowTitle();
        // The delete button is clicked with no confirmation dialog expected.
        przycisk(d, QStringLiteral("Usuń"))->click();
    });
    QTest::mouseClick(vp(), Qt::LeftButton, {}, naWidoku(QPointF(piata.x, piata.y)));
    // Waits until both the file has lost note 5 and the preview title was recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poNr(naDysku(), 5) && !tytul.isEmpty(); }, 20000));
    EXPECT_EQ(tytul, QStringLiteral("Notatka #5, str. 1"));
    EXPECT_FALSE(poNr(strona->stan().plan()->dane.notes, 5));
    EXPECT_NE(kolorObok(), 0xF44336u);  // the page's picture of marks is made anew

    // The next note gets the next number, not the freed one.
    strona->stan().tryby.trybNotatek = true;
    bool zapisano = false;
    gdyPokaze<NotatkaDialog>([&](NotatkaDialog* d) {
        d->pole()->setPlainText(QStringLiteral("nowa"));
        d->zapisz()->click();
        zapisano = true;
    });
    dlugieNacisniecie(QPoint(vp()->width() / 2, 320), [&] { return zapisano && !strona->notatki().edytorOtwarty(); });
    // The new note takes counter + 1, while the freed number 5 stays unused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return poNr(naDysku(), licznik + 1) != nullptr; }, 20000));
    EXPECT_EQ(poNr(naDysku(), licznik + 1)->text, QStringLiteral("nowa"));
    EXPECT_FALSE(poNr(naDysku(), 5));
}

TEST_F(NotatkiNaPlanie, PodgladEdytujZapisujeNowyKolor)
{
    otworz();
    const Note druga = *poNr(strona->stan().plan()->dane.notes, 2);
    // Note 2 starts with no stored colour, so the wait below detects the edit by rgb appearing.
    ASSERT_FALSE(druga.rgb);
    // The editor handler is registered inside the preview handler, before Edytuj is clicked, so it
    // is waiting when that click opens the editor.
    gdyPokaze<PodgladNotatkiDialog>([&](PodgladNotatkiDialog* d) {
        gdyPokaze<EdycjaNotatkiDialog>([](EdycjaNotatkiDialog* e) {
            e->wyglad()->dysk(2)->click();  // "zielony"
            przycisk(e, QStringLiteral("Zapisz"))->click();
        });
        przycisk(d, QStringLiteral("Edytuj"))->click();
    });
    QTest::mouseClick(vp(), Qt::LeftButton, {}, naWidoku(QPointF(druga.x, druga.y)));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<Note> dysk = naDysku();
        const Note* n = poNr(dysk, 2);
        return n && n->rgb;
    }, 20000));
    // 0x43A047 is the third palette colour, the disc clicked in the editor.
    EXPECT_EQ(*poNr(naDysku(), 2)->rgb, 0x43A047);
    // Changing the colour leaves the text as it was.
    EXPECT_EQ(poNr(naDysku(), 2)->text, druga.text);
    EXPECT_EQ(ostatniKomunikat(), QStringLiteral("Notatka #2 zapisana"));
}

TEST_F(NotatkiNaPlanie, SkokDoNotatkiPowiekszaISwieciPrzez1600ms)
{
    otworz();
    const Note trzecia = *poNr(strona->stan().plan()->dane.notes, 3);
    const double dopasowany = widok().zoomDoSzerokosci(1);
    // The jump sets the zoom to twice the width fit, centres the note within 2 px and highlights
    // its number.
    strona->notatki().skokDoNotatki(trzecia.id);
    EXPECT_NEAR(widok().zoom(), 2 * dopasowany, 1e-6);
    const QPoint srodek = naWidoku(QPointF(trzecia.x, trzecia.y));
    EXPECT_NEAR(srodek.x(), vp()->width() / 2, 2);
    EXPECT_NEAR(srodek.y(), vp()->height() / 2, 2);
    EXPECT_EQ(strona->notatki().podswietlenie().numer(), std::optional<int64_t>(3));
    // The highlight clears by itself, well within the 5 s allowed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !strona->notatki().podswietlenie().numer(); }, 5000));

    // A note on a page the PDF does not have.
    Note obca = trzecia;
    obca.id = 42;
    obca.nr = 99;
    obca.page = 7;
    strona->stan().plan()->dane.notes.append(obca);
    strona->notatki().skokDoNotatki(42);
    EXPECT_EQ(ostatniKomunikat(), QStringLiteral("Notatka #99: brak strony 7 w planie"));
}

TEST_F(NotatkiNaPlanie, RysikBezPinezkiProsiOPrzytrzymanie)
{
    otworz();
    const QPointF p(vp()->width() / 2.0, 300);
    // A stylus press with the right button while no pin is placed only shows a hint, and no editor
    // opens.
    QTabletEvent wcisniety(QEvent::TabletPress, QPointingDevice::primaryPointingDevice(), p, vp()->mapToGlobal(p), 0.5, 0, 0,
                           0, 0, 0, {}, Qt::RightButton, Qt::RightButton);
    QCoreApplication::sendEvent(vp(), &wcisniety);
    EXPECT_EQ(ostatniKomunikat(), QStringLiteral("Najpierw przytrzymaj rysik w miejscu notatki"));
    EXPECT_FALSE(strona->notatki().edytorOtwarty());
}

// Notes whose first code entry names a hidden type are neither drawn nor tappable.
TEST_F(NotatkiNaPlanie, UkryteTypyChowajaZnaczniki)
{
    // The stored type is lowercase with spaces, yet OOG notes are hidden below, so the value is
    // trimmed and compared without case.
    QSettings().setValue(PreferencjePlanu::kluczTypowOff(pdf), QStringList{QStringLiteral(" oog ")});
    otworz();
    // Preferences arrive after opening, so the checks wait until the hidden types are in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strona->stan().preferencje().typyOff.isEmpty(); }, 5000));
    const QList<Note> lista = strona->stan().plan()->dane.notes;
    struct Przypadek {
        int64_t nr;
        bool widoczna;
    };
    // 1: #OOG first; 4: #OAW then #OOG; 6: no code entries.
    for (const Przypadek c : {Przypadek{1, false}, Przypadek{4, true}, Przypadek{6, true}}) {
        SCOPED_TRACE(c.nr);
        const Note* n = poNr(lista, c.nr);
        ASSERT_TRUE(n);
        const QPointF lokalnie = widok().ukladStrony(1).naEkran(QPointF(n->x, n->y));
        // A standalone layer fed with the page's notes and note view. Its cel finds a target at a
        // note's own position only when that note is shown.
        WarstwaNotatek w;
        w.notatki = [&] { return &lista; };
        w.widok = [&] { return strona->notatki().widokNotatek(); };
        const auto cel = w.cel(1, widok().ukladStrony(1), lokalnie);
        EXPECT_EQ(cel.has_value(), c.widoczna);
    }
    // The sample holds three notes whose first code entry is OOG.
    EXPECT_EQ(strona->notatki().ukryteNotatki(), 3);
    EXPECT_EQ(strona->pasek().filtr->toolTip(), QStringLiteral("Typy instalacji: ukryte OOG (3 notatki)"));
}

} // namespace
