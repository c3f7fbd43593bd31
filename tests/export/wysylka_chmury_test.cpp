/*
 * Drives WysylkaDoChmury, which sends a plan's files to a cloud folder through a SafKlient, here
 * against a fake client whose exports answer later from the event loop. The tests check the order
 * and target paths of what is sent, that note attachments go once and only from the attachments
 * folder, and the summary handed to the start callback. They also check the marker holding the
 * sent JSON's hash. The failures covered are a missing PDF, an export that never answers and a
 * rejected combined PDF. A builder callback given to the sender makes the combined attachments
 * PDF.
 */
#include "app/export/wysylka_chmury.h"
#include "app/plan/json_sync.h"
#include "app/plan/plan_sha.h"

#include "plan_eksportu.h"
#include "tests/support/qt_gui_app.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The cloud folder service as the mobile build has it: every export answers later, on the loop.
class KlientChmury : public SafKlient {
public:
    QStringList wyslane;         // "rel <- local file name"
    QString zawiesNa;            // a relative path that never answers
    QString odrzucNa;            // a relative path that fails

    // Every call but safExport answers at once with nothing or a refusal.
    void openDriveApp(const QString&, std::function<void(bool)> g) override { g(false); }
    void safReadText(const QString&, const QString&, std::function<void(std::optional<QString>)> g) override { g(std::nullopt); }
    void safTreePath(const QString&, std::function<void(std::optional<QString>)> g) override { g(std::nullopt); }
    void recoverSafFolder(const QString&, std::function<void(std::optional<SafFolder>)> g) override { g(std::nullopt); }
    void copyTo(const QString&, const QString&, std::function<void(std::optional<QString>)> g) override { g(QStringLiteral("nie")); }
    std::optional<SafFolder> pickSafFolder() override { return std::nullopt; }
    QList<SafPdf> listSafPdfs(const SafFolder&) override { return {}; }
    SafInfo safFolderInfo(const SafFolder&) override { return {}; }
    void safReadTextAt(const QString&, const QString&, std::function<void(std::optional<QString>)> g) override { g(std::nullopt); }
    void safWriteText(const QString&, const QString&, const QString&) override {}
    void safDeleteText(const QString&, const QString&) override {}
    bool safDeleteAt(const QString&, const QString&) override { return false; }
    // Each call is recorded before deciding how to answer, so hanging and rejected exports are
    // counted too.
    void safExport(const QString& tree, const QString& rel, const QString& local, std::function<void(std::optional<QString>)> g) override
    {
        EXPECT_EQ(tree, QStringLiteral("drzewo"));
        wyslane << rel + QStringLiteral(" <- ") + QFileInfo(local).fileName();
        // A hanging export never calls g, which leaves the sender to its own timeout.
        if (rel == zawiesNa)
            return;
        const std::optional<QString> blad = rel == odrzucNa ? std::optional<QString>(QStringLiteral("brak miejsca")) : std::nullopt;
        // The answer is queued on a zero timer rather than given at once, so the sender must
        // continue from the event loop. nullopt means success and a string is the error.
        QTimer::singleShot(0, [g, blad] { g(blad); });
    }
};

// Starts the send and runs the event loop until the message arrives, for up to 10 s. If none
// arrives the EXPECT fails and an empty string is returned.
QString wyslijIZaczekaj(WysylkaDoChmury& w)
{
    std::optional<QString> wynik;
    w.start([&](const QString& k) { wynik = k; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return wynik.has_value(); }, 10000));
    return wynik.value_or(QString());
}

} // namespace

TEST(WysylkaDoChmury, KolejnoscPlikowZnacznikIKomunikat)
{
    ensureQtGuiApp();
    FolderEksportu f;
    f.zapisz(QStringLiteral("plan.pdf"), "%PDF");
    f.zapisz(QStringLiteral("zalaczniki/plan.xlsx"), "xlsx");
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), "{\"notatki\":[]}");
    f.zapisz(QStringLiteral("zalaczniki/a.jpg"), "a");
    f.zapisz(QStringLiteral("zalaczniki/g.wav"), "g");
    f.zapisz(QStringLiteral("zalaczniki/pdf_zalacznikow.pdf"), "%PDF z zalacznikami");
    Note a;
    a.photo = QStringLiteral("a.jpg");
    a.audio = QStringLiteral("g.wav");
    // film.mp4 has no file in the attachments folder and is not sent.
    a.wideo = QStringLiteral("film.mp4");
    Note b;
    b.photo = QStringLiteral("a.jpg");  // named twice, sent once
    Note c;
    c.photo = QStringLiteral("../../poza.jpg");  // never leaves the attachments folder
    KlientChmury klient;
    int budowy = 0;
    // The relative path Budowa/Parter/plan.pdf fixes both targets: attachments go to
    // Budowa/Parter/zalaczniki/ and the combined PDF goes beside the plan.
    WysylkaDoChmury w(klient, {QStringLiteral("drzewo"), QStringLiteral("Budowa/Parter/plan.pdf"), f.pdf(), {a, b, c}},
                      [&](std::function<void(WynikPdfZalaczniki)> gotowe) {
                          ++budowy;
                          WynikPdfZalaczniki z;
                          z.ok = true;
                          z.sciezka = f.sciezka(QStringLiteral("zalaczniki/pdf_zalacznikow.pdf"));
                          gotowe(z);
                      });
    const QString komunikat = wyslijIZaczekaj(w);
    // Order: plan PDF, spreadsheet, notes JSON, the note attachments in note order, and last the
    // combined PDF, stored as plan_zalaczniki.pdf whatever its local name.
    EXPECT_EQ(klient.wyslane, (QStringList{QStringLiteral("Budowa/Parter/plan.pdf <- plan.pdf"),
                                          QStringLiteral("Budowa/Parter/zalaczniki/plan.xlsx <- plan.xlsx"),
                                          QStringLiteral("Budowa/Parter/zalaczniki/plan.json <- plan.json"),
                                          QStringLiteral("Budowa/Parter/zalaczniki/a.jpg <- a.jpg"),
                                          QStringLiteral("Budowa/Parter/zalaczniki/g.wav <- g.wav"),
                                          QStringLiteral("Budowa/Parter/plan_zalaczniki.pdf <- pdf_zalacznikow.pdf")}));
    EXPECT_EQ(budowy, 1);
    // pliki (2) counts a.jpg and g.wav, the attachments actually sent.
    EXPECT_EQ(komunikat, QStringLiteral("Wysłano do chmury: Budowa/Parter/plan.pdf · w zalaczniki/: notatki (JSON), arkusz, pliki (2)"
                                        " · gotowy PDF ze wszystkim: plan_zalaczniki.pdf"));
    // After the send, the cloud marker for the plan holds the SHA-256 of the plan.json that went
    // out.
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), sha256Pliku(f.sciezka(QStringLiteral("zalaczniki/plan.json"))));
}

TEST(WysylkaDoChmury, BledyICzasOczekiwania)
{
    ensureQtGuiApp();
    FolderEksportu f;
    KlientChmury klient;
    {
        // No PDF has been written yet, so the send fails before any export.
        WysylkaDoChmury w(klient, {QStringLiteral("drzewo"), QString(), f.pdf(), {}}, {});
        EXPECT_EQ(wyslijIZaczekaj(w), QStringLiteral("Nie udało się wysłać do chmury: Brak pliku PDF"));
        EXPECT_TRUE(klient.wyslane.isEmpty());
    }
    f.zapisz(QStringLiteral("plan.pdf"), "%PDF");
    // With an empty relative path the PDF goes out under its file name, plan.pdf, which is the
    // path made to hang.
    klient.zawiesNa = QStringLiteral("plan.pdf");
    {
        // The last argument shortens the wait to 50, yet the message still names 180 s, so its
        // text does not follow the argument.
        WysylkaDoChmury w(klient, {QStringLiteral("drzewo"), QString(), f.pdf(), {}}, {}, 50);
        EXPECT_EQ(wyslijIZaczekaj(w), QStringLiteral("Nie udało się wysłać do chmury: przekroczono czas wysyłki (180 s)"));
    }
    // A failed attachments PDF does not fail the send.
    klient.zawiesNa.clear();
    klient.odrzucNa = QStringLiteral("plan_zalaczniki.pdf");
    klient.wyslane.clear();
    // The builder hands back the plan PDF itself as the combined PDF, and its export as
    // plan_zalaczniki.pdf is rejected.
    WysylkaDoChmury w(klient, {QStringLiteral("drzewo"), QString(), f.pdf(), {}}, [&](std::function<void(WynikPdfZalaczniki)> g) {
        WynikPdfZalaczniki z;
        z.ok = true;
        z.sciezka = f.pdf();
        g(z);
    });
    // The send still reports success; the summary only drops the combined-PDF part, and just two
    // exports are attempted.
    EXPECT_EQ(wyslijIZaczekaj(w), QStringLiteral("Wysłano do chmury: plan.pdf · w zalaczniki/: notatki (JSON), arkusz"));
    EXPECT_EQ(klient.wyslane.size(), 2);
}
