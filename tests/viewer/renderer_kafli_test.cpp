// The tile renderer against whole-page renders, bad input, and wish lists that change.

#include "app/viewer/renderer_kafli.h"
#include "app/viewer/sprawdzenie_pdf.h"
#include "app/viewer/uklad_dokumentu.h"
#include "pdf_testowy.h"
#include "tests/support/korpus_pdf.h"
#include "tests/support/qt_gui_app.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Holds one reply of the wczytany signal. gotowe turns true only when a reply with the awaited key
// arrives, so callers tell a finished load from a timeout by it, not by blad.
struct Wynik {
    bool gotowe = false;
    QVector<StronaPdf> strony;
    QString blad;
};

// Connects before calling r.wczytaj, so a reply emitted during the call is still caught. It drops
// replies carrying other keys, so a late answer to an earlier load cannot pass for this one. It
// pumps events for up to 20 s and leaves the timeout to the caller through gotowe.
Wynik wczytaj(RendererKafli& r, const QByteArray& pdf, quint64 klucz)
{
    Wynik w;
    auto c = QObject::connect(&r, &RendererKafli::wczytany, [&](quint64 k, QVector<StronaPdf> s, QString b) {
        if (k != klucz)
            return;
        w.gotowe = true;
        w.strony = s;
        w.blad = b;
    });
    r.wczytaj(pdf, klucz);
    (void)QTest::qWaitFor([&] { return w.gotowe; }, 20000);
    // The lambda holds the local w by reference. Without the disconnect, a later reply with this
    // key would write into a dead object.
    QObject::disconnect(c);
    return w;
}

TEST(RendererKafli, KafelToWycinekCalejStrony)
{
    ensureQtGuiApp();
    StronaTestowa s;
    s.media = QRectF(30, 40, 700, 500);
    // A quarter turn. The checks below expect cwierc 1 and the 700 × 500 media box reported as 500
    // wide by 700 high.
    s.rotate = 90;
    // Marks run from x 40 to 40 + 39·17 = 703 and y between 50 and 529, so they land in many tiles
    // rather than one.
    for (int i = 0; i < 40; ++i)
        s.znaczniki.push_back(QPointF(40 + i * 17, 50 + (i * 37) % 480));
    const QByteArray pdf = pdfTestowy({s});

    RendererKafli r;
    const Wynik w = wczytaj(r, pdf, 7);
    ASSERT_TRUE(w.gotowe);
    ASSERT_TRUE(w.blad.isEmpty()) << w.blad.toStdString();
    ASSERT_EQ(w.strony.size(), 1);
    EXPECT_EQ(w.strony[0].cwierc, 1);
    EXPECT_EQ(w.strony[0].rozmiar(), QSizeF(500, 700));

    const double skala = 2.3;
    // Pixel size of the whole page at this scale. Tiles are laid out over this size, and the
    // reference is drawn at it.
    const QSize calosc = RendererKafli::rozmiarPikseli(w.strony[0].rozmiar(), skala);
    QHash<KafelId, QImage> kafle;
    QObject::connect(&r, &RendererKafli::kafelGotowy, [&](quint64 k, KafelId id, QImage img) {
        if (k == 7)
            kafle.insert(id, img);
    });
    QVector<ZadanieKafla> zad;
    // Ceiling division, so a partly covered last column or row still gets a tile. For example,
    // 1150 pixels with tiles of 256 gives 5 columns.
    const int nx = (calosc.width() + kRozmiarKafla - 1) / kRozmiarKafla;
    const int ny = (calosc.height() + kRozmiarKafla - 1) / kRozmiarKafla;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            zad.push_back({0, skala, x, y});
    r.zamow(zad, {});
    // Tiles are keyed by KafelId, so a tile delivered twice counts once. The wait ends only when
    // every requested tile has come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kafle.size() == zad.size(); }, 20000));

    // Reference: the same page drawn whole by the renderer in this thread.
    QBuffer buf;
    buf.setData(pdf);
    buf.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buf);
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc.status() == QPdfDocument::Status::Ready; }, 5000));
    // The reference is filled white and the render is drawn over it. Any transparent parts then
    // compare as white, as the tiles are expected to.
    QImage ref(calosc, QImage::Format_RGB32);
    ref.fill(Qt::white);
    QPainter(&ref).drawImage(0, 0, doc.render(0, calosc));

    QImage zlozony(calosc, QImage::Format_RGB32);
    // Red shows any pixel no tile covered. Its gray is 87 against white's 255, well past the 40
    // allowed below.
    zlozony.fill(Qt::red);
    {
        QPainter p(&zlozony);
        for (auto it = kafle.cbegin(); it != kafle.cend(); ++it) {
            EXPECT_EQ(it.key().poziom, RendererKafli::poziom(skala));
            // Each tile is placed at the top-left of its area from obszarKafla. Edge tiles are
            // clipped to the page by that area, not by the tile's size.
            p.drawImage(RendererKafli::obszarKafla(calosc, it.key().kx, it.key().ky).topLeft(), it.value());
        }
    }
    // rozne counts pixels whose gray differs by more than 40 from the reference. ciemne counts
    // dark reference pixels, to prove the page is not blank.
    int rozne = 0, ciemne = 0;
    for (int y = 0; y < calosc.height(); ++y)
        for (int x = 0; x < calosc.width(); ++x) {
            const int a = qGray(zlozony.pixel(x, y)), b = qGray(ref.pixel(x, y));
            if (std::abs(a - b) > 40)
                ++rozne;
            if (b < 60)
                ++ciemne;
        }
    EXPECT_GT(ciemne, 40 * 100);            // the marks are there
    EXPECT_LT(rozne, calosc.width() * 2);   // at most a seam's worth of anti-aliasing differs
}

// Each bad input must come back with an error and no pages within the wait, not hang. Afterwards
// the same renderer must still load a good file, so a failure does not leave it unusable.
TEST(RendererKafli, ZleDaneDajaBladANieWiszenie)
{
    ensureQtGuiApp();
    RendererKafli r;
    const QByteArray prawdziwy = pdfStron(2);
    struct { const char* opis; QByteArray dane; } t[] = {
        {"pusty", QByteArray()},
        {"nie PDF", QByteArray("Ala ma kota, a to nie jest PDF")},
        {"obcięty", prawdziwy.left(prawdziwy.size() / 3)},
    };
    // Each load gets a fresh key, so wczytaj cannot take the previous case's reply for this one.
    quint64 k = 100;
    for (const auto& c : t) {
        const Wynik w = wczytaj(r, c.dane, ++k);
        ASSERT_TRUE(w.gotowe) << c.opis;
        EXPECT_FALSE(w.blad.isEmpty()) << c.opis;
        EXPECT_TRUE(w.strony.isEmpty()) << c.opis;
    }
    const Wynik ok = wczytaj(r, prawdziwy, ++k);
    EXPECT_TRUE(ok.blad.isEmpty());
    EXPECT_EQ(ok.strony.size(), 2);
}

// Forty first-page tiles are asked for, then the list is replaced at once by one tile of page 39.
// Tiles of pages that dropped out must not arrive.
TEST(RendererKafli, NowaListaPorzucaKafleKtoreWyszlyZWidoku)
{
    ensureQtGuiApp();
    RendererKafli r;
    const Wynik w = wczytaj(r, pdfStron(40), 1);
    ASSERT_EQ(w.strony.size(), 40);
    QVector<KafelId> dostarczone;
    QObject::connect(&r, &RendererKafli::kafelGotowy,
                     [&](quint64, KafelId id, QImage) { dostarczone.push_back(id); });
    // Ask for the first tile of every page, then at once only for page 39.
    QVector<ZadanieKafla> wszystkie;
    for (int s = 0; s < 40; ++s)
        wszystkie.push_back({s, 0.5, 0, 0});
    r.zamow(wszystkie, {});
    // Replaces the list just sent, before the event loop has run.
    r.zamow({{39, 0.5, 0, 0}}, {});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(dostarczone.cbegin(), dostarczone.cend(), [](const KafelId& k) { return k.strona == 39; });
    }, 20000));
    // Gives tiles from the dropped list time to arrive late, so they would be counted if they were
    // still drawn.
    QTest::qWait(200);
    // At most the batch already running when the list changed got through.
    EXPECT_LE(dostarczone.size(), 2);
}

// A PDF written object by object with a correct cross-reference table.
QByteArray pdfZObiektow(const QList<QByteArray>& obiekty)
{
    // Objects are numbered from 1 in list order, and each one's byte offset is recorded for the
    // xref. The header is 9 bytes, so the first object's entry reads 0000000009. /Root is object
    // 1, so the first object must be the catalog.
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> pozycje;
    for (int i = 0; i < obiekty.size(); ++i) {
        pozycje << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + obiekty[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // /Size and the xref count include entry 0, the free-list head, so two objects give 3.
    pdf += "xref\n0 " + QByteArray::number(obiekty.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype p : pozycje)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(obiekty.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// For each broken file, the message must come from powodBleduWczytania. It combines the structure
// check of the path with the renderer's error text. The last check covers a renderer that never
// answers.
TEST(PowodBleduWczytania, KazdyPlikMowiDlaczego)
{
    ensureQtGuiApp();
    QTemporaryDir dir;
    const auto zapisz = [&dir](const QString& nazwa, const QByteArray& b) {
        const QString p = dir.filePath(nazwa);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return p;
    };
    const QByteArray dobry = pdfStron(1);
    const QString jawny = zapisz(QStringLiteral("jawny.pdf"), dobry);
    const QString zHaslem = dir.filePath(QStringLiteral("haslo.pdf"));
    // Needs the qpdf tool on the PATH. It writes a copy of the good file encrypted with a 256-bit
    // key and a user password, which the test must then report as password protected.
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("tajne"), QStringLiteral("wlasciciel"),
                                        QStringLiteral("256"), QStringLiteral("--"), jawny, zHaslem});
    // A missing or failing qpdf fails the test here, before any case runs.
    ASSERT_TRUE(qpdf.waitForFinished(20000));
    ASSERT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();

    struct Przypadek {
        const char* opis;
        QString sciezka;
        QString powod;
    } t[] = {
        {"brak pliku", dir.filePath(QStringLiteral("nie-ma.pdf")),
         QStringLiteral("Nie ma pliku — został przeniesiony, usunięty albo dysk jest niedostępny.")},
        {"pusty", zapisz(QStringLiteral("pusty.pdf"), {}), QStringLiteral("Plik jest pusty (0 bajtów).")},
        {"nie PDF", zapisz(QStringLiteral("tekst.pdf"), "Ala ma kota, a to nie jest PDF"), QStringLiteral("To nie jest plik PDF.")},
        {"hasło", zHaslem, QStringLiteral("Plik PDF jest chroniony hasłem — zapisz go bez hasła i wczytaj ponownie.")},
        {"urwany", zapisz(QStringLiteral("urwany.pdf"), dobry.left(dobry.size() / 3)),
         QStringLiteral("Plik PDF jest niekompletny (urwany) — skopiuj go jeszcze raz.")},
        {"drzewo stron bez stron",
         zapisz(QStringLiteral("drzewo.pdf"),
                pdfZObiektow({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"})),
         QStringLiteral("Uszkodzone drzewo stron — w pliku nie ma czytelnych stron.")},
        {"strona, której nie ma",
         zapisz(QStringLiteral("brak-strony.pdf"),
                pdfZObiektow({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [ 9 0 R ] /Count 1 >>"})),
         QStringLiteral("Uszkodzone drzewo stron — w pliku nie ma czytelnych stron.")},
        {"same śmieci między nagłówkiem a końcem",
         zapisz(QStringLiteral("smieci.pdf"), QByteArray("%PDF-1.7\n") + QByteArray(3000, 'x') + "\n%%EOF\n"),
         QStringLiteral("Uszkodzona budowa pliku PDF (tabela obiektów lub drzewo stron).")},
    };
    RendererKafli r;
    quint64 k = 500;
    for (const auto& c : t) {
        QFile f(c.sciezka);
        // A file that cannot be opened is fed as empty bytes. So for "brak pliku" the renderer
        // sees the same input as "pusty", and only the path check tells them apart.
        const QByteArray bajty = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const Wynik w = wczytaj(r, bajty, ++k);
        ASSERT_TRUE(w.gotowe) << c.opis;
        ASSERT_FALSE(w.blad.isEmpty()) << c.opis;
        EXPECT_EQ(powodBleduWczytania(sprawdzBudowePdf(c.sciezka), w.blad), c.powod)
            << c.opis << ": " << w.blad.toStdString();
    }
    // A renderer that never answers.
    EXPECT_EQ(powodBleduWczytania(sprawdzPlikPdf(jawny), std::nullopt), QStringLiteral("Wczytywanie trwało dłużej niż 12 s."));
}

// Each file in the corpus must either fail with an error or give pages with a positive width and a
// quarter turn from 0 to 3. The first page must also render as a small tile. With no corpus the
// test is skipped.
TEST(RendererKafli, KorpusOtwieraAlboOdmawia)
{
    ensureQtGuiApp();
    const QStringList pliki = plikiKorpusuPdf();
    if (pliki.isEmpty())
        GTEST_SKIP() << "brak korpusu PDF";
    RendererKafli r;
    quint64 k = 0;
    for (const QString& sciezka : pliki) {
        const QString nazwa = QFileInfo(sciezka).fileName();
        QFile f(sciezka);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const Wynik w = wczytaj(r, f.readAll(), ++k);
        ASSERT_TRUE(w.gotowe) << nazwa.toStdString();
        if (!w.blad.isEmpty())
            continue;
        ASSERT_FALSE(w.strony.isEmpty()) << nazwa.toStdString();
        for (const StronaPdf& s : w.strony) {
            EXPECT_GT(s.rozmiar().width(), 0) << nazwa.toStdString();
            EXPECT_GE(s.cwierc, 0);
            EXPECT_LE(s.cwierc, 3);
        }
        // The first page at a small scale renders (a preview-sized tile).
        bool jest = false;
        // k is captured by reference and is already the key of the current file, so tiles for
        // earlier files are ignored.
        auto c = QObject::connect(&r, &RendererKafli::kafelGotowy, [&](quint64 kk, KafelId, QImage img) {
            if (kk == k && !img.isNull())
                jest = true;
        });
        // Scale 0.1 keeps the tile small, so even large pages answer within the 30 s wait.
        r.zamow({{0, 0.1, 0, 0}}, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return jest; }, 30000)) << nazwa.toStdString();
        QObject::disconnect(c);
    }
}

// Pages of 100 × 200 and 300 × 100 at scale 2 become 200 × 400 and 600 × 200 with margins of 8.
// The total width is 600 + 16 = 616, and the narrow page is centred at 8 + (600 − 200)/2 = 208.
// The second page starts at 8 + 400 + 8 = 416, and the total height is 416 + 200 + 8 = 624.
TEST(UkladDokumentu, StronyJednaPodDrugaZMarginesami)
{
    UkladDokumentu u;
    u.ustaw({QSizeF(100, 200), QSizeF(300, 100)}, 2.0);
    EXPECT_EQ(u.prostokat(0), QRectF(208, 8, 200, 400));
    EXPECT_EQ(u.prostokat(1), QRectF(8, 416, 600, 200));
    EXPECT_EQ(u.rozmiarCalosci(), QSizeF(616, 624));
    EXPECT_EQ(u.stronaW({300, 10}), 0);
    EXPECT_EQ(u.stronaW({300, 412}), std::nullopt);  // in the margin between pages
    EXPECT_EQ(u.stronaW({100, 100}), std::nullopt);  // beside the narrow page
    EXPECT_EQ(u.stronaW({10, 500}), 1);
    // Page 1 is expected even though page 0 shows more rows (108 against 84). Page 1's visible
    // area is larger: 84 × 600 against 108 × 200.
    EXPECT_EQ(u.najbardziejWidoczna(QRectF(0, 300, 616, 200)), 1);
    EXPECT_EQ(u.najbardziejWidoczna(QRectF(0, 0, 616, 300)), 0);
    // A width of 216 minus two margins leaves 200, and the page is 100 wide, which gives 2.0.
    EXPECT_DOUBLE_EQ(u.skalaDoSzerokosci(0, 216), 2.0);
    EXPECT_EQ(u.widoczne(QRectF(0, 400, 616, 20)), (QVector<int>{0, 1}));
}

// A view closed while its thread still draws a heavy page: the thread finishes after the view
// has gone, and the program's exit waits for it instead of it ending inside the PDF library's
// teardown.
TEST(RendererKafli, WyjscieCzekaNaWatekZamknietegoWidoku)
{
    // The threadsafe style runs the death test in a freshly started process, which is needed
    // because the renderer starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 0, and its output must not mention QMutex. This shows the
    // drawing thread ended without touching a torn-down mutex.
    EXPECT_EXIT(
        {
            // Runs last at exit, after the library's own teardown: the thread ends meanwhile.
            std::atexit([] { QThread::msleep(1500); });
            ensureQtGuiApp();
            StronaTestowa s;
            s.media = QRectF(0, 0, 2000, 2000);
            for (int i = 0; i < 60000; ++i)
                s.znaczniki.push_back(QPointF((i * 37) % 2000, (i * 91) % 2000));
            auto* r = new RendererKafli;
            const Wynik w = wczytaj(*r, pdfTestowy({s}), 1);
            if (!w.gotowe || !w.blad.isEmpty())
                std::exit(3);
            r->zamow({{0, 3.0, 0, 0}}, {});
            QThread::msleep(30);
            delete r;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("QMutex")));
}

} // namespace
