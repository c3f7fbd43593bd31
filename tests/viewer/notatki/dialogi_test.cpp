/*
 * Widget tests for the note dialogs: the new-note editor, the edit dialog, the preview, the photo
 * viewer, the recording dialog and the notes list. The Dialogi fixture fills UslugiEdytora with
 * lambdas that record their calls and answer at once. The picker returns wybierany, the opener
 * records the URL and succeeds, messages collect in komunikaty, and recorders play the shared
 * skrypt. Modal dialogs are driven by scheduling a QTimer::singleShot just before the blocking
 * call, so the callback runs inside that dialog's event loop. Lista extends the fixture with a
 * plan of twelve notes for the list dialog.
 */
#include "app/viewer/notatki/edycja_notatki_dialog.h"
#include "app/viewer/notatki/media_dialog.h"
#include "app/viewer/notatki/notatka_dialog.h"
#include "app/viewer/notatki/notatki_lista_dialog.h"
#include "app/viewer/notatki/podglad_notatki_dialog.h"

#include "falszywe_nagrywanie.h"
#include "falszywy_plan.h"
#include "pomoc.h"
#include "../../support/qt_app.h"
#include "../../support/obszar_komunikatu.h"

#include <QAbstractButton>
#include <QAction>
#include <QAccessible>
#include <QHelpEvent>
#include <QToolTip>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QTimer>

#include "../../support/zalaczniki_obce.h"

#include <gtest/gtest.h>

namespace {

class Dialogi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        // Creates the attachments folder inside the temporary directory. Every dialog is given
        // this folder, and pliki() inspects it.
        QDir().mkpath(folder());
        // Each recorder the editor requests is a new FalszyweZrodlo playing the same skrypt.
        uslugi.szkic.nagrywarka = [this] { return std::make_unique<FalszyweZrodlo>(&skrypt); };
        uslugi.szkic.komunikat = [this](const QString& t) { komunikaty << t; };
        // Answers synchronously with wybierany and logs each dialog title in tytuly. An empty
        // wybierany is passed on as no choice.
        uslugi.wybor = [this](const QString& tytul, const QStringList&, std::function<void(std::optional<QString>)> f) {
            tytuly << tytul;
            f(wybierany);
        };
        // Opens nothing: it records the URL and reports success. This is what lets the last test
        // check that nothing was opened.
        uslugi.otwieracz = [this](const QUrl& u) {
            otwarte << u;
            return true;
        };
    }
    QString folder() const { return dir.path() + QStringLiteral("/zalaczniki"); }
    // Writes the bytes directly into the temporary directory, outside folder(), and returns the
    // path. Choosing that path in a dialog later makes a copy appear in folder().
    QString zrodlo(const QString& nazwa, const QByteArray& b) const
    {
        const QString p = dir.path() + u'/' + nazwa;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return p;
    }
    // Lists files only, sorted by name, so comparisons with an expected list do not depend on
    // directory order.
    QStringList pliki() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    // Returns the first descendant of type T whose text() matches exactly, or nullptr. T must
    // provide text().
    template <typename T> T* znajdz(QWidget* w, const QString& tekst)
    {
        for (T* b : w->findChildren<T*>())
            if (b->text() == tekst)
                return b;
        return nullptr;
    }

    QTemporaryDir dir;
    Skrypt skrypt;
    UslugiEdytora uslugi;
    std::optional<QString> wybierany;
    QStringList komunikaty, tytuly;
    QList<QUrl> otwarte;
};

// Texts that would need an emoji or symbol font: characters outside the basic plane and the
// symbol blocks that such fonts carry.
QStringList zEmoji(QWidget* w)
{
    // Collects the window title plus the texts of every descendant label, button and action.
    QStringList teksty{w->windowTitle()};
    for (auto* l : w->findChildren<QLabel*>())
        teksty << l->text();
    for (auto* b : w->findChildren<QAbstractButton*>())
        teksty << b->text();
    for (auto* a : w->findChildren<QAction*>())
        teksty << a->text();
    QStringList wynik;
    for (const QString& t : teksty)
        for (const QChar c : t)
            if (c.isSurrogate() || (c.unicode() >= 0x2600 && c.unicode() <= 0x27BF) || c.unicode() == 0x3030) {
                wynik << t;
                break;
            }
    return wynik;
}

TEST_F(Dialogi, LookPickerSelectsOnlyAStoredIcon)
{
    // Both start at -1 so that a callback delivering std::nullopt can be told apart from a
    // callback that never ran.
    std::optional<int> ikona = -1, kolor = -1;
    NoteLookPicker zapisana9(9, std::nullopt, false, false, [&](auto i) { ikona = i; }, [&](auto c) { kolor = c; });
    EXPECT_TRUE(zapisana9.chip(0)->isChecked());
    EXPECT_TRUE(zapisana9.auto_()->isEnabled());
    NoteLookPicker bez(std::nullopt, std::nullopt, true, false, [&](auto i) { ikona = i; }, [&](auto c) { kolor = c; });
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(bez.chip(i)->isChecked()) << i;
    EXPECT_FALSE(bez.auto_()->isEnabled());
    EXPECT_EQ(bez.dyskZPierscieniem(), 1);    // photo only: the blue of the palette
    EXPECT_EQ(bez.dysk(4)->toolTip(), QStringLiteral("pomarańczowy"));
    bez.dysk(4)->click();
    // The colour callback receives the disc's RGB value as a plain integer.
    EXPECT_EQ(kolor, 0xFB8C00);
    EXPECT_EQ(bez.dyskZPierscieniem(), 4);
    bez.chip(5)->click();
    EXPECT_EQ(ikona, 5);
    EXPECT_TRUE(bez.chip(5)->isChecked());
    // Auto clears both choices: each callback receives std::nullopt, the ring returns to disc 1,
    // and auto disables itself again.
    bez.auto_()->click();
    EXPECT_FALSE(ikona);
    EXPECT_FALSE(kolor);
    EXPECT_EQ(bez.dyskZPierscieniem(), 1);
    EXPECT_FALSE(bez.auto_()->isEnabled());
}

TEST_F(Dialogi, EditorRowsButtonsAndNarrowLayout)
{
    // The 8 and 2 reappear in the title as note number and page. The fifth argument becomes the
    // initial text of the field.
    NotatkaDialog d(8, 2, folder(), 1, QStringLiteral("„cytat”"), uslugi);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Notatka #8, str. 2"));
    EXPECT_EQ(d.pole()->toPlainText(), QStringLiteral("„cytat”"));
    EXPECT_EQ(d.przyciskDyktowania()->toolTip(), QStringLiteral("Dyktowanie niedostępne na Windows — wpisz tekst"));
    EXPECT_EQ(d.przyciskGlosu()->text(), QStringLiteral("Notatka głosowa"));
    // At 400 px wide, the buttons wrap into two rows with Zapisz below the photo button. At 520 px
    // they fit in one row.
    d.resize(400, 300);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.dwaRzedy());
    EXPECT_GT(d.zapisz()->mapTo(&d, QPoint()).y(), d.przyciskZdjecia()->mapTo(&d, QPoint()).y());
    d.resize(520, 300);
    QApplication::processEvents();
    EXPECT_FALSE(d.dwaRzedy());
    EXPECT_TRUE(czekajNa([&] { return d.pole()->hasFocus(); }, 2000));
    // Dictation does nothing.
    d.przyciskDyktowania()->click();
    EXPECT_TRUE(komunikaty.isEmpty());
    d.przyciskGlosu()->click();
    EXPECT_EQ(d.przyciskGlosu()->text(), QStringLiteral("Zakończ notatkę głosową"));
    d.przyciskGlosu()->click();
    EXPECT_EQ(d.przyciskGlosu()->text(), QStringLiteral("Notatka głosowa"));
    // Cancel after a finished voice note still reports zachowac() false and leaves no file in the
    // folder.
    d.anuluj()->click();
    EXPECT_EQ(d.zachowac(), false);
    EXPECT_TRUE(pliki().isEmpty());
}

// Answers the question that opens next with the button of that text; records its title.
void odpowiedzNaPytanie(const QString& przycisk, QString* tytul)
{
    // Scheduled at 0 ms, so it runs inside the event loop of the modal question that the caller's
    // next step opens. If no button matches, nothing is clicked and the question stays open.
    QTimer::singleShot(0, [przycisk, tytul] {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(m);
        *tytul = m->windowTitle();
        for (QAbstractButton* b : m->buttons())
            if (b->text() == przycisk)
                b->click();
    });
}

TEST_F(Dialogi, EscapeAsksBeforeThrowingAwayWhatWasEntered)
{
    NotatkaDialog d(1, 1, folder(), 1, {}, uslugi);
    // The picker returns JPEG bytes saved under a .png name.
    wybierany = zrodlo(QStringLiteral("x.png"), jpeg(dwukolorowy(10, 10)));
    d.przyciskZdjecia()->click();
    EXPECT_EQ(tytuly, QStringList{QStringLiteral("Wybierz zdjęcie")});
    // Choosing the photo copies it into the folder immediately, before any save.
    EXPECT_EQ(pliki().size(), 1);
    d.show();
    QString tytul;
    odpowiedzNaPytanie(QStringLiteral("Wróć do notatki"), &tytul);
    // With a photo attached, Escape asks first. Wróć do notatki keeps the dialog open, and the
    // copied file stays in the folder.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(tytul, QStringLiteral("Odrzucić notatkę?"));
    EXPECT_FALSE(d.zachowac());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(pliki().size(), 1);
    tytul.clear();
    odpowiedzNaPytanie(QStringLiteral("Odrzuć"), &tytul);
    // Odrzuć ends the dialog without saving and removes the copied photo again.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(tytul, QStringLiteral("Odrzucić notatkę?"));
    EXPECT_EQ(d.zachowac(), false);
    EXPECT_TRUE(pliki().isEmpty());
}

TEST_F(Dialogi, EscapeOnAnEmptyEditorCancelsWithoutAQuestion)
{
    // Empty and whitespace-only text count as nothing entered. No answer is scheduled here, so
    // these runs depend on no question opening.
    for (const QString& tekst : {QString(), QStringLiteral("   \n ")}) {
        NotatkaDialog d(1, 1, folder(), 1, tekst, uslugi);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.zachowac(), false) << tekst.toStdString();
    }
    // Typed text is kept by the question as media are.
    NotatkaDialog d(1, 1, folder(), 1, {}, uslugi);
    d.show();
    QTest::keyClicks(d.pole(), QStringLiteral("gniazdo"));
    QString tytul;
    odpowiedzNaPytanie(QStringLiteral("Wróć do notatki"), &tytul);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(tytul, QStringLiteral("Odrzucić notatkę?"));
    EXPECT_FALSE(d.zachowac());
    EXPECT_EQ(d.pole()->toPlainText(), QStringLiteral("gniazdo"));
}

TEST_F(Dialogi, EditorGrowsToShowTheAttachedPhoto)
{
    // A tall photo and a wide one, each shown 120 pixels high below the text field.
    for (const QSize rozmiar : {QSize(300, 400), QSize(900, 300)}) {
        NotatkaDialog d(1, 1, folder(), 1, {}, uslugi);
        d.show();
        QApplication::processEvents();
        const int przed = d.height();
        wybierany = zrodlo(QStringLiteral("f.jpg"), jpeg(dwukolorowy(rozmiar.width(), rozmiar.height())));
        d.przyciskZdjecia()->click();
        QApplication::processEvents();
        auto* foto = d.findChild<QLabel*>(QStringLiteral("zdjecie"));
        ASSERT_TRUE(foto);
        ASSERT_TRUE(foto->isVisible());
        // The shown height is fixed whatever the aspect ratio: both 300×400 and 900×300 are shown
        // kWysokoscZdjecia high.
        EXPECT_EQ(foto->height(), NotatkaDialog::kWysokoscZdjecia);
        EXPECT_EQ(foto->pixmap().height(), NotatkaDialog::kWysokoscZdjecia);
        // The window grows by at least the photo's height instead of squeezing the text field.
        EXPECT_GE(d.height(), przed + NotatkaDialog::kWysokoscZdjecia);
        EXPECT_LE(d.width(), 560);
        // Nothing squashed or covered: the text field keeps its three lines above the photo,
        // the buttons sit below it, all inside the window.
        const QRect pole(d.pole()->mapTo(&d, QPoint()), d.pole()->size());
        const QRect zdjecie(foto->mapTo(&d, QPoint()), foto->size());
        const QRect zapisz(d.zapisz()->mapTo(&d, QPoint()), d.zapisz()->size());
        EXPECT_GE(d.pole()->height(), d.pole()->fontMetrics().lineSpacing() * 3);
        EXPECT_LE(pole.bottom(), zdjecie.top());
        EXPECT_LE(zdjecie.bottom(), zapisz.top());
        EXPECT_TRUE(d.rect().contains(zapisz));
        d.anuluj()->click();
    }
}

TEST_F(Dialogi, EditDialogShowsPhotoAndLongTextWhole)
{
    QString dlugi;
    // Thirty lines, well beyond what the field shows at once, so a height check cannot pass by
    // accident.
    for (int i = 0; i < 30; ++i)
        dlugi += QStringLiteral("linia %1\n").arg(i);
    for (const QSize rozmiar : {QSize(300, 400), QSize(1200, 300)}) {
        QFile f(folder() + QStringLiteral("/e.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg(dwukolorowy(rozmiar.width(), rozmiar.height())));
        f.close();
        const Note n = notatka(6, 1, dlugi, QStringLiteral("e.jpg"));
        // The edit dialog receives only the picker and the opener, not the recorder.
        EdycjaNotatkiDialog d(folder(), n, uslugi.wybor, uslugi.otwieracz);
        d.show();
        QApplication::processEvents();
        auto* foto = d.findChild<QLabel*>(QStringLiteral("zdjecie"));
        ASSERT_TRUE(foto);
        // The pixmap is scaled to 120 px high for both shapes. The label may be taller, but it
        // must lie wholly inside the dialog.
        EXPECT_EQ(foto->pixmap().height(), 120);
        EXPECT_GE(foto->height(), 120) << rozmiar.width();
        EXPECT_LE(d.width(), 560);
        const QRect zdjecie(foto->mapTo(&d, QPoint()), foto->size());
        EXPECT_TRUE(d.rect().contains(zdjecie)) << rozmiar.width();
        auto* pole = d.findChild<QPlainTextEdit*>(QStringLiteral("tekst"));
        EXPECT_GE(pole->height(), pole->fontMetrics().lineSpacing() * 6);
        EXPECT_EQ(zEmoji(&d), QStringList());
    }
}

TEST_F(Dialogi, OpenNoteEditorNeedsAPinAndCreatesTheNote)
{
    FalszywyPlan plan(folder());
    plan.licznik = 4;
    std::optional<Marker> marker;
    bool otwarty = false;
    QWidget ekran;
    // Without a marker the editor does not open, and nothing is scheduled to answer it. The plan
    // stays empty.
    openNoteEditor(&ekran, plan, marker, otwarty, {}, uslugi, {});
    EXPECT_TRUE(plan.notatki().isEmpty());

    // The page and x of this marker reappear in the saved note.
    marker = Marker{3, 100, 200};
    wybierany = zrodlo(QStringLiteral("foto.JPG"), jpeg(dwukolorowy(20, 10)));
    QList<Note> poZapisie;
    // Runs inside the modal editor. otwarty is already true at that point, and the photo is chosen
    // before Zapisz.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<NotatkaDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_TRUE(otwarty);
        d->przyciskZdjecia()->click();
        d->zapisz()->click();
    });
    openNoteEditor(&ekran, plan, marker, otwarty, {}, uslugi, [&](const Note& n) { poZapisie << n; });
    ASSERT_EQ(plan.notatki().size(), 1);
    const Note& n = plan.notatki()[0];
    // licznik was 4, so the new note gets nr 5, and the counter is advanced to 5 as well.
    EXPECT_EQ(n.nr, 5);
    EXPECT_EQ(n.page, 3);
    EXPECT_EQ(n.x, 100);
    // The copy gets a lowercase extension: foto.JPG is stored with a name ending in .jpg.
    EXPECT_TRUE(n.photo && n.photo->endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(QFile::exists(folder() + u'/' + *n.photo));
    EXPECT_EQ(plan.licznik, 5);
    EXPECT_EQ(plan.zatwierdzenia, 1);
    EXPECT_EQ(poZapisie.size(), 1);
    // After a successful save the pin is used up and otwarty is reset.
    EXPECT_FALSE(marker);
    EXPECT_FALSE(otwarty);
}

TEST_F(Dialogi, FailedCommitKeepsThePinAndReportsIt)
{
    FalszywyPlan plan(folder());
    // Makes the plan's commit fail. The marker survives the failure, but otwarty is still reset.
    plan.bladZapisu = true;
    std::optional<Marker> marker = Marker{1, 1, 1};
    bool otwarty = false;
    QWidget ekran;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<NotatkaDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->pole()->setPlainText(QStringLiteral("tekst"));
        d->zapisz()->click();
    });
    openNoteEditor(&ekran, plan, marker, otwarty, {}, uslugi, {});
    EXPECT_TRUE(marker);
    EXPECT_FALSE(otwarty);
}

TEST_F(Dialogi, EditDialogVideoButtons)
{
    QFile f(folder() + QStringLiteral("/stary.mp4"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3000 bytes, which the dialog labels as Film 3 kB.
    f.write(QByteArray(3000, 'v'));
    f.close();
    const Note n = notatka(2, 4, QStringLiteral("film"), std::nullopt, QStringLiteral("g.wav"), QStringLiteral("stary.mp4"));
    EdycjaNotatkiDialog d(folder(), n, uslugi.wybor, uslugi.otwieracz);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edytuj notatkę #2, str. 4"));
    EXPECT_EQ(d.przyciskFilmu()->text(), QStringLiteral("Zmień film"));
    EXPECT_TRUE(znajdz<QLabel>(&d, QStringLiteral("Film 3 kB")));
    auto* odepnij = d.findChild<QAbstractButton*>(QStringLiteral("odepnij"));
    ASSERT_TRUE(odepnij);
    EXPECT_EQ(odepnij->toolTip(), QStringLiteral("Odepnij film od notatki"));
    // Unpinning only changes the button label here. The final file list shows stary.mp4 is gone by
    // the time zakoncz runs.
    odepnij->click();
    EXPECT_EQ(d.przyciskFilmu()->text(), QStringLiteral("Dodaj film"));
    wybierany = zrodlo(QStringLiteral("nowy.MOV"), "m");
    d.przyciskFilmu()->click();
    // Choosing a film completes asynchronously, so the test polls until wybieraFilm() turns false.
    ASSERT_TRUE(czekajNa([&] { return !d.edycja().wybieraFilm(); }));
    EXPECT_EQ(d.przyciskFilmu()->text(), QStringLiteral("Zmień film"));
    EXPECT_EQ(tytuly.last(), QStringLiteral("Wybierz film"));
    // zakoncz(true) commits. The stored name ends in lowercase .mov although the source was
    // nowy.MOV, and it is the only file left.
    const auto wynik = d.edycja().zakoncz(true);
    ASSERT_TRUE(wynik);
    EXPECT_TRUE(wynik->wideo->endsWith(QStringLiteral(".mov")));
    EXPECT_EQ(pliki(), QStringList{*wynik->wideo});
}

TEST_F(Dialogi, PreviewShowsRoomTextAndMedia)
{
    FalszywyPlan plan(folder());
    Note n = notatka(12, 1, QStringLiteral("Gniazdo #OOG_7=300lx"), std::nullopt, QStringLiteral("g.wav"));
    // 2540 ms is displayed as 2.5 s.
    n.audioMs = 2540;
    n.x = 50;
    PodgladNotatkiDialog d(plan, n, 1000, uslugi.otwieracz);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Notatka #12, str. 1"));
    // The content width is min(410, (screen − 120) / 2). For 1000: (1000 − 120) / 2 = 440, giving
    // 410. For 700: (700 − 120) / 2 = 290.
    EXPECT_EQ(d.szerokoscTresci(), 410);
    // x = 50 lies inside a room outline of FalszywyPlan's page 1. x = 500 lies outside every
    // outline.
    EXPECT_EQ(liniaPomieszczenia(plan, n), QStringLiteral("Pomieszczenie: 0.05 Kuchnia"));
    n.x = 500;
    EXPECT_EQ(liniaPomieszczenia(plan, n), QStringLiteral("Pomieszczenie: poza obrysami"));
    // The shown text is normalised: the # is dropped, the tag number is zero-padded to three
    // digits, and spaces are put around =.
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("tekst"))->text(), QStringLiteral("Gniazdo OOG_007 = 300lx"));
    EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("glos"))->text().endsWith(QStringLiteral("Notatka głosowa · 2.5 s")));
    znajdz<QPushButton>(&d, QStringLiteral("Usuń"))->click();
    EXPECT_EQ(d.wybor(), PodgladNotatkiDialog::Wybor::usun);
    PodgladNotatkiDialog waski(plan, n, 700, uslugi.otwieracz);
    EXPECT_EQ(waski.szerokoscTresci(), 290);
}

TEST_F(Dialogi, PreviewShowsLongTextWrappedAndThePhotoAtFullWidth)
{
    FalszywyPlan plan(folder());
    QFile f(folder() + QStringLiteral("/f.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg(dwukolorowy(1200, 900)));
    f.close();
    QString dlugi;
    for (int i = 0; i < 40; ++i)
        dlugi += QStringLiteral("gniazdo %1 przy oknie ").arg(i);
    const Note n = notatka(3, 1, dlugi, QStringLiteral("f.jpg"));
    for (const int ekran : {1366, 1440, 700}) {
        PodgladNotatkiDialog d(plan, n, ekran, uslugi.otwieracz);
        d.show();
        QApplication::processEvents();
        // 1366 gives 623 and 1440 gives 660, both capped to 410. 700 gives 290.
        const int w = std::min(410, (ekran - 120) / 2);
        EXPECT_EQ(d.szerokoscTresci(), w);
        auto* przewijanie = d.findChild<QScrollArea*>();
        ASSERT_TRUE(przewijanie);
        EXPECT_FALSE(przewijanie->horizontalScrollBar()->isVisible()) << ekran;
        EXPECT_GE(przewijanie->viewport()->width(), w) << ekran;
        auto* tekst = d.findChild<QLabel*>(QStringLiteral("tekst"));
        EXPECT_LE(tekst->width(), w);
        EXPECT_GT(tekst->height(), tekst->fontMetrics().lineSpacing() * 4) << "the text wraps";
        auto* foto = d.findChild<QLabel*>(QStringLiteral("zdjecie"));
        ASSERT_TRUE(foto);
        // The 1200×900 photo is scaled to exactly the content width, and no horizontal scroll bar
        // appears.
        EXPECT_EQ(foto->pixmap().width(), w);
        EXPECT_GE(foto->width(), w) << "the photo is not cut";
    }
}

// A wheel turn over the middle of the view, with or without Ctrl.
void krecKolkiem(QWidget* viewport, int krok, Qt::KeyboardModifiers mod)
{
    // Sent straight to the viewport at its centre, with no pixel delta. An angle delta of 120 is
    // one standard wheel notch, and a negative value turns toward the user.
    const QPointF srodek(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent e(srodek, viewport->mapToGlobal(srodek), QPoint(), QPoint(0, krok), Qt::NoButton, mod,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
}

TEST_F(Dialogi, PhotoViewerOpensFittedZoomsWithCtrlWheelAndTogglesOnDoubleClick)
{
    const QString sciezka = zrodlo(QStringLiteral("duze.jpg"), jpeg(dwukolorowy(1500, 2000), 60));
    ZdjecieDialog d(sciezka, QStringLiteral("#1 · duze.jpg"), nullptr);
    d.show();
    QApplication::processEvents();
    PodgladZdjecia* w = d.widok();
    ASSERT_TRUE(w);
    // The whole photo is on screen, touching two edges of the view.
    const QRect naEkranie = w->mapFromScene(w->sceneRect()).boundingRect();
    // The one-pixel slack absorbs rounding when the scene rectangle is mapped to view pixels.
    EXPECT_TRUE(w->viewport()->rect().adjusted(-1, -1, 1, 1).contains(naEkranie));
    EXPECT_TRUE(std::abs(naEkranie.height() - w->viewport()->height()) <= 2 ||
                std::abs(naEkranie.width() - w->viewport()->width()) <= 2);
    EXPECT_LT(w->skala(), 1.0);
    const double dopasowana = w->skala();

    // The plain wheel leaves the scale alone.
    krecKolkiem(w->viewport(), -120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(w->skala(), dopasowana);
    krecKolkiem(w->viewport(), 120, Qt::ControlModifier);
    // One Ctrl-notch multiplies the scale by 1.25.
    EXPECT_NEAR(w->skala(), dopasowana * 1.25, 1e-9);
    // Eight notches in one event enlarge the photo enough to need a vertical scroll bar, which the
    // plain-wheel check below relies on.
    krecKolkiem(w->viewport(), 120 * 8, Qt::ControlModifier);
    ASSERT_TRUE(w->verticalScrollBar()->maximum() > 0);
    const int przed = w->verticalScrollBar()->value();
    const double powiekszona = w->skala();
    krecKolkiem(w->viewport(), -120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(w->skala(), powiekszona);
    EXPECT_GT(w->verticalScrollBar()->value(), przed) << "the wheel scrolls down";

    // Double click: fitted after a zoom, then 1:1, then fitted again.
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, {}, w->viewport()->rect().center());
    EXPECT_NEAR(w->skala(), dopasowana, 1e-9);
    EXPECT_TRUE(w->dopasowane());
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, {}, w->viewport()->rect().center());
    EXPECT_DOUBLE_EQ(w->skala(), 1.0);
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, {}, w->viewport()->rect().center());
    EXPECT_NEAR(w->skala(), dopasowana, 1e-9);

    // Fitted stays fitted when the window changes size.
    d.resize(d.width() / 2, d.height() / 2);
    QApplication::processEvents();
    // Halving the window lowers the fitted scale, and the whole photo still fits.
    EXPECT_LT(w->skala(), dopasowana);
    EXPECT_TRUE(w->viewport()->rect().adjusted(-1, -1, 1, 1).contains(w->mapFromScene(w->sceneRect()).boundingRect()));
}

TEST_F(Dialogi, GlyphsArePaintedAndDictationIsDimmed)
{
    FalszywyPlan plan(folder());
    QFile f(folder() + QStringLiteral("/v.mp4"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("film");
    f.close();
    Note n = notatka(4, 1, QStringLiteral("tekst"), std::nullopt, QStringLiteral("g.wav"), QStringLiteral("v.mp4"));
    n.audioMs = 1500;
    PodgladNotatkiDialog podglad(plan, n, 1366, uslugi.otwieracz);
    EXPECT_EQ(zEmoji(&podglad), QStringList());
    EXPECT_EQ(podglad.findChild<QLabel*>(QStringLiteral("glos"))->text(), QStringLiteral("Notatka głosowa · 1.5 s"));
    NagranieDialog nagranie(folder(), n, uslugi.otwieracz, nullptr);
    EXPECT_EQ(zEmoji(&nagranie), QStringList());
    EXPECT_FALSE(nagranie.findChild<QLabel*>(QStringLiteral("glif"))->pixmap().isNull());

    NotatkaDialog d(1, 1, folder(), 1, {}, uslugi);
    EXPECT_EQ(zEmoji(&d), QStringList());
    QPushButton* dyktowanie = d.przyciskDyktowania();
    EXPECT_TRUE(dyktowanie->text().isEmpty());
    ASSERT_FALSE(dyktowanie->icon().isNull());
    // Every painted pixel of the microphone is in the muted colour.
    const QImage obraz = dyktowanie->icon().pixmap(QSize(20, 20), 1.0).toImage();
    const QColor wygaszony = kolorWygaszony(dyktowanie->palette());
    int pomalowane = 0;
    for (int y = 0; y < obraz.height(); ++y)
        for (int x = 0; x < obraz.width(); ++x)
            if (const QColor c = obraz.pixelColor(x, y); c.alpha() == 255) {
                ++pomalowane;
                EXPECT_EQ(c.rgb(), wygaszony.rgb());
            }
    // Requiring more than ten painted pixels keeps an empty icon from passing.
    EXPECT_GT(pomalowane, 10);
    // The muted colour must differ from the normal button text, otherwise the colour check could
    // not show dimming.
    EXPECT_NE(wygaszony.rgb(), d.palette().color(QPalette::Active, QPalette::ButtonText).rgb());
}

TEST_F(Dialogi, DeleteQuestionText)
{
    Note n = notatka(3, 2, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    // A page line and a blank line come first. Ten text lines are cut to eight, ending with an
    // ellipsis.
    EXPECT_EQ(trescPytaniaUsun(n), QStringLiteral("strona 2\n\n1\n2\n3\n4\n5\n6\n7\n8…"));
    n.wideo = QStringLiteral("f.mp4");
    n.text = QStringLiteral("krótka");
    // Any attachment adds the line saying the attachment files will be deleted too.
    EXPECT_EQ(trescPytaniaUsun(n), QStringLiteral("strona 2\n\nkrótka\n\nPliki załączników też zostaną usunięte."));
}

class Lista : public Dialogi {
protected:
    void SetUp() override
    {
        Dialogi::SetUp();
        plan = std::make_unique<FalszywyPlan>(folder());
        // Twelve notes numbered 1–12, all on page 2, with text opis N.
        for (int nr = 1; nr <= 12; ++nr)
            plan->notatki() << notatka(nr, 2, QStringLiteral("opis %1").arg(nr));
        plan->notatki()[1].wideo = QStringLiteral("v.mp4");     // note 2: video only
        plan->notatki()[2].photo = QStringLiteral("p.jpg");     // note 3: photo
        // Note 4's text is only an OOG tag, which TitleChipsAndSearch hides.
        plan->notatki()[3].text = QStringLiteral("#OOG_001=1lx");
        ekran.plan = plan.get();
        ekran.ustawienia = &ust;
        // Counts the rebuild requests made through the screen.
        ekran.przebuduj = [this] { ++przebudowy; };
    }
    std::unique_ptr<FalszywyPlan> plan;
    UstawieniaMiniatur ust;
    EkranMiniatur ekran;
    int przebudowy = 0;
};

TEST_F(Lista, TitleChipsAndSearch)
{
    // Hiding the OOG tag removes note 4 from the list, hence 11 of 12 in the title.
    plan->ukryte = {QStringLiteral("OOG")};
    AkcjeListy akcje;
    NotatkiListaDialog d(*plan, ekran, akcje, QSize(1920, 1080));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Notatki (11 z 12)"));
    // On a 1920×1080 screen the dialog opens 760 px wide.
    EXPECT_EQ(d.width(), 760);
    EXPECT_EQ(d.model()->rowCount(), 11);
    d.chip(FiltrTresci::bezPlikow)->click();
    EXPECT_EQ(d.model()->rowCount(), 10);    // the video-only note is there, the photo one is not
    d.chip(FiltrTresci::zdjecie)->click();
    ASSERT_EQ(d.model()->rowCount(), 1);
    EXPECT_EQ(d.model()->notatka(0)->nr, 3);
    d.chip(FiltrTresci::wszystkie)->click();
    QTest::keyClicks(d.szukaj(), QStringLiteral("1"));
    EXPECT_EQ(d.model()->rowCount(), 4);     // 1, 10, 11, 12 by number and text
    d.szukaj()->setText(QStringLiteral("nic takiego"));
    EXPECT_EQ(d.model()->rowCount(), 0);
    d.show();
    QApplication::processEvents();
    // The empty-filter label is checked only after showing, because isVisible is false for any
    // child of a hidden dialog.
    EXPECT_TRUE(d.pusto()->isVisible());
    EXPECT_EQ(d.pusto()->text(), QStringLiteral("Brak notatek dla tego filtra.\nNotatkę dodaje się długim przyciskiem na planie."));
}

TEST_F(Lista, MessageAreaKeepsZamknijInViewAtCommonScreenSizes)
{
    AkcjeListy akcje;
    for (const QSize ekranu : {QSize(1366, 768), QSize(1440, 900)}) {
        NotatkiListaDialog d(*plan, ekran, akcje, ekranu);
        d.show();
        QApplication::processEvents();
        komunikat(&d, QStringLiteral("Miniatury zdjęć w PDF: wyłączone"));
        QApplication::processEvents();
        // Checked at two common laptop sizes after the message appears. Zamknij must still lie
        // wholly inside the dialog.
        EXPECT_EQ(zaslaniajaKomunikat(&d), QStringList()) << ekranu.width();
        auto* zamknij = znajdz<QPushButton>(&d, QStringLiteral("Zamknij"));
        ASSERT_TRUE(zamknij);
        EXPECT_TRUE(zamknij->isVisible());
        EXPECT_TRUE(d.rect().contains(QRect(zamknij->mapTo(&d, QPoint()), zamknij->size())));
    }
}

TEST_F(Lista, RowsHintEachPartAndSpeakTheirWholeContent)
{
    plan->notatki()[0].page = 1;                  // inside the room of page 1
    plan->notatki()[0].audio = QStringLiteral("g.wav");
    plan->notatki()[0].audioMs = 2540;
    QFile f(folder() + QStringLiteral("/p.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg(dwukolorowy(40, 30)));
    f.close();
    AkcjeListy akcje;
    NotatkiListaDialog d(*plan, ekran, akcje, QSize(1366, 768));
    d.show();
    QApplication::processEvents();
    const auto srodek = [&](int wiersz, bool przycisk) {
        const QRect r = d.lista()->visualRect(d.model()->index(wiersz));
        // The jump button is the row's last 40 pixels; the tile sits after the 30-pixel circle.
        return przycisk ? QPoint(r.right() - 24, r.center().y()) : QPoint(r.left() + 8 + 30 + 10 + 24, r.center().y());
    };
    EXPECT_EQ(zEmoji(&d), QStringList());
    EXPECT_EQ(d.podpowiedz(0, srodek(0, true)), QStringLiteral("Pokaż na planie (2x)"));
    // Note 1 names g.wav, but no such file exists, so its tile reports a missing recording.
    EXPECT_EQ(d.podpowiedz(0, srodek(0, false)), QStringLiteral("Brak pliku nagrania"));
    EXPECT_EQ(d.podpowiedz(2, srodek(2, false)), QStringLiteral("Powiększ zdjęcie"));
    // Note 5 has no attachments, so no tile is drawn and no hint is given at that point.
    EXPECT_EQ(d.podpowiedz(4, srodek(4, false)), QString()) << "a row without files has no tile";
    // The hint shows over the button through the usual tooltip event.
    QHelpEvent pomoc(QEvent::ToolTip, srodek(1, true), d.lista()->viewport()->mapToGlobal(srodek(1, true)));
    QApplication::sendEvent(d.lista()->viewport(), &pomoc);
    // The hint must also reach QToolTip through a real ToolTip event, not just through
    // podpowiedz().
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Pokaż na planie (2x)"));
    QToolTip::hideText();

    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(d.lista());
    ASSERT_TRUE(lista);
    QStringList wiersze;
    for (int i = 0; i < lista->childCount(); ++i)
        if (QAccessibleInterface* c = lista->child(i))
            wiersze << c->text(QAccessible::Name);
    // A row's accessible name lists number, page, room, voice note with duration, and text, in
    // that order. A part is left out when the note lacks it.
    EXPECT_TRUE(wiersze.contains(QStringLiteral("#1, str. 1, pomieszczenie 0.05 Kuchnia, notatka głosowa 2.5 s, opis 1")))
        << wiersze.join(u'|').toStdString();
    EXPECT_TRUE(wiersze.contains(QStringLiteral("#3, str. 2, zdjęcie, opis 3"))) << wiersze.join(u'|').toStdString();
    EXPECT_TRUE(wiersze.contains(QStringLiteral("#2, str. 2, film, opis 2"))) << wiersze.join(u'|').toStdString();
}

TEST_F(Lista, ClearButtonOnlyWhileTheSearchHoldsText)
{
    AkcjeListy akcje;
    NotatkiListaDialog d(*plan, ekran, akcje, QSize(1366, 768));
    d.show();
    QApplication::processEvents();
    auto* wyczysc = d.szukaj()->findChild<QAction*>(QStringLiteral("wyczysc"));
    ASSERT_TRUE(wyczysc);
    const auto przycisk = [&]() -> QWidget* {
        // The clear button is found as the widget attached to the action other than the line edit
        // itself.
        for (QObject* o : wyczysc->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != d.szukaj())
                return w;
        return nullptr;
    };
    ASSERT_TRUE(przycisk());
    EXPECT_FALSE(przycisk()->isVisible());
    QTest::keyClicks(d.szukaj(), QStringLiteral("12"));
    QApplication::processEvents();
    EXPECT_TRUE(przycisk()->isVisible());
    EXPECT_EQ(przycisk()->toolTip(), QStringLiteral("Wyczyść"));
    // Triggering the action empties the search and hides the button again.
    wyczysc->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(d.szukaj()->text().isEmpty());
    EXPECT_FALSE(przycisk()->isVisible());
}

TEST_F(Lista, TapClosesAndJumpsOnTheNextTurn)
{
    QWidget okno;
    QList<int64_t> skoki;
    AkcjeListy akcje;
    akcje.pokaz = [&](int64_t id) { skoki << id; };
    // Scheduled before showNotes, so it runs inside the list's modal loop and taps row 4, which is
    // note nr 5.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<NotatkiListaDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        const QRect r = d->lista()->visualRect(d->model()->index(4));
        QTest::mouseClick(d->lista()->viewport(), Qt::LeftButton, {}, r.center());
    });
    showNotes(&okno, *plan, ekran, akcje);
    // The jump has not happened when showNotes returns. It arrives on a later turn of the event
    // loop, after the dialog has closed.
    EXPECT_TRUE(skoki.isEmpty());
    ASSERT_TRUE(czekajNa([&] { return !skoki.isEmpty(); }));
    EXPECT_EQ(skoki, QList<int64_t>{plan->notatki()[4].id});
}

TEST_F(Lista, MenuDeleteRemovesTheRow)
{
    AkcjeListy akcje;
    QList<int64_t> usuniete;
    akcje.usun = [&](int64_t id) {
        usuniete << id;
        return notatkaUsun(*plan, id);
    };
    NotatkiListaDialog d(*plan, ekran, akcje, QSize(1280, 800));
    d.show();
    // menuNotatki blocks in the menu's own loop. The 50 ms delay lets the popup become the active
    // popup widget before it is inspected.
    QTimer::singleShot(50, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(m);
        QStringList pozycje;
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                pozycje << a->text();
        EXPECT_EQ(pozycje, (QStringList{QStringLiteral("Pokaż na planie"), QStringLiteral("Edytuj"), QStringLiteral("Usuń notatkę")}));
        // The last action is Usuń notatkę, and Return triggers it.
        m->setActiveAction(m->actions().last());
        QTest::keyClick(m, Qt::Key_Return);
    });
    d.menuNotatki(0, d.mapToGlobal(QPoint(20, 20)));
    ASSERT_EQ(usuniete.size(), 1);
    EXPECT_EQ(d.model()->rowCount(), 11);
    // With no tag hidden, the title shows only the count, without the "z N" part.
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Notatki (11)"));
    EXPECT_EQ(plan->zatwierdzenia, 1);
}

TEST_F(Lista, PdfSectionSwitchAndRemove)
{
    AkcjeListy akcje;
    NotatkiListaDialog d(*plan, ekran, akcje, QSize(1280, 800));
    EXPECT_TRUE(d.sekcjaPdf()->text().endsWith(QStringLiteral("miniatury zdjęć włączone")));
    EXPECT_TRUE(d.przelacznik()->isChecked());
    EXPECT_TRUE(d.usunMiniatury()->isEnabled());
    // Removing the thumbnails also switches them off. It commits the plan once and requests one
    // rebuild, and the remove button stays disabled while they are off.
    d.usunMiniatury()->click();
    EXPECT_FALSE(ust.wlaczone);
    EXPECT_FALSE(d.usunMiniatury()->isEnabled());
    EXPECT_FALSE(d.przelacznik()->isChecked());
    EXPECT_TRUE(d.sekcjaPdf()->text().endsWith(QStringLiteral("miniatury zdjęć wyłączone")));
    EXPECT_EQ(plan->zatwierdzenia, 1);
    EXPECT_EQ(przebudowy, 1);
    // Switching back on commits again but does not request another rebuild.
    d.przelacznik()->click();
    EXPECT_TRUE(ust.wlaczone);
    EXPECT_EQ(plan->zatwierdzenia, 2);
}

// The editor and the preview of a stored note show no picture of a file outside the folder.
TEST_F(Dialogi, EditorAndPreviewShowNoPictureFromOutside)
{
    ZalacznikiObce z(jpeg(dwukolorowy(40, 30)));
    FalszywyPlan plan(z.zalaczniki());
    // Each name z provides is tried as a stored photo. Both dialogs must load no picture and show
    // the missing-file text with the name as given.
    for (const QString& nazwa : z.nazwy()) {
        SCOPED_TRACE(nazwa.toStdString());
        const Note n = notatka(3, 1, QStringLiteral("t"), nazwa);
        EdycjaNotatkiDialog edycja(z.zalaczniki(), n, uslugi.wybor, uslugi.otwieracz);
        PodgladNotatkiDialog podglad(plan, n, 1000, uslugi.otwieracz);
        for (QDialog* d : {static_cast<QDialog*>(&edycja), static_cast<QDialog*>(&podglad)}) {
            const auto* foto = d->findChild<QLabel*>(QStringLiteral("zdjecie"));
            ASSERT_NE(foto, nullptr);
            EXPECT_TRUE(foto->pixmap().isNull());
            EXPECT_EQ(foto->text(), QStringLiteral("Brak pliku zdjęcia: ") + nazwa);
        }
    }
    // Building the dialogs must not open any URL.
    EXPECT_TRUE(otwarte.isEmpty());
}

} // namespace
