// The page-rotation command and the display copy it produces.

#include "app/viewer/obrot.h"
#include "app/viewer/strony_pdf.h"
#include "pdf_testowy.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each row is (label, map before, page or nullopt for all pages, page count, device holding the
// lock, whether anything changed, map after, message). Each command adds 90°, and a page that
// comes back to 0 loses its entry: 270 + 90 empties the map. A refused command returns the old map
// unchanged.
TEST(Obrot, KomendaTabelaPrzypadkow)
{
    // No other device holds the plan.
    const std::optional<QString> nikt;
    struct {
        const char* opis;
        MapaObrotu przed;
        std::optional<int> strona;
        int stron;
        std::optional<QString> inny;
        bool zmiana;
        MapaObrotu po;
        QString komunikat;
    } t[] = {
        {"pierwszy obrót strony", {}, 1, 3, nikt, true, {{1, 90}},
         "Obrót strony 1: 90° - zapisane w planie"},
        {"druga strona zostawia pierwszą", {{1, 90}}, 2, 3, nikt, true, {{1, 90}, {2, 90}},
         "Obrót strony 2: 90° - zapisane w planie"},
        {"czwarty obrót usuwa wpis", {{2, 270}}, 2, 3, nikt, true, {},
         "Obrót strony 2: 0° (jak w oryginale) - zapisane w planie"},
        {"strona spoza dokumentu", {{1, 90}}, 5, 3, nikt, false, {{1, 90}},
         "Nie ma strony 5 (dokument ma 3)"},
        {"strona zero", {}, 0, 3, nikt, false, {}, "Nie ma strony 0 (dokument ma 3)"},
        {"cudza blokada", {}, 1, 3, QStringLiteral("Tablet-7"), false, {},
         "Plan edytowany na innym urządzeniu (Tablet-7) - obrót przerwany"},
        {"wszystkie strony", {{2, 180}}, std::nullopt, 3, nikt, true, {{1, 90}, {2, 270}, {3, 90}},
         "Obrót wszystkich stron: 90° - zapisane w planie"},
        {"wszystkie, pierwsza wraca do zera", {{1, 270}}, std::nullopt, 2, nikt, true, {{2, 90}},
         "Obrót wszystkich stron: 0° (jak w oryginale) - zapisane w planie"},
        {"nieczytelny PDF liczy się jako jedna strona", {}, 2, 0, nikt, false, {},
         "Nie ma strony 2 (dokument ma 1)"},
    };
    for (const auto& k : t) {
        // The map, the changed flag and the message are all checked for every row.
        const WynikObrotu w = obrocPdf(k.przed, k.strona, k.stron, k.inny);
        EXPECT_EQ(w.zmieniono, k.zmiana) << k.opis;
        EXPECT_EQ(w.mapa, k.po) << k.opis;
        EXPECT_EQ(w.komunikat, k.komunikat) << k.opis;
    }
}

// Degrees are brought into 0..359 by steps of 360, negatives included: -90 gives 270 and 540 gives
// 180.
TEST(Obrot, StopnieIOpis)
{
    EXPECT_EQ(stopnieObrotu(0), 0);
    EXPECT_EQ(stopnieObrotu(90), 90);
    EXPECT_EQ(stopnieObrotu(-90), 270);
    EXPECT_EQ(stopnieObrotu(450), 90);
    EXPECT_EQ(stopnieObrotu(540), 180);
    EXPECT_EQ(opisObrotu(0), QStringLiteral("0° (jak w oryginale)"));
    EXPECT_EQ(opisObrotu(270), QStringLiteral("270°"));
}

TEST(Obrot, KopiaPodgladuUstawiaBezwzglednyObrotIPrzechodziKontrole)
{
    // Three pages with the file's own /Rotate set to 0, 90 and 180.
    QVector<StronaTestowa> s(3);
    s[1].rotate = 90;  // the file already turns page 2
    s[2].rotate = 180;
    const QByteArray plik = pdfTestowy(s);
    EXPECT_EQ(liczbaStronPdf(plik), 3);
    EXPECT_EQ(bajtyPodgladu(plik, {}), plik);  // no rotation: the file's bytes as they are

    // Page 2 has no entry and keeps its 90; the first command stores 90 (unchanged look),
    // the second 180. Entries beyond the page count are ignored.
    const auto w1 = obrocPdf({}, 2, 3, std::nullopt);
    // Map entries are absolute: the first command stores 90 for page 2, which matches what the
    // file already had, so the copy still shows one quarter turn.
    auto info = czytajStronyPdf(bajtyPodgladu(plik, w1.mapa));
    EXPECT_EQ(info[1].cwierc, 1);
    // The second command adds 90 to the stored 90, giving 180, which is two quarter turns.
    const auto w2 = obrocPdf(w1.mapa, 2, 3, std::nullopt);
    MapaObrotu m = w2.mapa;
    // Page 1 goes straight to 270, three quarter turns. Page 9 does not exist in a 3-page file and
    // must not break the copy.
    m.insert(1, 270);
    m.insert(9, 90);
    const QByteArray kopia = bajtyPodgladu(plik, m);
    info = czytajStronyPdf(kopia);
    ASSERT_EQ(info.size(), 3);
    EXPECT_EQ(info[0].cwierc, 3);
    EXPECT_EQ(info[1].cwierc, 2);
    EXPECT_EQ(info[2].cwierc, 2);  // no entry: its own rotation stays

    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("kopia.pdf"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kopia);
    f.close();
    // Relies on the qpdf command-line tool being on PATH; --check exits with 0 only for a
    // structurally valid file.
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), p});
    ASSERT_TRUE(qpdf.waitForFinished(20000));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
}

TEST(Obrot, NieczytelnyPlikNieDajeKopii)
{
    // A PDF header followed by garbage still counts as one page, the same fallback that makes a
    // count of 0 read as 1 in the command table.
    EXPECT_EQ(liczbaStronPdf(QByteArray("%PDF-1.4\nśmieci")), 1);
    // With a rotation to apply, garbage and empty input throw instead of giving a copy.
    EXPECT_THROW(bajtyPodgladu(QByteArray("śmieci"), {{1, 90}}), std::exception);
    EXPECT_THROW(bajtyPodgladu(QByteArray(), {{1, 90}}), std::exception);
}

TEST(KatalogDokumentu, OnlyAFileWithoutACatalogIsKeptFromTheRenderer)
{
    // A readable cross-reference whose trailer names an object that is no dictionary.
    QByteArray bezKatalogu = "%PDF-1.4\n1 0 obj\n42\nendobj\n";
    // The cross-reference starts where the text so far ends. Object 1 is at offset 9, just after
    // the nine-byte "%PDF-1.4\n" header, and its body is the number 42 rather than a dictionary.
    const auto xref = bezKatalogu.size();
    bezKatalogu += "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n" +
                   QByteArray::number(xref) + "\n%%EOF\n";
    // The same without any /Root at all.
    QByteArray bezRoot = bezKatalogu;
    bezRoot.replace("/Root 1 0 R", "");
    // The bez column is what bezKataloguDokumentu and czytajStrukturePdf must both report. Only
    // readable files without a usable catalog are flagged; garbage and empty input are not
    // flagged.
    struct Przypadek {
        const char* nazwa;
        QByteArray pdf;
        bool bez;
        int stron;  // pages the one reading of the structure gives with it
    } przypadki[] = {
        {"a good plan", pdfStron(2), false, 2},
        {"catalog is a number", bezKatalogu, true, 0},
        {"no /Root", bezRoot, true, 0},
        {"not a PDF at all: left for the renderer to refuse", QByteArray("śmieci"), false, 0},
        {"empty", QByteArray(), false, 0},
    };
    for (const auto& p : przypadki) {
        EXPECT_EQ(bezKataloguDokumentu(p.pdf), p.bez) << p.nazwa;
        const StrukturaPdf s = czytajStrukturePdf(p.pdf);
        EXPECT_EQ(s.bezKatalogu, p.bez) << p.nazwa;
        ASSERT_EQ(s.strony.size(), p.stron) << p.nazwa;
        // Where pages are found, the one-pass reading must give the same boxes and quarter turns
        // as czytajStronyPdf.
        if (p.stron > 0) {
            const QVector<StronaPdf> osobno = czytajStronyPdf(p.pdf);
            for (int i = 0; i < p.stron; ++i) {
                EXPECT_EQ(s.strony[i].pudelko, osobno[i].pudelko) << p.nazwa << " " << i;
                EXPECT_EQ(s.strony[i].cwierc, osobno[i].cwierc) << p.nazwa << " " << i;
            }
        }
    }
}

} // namespace
