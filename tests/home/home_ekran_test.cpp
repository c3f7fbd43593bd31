/*
 * Tests the home screen (the plan list) inside a real engine navigator: local and cloud folders,
 * other devices' lock files, opening and leaving a plan, the folder and project-settings dialogs,
 * the menu, help and log screens, accessible names, and the update button. Each test clears
 * preferences, forgets the device identity, resets the lock clock, fixes the device name and
 * creates the folder Budowa in a temporary directory, then writes files before calling start.
 * start builds Home as the navigator's root and waits for its first update check to end. Rows come
 * from the list named lista: UserRole + 2 holds a row's kind and UserRole + 1 its second line.
 * Aktualizacje serves release descriptions from a local SerwerHttp to test the update button's
 * dot, hint and dialogs.
 */
#include "app/diag/dziennik.h"
#include "app/diag/komunikaty.h"
#include "app/home/aktualizacja_dialog.h"
#include "app/home/home_ekran.h"
#include "app/help/instrukcja_ekran.h"
#include "app/help/widok_instrukcji_ekran.h"
#include "app/home/link.h"
#include "app/model/json_dom.h"
#include "app/model/rekordy.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "app/home/version.h"
#include "engine/channels.h"
#include "engine/engine.h"
#include "tests/home/serwer_http.h"
#include "tests/home/srodowisko.h"
#include "tests/support/dostepnosc.h"
#include "tests/support/obszar_komunikatu.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// Writes a file, replacing any earlier one. The default content is only a PDF header, and the
// first test shows the list selects by a case-insensitive .pdf name rather than by content.
void utworz(const QString& sciezka, const QByteArray& tresc = "%PDF-1.4\n")
{
    QFile f(sciezka);
    // An ASSERT in a void helper returns only from the helper, and the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(tresc);
}

// First push button below w whose text matches exactly, or null.
QPushButton* przycisk(QWidget* w, const QString& tekst)
{
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == tekst)
            return b;
    return nullptr;
}

class EkranListy : public ::testing::Test {
protected:
    void SetUp() override
    {
        wyczyscPreferencje();
        zapomnijTozsamosc();
        // An empty clock means lock ages are measured against the real time.
        ustawZegarBlokad({});
        prefs().setValue(QStringLiteral("device_name"), QStringLiteral("tutaj"));
        // No update check leaves this machine: the release address points at a closed port.
        prefs().setValue(QLatin1String(kPrefAdresWydania), QStringLiteral("http://127.0.0.1:9/wersja.json"));
        folder = dir.filePath(QStringLiteral("Budowa"));
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        ustawZegarBlokad({});
    }

    // Same organisation and application names as the program, so the screen reads what the test
    // writes.
    static QSettings prefs() { return QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro")); }

    // Starts the screen as the application does: the navigator's root, shown.
    Home* start()
    {
        nav = silnik.view();
        nav->resize(700, 500);
        home = new Home(&silnik, uslugi());
        nav->setRoot(home);
        nav->show();
        // Waits for the window to be exposed so clicks and focus act on a mapped window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(nav));
        // Waits for the first update check to end, so later assertions do not race it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !home->sprawdzanie(); }, 10000));
        return home;
    }

    QListWidget* lista() const { return home->findChild<QListWidget*>(QStringLiteral("lista")); }
    QLabel* etykieta(const char* nazwa) const { return home->findChild<QLabel*>(QString::fromLatin1(nazwa)); }
    // Dialogs appear after the triggering call returns, so this polls up to 5 s for a named child.
    // On timeout it returns null for the test's ASSERT to report.
    template <typename T> T* czekajNa(const char* nazwa)
    {
        T* w = nullptr;
        (void)QTest::qWaitFor([&] { return (w = home->findChild<T*>(QString::fromLatin1(nazwa))) != nullptr; }, 5000);
        return w;
    }
    // Clicks the centre of row i inside the viewport, where a user's click lands.
    void kliknijWiersz(int i)
    {
        QListWidget* l = lista();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
    }
    // Writes a lock beside the plan for another device named laptop, whose last heartbeat was wiek
    // seconds ago.
    void obcaBlokada(const QString& pdf, qint64 wiek)
    {
        utworz(pdf + QStringLiteral(".lock"),
               trescBlokady(QStringLiteral("0a0b0c0d"), QStringLiteral("laptop"),
                            QDateTime::currentSecsSinceEpoch() - wiek)
                   .toUtf8());
    }

    // The screen's services as the program gives them, with the test's cloud client and picker.
    UslugiHome uslugi()
    {
        // The picker reads wybor only when called, so a test can set it after start. An unset
        // picker gives an empty path.
        return UslugiHome{klient, [this](QWidget* w) { return wybor ? wybor(w) : QString(); }};
    }

    // Left empty, the screen runs without a cloud client.
    std::optional<KlientChmury> klient;
    std::function<QString(QWidget*)> wybor;
    AplikacjaTestowa aplikacja;
    QTemporaryDir dir;
    QString folder;
    engine::Engine silnik;
    engine::Navigator* nav = nullptr;
    Home* home = nullptr;
};

TEST_F(EkranListy, KolejnoscFiltrIBlokadyInnychUrzadzen)
{
    // The list must keep only PDF files: neither the text file nor the directory named like a PDF
    // may appear.
    utworz(folder + QStringLiteral("/b.PDF"));
    utworz(folder + QStringLiteral("/A.pdf"));
    utworz(folder + QStringLiteral("/c.txt"));
    QDir(folder).mkdir(QStringLiteral("d.pdf"));
    obcaBlokada(folder + QStringLiteral("/A.pdf"), 100);
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    start();

    QListWidget* l = lista();
    // Two rows, sorted without regard to case: A.pdf before b.PDF.
    ASSERT_EQ(l->count(), 2);
    EXPECT_EQ(l->item(0)->text(), QStringLiteral("A.pdf"));
    EXPECT_EQ(l->item(1)->text(), QStringLiteral("b.PDF"));
    // A lock 100 s old holds A.pdf for laptop, and the row shows who is editing it.
    EXPECT_EQ(l->item(0)->data(Qt::UserRole + 2).toString(), QStringLiteral("blokada"));
    EXPECT_EQ(l->item(0)->data(Qt::UserRole + 1).toString(), QStringLiteral("edytowany na: laptop"));
    EXPECT_EQ(l->item(1)->data(Qt::UserRole + 2).toString(), QStringLiteral("pdf"));
    EXPECT_EQ(l->item(1)->data(Qt::UserRole + 1).toString(), QString());

    // 151 s after the other device's last heartbeat the plan shows as free.
    const qint64 potem = QDateTime::currentSecsSinceEpoch() + 51;
    ustawZegarBlokad([potem] { return potem; });
    home->refresh(true);
    EXPECT_EQ(l->item(0)->data(Qt::UserRole + 2).toString(), QStringLiteral("pdf"));
    // A refresh that finds only expired locks leaves no plan held.
    EXPECT_TRUE(home->trzymane().isEmpty());
}

TEST_F(EkranListy, TytulPustaListaIZnikajacyFolder)
{
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    prefs().setValue(QLatin1String(kPrefFolderName), QStringLiteral("Budowa"));
    start();
    // The labels may be elided on screen, so the full text is read from the pelny property.
    EXPECT_EQ(etykieta("tytul")->property("pelny").toString(), QStringLiteral("Budowa"));
    EXPECT_EQ(etykieta("podtytul")->property("pelny").toString(), folder);
    EXPECT_EQ(home->findChild<QWidget*>(QStringLiteral("tytulBox"))->toolTip(), folder);
    EXPECT_TRUE(etykieta("pusty")->isVisible());
    EXPECT_EQ(etykieta("pusty")->text(), QStringLiteral("Wybierz folder z planami (PDF)"));

    // A PDF added later appears after a forced refresh, and the empty hint hides.
    utworz(folder + QStringLiteral("/x.pdf"));
    home->refresh(true);
    EXPECT_EQ(lista()->count(), 1);
    EXPECT_FALSE(etykieta("pusty")->isVisible());

    // Once the folder is gone, a refresh empties the list and shows the hint again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    home->refresh(true);
    EXPECT_TRUE(home->plany().isEmpty());
    EXPECT_TRUE(etykieta("pusty")->isVisible());
}

TEST_F(EkranListy, BezFolderu)
{
    start();
    EXPECT_EQ(etykieta("tytul")->property("pelny").toString(), QStringLiteral("Kelvaro"));
    EXPECT_EQ(etykieta("podtytul")->property("pelny").toString(), QStringLiteral("wybierz folder"));
    EXPECT_EQ(etykieta("pusty")->text(), QStringLiteral("Wybierz folder z planami (PDF)"));
    // With no folder chosen, editing settings shows a message instead of opening the dialog.
    home->edytujUstawienia();
    ASSERT_TRUE(pasekKomunikatu(home));
    EXPECT_EQ(pasekKomunikatu(home)->tekst(), QStringLiteral("Najpierw wybierz folder z planami."));
    EXPECT_EQ(home->findChild<QDialog*>(QStringLiteral("dialogUstawien")), nullptr);
}

TEST_F(EkranListy, FolderWChmurzeBezKlientaNieMaPlanow)
{
    // A stored cloud folder with no client lists nothing and shows the cloud hint and the drive
    // button, but the preference is kept.
    prefs().setValue(QLatin1String(kPrefFolder),
                     QStringLiteral("saf:content://com.google.android.apps.docs.storage/tree/abc"));
    prefs().setValue(QLatin1String(kPrefFolderName), QStringLiteral("Dysk"));
    start();
    EXPECT_TRUE(home->plany().isEmpty());
    EXPECT_EQ(etykieta("pusty")->text(),
              QStringLiteral("W tym folderze w chmurze nie ma PDF-ów.\nWybierz inny folder (ikona folderu)."));
    EXPECT_TRUE(home->findChild<QToolButton*>(QStringLiteral("dysk"))->isVisible());
    EXPECT_EQ(prefs().value(QLatin1String(kPrefFolder)).toString(),
              QStringLiteral("saf:content://com.google.android.apps.docs.storage/tree/abc"));
}

TEST_F(EkranListy, FolderWChmurzeBezKlientaPokazujePustyPoOdswiezeniu)
{
    prefs().setValue(QLatin1String(kPrefFolder), QStringLiteral("saf:content://dostawca/tree/abc"));
    start();
    // Without a client, the refresh still runs in the background: the screen is busy at first,
    // then reports an empty folder.
    home->refresh(true);
    EXPECT_TRUE(home->zajety());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !home->zajety(); }, 10000));
    EXPECT_TRUE(home->plany().isEmpty());
    ASSERT_TRUE(pasekKomunikatu(home));
    EXPECT_EQ(pasekKomunikatu(home)->tekst(), QStringLiteral("Ten folder jest pusty (dostawca nie zwrócił żadnych pozycji)."));
}

TEST_F(EkranListy, FolderWChmurzeZDostawca)
{
    // A provider that lists more on its second answer, as one that is still syncing does.
    int zapytania = 0;
    bool trzyPliki = false;
    KlientChmury k = klientChmuryBezDostawcy();
    k.listSafPdfs = [&zapytania, &trzyPliki](const QString& drzewo, auto gotowe) {
        EXPECT_EQ(drzewo, QStringLiteral("content://dostawca/tree/abc"));
        ++zapytania;
        // 1572864 bytes is 1.5 * 1048576, which is where "1.5 MB" below comes from.
        QList<PlikWChmurze> l{{QStringLiteral("u1"), QStringLiteral("b.pdf"), 1572864, 1}};
        if (zapytania > 1 || trzyPliki)
            l.append({QStringLiteral("u2"), QStringLiteral("a/A.pdf"), 0, 2});
        if (trzyPliki)
            l.append({QStringLiteral("u3"), QStringLiteral("c.pdf"), 1, 3});
        gotowe(l, QString());
    };
    // The path arrives padded with spaces, and the screen and the preference expect it trimmed.
    k.safTreePath = [](const QString&, auto gotowe) { gotowe(QStringLiteral(" Mój dysk/Budowa ")); };
    klient = k;
    prefs().setValue(QLatin1String(kPrefFolder), QStringLiteral("saf:content://dostawca/tree/abc"));
    start();
    // Three queries match the answers 1, 2 and 2 entries given here. The screen must ask again
    // while the count changes from the previous answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->zajety() && zapytania == 3; }, 10000));
    ASSERT_EQ(lista()->count(), 2);
    EXPECT_EQ(lista()->item(0)->text(), QStringLiteral("a/A.pdf"));
    EXPECT_EQ(lista()->item(1)->data(Qt::UserRole + 2).toString(), QStringLiteral("chmura"));
    // This size uses a decimal point, while the update dialog's sizes use a comma.
    EXPECT_EQ(lista()->item(1)->data(Qt::UserRole + 1).toString(), QStringLiteral("1.5 MB · chmura, kopia lokalna"));
    EXPECT_EQ(prefs().value(QLatin1String(kPrefFolderPath)).toString(), QStringLiteral("Mój dysk/Budowa"));
    EXPECT_EQ(etykieta("podtytul")->property("pelny").toString(), QStringLiteral("Mój dysk/Budowa"));

    // With two entries shown, a listing holding more ends the retries at once.
    trzyPliki = true;
    zapytania = 0;
    home->refresh(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->zajety(); }, 10000));
    // A listing holding more than the two entries shown ends after one query, and the message
    // reports one new entry out of three.
    EXPECT_EQ(zapytania, 1);
    ASSERT_EQ(lista()->count(), 3);
    ASSERT_TRUE(pasekKomunikatu(home));
    EXPECT_TRUE(pasekKomunikatu(home)->tekst().startsWith(QStringLiteral("Doszło 1 · razem 3 · ")));

    // Opening needs the local copy; a failed download says so and leaves no lock behind.
    kliknijWiersz(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !home->zajety(); }, 5000));
    EXPECT_EQ(nav->top(), home);
    EXPECT_EQ(pasekKomunikatu(home)->tekst(), QStringLiteral("Nie mogę otworzyć planu: Pobieranie z chmury nie powiodło się"));
}

TEST_F(EkranListy, OtwarcieBierzeBlokadeAPowrotJaZwalnia)
{
    const QString pdf = folder + QStringLiteral("/plan.pdf");
    // A real sample plan is needed so the viewer can finish loading it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec/Rzut parteru.pdf"), pdf));
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    start();
    kliknijWiersz(0);
    auto* ekran = qobject_cast<ViewerPage*>(nav->top());
    ASSERT_TRUE(ekran);
    EXPECT_EQ(ekran->pasek().tytul->text(), QStringLiteral("plan.pdf"));
    // Opening writes a lock with this device's id and name.
    EXPECT_EQ(poleBlokady(pdf + QStringLiteral(".lock"), "id"), Json(tozsamoscUrzadzenia().id.toStdString()));
    EXPECT_EQ(poleBlokady(pdf + QStringLiteral(".lock"), "name"), Json(tozsamoscUrzadzenia().nazwa.toStdString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ekran->stan().wczytany(); }, 30000));

    // A stroke drawn just before leaving: its workbook is written before the plan is given free.
    const QString skoroszyt = folder + QStringLiteral("/zalaczniki/plan.xlsx");
    ASSERT_FALSE(QFile::exists(skoroszyt));
    // Puts a stroke straight into the plan and queues its save, then leaves at once, so leaving
    // must wait for that save.
    ekran->stan().plan()->dane.strokes.push_back(Stroke{1, 1, {100, 100, 200, 200}, 0xFFFF0000, 2, {}});
    ekran->stan().queueInkSave();
    QTest::mouseClick(ekran->pasek().wstecz, Qt::LeftButton);
    EXPECT_EQ(nav->top(), home);
    // The lock outlives leaving until the save is done. Then it is removed and the workbook
    // exists.
    EXPECT_TRUE(QFile::exists(pdf + QStringLiteral(".lock")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pdf + QStringLiteral(".lock")); }, 30000));
    EXPECT_TRUE(QFile::exists(skoroszyt));
    // The list is read again once the plan is free, and shows it as a plain plan.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lista()->count() == 1 && lista()->item(0)->data(Qt::UserRole + 2).toString() == QStringLiteral("pdf"); }, 5000));
}

TEST_F(EkranListy, KlawiaturaEnterOtwieraPlanAEscWraca)
{
    for (const char* nazwa : {"/a.pdf", "/b.pdf"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec/Rzut parteru.pdf"),
                                folder + QLatin1String(nazwa)));
    const QString pdf = folder + QStringLiteral("/b.pdf");
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    start();
    QListWidget* l = lista();
    ASSERT_EQ(l->count(), 2);
    // The window must be active, or focus never reaches the list.
    QApplication::setActiveWindow(l->window());
    // The list has the keys from the start, on its first row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == l; }, 5000));
    EXPECT_EQ(l->currentRow(), 0);
    // Down then Return opens the second row, b.pdf.
    QTest::keyClick(l, Qt::Key_Down);
    QTest::keyClick(l, Qt::Key_Return);
    auto* ekran = qobject_cast<ViewerPage*>(nav->top());
    ASSERT_TRUE(ekran);
    EXPECT_EQ(ekran->pasek().tytul->text(), QStringLiteral("b.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ekran->stan().wczytany(); }, 30000));
    // The keys work on the plan at once; Esc with nothing in progress goes back to the list.
    EXPECT_EQ(QApplication::focusWidget(), &ekran->widok());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(nav->top(), home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pdf + QStringLiteral(".lock")); }, 30000));
    // Back on the list: the keys are there again, on the plan just closed, after the list is read anew.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == l; }, 5000));
    // A short wait lets a late list reload run first, so the row check sees the final state.
    QTest::qWait(200);
    EXPECT_EQ(l->currentRow(), 1);
}

TEST_F(EkranListy, FolderZnikajacyPodczasListowania)
{
    const QString pdf = folder + QStringLiteral("/plan.pdf");
    utworz(pdf);
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    start();
    ASSERT_EQ(lista()->count(), 1);
    // The folder is deleted after listing: opening fails with a message, and the list empties
    // rather than keeping a dead row.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    kliknijWiersz(0);
    EXPECT_EQ(nav->top(), home);
    ASSERT_TRUE(pasekKomunikatu(home));
    EXPECT_TRUE(pasekKomunikatu(home)->tekst().startsWith(QStringLiteral("Nie mogę otworzyć planu: ")));
    EXPECT_TRUE(home->plany().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(EkranListy, WymuszenieOtwarciaZajetegoPlanu)
{
    const QString pdf = folder + QStringLiteral("/plan.pdf");
    utworz(pdf);
    // A lock 20 s old still holds the plan, so opening asks first.
    obcaBlokada(pdf, 20);
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    start();
    ASSERT_EQ(lista()->item(0)->data(Qt::UserRole + 1).toString(), QStringLiteral("edytowany na: laptop"));

    // "Zamknij" leaves everything as it was.
    kliknijWiersz(0);
    auto* d = czekajNa<QDialog>("dialogBlokady");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Plan edytowany na innym urządzeniu"));
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("tekst"))->text().startsWith(
        QStringLiteral("Rysunek jest teraz otwarty na: laptop\nOstatni sygnał: ")));
    przycisk(d, QStringLiteral("Zamknij"))->click();
    QTest::qWait(50);
    EXPECT_EQ(nav->top(), home);
    // Closing the dialog leaves the other device's id in the lock.
    EXPECT_EQ(poleBlokady(pdf + QStringLiteral(".lock"), "id"), Json("0a0b0c0d"));

    // Enter takes the safe choice: the other device keeps its plan.
    kliknijWiersz(0);
    d = czekajNa<QDialog>("dialogBlokady");
    ASSERT_TRUE(d);
    EXPECT_TRUE(przycisk(d, QStringLiteral("Zamknij"))->isDefault());
    EXPECT_FALSE(przycisk(d, QStringLiteral("Wymuś otwarcie"))->isDefault());
    // Return activates the default button, which is Zamknij.
    QTest::keyClick(d, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(nav->top(), home);
    EXPECT_EQ(poleBlokady(pdf + QStringLiteral(".lock"), "id"), Json("0a0b0c0d"));

    kliknijWiersz(0);
    d = czekajNa<QDialog>("dialogBlokady");
    ASSERT_TRUE(d);
    // Forcing the open rewrites the lock with this device's id and shows the viewer.
    przycisk(d, QStringLiteral("Wymuś otwarcie"))->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return qobject_cast<ViewerPage*>(nav->top()) != nullptr; }, 5000));
    EXPECT_EQ(poleBlokady(pdf + QStringLiteral(".lock"), "id"), Json(tozsamoscUrzadzenia().id.toStdString()));
}

TEST_F(EkranListy, WyborFolderu)
{
    utworz(folder + QStringLiteral("/p.pdf"));
    start();
    QString zapytano;
    // The picker returns the folder with a trailing slash. The stored folder and path must be
    // without it, and the name must be the last part, Budowa.
    wybor = [this](QWidget*) { return folder + QStringLiteral("/"); };
    QTest::mouseClick(home->findChild<QToolButton*>(QStringLiteral("folder")), Qt::LeftButton);
    auto* d = czekajNa<QDialog>("dialogZrodla");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Skąd plany?"));
    auto* opcja = d->findChild<QPushButton*>(QStringLiteral("folderLokalny"));
    EXPECT_EQ(opcja->text(), QStringLiteral("Folder w urządzeniu (notatki obok PDF)"));
    opcja->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return home->plany().size() == 1; }, 5000));
    EXPECT_EQ(prefs().value(QLatin1String(kPrefFolder)).toString(), folder);
    EXPECT_EQ(prefs().value(QLatin1String(kPrefFolderName)).toString(), QStringLiteral("Budowa"));
    EXPECT_EQ(prefs().value(QLatin1String(kPrefFolderPath)).toString(), folder);
    EXPECT_EQ(etykieta("tytul")->property("pelny").toString(), QStringLiteral("Budowa"));
}

TEST_F(EkranListy, DaneProjektuWTytuleIZapis)
{
    QDir(folder).mkdir(QStringLiteral("zalaczniki"));
    // Project data from the attachments folder: the title joins number and name with a space.
    utworz(folder + QStringLiteral("/zalaczniki/ustawienia-projektu.json"),
           R"({"wersja":1,"numerProjektu":"P-12","nazwaProjektu":"Szkoła"})");
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    start();
    EXPECT_EQ(etykieta("tytul")->property("pelny").toString(), QStringLiteral("P-12 Szkoła"));

    home->findChild<QAction*>(QStringLiteral("daneProjektu"))->trigger();
    auto* d = czekajNa<QDialog>("dialogUstawien");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("numerProjektu"))->text(), QStringLiteral("P-12"));
    // A number padded with spaces is saved trimmed, and an empty name leaves the title as the
    // number alone.
    d->findChild<QLineEdit*>(QStringLiteral("numerProjektu"))->setText(QStringLiteral("  12  "));
    d->findChild<QLineEdit*>(QStringLiteral("nazwaProjektu"))->clear();
    d->findChild<QLineEdit*>(QStringLiteral("miernikLux"))->setText(QStringLiteral("Sonel LXP-2"));
    przycisk(d, QStringLiteral("Zapisz"))->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return pasekKomunikatu(home) != nullptr; }, 5000));
    EXPECT_EQ(pasekKomunikatu(home)->tekst(), QStringLiteral("Dane projektu zapisane."));
    EXPECT_EQ(etykieta("tytul")->property("pelny").toString(), QStringLiteral("12"));

    QFile f(folder + QStringLiteral("/zalaczniki/ustawienia-projektu.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is rewritten with every field in a fixed order and two-space indent; fields never
    // set are written as empty strings.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("{\n"
                                                             "  \"wersja\": 1,\n"
                                                             "  \"nazwaProjektu\": \"\",\n"
                                                             "  \"numerProjektu\": \"12\",\n"
                                                             "  \"wykonawca\": \"\",\n"
                                                             "  \"pomiaryWykonal1\": \"\",\n"
                                                             "  \"pomiaryWykonal2\": \"\",\n"
                                                             "  \"miernikLux\": \"Sonel LXP-2\",\n"
                                                             "  \"miernikIpz\": \"\",\n"
                                                             "  \"miernikRcd\": \"\",\n"
                                                             "  \"miernikRizo\": \"\",\n"
                                                             "  \"miernikRez\": \"\"\n"
                                                             "}"));
}

TEST_F(EkranListy, NieudanyZapisDanychProjektu)
{
    // A file stands where the attachments folder belongs, so nothing can be written.
    utworz(folder + QStringLiteral("/zalaczniki"), "x");
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    prefs().setValue(QLatin1String(kPrefFolderName), QStringLiteral("Budowa"));
    start();
    home->edytujUstawienia();
    auto* d = czekajNa<QDialog>("dialogUstawien");
    ASSERT_TRUE(d);
    // No settings file could be read, so the fields start empty.
    EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("numerProjektu"))->text().isEmpty());
    d->findChild<QLineEdit*>(QStringLiteral("nazwaProjektu"))->setText(QStringLiteral("Szkoła"));
    przycisk(d, QStringLiteral("Zapisz"))->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return pasekKomunikatu(home) != nullptr; }, 5000));
    EXPECT_EQ(pasekKomunikatu(home)->tekst(), QStringLiteral("Nie udało się zapisać pliku ustawień w tym folderze."));
    // The values stay on the screen until the folder is read again.
    EXPECT_EQ(etykieta("tytul")->property("pelny").toString(), QStringLiteral("Szkoła"));
    // Reading again drops the unsaved name, and the title falls back to the folder name.
    home->wczytajUstawienia();
    EXPECT_EQ(etykieta("tytul")->property("pelny").toString(), QStringLiteral("Budowa"));

    // "Anuluj" changes nothing.
    home->edytujUstawienia();
    d = czekajNa<QDialog>("dialogUstawien");
    ASSERT_TRUE(d);
    // The new name is typed but cancelled, so the title keeps the folder name.
    d->findChild<QLineEdit*>(QStringLiteral("nazwaProjektu"))->setText(QStringLiteral("Inna"));
    przycisk(d, QStringLiteral("Anuluj"))->click();
    QTest::qWait(50);
    EXPECT_EQ(etykieta("tytul")->property("pelny").toString(), QStringLiteral("Budowa"));
}

TEST_F(EkranListy, KomunikatPoAwarii)
{
    // A session marker left behind by a run that never ended cleanly.
    const QString logi = qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Kelvaro/logi");
    QDir().mkpath(logi);
    utworz(logi + QStringLiteral("/sesja.txt"), "2026-12-14T05:00:00.000");
    Dziennik::resetDlaTestow();
    Dziennik::start(wersjaProgramu(), nazwaPlatformy());
    ASSERT_TRUE(Dziennik::nieczystyKoniec());
    start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return pasekKomunikatu(home) != nullptr; }, 5000));
    EXPECT_EQ(pasekKomunikatu(home)->tekst(),
              QStringLiteral("Poprzednie uruchomienie zakończyło się awarią — szczegóły: ⋮ → Dziennik"));
    // Ending cleanly and resetting keeps this crash state from reaching later tests.
    Dziennik::czystyKoniec();
    Dziennik::resetDlaTestow();
}

TEST_F(EkranListy, NazwaUrzadzeniaZKanaluPlatformy)
{
    // A handler on the device channel answers every call with the same name. The device identity
    // and the device_name preference both take it.
    engine::MethodChannel(silnik.platform(), QStringLiteral("kelvaro/device"))
        .setMethodCallHandler([](const engine::MethodCall&, std::shared_ptr<engine::MethodResult> r) {
            r->success(engine::Value(QStringLiteral("Tablet Jana")));
        });
    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return tozsamoscUrzadzenia().nazwa == QStringLiteral("Tablet Jana"); }, 5000));
    EXPECT_EQ(prefs().value(QStringLiteral("device_name")).toString(), QStringLiteral("Tablet Jana"));
}

TEST_F(EkranListy, BezObslugiKanaluNazwaHosta)
{
    start();
    // With no channel handler, the device falls back to the host name.
    ASSERT_TRUE(QTest::qWaitFor([] { return tozsamoscUrzadzenia().nazwa == nazwaHosta(); }, 5000));
}

TEST_F(EkranListy, MenuKonczySieWersja)
{
    start();
    auto* wersja = home->findChild<QAction*>(QStringLiteral("wersjaProgramu"));
    ASSERT_TRUE(wersja);
    EXPECT_FALSE(wersja->isEnabled());
    // The last menu item shows the version and cannot be triggered. An empty version shows a dash,
    // and a non-numeric one is shown alone.
    EXPECT_EQ(wersja->text(), QStringLiteral("Wersja programu: 2026.11.031"));
    EXPECT_EQ(wersjaMenuTekst(QString()), QStringLiteral("Wersja programu: —"));
    EXPECT_EQ(wersjaMenuTekst(QStringLiteral("dev")), QStringLiteral("dev"));
    auto* menu = home->findChild<QToolButton*>(QStringLiteral("menu"));
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Menu: dane projektu, wersja programu"));
}

TEST_F(EkranListy, PomocOtwieraInstrukcjeAEscWraca)
{
    start();
    auto* pomoc = home->findChild<QToolButton*>(QStringLiteral("pomoc"));
    ASSERT_TRUE(pomoc);
    EXPECT_EQ(pomoc->toolTip(), QStringLiteral("Co robi program"));
    pomoc->click();
    auto* ekran = qobject_cast<EkranInstrukcji*>(nav->top());
    ASSERT_TRUE(ekran);
    // Loading the help can take long. On timeout, the screen's error text is printed.
    ASSERT_TRUE(QTest::qWaitFor([ekran] { return ekran->wczytana(); }, 20000)) << ekran->tekstBledu().toStdString();
    EXPECT_EQ(ekran->strona()->tekstWersji(), QStringLiteral("Wersja: 2026.11.031"));
    // Escape goes to the focused widget, or to the help screen if nothing has focus, and returns
    // to the list.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ekran, Qt::Key_Escape);
    EXPECT_EQ(nav->top(), home);
}

TEST_F(EkranListy, MenuOtwieraDziennik)
{
    start();
    auto* dziennik = home->findChild<QWidgetAction*>(QStringLiteral("dziennik"));
    ASSERT_TRUE(dziennik);
    EXPECT_EQ(dziennik->text(), QStringLiteral("Dziennik"));
    auto* przyciskWpisu = qobject_cast<QPushButton*>(dziennik->defaultWidget());
    ASSERT_TRUE(przyciskWpisu);
    EXPECT_EQ(przyciskWpisu->text(), QStringLiteral("Dziennik\nco robił program — do zgłoszenia błędu"));
    przyciskWpisu->click();
    // Depth 2 is the list plus the log page. Popping it leaves the navigator as it started.
    ASSERT_TRUE(QTest::qWaitFor([this] { return nav->depth() == 2; }, 5000));
    EXPECT_EQ(nav->top()->objectName(), QStringLiteral("DziennikPage"));
    nav->pop();
}

TEST_F(EkranListy, NicNieZaslaniaKomunikatu)
{
    utworz(folder + QStringLiteral("/a.pdf"), "%PDF-1.4");
    prefs().setValue(QStringLiteral("folder"), folder);
    start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return lista()->count() == 1; }, 5000));
    // Two common laptop sizes. At each size, no widget may cover the message.
    for (const QSize rozmiar : {QSize(1366, 768), QSize(1440, 900)}) {
        nav->resize(rozmiar);
        komunikat(home, QStringLiteral("Bez zmian · 1 · 12:00"));
        QApplication::processEvents();
        EXPECT_EQ(zaslaniajaKomunikat(home), QStringList()) << rozmiar.width();
        // The version label stays in view in its corner, above the message area.
        auto* wersja = home->findChild<QLabel*>(QStringLiteral("WersjaEtykieta"));
        ASSERT_TRUE(wersja);
        EXPECT_TRUE(wersja->isVisible());
        // The version label's bottom edge must be at or above the message bar's top.
        EXPECT_LE(wersja->mapTo(home, QPoint(0, wersja->height())).y(), pasekKomunikatu(home)->y());
        // Hiding the message lets the next size start without it.
        pasekKomunikatu(home)->ukryj();
    }
}

TEST_F(EkranListy, PrzyciskiIkonIWierszeMajaNazwyDostepne)
{
    wlaczNazwyPrzyciskow();
    utworz(folder + QStringLiteral("/a.pdf"));
    utworz(folder + QStringLiteral("/b.pdf"));
    obcaBlokada(folder + QStringLiteral("/b.pdf"), 10);
    prefs().setValue(QStringLiteral("folder"), folder);
    start();
    // Waits until the lock on b.pdf is seen, so its row has its second line before names are read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return lista()->count() == 2 && !home->trzymane().isEmpty(); }, 5000));
    // Every button below the screen must have an accessible name.
    EXPECT_EQ(przyciskiBezNazwy(home), QStringList());
    auto* folderB = home->findChild<QToolButton*>(QStringLiteral("folder"));
    ASSERT_TRUE(folderB);
    EXPECT_EQ(folderB->accessibleName(), QStringLiteral("Wybierz folder"));
    // The update button's name follows its hint.
    auto* akt = home->findChild<PrzyciskAktualizacji*>();
    // Setting a newer version changes the hint and the accessible name together.
    akt->ustawNowsza(QStringLiteral("2027.01.001"));
    EXPECT_EQ(akt->accessibleName(), QStringLiteral("Aktualizuj — jest wersja 2027.01.001"));
    // The painted second line of a held plan is in the row's text.
    const QStringList wiersze = nazwyWierszy(lista());
    EXPECT_TRUE(wiersze.contains(QStringLiteral("a.pdf"))) << wiersze.join(u'|').toStdString();
    EXPECT_TRUE(wiersze.contains(QStringLiteral("b.pdf, edytowany na: laptop"))) << wiersze.join(u'|').toStdString();
}

// ---- the update button after the checks ----

class Aktualizacje : public EkranListy {
protected:
    void SetUp() override
    {
        EkranListy::SetUp();
        // Replaces the closed port set by the base SetUp with the local server, so start's check
        // reaches it.
        prefs().setValue(QLatin1String(kPrefAdresWydania), serwer.adres());
    }
    PrzyciskAktualizacji* przyciskAkt() const { return home->findChild<PrzyciskAktualizacji*>(); }
    // Samples the centre of the dot, a kKropka-sized square 2 px from the top-right corner. grab
    // returns device pixels, so logical coordinates are scaled. For example, width 40, kKropka 8
    // and ratio 2 give x = (40 - 2 - 4) * 2 = 68 and y = (2 + 4) * 2 = 12.
    QColor kolorKropki() const
    {
        PrzyciskAktualizacji* b = przyciskAkt();
        const QImage obraz = b->grab().toImage();
        const qreal dpr = obraz.devicePixelRatio();
        const int k = PrzyciskAktualizacji::kKropka;
        return obraz.pixelColor(QPoint(int((b->width() - 2 - k / 2.0) * dpr), int((2 + k / 2.0) * dpr)));
    }
    SerwerHttp serwer;
};

TEST_F(Aktualizacje, NowszaPokazujeKropkePoCichymSprawdzeniu)
{
    // Only a portable package is offered, 3145728 bytes or 3.0 MB, so the dialog offers that ZIP.
    // It shows the package's size, not the 12.5 MB of bajty.
    serwer.tresc = R"({"wersja":"2026.11.032","apk":"k.apk","bajty":13107200,"data":"2026-03-07",
                     "windows":{"portable":{"plik":"/pobierz/p.zip","bajty":3145728}}})";
    start();
    // One request and a finished check show the silent check has run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return serwer.zadania.size() == 1 && !home->sprawdzanie(); }, 10000));
    EXPECT_TRUE(przyciskAkt()->maKropke());
    EXPECT_EQ(przyciskAkt()->toolTip(), QStringLiteral("Aktualizuj — jest wersja 2026.11.032"));
    EXPECT_EQ(kolorKropki(), QColor(0xD3, 0x2F, 0x2F));
    // The silent check shows no dialog.
    EXPECT_EQ(home->findChild<QDialog*>(QStringLiteral("dialogAktualizacji")), nullptr);

    QTest::mouseClick(przyciskAkt(), Qt::LeftButton);
    auto* d = czekajNa<QDialog>("dialogAktualizacji");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Jest nowsza wersja"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("tekst"))->text(),
              QStringLiteral("Masz: 2026.11.031\nNajnowsza: 2026.11.032 · 3,0 MB · 7 marca 2026\n\n"
                             "Pobiorę paczkę portable (.zip) — rozpakuj ją i uruchom Kelvaro.exe z nowego katalogu. "
                             "Plany i notatki zostają, aktualizacja ich nie rusza."));
    EXPECT_TRUE(przycisk(d, QStringLiteral("Pobierz portable (ZIP)")));
    EXPECT_TRUE(przycisk(d, QStringLiteral("Później")));
}

TEST_F(Aktualizacje, TaSamaWersjaBezKropkiIDialogNajnowszej)
{
    serwer.tresc = R"({"wersja":"2026.11.031","apk":"k.apk"})";
    start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return serwer.zadania.size() == 1 && !home->sprawdzanie(); }, 10000));
    EXPECT_FALSE(przyciskAkt()->maKropke());
    EXPECT_EQ(przyciskAkt()->toolTip(), QStringLiteral("Aktualizuj — pobierz najnowszą wersję"));
    EXPECT_NE(kolorKropki(), QColor(0xD3, 0x2F, 0x2F));
    QTest::mouseClick(przyciskAkt(), Qt::LeftButton);
    auto* d = czekajNa<QDialog>("dialogAktualizacji");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Masz najnowszą wersję"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("tekst"))->text(),
              QStringLiteral("Zainstalowana wersja: 2026.11.031.\nNa stronie jest ta sama wersja (2026.11.031)."));
}

TEST_F(Aktualizacje, KropkaZnikaGdyKolejneSprawdzenieNieWidziNowszej)
{
    serwer.tresc = R"({"wersja":"2026.11.032","apk":"k.apk"})";
    start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return przyciskAkt()->maKropke(); }, 10000));
    // The manual check now fails. The dot must go, because this check did not see a newer version,
    // and the dialog offers the manual download page.
    serwer.status = 500;
    QTest::mouseClick(przyciskAkt(), Qt::LeftButton);
    auto* d = czekajNa<QDialog>("dialogAktualizacji");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Nie udało się sprawdzić"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("tekst"))->text(),
              QStringLiteral("Brak połączenia ze stroną kelvaro.pl.\n\nSprawdź internet i spróbuj ponownie albo "
                             "pobierz wersję ręcznie:\nhttps://kelvaro.pl#pobierz"));
    EXPECT_FALSE(przyciskAkt()->maKropke());
    EXPECT_EQ(przyciskAkt()->toolTip(), QStringLiteral("Aktualizuj — pobierz najnowszą wersję"));
}

TEST_F(Aktualizacje, MilczacySerwerNieBlokujeEkranu)
{
    // The silent server keeps the check pending. The screen is built by hand here, because start
    // would wait for the check to end.
    serwer.tryb = SerwerHttp::Tryb::Milczy;
    nav = silnik.view();
    home = new Home(&silnik, uslugi());
    nav->setRoot(home);
    nav->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return home->sprawdzanie(); }, 5000));
    // The update button stays disabled while its check is pending.
    EXPECT_FALSE(przyciskAkt()->isEnabled());
    // The screen keeps working while the check waits.
    utworz(folder + QStringLiteral("/a.pdf"));
    prefs().setValue(QLatin1String(kPrefFolder), folder);
    wybor = [this](QWidget*) { return folder; };
    home->pickFolder();
    auto* d = czekajNa<QDialog>("dialogZrodla");
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>(QStringLiteral("folderLokalny"))->click();
    // A folder is picked and listed while the check still waits, so the check blocks nothing else.
    EXPECT_EQ(home->plany().size(), 1);
    EXPECT_TRUE(home->sprawdzanie());
}

} // namespace
