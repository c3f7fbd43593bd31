// Page text read through Qt PDF from real PDFs whose pages start away from (0, 0) or carry their
// own rotation: every answer must come back in the page's own user space.

#include "app/viewer/renderer_kafli.h"
#include "app/viewer/tekst_strony.h"
#include "pdf_testowy.h"
#include "tests/support/korpus_pdf.h"
#include "tests/support/qt_gui_app.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QPdfDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// The one line of text on every generated page. The whole-line and whole-page selections must
// return exactly this string, and the word queries expect its first word, "Kabel", and its last
// word, "rozdzielni".
const QString kTekst = QStringLiteral("Kabel YDY 3x2,5 do rozdzielni");

// One test page, in the page's own user space: its media box, an optional crop box, its /Rotate
// value and where the text baseline starts.
struct Przypadek {
    const char* nazwa;
    QRectF media;
    QRectF crop;
    int rotate;
    QPointF tekst;  // baseline start, user space
};

// Row i becomes page i + 1 of the generated PDF. The rows cover a box at (0, 0), a media box
// starting at (50, 70), and turns of 90, 180 and 270; only the last row has a crop box inside its
// media box.
const Przypadek kStrony[] = {
    {"zwykla", {0, 0, 400, 300}, {}, 0, {20, 250}},
    {"przesuniete pudelko", {50, 70, 500, 400}, {}, 0, {100, 400}},
    {"obrot 90 i przesuniecie", {50, 70, 500, 400}, {}, 90, {100, 400}},
    {"obrot 180", {0, 0, 400, 300}, {}, 180, {40, 100}},
    {"obrot 270 z przycieciem", {0, 0, 400, 300}, {10, 20, 390, 290}, 270, {40, 100}},
};

// Members are built in declaration order, so the bytes and the buffer exist before doc loads from
// them. They are destroyed in reverse, so doc goes before the buffer it reads.
struct Dokument {
    QByteArray bajty;
    QBuffer bufor;
    QPdfDocument doc;
    explicit Dokument(const QByteArray& b) : bajty(b)
    {
        // The buffer is filled and opened read-only before load, because load is given the already
        // open device.
        bufor.setData(bajty);
        bufor.open(QIODevice::ReadOnly);
        doc.load(&bufor);
    }
};

// One page per row of kStrony, in table order, so the page number in the test is the row index
// plus one.
QByteArray pdfZPrzypadkow()
{
    QVector<StronaTestowa> strony;
    for (const Przypadek& p : kStrony) {
        StronaTestowa s;
        s.media = p.media;
        s.crop = p.crop;
        s.rotate = p.rotate;
        s.tekst = kTekst;
        s.pozycjaTekstu = p.tekst;
        strony.push_back(s);
    }
    return pdfTestowy(strony);
}

TEST(TekstStrony, OdpowiedziWUkladziePdfKazdejStrony)
{
    ensureQtGuiApp();
    Dokument d(pdfZPrzypadkow());
    ASSERT_EQ(d.doc.status(), QPdfDocument::Status::Ready);
    for (int i = 0; i < static_cast<int>(std::size(kStrony)); ++i) {
        const Przypadek& p = kStrony[i];
        SCOPED_TRACE(p.nazwa);
        // Pages count from 1 for mapaTekstu and ZapytanieTekstu.strona; the test below expects
        // page 0 to give an empty map.
        const int strona = i + 1;
        const QVector<QRectF> mapa = mapaTekstu(d.doc, strona);
        // Each page has a single line of text, so the map must hold exactly one rectangle.
        ASSERT_EQ(mapa.size(), 1);
        const QRectF linia = mapa[0];
        // The line sits on its baseline, from where the text starts, whatever the page's box or turn.
        EXPECT_NEAR(linia.left(), p.tekst.x(), 2.0);
        EXPECT_NEAR(linia.top(), p.tekst.y(), 2.5);  // y up: top() is the lower edge (the comma descends)
        // A height between 6 and 12 and a width over 120 describe a flat, wide line. A rectangle
        // left turned by the page's rotation would be tall and narrow and fail these bounds.
        EXPECT_GT(linia.height(), 6.0);
        EXPECT_LT(linia.height(), 12.0);
        EXPECT_GT(linia.width(), 120.0);
        // The line's vertical centre is the probe height for every point query below.
        const double y = linia.center().y();
        // A point 3 inside the left edge lies on text; one 20 higher lies above the line, since y
        // grows upward here.
        EXPECT_TRUE(naTekscie(mapa, {linia.left() + 3, y}));
        EXPECT_FALSE(naTekscie(mapa, {linia.left() + 3, y + 20}));

        // Word queries: a point at left + 4 falls in the first word and one at right - 4 in the
        // last, whatever the page's box or turn.
        ZapytanieTekstu z;
        z.strona = strona;
        z.rodzaj = ZapytanieTekstu::Rodzaj::Slowo;
        struct { double x; QString slowo; } slowa[] = {
            {linia.left() + 4, QStringLiteral("Kabel")},
            {linia.right() - 4, QStringLiteral("rozdzielni")},
        };
        for (const auto& s : slowa) {
            z.od = {s.x, y};
            // The query gets the map built once above, together with the document.
            const ZaznaczenieTekstu w = zaznaczTekst(d.doc, z, mapa);
            EXPECT_EQ(w.tekst, s.slowo);
            EXPECT_EQ(w.strona, strona);
            ASSERT_FALSE(w.obszary.isEmpty());
            // The returned areas contain the clicked point, so they are in the same user space as
            // the query.
            EXPECT_TRUE(w.zawiera(z.od));
        }
        z.od = {linia.left() + 4, y + 40};  // far above the line: no word
        EXPECT_TRUE(zaznaczTekst(d.doc, z, mapa).pusty());

        // A drag that starts before the line and ends past it takes the whole line.
        z.rodzaj = ZapytanieTekstu::Rodzaj::Zakres;
        // The drag starts 15 left of the line and ends 60 past it, with y off by a few points, so
        // it still covers the whole line. The bounds of the result must match the mapped line
        // within 0.5.
        z.od = {linia.left() - 15, y + 2};
        z.doPunktu = {linia.right() + 60, y - 3};
        const ZaznaczenieTekstu cala = zaznaczTekst(d.doc, z, mapa);
        EXPECT_EQ(cala.tekst, kTekst);
        EXPECT_NEAR(cala.granice().left(), linia.left(), 0.5);
        EXPECT_NEAR(cala.granice().right(), linia.right(), 0.5);
        // From the middle of the first word to the middle of the second.
        z.od = {linia.left() + 10, y};
        // Only the end point is snapped with dociagnijDoTekstu; the start at left + 10 already
        // lies on the first word.
        z.doPunktu = dociagnijDoTekstu(mapa, {linia.left() + 50, y});
        const ZaznaczenieTekstu czesc = zaznaczTekst(d.doc, z, mapa);
        // The exact cut is not fixed; the result only has to be part of kTekst, longer than two
        // characters and shorter than the whole line.
        EXPECT_TRUE(kTekst.contains(czesc.tekst));
        EXPECT_GT(czesc.tekst.size(), 2);
        EXPECT_LT(czesc.tekst.size(), kTekst.size());

        // The same query with only its kind changed to Wszystko returns the page's entire text.
        z.rodzaj = ZapytanieTekstu::Rodzaj::Wszystko;
        EXPECT_EQ(zaznaczTekst(d.doc, z, mapa).tekst, kTekst);
    }
}

// A page whose only content is a drawn mark, so the document loads but has no text. Pages 0 and 2
// lie outside a one-page document and give an empty map rather than failing.
TEST(TekstStrony, StronaBezTekstuIZlaStrona)
{
    ensureQtGuiApp();
    StronaTestowa pusta;
    pusta.znaczniki = {{100, 100}};
    Dokument d(pdfTestowy({pusta}));
    ASSERT_EQ(d.doc.status(), QPdfDocument::Status::Ready);
    EXPECT_TRUE(mapaTekstu(d.doc, 1).isEmpty());
    EXPECT_TRUE(mapaTekstu(d.doc, 2).isEmpty());
    EXPECT_TRUE(mapaTekstu(d.doc, 0).isEmpty());
    ZapytanieTekstu z;
    z.strona = 1;
    z.rodzaj = ZapytanieTekstu::Rodzaj::Wszystko;
    // With an empty map, even a whole-page query gives an empty selection.
    EXPECT_TRUE(zaznaczTekst(d.doc, z, {}).pusty());
    z.strona = 9;
    // Page 9 does not exist, so the answer is empty even though the map passed in is not.
    EXPECT_TRUE(zaznaczTekst(d.doc, z, {QRectF(0, 0, 10, 10)}).pusty());
    // Snapping with no text leaves the point alone; with text it lands inside the nearest line.
    EXPECT_EQ(dociagnijDoTekstu({}, {5, 6}), QPointF(5, 6));
    // Worked example. linie[1] spans x 10..90, y 50..58; the point (200, 40) is 110 away in x and
    // 10 in y, nearer than linie[0] (140 and 60). The point (0, 130) is 22 above linie[0] (y
    // 100..108) but 72 from linie[1], so it snaps into linie[0].
    const QVector<QRectF> linie{QRectF(10, 100, 50, 8), QRectF(10, 50, 80, 8)};
    EXPECT_TRUE(linie[1].contains(dociagnijDoTekstu(linie, {200, 40})));
    EXPECT_TRUE(linie[0].contains(dociagnijDoTekstu(linie, {0, 130})));
}

// Every corpus PDF goes through the renderer's asynchronous load and text query. The test passes
// when a file either fails to load or returns page-1 text with usable areas.
TEST(TekstStrony, KorpusTekstPierwszejStronyAlboNicBezUpadku)
{
    ensureQtGuiApp();
    const QStringList pliki = plikiKorpusuPdf();
    if (pliki.isEmpty())
        GTEST_SKIP() << "brak korpusu PDF";
    // One renderer serves all files. Each file gets a fresh key (1, 2, 3, …), and every handler
    // ignores signals whose key is not the current one.
    RendererKafli r;
    quint64 k = 0;
    for (const QString& sciezka : pliki) {
        const QString nazwa = QFileInfo(sciezka).fileName();
        SCOPED_TRACE(nazwa.toStdString());
        QFile f(sciezka);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const quint64 klucz = ++k;
        bool wczytany = false, blad = false;
        std::optional<ZaznaczenieTekstu> tekst;
        QVector<QRectF> mapa;
        // The handlers capture this iteration's locals by reference. They are disconnected at the
        // end of each pass so that they never write into variables that no longer exist.
        auto c1 = QObject::connect(&r, &RendererKafli::wczytany, [&](quint64 kk, QVector<StronaPdf>, QString b) {
            if (kk == klucz) {
                wczytany = true;
                // A non-empty error string marks a file that failed to load; no text is asked for
                // such a file.
                blad = !b.isEmpty();
            }
        });
        auto c2 = QObject::connect(&r, &RendererKafli::tekstGotowy, [&](quint64 kk, ZapytanieTekstu, ZaznaczenieTekstu w) {
            if (kk == klucz)
                tekst = w;
        });
        auto c3 = QObject::connect(&r, &RendererKafli::mapaTekstuGotowa, [&](quint64 kk, int, QVector<QRectF> m) {
            if (kk == klucz)
                mapa = m;
        });
        r.wczytaj(f.readAll(), klucz);
        // qWaitFor keeps the event loop running for up to 60 s, so the renderer's signals can be
        // delivered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wczytany; }, 60000));
        if (!blad) {
            ZapytanieTekstu z;
            z.rodzaj = ZapytanieTekstu::Rodzaj::Wszystko;
            z.strona = 1;
            // The query carries the file's key in numer.
            z.numer = klucz;
            r.zapytajOTekst(z);
            // Only the text signal is waited for, yet the map is checked below. The map signal
            // must therefore arrive no later than the text.
            ASSERT_TRUE(QTest::qWaitFor([&] { return tekst.has_value(); }, 60000));
            // Text comes whole with where it lies on page 1, or not at all.
            if (!tekst->pusty()) {
                EXPECT_EQ(tekst->strona, 1);
                EXPECT_FALSE(mapa.isEmpty());
                // Every area must have a finite corner and a width that is not negative.
                for (const QRectF& o : tekst->obszary)
                    EXPECT_TRUE(std::isfinite(o.left()) && std::isfinite(o.top()) && o.width() >= 0);
            }
        }
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        QObject::disconnect(c3);
    }
}

} // namespace
