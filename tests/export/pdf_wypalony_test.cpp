/*
 * Exercises the export that bakes a plan's notes, strokes and rooms into a PDF, through helpers
 * that write a plan folder, run the export and read the result back with qpdf. odczytaj flattens
 * an output into Odczyt: per-page annotations, AcroForm fields and page rotations, which the tests
 * then query by subtype and subject. The Wypalony fixture builds one shared scene in SetUp, with a
 * three-page plan, a photo, a recording, five notes, a stroke and a room. Each test trims or
 * extends that scene before calling bajtyPdfWypalonego. Several tests also pass the output file to
 * the qpdf command, text extraction and three renderers, so those tools and a Qt GUI application
 * must be available.
 */
#include "app/export/eksport_planu.h"
#include "app/export/obiekty_pdf.h"
#include "app/export/pdf_wypalony.h"
#include "app/plan/plan_pliki.h"

#include "plan_eksportu.h"
#include "tests/support/qt_gui_app.h"
#include "tests/viewer/pdf_testowy.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One annotation as read back from an output. strona is 1-based and counted in page order, and
// podtyp keeps the leading slash of the PDF name, so it is compared with "/Text" or "/Link".
struct Adnotacja {
    int strona = 0;
    std::string podtyp;
    QString temat;
    QString tresc;
    QString uri;
    QString autor;
    QRectF rect;   // user space, y up
    // True only when /AP is a dictionary whose /N entry is a stream; the first Wypalony test
    // requires this of every annotation in the output.
    bool maWyglad = false;
};

// One AcroForm field: its fully qualified name, its value as a string and the /Rect read from its
// own dictionary.
struct Pole {
    QString nazwa;
    QString wartosc;
    QRectF rect;
};

// Everything the tests inspect in one output, kept in document order; obroty has exactly one entry
// per page.
struct Odczyt {
    QList<Adnotacja> adnotacje;
    QList<Pole> pola;
    QList<int> obroty;

    // Only annotations of the given subtype whose subject starts with the export prefix. The match
    // is case-sensitive and anchored at the start, so notes from other programs are not counted.
    QList<Adnotacja> nasze(const char* podtyp) const
    {
        QList<Adnotacja> w;
        for (const auto& a : adnotacje)
            if (a.podtyp == podtyp && a.temat.startsWith(QLatin1String("kelvaro_")))
                w << a;
        return w;
    }
    // Returns the first annotation of any subtype whose subject equals t exactly. The pointer
    // points into adnotacje and stays valid only while this Odczyt lives unchanged; nullptr is the
    // tests' "not exported" check.
    const Adnotacja* temat(const QString& t) const
    {
        for (const auto& a : adnotacje)
            if (a.temat == t)
                return &a;
        return nullptr;
    }
};

// Normalizing means a rectangle written with its corners in either order compares equal to the
// QRectF the tests build. Coordinates stay in PDF user space with y upward.
QRectF rect(QPDFObjectHandle o)
{
    const auto r = o.getArrayAsRectangle();
    return QRectF(QPointF(r.llx, r.lly), QPointF(r.urx, r.ury)).normalized();
}

// Non-strings, including a missing key, give an empty QString, so absent entries compare as empty.
QString napis(QPDFObjectHandle o)
{
    return o.isString() ? QString::fromStdString(o.getUTF8Value()) : QString();
}

// Parses the bytes in memory with warnings suppressed, so a damaged file is read as far as qpdf's
// recovery allows.
Odczyt odczytaj(const QByteArray& bajty)
{
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("wynik.pdf", bajty.constData(), static_cast<size_t>(bajty.size()));
    Odczyt o;
    int nr = 0;
    for (auto& s : QPDFPageDocumentHelper(q).getAllPages()) {
        ++nr;
        // A page without an integer /Rotate counts as 0, which keeps obroty at one entry per page.
        auto r = s.getAttribute("/Rotate", false);
        o.obroty << (r.isInteger() ? static_cast<int>(r.getIntValue()) : 0);
        auto lista = s.getObjectHandle().getKey("/Annots");
        // A page with no /Annots array adds nothing, but nr has already advanced, so strona stays
        // equal to the real page number.
        if (!lista.isArray())
            continue;
        for (auto a : lista.aitems()) {
            Adnotacja x;
            x.strona = nr;
            x.podtyp = a.getKey("/Subtype").isName() ? a.getKey("/Subtype").getName() : "";
            x.temat = napis(a.getKey("/Subj"));
            x.tresc = napis(a.getKey("/Contents"));
            x.autor = napis(a.getKey("/T"));
            // Only a URI action is read; any other /A, or none at all, gives an empty uri.
            x.uri = napis(a.getKey("/A").isDictionary() ? a.getKey("/A").getKey("/URI") : QPDFObjectHandle::newNull());
            x.rect = rect(a.getKey("/Rect"));
            x.maWyglad = a.getKey("/AP").isDictionary() && a.getKey("/AP").getKey("/N").isStream();
            o.adnotacje << x;
        }
    }
    // Form fields are read through qpdf's AcroForm helper after all pages have been processed,
    // each with the /Rect of its own dictionary.
    QPDFAcroFormDocumentHelper f(q);
    for (auto& p : f.getFormFields())
        o.pola << Pole{QString::fromStdString(p.getFullyQualifiedName()), QString::fromStdString(p.getValueAsString()),
                       rect(p.getObjectHandle().getKey("/Rect"))};
    return o;
}

// Writes the bytes into the export folder because the command-line checkers and renderers take
// paths, and returns that path.
QString zapiszWynik(const FolderEksportu& f, const QByteArray& bajty, const QString& nazwa = QStringLiteral("wynik.pdf"))
{
    f.zapisz(nazwa, bajty);
    return f.sciezka(nazwa);
}

// Fills only the fields every test needs; photo, audio and video keep their defaults.
Note notatka(int64_t id, int64_t nr, int page, double x, double y, const QString& tekst)
{
    Note n;
    n.id = id;
    n.nr = nr;
    n.page = page;
    n.x = x;
    n.y = y;
    n.text = tekst;
    return n;
}

// Page 1: 400 x 300, nothing else; page 2: the same sheet cut to an offset crop box; page 3 plain.
QByteArray pdfPlanu()
{
    StronaTestowa a;
    StronaTestowa b;
    // Page b's crop box starts at (50, 40), so a note placed in user space must not be shifted by
    // that offset. Note 1005 checks this in ZawartoscDlaNiezaleznychCzytnikow.
    b.crop = QRectF(50, 40, 300, 220);
    StronaTestowa c;
    return pdfTestowy({a, b, c});
}

// gtest builds a fresh fixture for each test, so f, d and pamiec start clean and a test may
// overwrite plan.pdf or the notes freely.
class Wypalony : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtGuiApp();
        f.zapisz(QStringLiteral("plan.pdf"), pdfPlanu());
        // The photo is a solid (230, 0, 0) image written under zalaczniki/; the pixel test later
        // looks for that red inside the thumbnail.
        f.zdjecie(QStringLiteral("20250101_101010.jpg"), 400, 300, QColor(230, 0, 0));
        f.zapisz(QStringLiteral("zalaczniki/20250101_101011.wav"), QByteArray(100, 'a'));
        d.pdfPath = f.pdf();
        // Note 1 holds OŚW_12=5 and ROZ_3 with an empty value. The tests expect these to become
        // OŚW_012 = 5 and ROZ_003 in the note text, plus two form fields.
        Note n1 = notatka(1001, 1, 1, 100, 200, QStringLiteral("Gniazdo #OŚW_12=5\n#ROZ_3="));
        n1.photo = QStringLiteral("20250101_101010.jpg");
        n1.audio = QStringLiteral("20250101_101011.wav");
        // 4500 ms is expected to appear as "4 s": the seconds are cut down, not rounded.
        n1.audioMs = 4500;
        Note n2 = notatka(1002, 2, 1, 300, 150, QStringLiteral("Drugi"));
        n2.wideo = QStringLiteral("film.mp4");
        Note n5 = notatka(1005, 5, 2, 120, 150, QStringLiteral("#ROZ_3=x"));
        // With three plan pages, note 1003 on page 0 and note 1004 on page 9 fall outside the
        // document. They are expected to be dropped, which leaves three text notes.
        d.notes = {n1, n2, notatka(1003, 3, 0, 10, 10, QStringLiteral("zero")), notatka(1004, 4, 9, 10, 10, QStringLiteral("za daleko")), n5};
        Stroke k;
        k.id = 1;
        k.page = 1;
        k.pts = {50, 50, 350, 50};
        // ARGB 0xFF00C000 is opaque (0, 192, 0), the color the pixel test looks for along the
        // stroke from (50, 50) to (350, 50).
        k.color = 0xFF00C000;
        k.width = 4;
        k.nazwa = QStringLiteral("Trasa kablowa ŻÓŁW");
        d.strokes = {k};
        // Room 7 on page 1 is the rectangle 240..380 by 160..230 in color 0x0000FF, so it measures
        // 140 by 70 points.
        d.pomieszczenia = {Pomieszczenie(7, 1, {240, 160, 380, 160, 380, 230, 240, 230}, QStringLiteral("Łazienka ąę"), 0x0000FF)};
        // At 100 points per metre the room is 1.4 m by 0.7 m, so its label must read 0,98 m².
        d.skalaPtNaMetr = 100;
    }

    FolderEksportu f;
    DaneWypalania d;
    PamiecZdjecPdf pamiec;
};

} // namespace

// Each case says whether the text counts as a code field name and whether it counts as an export
// mark. Codes are upper-case letters (Polish ones too), an underscore and digits, optionally
// followed by _p and a page number. Marks must begin with one of the two export prefixes in its
// exact case.
TEST(ZnakiEksportu, RegulyUsuwania)
{
    struct Przypadek {
        const char* tekst;
        bool pole;
        bool znak;
    };
    const Przypadek przypadki[] = {
        {"OOG_012", true, false},
        {"ŁĄĆ_001", true, false},
        {"ŻÓŁW_12_p3", true, false},
        {"ROZ_001_p", false, false},
        {"roz_001", false, false},
        {"OOG1_001", false, false},
        {"OOG_", false, false},
        {"OOG_001_x2", false, false},
        {"Imię", false, false},
        {"kelvaro_1700000000000", false, true},
        {"kelvaro_link_17_snd", false, true},
        {"volnarek_5", false, true},
        {"Kelvaro_5", false, false},
        {"mój kelvaro_5", false, false},
    };
    for (const auto& p : przypadki) {
        EXPECT_EQ(czyNazwaPolaKodu(QString::fromUtf8(p.tekst)), p.pole) << p.tekst;
        EXPECT_EQ(czyZnakEksportu(QString::fromUtf8(p.tekst)), p.znak) << p.tekst;
    }
}

// tekstAdnotacji trims the text, prefixes the note number and drops the # from each code. It pads
// codes to three digits and writes "code = value", or just the code when the value is empty. It
// then appends the photo line and the recording line.
TEST(ZnakiEksportu, TekstNotatkiINazwyPol)
{
    Note n = notatka(1, 7, 2, 0, 0, QStringLiteral("  Oprawa #OOG_12=342lx\n#ROZ_1=  "));
    n.photo = QStringLiteral("a.jpg");
    n.audio = QStringLiteral("b.wav");
    EXPECT_EQ(tekstAdnotacji(n), QStringLiteral("#7 Oprawa OOG_012 = 342lx\nROZ_001\n[zdjęcie: a.jpg]\n[nagranie głosowe: b.wav, 0 s]"));
    n.audioMs = 2999;
    // 2999 ms gives 2 s, confirming that seconds are truncated.
    EXPECT_TRUE(tekstAdnotacji(n).endsWith(QStringLiteral("[nagranie głosowe: b.wav, 2 s]")));

    Note a = notatka(1, 1, 1, 0, 0, QStringLiteral("#OOG_1=\n#ROZ_2="));
    a.oog = QStringLiteral("5");
    const Note b = notatka(2, 2, 4, 0, 0, QStringLiteral("#OOG_001=x"));
    const Note c = notatka(3, 3, 4, 0, 0, QStringLiteral("#OOG_1=y"));
    // One list per note, in input order. The first use of a code keeps its plain name, and later
    // uses on other pages get _p with that page. Note a's oog value adds OOG_005 after its text
    // codes.
    const auto nazwy = nazwyPolKodow({a, b, c});
    ASSERT_EQ(nazwy.size(), 3);
    QStringList pierwsza;
    for (const auto& p : nazwy[0])
        pierwsza << p.nazwa;
    EXPECT_EQ(pierwsza, (QStringList{QStringLiteral("OOG_001"), QStringLiteral("ROZ_002"), QStringLiteral("OOG_005")}));
    // b and c are both on page 4 and both map to OOG_001_p4, because c's OOG_1 pads to OOG_001.
    // Repeats on one page therefore share a name, while etykieta keeps the plain code.
    EXPECT_EQ(nazwy[1].value(0).nazwa, QStringLiteral("OOG_001_p4"));
    EXPECT_EQ(nazwy[1].value(0).etykieta, QStringLiteral("OOG_001"));
    EXPECT_EQ(nazwy[2].value(0).nazwa, QStringLiteral("OOG_001_p4"));
}

// The expected side is the photo's long side on the page in points, converted at 300 dpi as side /
// 72 × 300 and rounded. It is then capped at 800 and at the photo's own long side, and never falls
// below 1. For example, 160 pt gives 666.7, so 667; 400 pt gives 1666.7, capped to 800.
TEST(ZdjeciaEksportu, BokDekodowaniaWedlugRozmiaruNaStronie)
{
    struct Przypadek {
        QSizeF obraz;    // points on the page
        QSize zdjecie;   // pixels as shown
        int bok;
    };
    const Przypadek przypadki[] = {
        {{120, 90}, {4000, 3000}, 500},     // the default size: 300 dpi is an eighth of 12 MP
        {{180, 135}, {4000, 3000}, 750},    // the largest size
        {{30, 22.5}, {4000, 3000}, 125},
        {{120, 160}, {3000, 4000}, 667},    // upright: its height is the long side
        {{400, 300}, {4000, 3000}, 800},    // never above the screen's thumbnails
        {{120, 90}, {400, 300}, 400},       // never above the photo itself
        {{0, 0}, {4000, 3000}, 1},
    };
    for (const Przypadek& p : przypadki)
        EXPECT_EQ(bokZdjeciaPdf(p.obraz, p.zdjecie), p.bok) << p.obraz.width() << "x" << p.obraz.height();
}

TEST(ZdjeciaEksportu, RozmiarZNaglowkaIZdjecieWPamieci)
{
    ensureQtGuiApp();
    FolderEksportu f;
    f.zdjecie(QStringLiteral("a.jpg"), 1600, 1200, QColor(0, 90, 200));
    f.zapisz(QStringLiteral("zalaczniki/zepsute.jpg"), "nie obraz");
    PamiecZdjecPdf pamiec;
    const QString a = f.sciezka(QStringLiteral("zalaczniki/a.jpg"));
    // rozmiar gives the pixel size of a readable image and nullopt for a file that is not an image
    // or does not exist.
    EXPECT_EQ(pamiec.rozmiar(a), QSize(1600, 1200));
    EXPECT_EQ(pamiec.rozmiar(f.sciezka(QStringLiteral("zalaczniki/zepsute.jpg"))), std::nullopt);
    EXPECT_EQ(pamiec.rozmiar(f.sciezka(QStringLiteral("zalaczniki/brak.jpg"))), std::nullopt);
    // Decoded to the side asked for, turned against the page, kept per file, angle and side.
    const auto prosto = pamiec.zdjecie({a, 0, 200});
    ASSERT_TRUE(prosto);
    EXPECT_EQ(QImage::fromData(prosto->jpeg).size(), QSize(200, 150));
    // Side 200 at angle 0 scales 1600 x 1200 down to 200 x 150. At 90 the image is turned, giving
    // 150 x 200 and aspect 150 / 200 = 0.75.
    const auto bokiem = pamiec.zdjecie({a, 90, 200});
    ASSERT_TRUE(bokiem);
    EXPECT_EQ(QImage::fromData(bokiem->jpeg).size(), QSize(150, 200));
    EXPECT_DOUBLE_EQ(bokiem->aspect, 0.75);
    EXPECT_EQ(pamiec.zdjecie({a, 0, 800})->jpeg.size() > prosto->jpeg.size(), true);
    // (0, 200), (90, 200) and (0, 800) are three distinct keys. Asking for (0, 200) again returns
    // the same bytes and adds no entry.
    EXPECT_EQ(pamiec.liczba(), 3);
    EXPECT_EQ(pamiec.zdjecie({a, 0, 200})->jpeg, prosto->jpeg);
    EXPECT_EQ(pamiec.liczba(), 3);
    // A file that does not decode yields no image rather than an empty one.
    EXPECT_FALSE(pamiec.zdjecie({f.sciezka(QStringLiteral("zalaczniki/zepsute.jpg")), 0, 200}));
}

// Exports the fixture scene and checks it with qpdf's structural check, the readers' warnings,
// qpdf's own parse, extracted text and pixels from three renderers. Finally it confirms that no
// other file in the folder changed.
TEST_F(Wypalony, ZawartoscDlaNiezaleznychCzytnikow)
{
    // Checksums of every file in the folder before the export; they are compared at the end to
    // show the export wrote nothing besides the result.
    const auto przed = f.sumy();
    const QByteArray bajty = bajtyPdfWypalonego(d, pamiec);
    const QString plik = zapiszWynik(f, bajty);
    const WynikProgramu check = uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), plik});
    EXPECT_EQ(check.kod, 0) << check.wyjscie.toStdString() << check.bledy.toStdString();
    EXPECT_EQ(uwagiCzytnikow(plik), QStringList());

    const Odczyt o = odczytaj(bajty);
    const auto teksty = o.nasze("/Text");
    ASSERT_EQ(teksty.size(), 3);  // the notes on page 0 and page 9 are left out
    const Adnotacja* n1 = o.temat(QStringLiteral("kelvaro_1001"));
    ASSERT_TRUE(n1);
    EXPECT_EQ(n1->tresc, QStringLiteral("#1 Gniazdo OŚW_012 = 5\nROZ_003\n[zdjęcie: 20250101_101010.jpg]\n"
                                         "[nagranie głosowe: 20250101_101011.wav, 4 s]"));
    // The pin box is 26 pt square with the note's point (100, 200) as its upper-left corner in
    // y-up space: x 100..126, y 174..200.
    EXPECT_EQ(n1->rect, QRectF(100, 174, 26, 26));
    // Page 2 is cut from a larger sheet: its mark stays on the note's own user-space point.
    const Adnotacja* n5 = o.temat(QStringLiteral("kelvaro_1005"));
    ASSERT_TRUE(n5);
    EXPECT_EQ(n5->strona, 2);
    // Note 1005 at (120, 150) gives y 124..150, the same offsets as on page 1, with no shift by
    // the crop box origin (50, 40).
    EXPECT_EQ(n5->rect, QRectF(120, 124, 26, 26));
    for (const auto& a : o.adnotacje)
        EXPECT_TRUE(a.maWyglad) << a.temat.toStdString();

    const Adnotacja* foto = o.temat(QStringLiteral("kelvaro_link_1001"));
    ASSERT_TRUE(foto);
    // The link target is relative to the output's folder, under zalaczniki/.
    EXPECT_EQ(foto->uri, QStringLiteral("zalaczniki/20250101_101010.jpg"));
    EXPECT_EQ(foto->autor, QStringLiteral("Kelvaro"));
    // 400 x 300 photo, 120 pt wide: 90 high, no room above the pin, so below it.
    EXPECT_EQ(foto->rect, QRectF(100, 107, 120, 90));
    const Adnotacja* glos = o.temat(QStringLiteral("kelvaro_link_1001_snd"));
    ASSERT_TRUE(glos);
    EXPECT_EQ(glos->uri, QStringLiteral("zalaczniki/20250101_101011.wav"));
    EXPECT_TRUE(o.temat(QStringLiteral("kelvaro_link_1002_vid")));

    QStringList nazwy;
    for (const auto& p : o.pola)
        nazwy << p.nazwa + u'=' + p.wartosc;
    nazwy.sort();
    // Note 1005 repeats ROZ_003 on page 2, so its field is named ROZ_003_p2 while its value stays
    // the plain code. Note 1002 has no codes and adds no field.
    EXPECT_EQ(nazwy, (QStringList{QStringLiteral("OŚW_012=OŚW_012"), QStringLiteral("ROZ_003=ROZ_003"),
                                  QStringLiteral("ROZ_003_p2=ROZ_003")}));

    // The room label, area, stroke name and code labels must be extractable text, not only pixels.
    const QString tekst = tekstZPdf(plik);
    for (const char* s : {"Łazienka ąę", "0,98 m²", "Trasa kablowa ŻÓŁW", "OŚW_012", "ROZ_003"})
        EXPECT_TRUE(tekst.contains(QString::fromUtf8(s))) << s << "\n" << tekst.toStdString();

    // Pixels where the marks are, in drawing coordinates of page 1 (300 pt high, 72 dpi).
    const QRect kreska(150, 248, 100, 5);
    // The thumbnail frame (100, 107, 120, 90) covers drawing rows 103..193 and columns 100..220,
    // and this 60 px square lies inside it.
    const QRect miniatura(130, 118, 60, 60);
    // The room's right wall is at x 380 and spans rows 300 - 230 = 70 to 300 - 160 = 140; the band
    // 378..383 by 85..125 crosses it.
    const QRect sciana(378, 85, 5, 40);
    const QRect pole(104, 84, 40, 12);
    const std::pair<const char*, QImage> obrazy[] = {
        {"poppler", stronaPoppler(plik, 1)},
        {"mupdf", stronaMupdf(plik, 1)},
        {"qt", stronaQt(plik, 1)},
    };
    for (const auto& [czytnik, obraz] : obrazy) {
        ASSERT_FALSE(obraz.isNull()) << czytnik;
        EXPECT_GT(udzialKoloru(obraz, kreska, QColor(0, 192, 0)), 0.5) << czytnik;
        EXPECT_GT(udzialKoloru(obraz, miniatura, QColor(230, 0, 0)), 0.9) << czytnik;
        EXPECT_GT(udzialNiebieskich(obraz, sciana), 0.1) << czytnik;
        // Qt PDF draws no form widgets at all (that needs a form environment); the others do.
        if (std::string(czytnik) != "qt") {
            EXPECT_GT(udzialCiemnych(obraz, pole), 0.04) << czytnik;
        }
        // The top-left corner, away from every mark, must stay nearly free of dark pixels.
        EXPECT_LT(udzialCiemnych(obraz, QRect(20, 20, 40, 40)), 0.01) << czytnik;
    }
    // Empties and then deletes the result; names starting with wynik are also dropped from the
    // after set, so only the other files are compared.
    f.zapisz(QStringLiteral("wynik.pdf"), {});
    QFile::remove(plik);
    auto po = f.sumy();
    for (const QString& k : po.keys())
        if (k.startsWith(QLatin1String("wynik")))
            po.remove(k);
    EXPECT_EQ(przed, po);
}

// The second export uses the first export's output as its plan, yet its annotation and field
// counts must match the first. That holds only if earlier marks and code fields are neither kept
// nor counted as earlier uses of a code.
TEST_F(Wypalony, DrugiEksportZWypalonegoNieDublujeZnakow)
{
    const QByteArray pierwszy = bajtyPdfWypalonego(d, pamiec);
    // No clean copy at all: the plan file itself carries an earlier export's marks and fields.
    f.zapisz(QStringLiteral("plan.pdf"), pierwszy);
    const QByteArray drugi = bajtyPdfWypalonego(d, pamiec);
    const Odczyt a = odczytaj(pierwszy);
    const Odczyt b = odczytaj(drugi);
    EXPECT_EQ(a.adnotacje.size(), b.adnotacje.size());
    EXPECT_EQ(a.pola.size(), b.pola.size());
    QStringList nazwy;
    for (const auto& p : b.pola)
        nazwy << p.nazwa;
    EXPECT_FALSE(nazwy.contains(QStringLiteral("OŚW_012_p1")));
    EXPECT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), zapiszWynik(f, drugi)}).kod, 0);
}

// The source is saved as zalaczniki/plan.base.pdf, which baseForSave prefers over plan.pdf.
// Nazwisko appearing in the output shows that the export read it.
TEST_F(Wypalony, ObcePolaIAdnotacjeZostajaStareZnakiIdaPrecz)
{
    // The source: a form field of another program, a note of another program, and marks of
    // older exports under both prefixes.
    QPDF q;
    const QByteArray zrodlo = pdfPlanu();
    q.processMemoryFile("zrodlo", zrodlo.constData(), static_cast<size_t>(zrodlo.size()));
    auto strona = QPDFPageDocumentHelper(q).getAllPages().front();
    auto obca = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Nazwisko) /V (Kowalski) /Rect [10 10 100 30] >>"));
    auto staraPole = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (ROZ_009_p1) /V (ROZ_009) /Rect [10 40 100 60] >>"));
    dodajAdnotacje(strona, obca);
    dodajAdnotacje(strona, staraPole);
    // A foreign text note whose subject uses neither prefix; it must survive the export.
    dodajAdnotacje(strona, q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /Subj (Inny) >>")));
    // Old marks under each prefix, as a text note and as a link; neither may survive.
    dodajAdnotacje(strona, q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /Subj (volnarek_3) >>")));
    dodajAdnotacje(strona, q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /Subj (kelvaro_link_3) >>")));
    // Both hand-made widgets are also added to the form's /Fields, so the export meets them as
    // form fields and not only as annotations.
    auto form = formularz(q);
    form.getKey("/Fields").appendItem(obca);
    form.getKey("/Fields").appendItem(staraPole);
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    auto buf = w.getBufferSharedPointer();
    f.zapisz(QStringLiteral("zalaczniki/plan.base.pdf"),
             QByteArray(reinterpret_cast<const char*>(buf->getBuffer()), static_cast<qsizetype>(buf->getSize())));
    // Only note 1001 stays, so the expected fields are Nazwisko plus that note's two codes; the
    // old ROZ_009_p1 must be gone.
    d.notes = {d.notes.first()};

    const Odczyt o = odczytaj(bajtyPdfWypalonego(d, pamiec));
    QStringList pola;
    for (const auto& p : o.pola)
        pola << p.nazwa;
    pola.sort();
    EXPECT_EQ(pola, (QStringList{QStringLiteral("Nazwisko"), QStringLiteral("OŚW_012"), QStringLiteral("ROZ_003")}));
    QStringList tematy;
    for (const auto& a : o.adnotacje)
        if (a.podtyp == "/Text")
            tematy << a.temat;
    // Page order puts the foreign note first, then the newly exported one.
    EXPECT_EQ(tematy, (QStringList{QStringLiteral("Inny"), QStringLiteral("kelvaro_1001")}));
    EXPECT_FALSE(o.temat(QStringLiteral("kelvaro_link_3")));
}

TEST_F(Wypalony, PolaKodowPrzyGornejKrawedziIIkonyOdPrawej)
{
    // 60 pt below the top edge: fields at tops 42 and 24; the third would start at 6.
    Note a = notatka(2001, 1, 1, 150, 240, QStringLiteral("#ROZ_1=\n#ROZ_2=\n#ROZ_3=\n#ROZ_4="));
    a.photo = QStringLiteral("20250101_101010.jpg");
    a.audio = QStringLiteral("20250101_101011.wav");
    a.wideo = QStringLiteral("film.mp4");
    Note b = notatka(2002, 2, 1, 395, 100, QString());  // near the right edge
    b.audio = QStringLiteral("x.wav");
    Note c = notatka(2003, 3, 1, 395, 295, QString());  // near the right edge and the top
    c.audio = QStringLiteral("y.wav");
    d.notes = {a, b, c};
    d.ustawienia.photoInPdf = false;
    const Odczyt o = odczytaj(bajtyPdfWypalonego(d, pamiec));
    // Four codes but only two fields; the remaining codes do not fit under the top edge.
    ASSERT_EQ(o.pola.size(), 2);
    // rect.bottom() of a y-up rectangle is its upper edge: 300 - 42 = 258 for the first field,
    // which with height 16 spans 242..258.
    EXPECT_DOUBLE_EQ(o.pola[0].rect.bottom(), 300 - 42);
    EXPECT_DOUBLE_EQ(o.pola[1].rect.bottom(), 300 - 24);
    // Fields start 3 pt to the right of the note's x of 150.
    EXPECT_DOUBLE_EQ(o.pola[0].rect.left(), 153);
    EXPECT_DOUBLE_EQ(o.pola[0].rect.height(), 16);

    // Thumbnails off: from the right the speaker, the video, the camera.
    const Adnotacja* glos = o.temat(QStringLiteral("kelvaro_link_2001_snd"));
    const Adnotacja* film = o.temat(QStringLiteral("kelvaro_link_2001_vid"));
    const Adnotacja* aparat = o.temat(QStringLiteral("kelvaro_link_2001"));
    ASSERT_TRUE(glos && film && aparat);
    // Pin box 137..163 across, 47..73 down; icons 12 pt from its top, 13 pt apart from its right.
    EXPECT_EQ(glos->rect, QRectF(151, 228, 14, 14));
    EXPECT_EQ(film->rect, QRectF(138, 228, 14, 14));
    EXPECT_EQ(aparat->rect, QRectF(126, 229, 12, 12));
    EXPECT_EQ(aparat->uri, QStringLiteral("zalaczniki/20250101_101010.jpg"));
    // Near the right edge the icon moves above the pin; near the top too, into the pin's corner.
    ASSERT_TRUE(o.temat(QStringLiteral("kelvaro_link_2002_snd")) && o.temat(QStringLiteral("kelvaro_link_2003_snd")));
    // Note b at x 395 is 5 pt from the right edge, so the 14 pt icon ends at 395 and sits at y
    // 113..127, just above 100 + 13.
    EXPECT_EQ(o.temat(QStringLiteral("kelvaro_link_2002_snd"))->rect, QRectF(381, 113, 14, 14));
    // Note c is also 5 pt from the top, so its icon sits at y 295..309, level with the note's own
    // point.
    EXPECT_EQ(o.temat(QStringLiteral("kelvaro_link_2003_snd"))->rect, QRectF(381, 295, 14, 14));
}

TEST_F(Wypalony, PrzelacznikiFiltrIObrot)
{
    d.ustawienia.pomieszczeniaWPdf = false;
    // Hiding type OŚW drops note 1001, whose first code has that type, while note 1002 without
    // codes stays.
    d.ustawienia.ukryteTypy = {QStringLiteral("OŚW")};
    // A portrait photo on a page turned by 90 degrees.
    f.zdjecie(QStringLiteral("pion.jpg"), 300, 400, QColor(0, 0, 230));
    Note p = notatka(3001, 9, 3, 100, 100, QString());
    p.photo = QStringLiteral("pion.jpg");
    // Note 3001 on page 3 points at a 300 x 400 portrait photo.
    d.notes << p;
    // Page 3 gets 90. Page 2's -270 is the same turn and is stored as 90, and page 7 does not
    // exist and is ignored, giving {0, 90, 90}.
    d.obrot = {{3, 90}, {2, -270}, {7, 90}};
    const QByteArray bajty = bajtyPdfWypalonego(d, pamiec);
    const Odczyt o = odczytaj(bajty);
    EXPECT_EQ(o.obroty, (QList<int>{0, 90, 90}));
    EXPECT_FALSE(o.temat(QStringLiteral("kelvaro_1001")));  // first entry of a hidden type
    EXPECT_TRUE(o.temat(QStringLiteral("kelvaro_1002")));   // no entry: always shown
    const Adnotacja* foto = o.temat(QStringLiteral("kelvaro_link_3001"));
    ASSERT_TRUE(foto);
    // Turned against the page: 400 wide, 300 high, so the frame is 120 x 90.
    EXPECT_DOUBLE_EQ(foto->rect.width(), 120);
    EXPECT_DOUBLE_EQ(foto->rect.height(), 90);
    const QString plik = zapiszWynik(f, bajty);
    const QString tekst = tekstZPdf(plik);
    // With rooms turned off the room label is absent, while strokes still export.
    EXPECT_FALSE(tekst.contains(QStringLiteral("Łazienka")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Trasa kablowa")));
}

TEST_F(Wypalony, ZrodloZaszyfrowaneUszkodzoneIBrakujace)
{
    // Damaged but readable: the cross-reference offset points nowhere, qpdf rebuilds the table.
    QByteArray uszkodzony = pdfPlanu();
    // Adding 10 skips "startxref" and its line break, so only the offset number on the next line
    // is replaced.
    const qsizetype start = uszkodzony.lastIndexOf("startxref") + 10;
    uszkodzony.replace(start, uszkodzony.indexOf('\n', start) - start, "999999");
    f.zapisz(QStringLiteral("plan.pdf"), uszkodzony);
    // The rebuilt file still yields the three text notes.
    EXPECT_EQ(odczytaj(bajtyPdfWypalonego(d, pamiec)).nasze("/Text").size(), 3);

    // A header followed by no valid body cannot be parsed. The export must throw BladEksportu with
    // a readable message instead of producing output.
    f.zapisz(QStringLiteral("plan.pdf"), "%PDF-1.7\nto nie jest PDF");
    try {
        bajtyPdfWypalonego(d, pamiec);
        FAIL() << "a broken PDF must not export";
    } catch (const BladEksportu& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("PDF planu nie daje się odczytać"))) << e.what();
    }
    // A missing plan file also throws.
    QFile::remove(f.pdf());
    EXPECT_THROW(bajtyPdfWypalonego(d, pamiec), BladEksportu);

    // Encrypted with an owner password only: it opens, the export stays readable and checked.
    f.zapisz(QStringLiteral("jawny.pdf"), pdfPlanu());
    // An empty user password with a non-empty owner password and a 256-bit key: the file opens
    // without a password, and only its permissions are restricted.
    ASSERT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QString(), QStringLiteral("wlasciciel"),
                                               QStringLiteral("256"), QStringLiteral("--"), f.sciezka(QStringLiteral("jawny.pdf")), f.pdf()})
                  .kod,
              0);
    const QString plik = zapiszWynik(f, bajtyPdfWypalonego(d, pamiec));
    EXPECT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), plik}).kod, 0);
    EXPECT_TRUE(tekstZPdf(plik).contains(QStringLiteral("Łazienka ąę")));
    // With a password needed to open it: a clear refusal.
    ASSERT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("tajne"), QStringLiteral("wlasciciel"),
                                               QStringLiteral("256"), QStringLiteral("--"), f.sciezka(QStringLiteral("jawny.pdf")), f.pdf()})
                  .kod,
              0);
    EXPECT_THROW(bajtyPdfWypalonego(d, pamiec), BladEksportu);
}

TEST_F(Wypalony, ZdjeciaZNazwamiSpozaFolderuNieWchodza)
{
    // The photo is written one level above zalaczniki/, so it exists and only the name decides
    // whether it is used.
    f.zdjecie(QStringLiteral("../obcy.jpg"), 40, 40, QColor(0, 200, 0));
    Note n = notatka(4001, 1, 1, 100, 100, QString());
    // Names that leave the attachments folder, an absolute path, a missing file, a reserved device
    // name and an empty name must all give no photo link. The note's own mark must stay in every
    // case.
    for (const char* nazwa : {"../obcy.jpg", "a/../../obcy.jpg", "/etc/passwd", "brak.jpg", "CON", ""}) {
        n.photo = QString::fromUtf8(nazwa);
        d.notes = {n};
        const Odczyt o = odczytaj(bajtyPdfWypalonego(d, pamiec));
        EXPECT_FALSE(o.temat(QStringLiteral("kelvaro_link_4001"))) << nazwa;
        EXPECT_TRUE(o.temat(QStringLiteral("kelvaro_4001"))) << nazwa;
    }
    // An empty photo file gives no thumbnail either.
    f.zapisz(QStringLiteral("zalaczniki/pusty.jpg"), {});
    n.photo = QStringLiteral("pusty.jpg");
    d.notes = {n};
    EXPECT_FALSE(odczytaj(bajtyPdfWypalonego(d, pamiec)).temat(QStringLiteral("kelvaro_link_4001")));
}

TEST_F(Wypalony, PlanPieciusetStron)
{
    f.zapisz(QStringLiteral("plan.pdf"), pdfStron(500));
    // Marks on the first, a middle and the last page; A4 is 842 pt high.
    Note n1 = notatka(5001, 1, 1, 100, 700, QStringLiteral("Pierwsza"));
    Note n250 = notatka(5250, 2, 250, 200, 400, QStringLiteral("Środek #OŚW_1=7"));
    Note n500 = notatka(5500, 3, 500, 300, 500, QStringLiteral("Ostatnia"));
    n500.photo = QStringLiteral("20250101_101010.jpg");
    d.notes = {n1, n250, n500};
    d.strokes[0].page = 500;
    d.strokes[0].nazwa = QStringLiteral("Trasa na końcu");
    d.pomieszczenia = {Pomieszczenie(7, 250, {100, 100, 300, 100, 300, 250, 100, 250}, QStringLiteral("Kotłownia ŹŻ"), 0x0000FF)};
    const QByteArray bajty = bajtyPdfWypalonego(d, pamiec);
    const QString plik = zapiszWynik(f, bajty);
    const WynikProgramu check = uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), plik});
    EXPECT_EQ(check.kod, 0) << check.wyjscie.toStdString() << check.bledy.toStdString();
    EXPECT_EQ(QString::fromUtf8(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), plik}).wyjscie).trimmed(),
              QStringLiteral("500"));

    const Odczyt o = odczytaj(bajty);
    EXPECT_EQ(o.nasze("/Text").size(), 3);
    // Marks and the photo link must land on pages 1, 250 and 500, checking page numbering across
    // the whole document.
    for (const auto& [temat, strona] : {std::pair<const char*, int>{"kelvaro_5001", 1}, {"kelvaro_5250", 250}, {"kelvaro_5500", 500},
                                        {"kelvaro_link_5500", 500}}) {
        const Adnotacja* a = o.temat(QString::fromLatin1(temat));
        ASSERT_TRUE(a) << temat;
        EXPECT_EQ(a->strona, strona) << temat;
    }
    ASSERT_EQ(o.pola.size(), 1);
    // OŚW_1 pads to OŚW_001 and is the only code in this scene.
    EXPECT_TRUE(o.pola[0].nazwa.startsWith(QStringLiteral("OŚW_001"))) << o.pola[0].nazwa.toStdString();
    EXPECT_EQ(o.pola[0].wartosc, QStringLiteral("OŚW_001"));
    // The overlay lands on its own page only.
    const auto tekstStrony = [&](int s) {
        return QString::fromUtf8(uruchom(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(s), QStringLiteral("-l"),
                                                                       QString::number(s), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                                       plik, QStringLiteral("-")})
                                     .wyjscie);
    };
    EXPECT_TRUE(tekstStrony(500).contains(QStringLiteral("Trasa na końcu")));
    EXPECT_TRUE(tekstStrony(250).contains(QStringLiteral("Kotłownia ŹŻ")));
    // Page 499 neighbours the stroke's page and must not contain its name.
    EXPECT_FALSE(tekstStrony(499).contains(QStringLiteral("Trasa")));

    // The attachments PDF of the same plan: all 500 pages, the photo's link a paperclip.
    QTemporaryDir wyjscie;
    // zalacznikiPlanu builds the attachments version from the plan path and the baked output,
    // writing into wyjscie.
    const WynikPdfZalaczniki z = zalacznikiPlanu(f.pdf(), plik, wyjscie.path());
    ASSERT_TRUE(z.ok) << z.komunikat.toStdString();
    // One paperclip, for note 5500's photo, which is embedded under its file name.
    EXPECT_EQ(z.spinaczy, 1);
    EXPECT_TRUE(z.osadzone.contains(QStringLiteral("20250101_101010.jpg")));
    EXPECT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), *z.sciezka}).kod, 0);
    EXPECT_EQ(QString::fromUtf8(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), *z.sciezka}).wyjscie).trimmed(),
              QStringLiteral("500"));
    // The output folder must hold only the result file and nothing left over.
    EXPECT_EQ(QDir(wyjscie.path()).entryList(QDir::Files), QStringList{QFileInfo(*z.sciezka).fileName()});
}

// baseForSave picks the export source. It takes zalaczniki/plan.base.pdf when that exists,
// otherwise plan.pdf.bak if its bytes carry no export mark, otherwise plan.pdf itself.
TEST(BazaEksportu, KolejnoscZrodel)
{
    FolderEksportu f;
    f.zapisz(QStringLiteral("plan.pdf"), "%PDF kelvaro_1");
    EXPECT_EQ(baseForSave(f.pdf()), f.pdf());
    f.zapisz(QStringLiteral("plan.pdf.bak"), "%PDF kelvaro_1");
    EXPECT_EQ(baseForSave(f.pdf()), f.pdf());  // the .bak carries marks too
    f.zapisz(QStringLiteral("plan.pdf.bak"), "%PDF czysty");
    EXPECT_EQ(baseForSave(f.pdf()), f.pdf() + QStringLiteral(".bak"));
    f.zapisz(QStringLiteral("zalaczniki/plan.base.pdf"), "%PDF baza");
    // The base copy wins even over a clean .bak.
    EXPECT_EQ(baseForSave(f.pdf()), planBaseCopy(f.pdf()));
}
