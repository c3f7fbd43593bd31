// The plan screen's hand-over buttons headless: guards, spinners, the worker, dialogs, messages.
#include "app/diag/komunikaty.h"
#include "app/export/eksport_ekran.h"
#include "app/plan/plan_json.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/uslugi_planu.h"
#include "app/viewer/viewer_page.h"

#include "plan_eksportu.h"
#include "tests/support/qt_app.h"
#include "tests/viewer/pdf_testowy.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The lock reads the other holder from a shared optional. The fixture keeps the same pointer, so a
// test can name another holder after the screen is built.
class Blokada : public BlokadaPlanu {
public:
    // The default is a fresh empty optional, meaning no other device holds the plan.
    explicit Blokada(std::shared_ptr<std::optional<QString>> inny = std::make_shared<std::optional<QString>>()) : inny_(std::move(inny)) {}
    std::optional<QString> innyPosiadacz() override { return *inny_; }
    void zwolnij() override {}

private:
    std::shared_ptr<std::optional<QString>> inny_;
};

// A writer attached before the exports that notes when each commit reaches it.
class Dziennik : public PisarzPlanu {
public:
    explicit Dziennik(QStringList& wpisy) : wpisy_(wpisy) {}
    QString nazwa() const override { return QStringLiteral("dziennik"); }
    // Records the note count of the snapshot it got and reports completion at once with no
    // message.
    void zapisz(std::shared_ptr<const MigawkaPlanu> m, std::function<void(std::optional<QString>)> gotowe) override
    {
        wpisy_ << QStringLiteral("pisarz:%1").arg(m->plan.dane.notes.size());
        gotowe(std::nullopt);
    }

private:
    QStringList& wpisy_;
};

class PrzyciskiEksportu : public ::testing::Test {
protected:
    // Fixed organisation and application names plus clear() give each test empty settings. The
    // plan has two notes: note a's photo exists, while note b links the missing "zgubione.jpg" for
    // the dialog about missing files. `przed` is taken after the JSON is saved and before the
    // screen opens. The journal is added to the services before ViewerPage is built, so it is
    // attached ahead of the exports. The folder, the file manager and the dialog are swapped for
    // recorders.
    void SetUp() override
    {
        ensureQtApp();
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("eksport_ekran_test"));
        QSettings().clear();
        f.zapisz(QStringLiteral("plan.pdf"), pdfStron(2));
        f.zdjecie(QStringLiteral("20250101_101010.jpg"), 200, 150, QColor(0, 120, 0));
        Note a;
        a.id = 11;
        a.nr = 1;
        a.x = 100;
        a.y = 700;
        a.text = QStringLiteral("Gniazdo #ROZ_1=");
        a.photo = QStringLiteral("20250101_101010.jpg");
        Note b = a;
        b.id = 12;
        b.nr = 2;
        b.photo = QStringLiteral("zgubione.jpg");
        savePlanJson(f.pdf(), {a, b}, {}, 2, 0, std::nullopt, {}, {}, 0);
        przed = f.sumy();
        UslugiPlanu uslugi;
        uslugi.pisarze.push_back(std::make_shared<Dziennik>(zapisy));
        // Blokada shares `innyPosiadacz` with the fixture, so a later assignment to it changes
        // what the lock reports.
        ekran = std::make_unique<ViewerPage>(f.pdf(), std::make_unique<Blokada>(innyPosiadacz), std::move(uslugi));
        ekran->resize(1366, 768);
        ekran->show();
        // Waits up to 20 s for the plan to load. A failed ASSERT here stops the test before its
        // body runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ekran->stan().wczytany(); }, 20000));
        EksportEkranu& e = ekran->eksport();
        e.folderZapisu = pobrane.path();
        e.pokazPrzezMenedzer = [this](const QString& p) {
            pokazane << p;
            return true;
        };
        // The recording dialog calls `dalej` straight away, as if the user had dismissed it, so
        // the export carries on.
        e.dialog = [this](const QString& tytul, const QString& tekst, std::function<void()> dalej) {
            dialogi << tytul + u'|' + tekst;
            dalej();
        };
    }

    FolderEksportu f;
    QTemporaryDir pobrane;
    QMap<QString, QByteArray> przed;
    std::unique_ptr<ViewerPage> ekran;
    QStringList pokazane;
    QStringList dialogi;
    QStringList zapisy;
    // A default member initializer creates it before SetUp runs, so SetUp can hand it to Blokada.
    std::shared_ptr<std::optional<QString>> innyPosiadacz = std::make_shared<std::optional<QString>>();
};

} // namespace

// A click starts the ZIP export and disables the button, marking it with the "zajety" property. A
// second start while the first runs must be ignored. The finish message goes to the message bar,
// the ZIP is shown once with plan.pdf as its first entry, and the button comes back.
TEST_F(PrzyciskiEksportu, ZipJedenRazZKolkiemIKomunikatem)
{
    PasekPlanu& b = ekran->pasek();
    EksportEkranu& e = ekran->eksport();
    QSignalSpy koniec(&e, &EksportEkranu::zakonczono);
    ASSERT_TRUE(b.udostepnij->isEnabled());
    QTest::mouseClick(b.udostepnij, Qt::LeftButton);
    EXPECT_TRUE(e.zajety(EksportEkranu::Akcja::zip));
    EXPECT_FALSE(b.udostepnij->isEnabled());
    EXPECT_TRUE(b.udostepnij->property("zajety").toBool());
    e.udostepnijZip();  // a second press while it runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return koniec.size() >= 1; }, 60000));
    // The extra 50 ms gives a second finish signal time to arrive if the second press had started
    // another export.
    QTest::qWait(50);
    EXPECT_EQ(koniec.size(), 1);
    const QString komunikat = koniec.first().at(1).toString();
    EXPECT_TRUE(komunikat.startsWith(QStringLiteral("ZIP gotowy: "))) << komunikat.toStdString();
    EXPECT_EQ(pasekKomunikatu(ekran.get())->tekst(), komunikat);
    const QString zip = pobrane.path() + QStringLiteral("/plan.zip");
    EXPECT_EQ(pokazane, QStringList{zip});
    EXPECT_EQ(uruchom(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}).kod, 0);
    const QStringList wpisy =
        QString::fromUtf8(uruchom(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}).wyjscie).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(wpisy.value(0), QStringLiteral("plan.pdf"));
    EXPECT_TRUE(wpisy.contains(QStringLiteral("20250101_101010.jpg")));
    EXPECT_TRUE(wpisy.contains(QStringLiteral("plan.json")));
    EXPECT_TRUE(b.udostepnij->isEnabled());
    EXPECT_FALSE(b.udostepnij->property("zajety").toBool());
}

TEST_F(PrzyciskiEksportu, PdfZZalacznikamiDialogBrakujacychIChmuraPrzekreslona)
{
    PasekPlanu& b = ekran->pasek();
    // Without a cloud folder the cloud button is disabled, and its tooltip says why.
    EXPECT_FALSE(b.chmura->isEnabled());
    EXPECT_EQ(b.chmura->toolTip(), QStringLiteral("Brak folderu w chmurze - otwórz plan z Dysku Google"));
    EksportEkranu& e = ekran->eksport();
    QSignalSpy koniec(&e, &EksportEkranu::zakonczono);
    QTest::mouseClick(b.udostepnijPdf, Qt::LeftButton);
    EXPECT_TRUE(e.zajety(EksportEkranu::Akcja::pdf));
    ASSERT_TRUE(QTest::qWaitFor([&] { return koniec.size() >= 1; }, 60000));
    const QString komunikat = koniec.first().at(1).toString();
    EXPECT_TRUE(komunikat.startsWith(QStringLiteral("PDF z załącznikami gotowy: "))) << komunikat.toStdString();
    // Exactly one dialog lists the single missing file, note b's photo. The export still finishes.
    ASSERT_EQ(dialogi.size(), 1);
    EXPECT_TRUE(dialogi.first().startsWith(QStringLiteral("Brakuje plików z notatek|Plan ma odnośniki do 1 plików"))) << dialogi.first().toStdString();
    EXPECT_TRUE(dialogi.first().contains(QStringLiteral("• zgubione.jpg")));
    ASSERT_EQ(pokazane.size(), 1);
    EXPECT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), pokazane.first()}).kod, 0);
    EXPECT_TRUE(QString::fromUtf8(uruchom(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), pokazane.first()}).wyjscie)
                    .contains(QStringLiteral("20250101_101010.jpg")));
    // The commit rewrote the plan JSON and the workbook; the PDF and the media are as they were.
    auto po = f.sumy();
    for (const char* zapisany : {"zalaczniki/plan.xlsx", "zalaczniki/plan.json"}) {
        po.remove(QString::fromUtf8(zapisany));
        przed.remove(QString::fromUtf8(zapisany));
    }
    EXPECT_EQ(przed, po);
}

// Starts a ZIP export, then adds note c and asks for a second commit. Journal entries and
// "eksport" go into one list, which gives a timeline. Example: [pisarz:3, eksport, pisarz:3, drugi
// commit] gives i = 1, and mid(2, 1) = [pisarz:3].
TEST_F(PrzyciskiEksportu, EksportJestPisarzemWLancuchuZapisow)
{
    EksportEkranu& e = ekran->eksport();
    SesjaPlanu& sesja = ekran->stan().sesja();
    QSignalSpy koniec(&e, &EksportEkranu::zakonczono);
    // Writes into the same list as the journal, so that the order of export and writers can be
    // compared.
    QObject::connect(&e, &EksportEkranu::zakonczono, &e, [this] { zapisy << QStringLiteral("eksport"); });
    e.udostepnijZip();
    // Asked for after the export: this commit and its writers wait until the export is done.
    Note c;
    c.id = 13;
    c.nr = 3;
    c.x = 200;
    c.y = 600;
    c.text = QStringLiteral("Dodana po kliknięciu");
    sesja.wykonaj(dodajNotatke(c));
    bool drugi = false;
    // The continuation is bound to `e` as its context and marks the end of the second commit.
    sesja.commit().then(&e, [&] { zapisy << QStringLiteral("drugi commit"); drugi = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return drugi; }, 60000));
    ASSERT_EQ(koniec.size(), 1);
    EXPECT_TRUE(koniec.first().at(1).toString().startsWith(QStringLiteral("ZIP gotowy: ")));
    // The export ran in the first commit, right after the writer attached before it, from that
    // commit's snapshot (the note added in the same turn is in it); the later commits' writers
    // ran only after it finished.
    const qsizetype i = zapisy.indexOf(QStringLiteral("eksport"));
    ASSERT_GE(i, 1) << zapisy.join(u',').toStdString();
    EXPECT_EQ(zapisy[i - 1], QStringLiteral("pisarz:3")) << zapisy.join(u',').toStdString();
    EXPECT_EQ(zapisy.last(), QStringLiteral("drugi commit"));
    // The slice leaves out the "eksport" entry and the final "drugi commit", and requires every
    // writer call between them to have seen three notes.
    EXPECT_EQ(zapisy.mid(i + 1, zapisy.size() - i - 2), QStringList(zapisy.size() - i - 2, QStringLiteral("pisarz:3")))
        << zapisy.join(u',').toStdString();
    EXPECT_GE(zapisy.size() - i - 2, 1);
    const QString zip = pobrane.path() + QStringLiteral("/plan.zip");
    EXPECT_EQ(uruchom(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}).kod, 0);
    const QByteArray json = uruchom(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("plan.json")}).wyjscie;
    // Matched on the ASCII prefix of the note's text, so the check does not depend on how the JSON
    // writes "ę".
    EXPECT_TRUE(json.contains("Dodana po klikni")) << json.left(400).toStdString();
}

TEST_F(PrzyciskiEksportu, PlanTrzymanyGdzieIndziejIdzieZPamieci)
{
    // Another device holds the plan: the commit writes nothing, the export still hands the plan
    // over as it is in memory.
    *innyPosiadacz = QStringLiteral("Tablet");
    const auto wczesniej = f.sumy();
    // Cleared so that only writer calls from this export's commit would show. None are expected.
    zapisy.clear();
    EksportEkranu& e = ekran->eksport();
    QSignalSpy koniec(&e, &EksportEkranu::zakonczono);
    QTest::mouseClick(ekran->pasek().udostepnijPdf, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return koniec.size() >= 1; }, 60000));
    EXPECT_TRUE(koniec.first().at(1).toString().startsWith(QStringLiteral("PDF z załącznikami gotowy: ")))
        << koniec.first().at(1).toString().toStdString();
    EXPECT_TRUE(zapisy.isEmpty()) << zapisy.join(u',').toStdString();
    ASSERT_EQ(pokazane.size(), 1);
    EXPECT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), pokazane.first()}).kod, 0);
    // Nothing in the plan folder changes, not even the workbook, because the commit writes
    // nothing.
    EXPECT_EQ(wczesniej, f.sumy());
}
