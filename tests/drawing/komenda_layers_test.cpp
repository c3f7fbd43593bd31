/*
 * Runs the layers command in process on small PDFs and checks what it prints. The PDFs are built
 * with jednaStrona and written raw into a temporary directory. A one-page drawing with two
 * optional-content layers is listed as text and as JSON, with figure and text counts per layer. A
 * file that is no drawing, a missing path and bad arguments must end with exit codes 1 or 2.
 */
#include "app/drawing/komenda_layers.h"

#include "pdf_budowa.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <fstream>

using namespace kelvaro::drawing::testy;

namespace {

struct Wynik {
    int kod;
    QString wyjscie;
    QString bledy;
};

// Runs komendaLayers with both streams captured into strings. The flushes must come before the
// strings are copied into the Wynik, because QTextStream buffers and the captured text could
// otherwise be cut short.
Wynik uruchom(const QStringList& argumenty)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int kod = komendaLayers().uruchom(argumenty, o, e);
    o.flush();
    e.flush();
    return {kod, out, err};
}

// Writes the bytes through a temporary std::ofstream in binary mode, so escaped bytes such as \323
// reach the file unchanged. The stream is closed when the temporary ends at the end of the
// statement, before the path is returned.
QString zapisz(const QTemporaryDir& dir, const char* nazwa, const std::string& dane)
{
    const QString sciezka = dir.filePath(QString::fromLatin1(nazwa));
    std::ofstream(sciezka.toStdString(), std::ios::binary) << dane;
    return sciezka;
}

TEST(KomendaLayers, tekstIJson)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Layer a holds a stroked line, a filled rectangle and one text object, and layer b holds a
    // line. A last line stands outside any marked content. So the text listing shows 2 figures and
    // 1 text on a and 1 figure on b, while the page total in the JSON is 4.
    const std::string tresc =
        "/OC /a BDC 0 0 m 1 1 l S 0 0 5 5 re f BT /F1 9 Tf (101) Tj ET EMC /OC /b BDC 0 0 m 2 2 l S EMC 0 0 m 3 3 l S";
    const QString plik = zapisz(dir, "plan.pdf",
                                jednaStrona(tresc, "<< /Properties << /a 5 0 R /b 6 0 R >> >>",
                                            {{5, "<< /Type /OCG /Name (pomieszczenia_obszar) >>"},
                                             {6, "<< /Type /OCG /Name (\\323ciany) >>"}}));
    const Wynik t = uruchom({plik});
    EXPECT_EQ(t.kod, 0) << t.bledy.toStdString();
    // The page size comes from the MediaBox [0 0 595 842] that jednaStrona writes. Layers follow
    // the order in which they are met in the content stream, and the count words change form with
    // the number ("2 figury", "1 figura").
    EXPECT_EQ(t.wyjscie, QString::fromUtf8("Strona 1: 595 × 842 pt\n"
                                           "  pomieszczenia_obszar (2 figury, 1 tekst)\n"
                                           "  Óciany (1 figura)\n"));

    const Wynik j = uruchom({QStringLiteral("--json"), plik});
    ASSERT_EQ(j.kod, 0);
    const QJsonObject o = QJsonDocument::fromJson(j.wyjscie.toUtf8()).object();
    const QJsonArray strony = o.value("strony").toArray();
    ASSERT_EQ(strony.size(), 1);
    const QJsonObject s = strony.at(0).toObject();
    EXPECT_EQ(s.value("szerokosc").toDouble(), 595);
    EXPECT_EQ(s.value("figur").toInt(), 4);
    const QJsonArray w = s.value("warstwy").toArray();
    ASSERT_EQ(w.size(), 2);
    EXPECT_EQ(w.at(0).toObject().value("nazwa").toString(), QStringLiteral("pomieszczenia_obszar"));
    EXPECT_EQ(w.at(0).toObject().value("figur").toInt(), 2);
    EXPECT_EQ(w.at(0).toObject().value("tekstow").toInt(), 1);
    EXPECT_EQ(w.at(1).toObject().value("opis").toString(), QStringLiteral("1 figura"));
}

TEST(KomendaLayers, bledy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString nieRysunek = zapisz(dir, "notatki.pdf", "to nie jest rysunek");
    const Wynik a = uruchom({nieRysunek});
    EXPECT_EQ(a.kod, 1);
    // A refused file prints nothing on standard output; the reason goes to the error stream only.
    EXPECT_TRUE(a.wyjscie.isEmpty());
    // Judged by its header before anything is read.
    EXPECT_TRUE(a.bledy.contains(QStringLiteral("To nie jest plik PDF"))) << a.bledy.toStdString();

    const Wynik b = uruchom({dir.filePath(QStringLiteral("brak.pdf"))});
    EXPECT_EQ(b.kod, 1);
    EXPECT_TRUE(b.bledy.contains(QStringLiteral("Nie ma takiego pliku"))) << b.bledy.toStdString();

    // Exit code 2 is expected for argument errors: no path, two paths, or an unknown option such
    // as --xml.
    EXPECT_EQ(uruchom({}).kod, 2);
    EXPECT_EQ(uruchom({nieRysunek, nieRysunek}).kod, 2);
    EXPECT_EQ(uruchom({QStringLiteral("--xml"), nieRysunek}).kod, 2);
}

} // namespace
