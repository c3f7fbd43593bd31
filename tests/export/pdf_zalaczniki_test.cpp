/*
 * Tests the attachment export: the MIME-type and size-text tables, the rules that pick which files
 * go into a plan's PDF, and the full build that embeds them. The build is checked with qpdf and
 * poppler's pdfdetach, run as separate programs. The Zalaczniki fixture fills a fresh
 * FolderEksportu with several things: a plan PDF whose one page carries six links, JSON note
 * files, workbooks, media and decoy files, plus a foreign folder beside the tree. Each test reads
 * from that same layout. The build tests compare what the export reports with what independent
 * readers find in the written file.
 */
#include "app/export/pdf_zalaczniki.h"

#include "plan_eksportu.h"
#include "tests/support/qt_gui_app.h"
#include "tests/viewer/pdf_testowy.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns n bytes that start at c and step by 7 modulo 50, so a file's content is not one repeated
// byte. For example, n=3 with c='a' gives "aho".
QByteArray bajty(int n, char c)
{
    QByteArray b(n, c);
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>(c + (i * 7) % 50);
    return b;
}

// Turns absolute paths into paths relative to the folder's root and keeps their order. This lets
// expectations read "zalaczniki/plan.xlsx" whatever the temporary directory is.
QStringList wzgledne(const FolderEksportu& f, const QStringList& sciezki)
{
    QStringList w;
    for (const QString& s : sciezki)
        w << QDir(f.sciezka({})).relativeFilePath(s);
    return w;
}

// The plan folder of the file-selection rules.
class Zalaczniki : public ::testing::Test {
protected:
    // gtest builds a new fixture for each TEST_F, so every test starts from this exact tree in
    // fresh temporary directories.
    void SetUp() override
    {
        ensureQtGuiApp();
        StronaTestowa s;
        // The links, in page order, are two relative links to attachment files, an https URL
        // sharing a local file's name, a link to a file that exists only in the foreign folder,
        // and two workbooks. The build test expects the annotations in this same order.
        s.linki = {{QRectF(10, 10, 20, 20), QStringLiteral("zalaczniki/20250101_a.jpg")},
                   {QRectF(40, 10, 20, 20), QStringLiteral("zalaczniki/Foto%20B.JPG")},
                   {QRectF(70, 10, 20, 20), QStringLiteral("https://example.com/20250101_a.jpg")},
                   {QRectF(100, 10, 20, 20), QStringLiteral("zalaczniki/zgubione.jpg")},
                   {QRectF(130, 10, 20, 20), QStringLiteral("zalaczniki/inny.xlsx")},
                   {QRectF(160, 10, 20, 20), QStringLiteral("zalaczniki/plan.xlsx")}};
        // Only wypalony.pdf carries the links; plan.pdf is a plain one-page PDF.
        f.zapisz(QStringLiteral("wypalony.pdf"), pdfTestowy({s}));
        f.zapisz(QStringLiteral("plan.pdf"), pdfTestowy({StronaTestowa()}));
        // The raw string's "sub\\d.mp4" is the JSON text sub\d.mp4; the rule test expects it to
        // yield the name d.mp4. The names under "x" sit in a nested array, yet neither of those
        // files is ever picked.
        f.zapisz(QStringLiteral("zalaczniki/plan.json"),
                 R"({"notes":[{"photo":"20250101_a.jpg","audio":"20250101_c.m4a","wideo":"sub\\d.mp4"},
                     {"photo":".ukryte.jpg"},{"photo":"pusty.jpg"},{"x":["zapas.tmp","plan.base.pdf"]}]})");
        // e.wav exists only under foto/ and wPlanie.jpg only under plany/stare, so both must be
        // found outside the attachments folder.
        f.zapisz(QStringLiteral("zalaczniki/inny.json"), R"({"notes":[{"audio":"e.wav"},{"photo":"wPlanie.jpg"}]})");
        // An unparseable JSON file among the others; the names from the other files must still
        // come through.
        f.zapisz(QStringLiteral("zalaczniki/zepsuty.json"), "{nie json");
        // Both workbooks are linked from the page, but only the one matching the plan's name is
        // embedded.
        f.zapisz(QStringLiteral("zalaczniki/plan.xlsx"), bajty(300, 'x'));
        f.zapisz(QStringLiteral("zalaczniki/inny.xlsx"), bajty(200, 'y'));  // newer, but not this plan's
        f.zapisz(QStringLiteral("zalaczniki/20250101_a.jpg"), bajty(5000, 'a'));
        f.zapisz(QStringLiteral("zalaczniki/Foto B.jpg"), bajty(4000, 'b'));
        f.zapisz(QStringLiteral("zalaczniki/20250101_c.m4a"), bajty(3000, 'c'));
        f.zapisz(QStringLiteral("zalaczniki/sub/d.mp4"), bajty(2000, 'd'));
        // Named by plan.json, yet expected among the missing names, never embedded.
        f.zapisz(QStringLiteral("zalaczniki/.ukryte.jpg"), bajty(100, 'h'));
        // An empty file: plikiDoOsadzenia picks it, but the build counts it as skipped.
        f.zapisz(QStringLiteral("zalaczniki/pusty.jpg"), {});
        f.zapisz(QStringLiteral("zalaczniki/zapas.tmp"), bajty(10, 't'));
        f.zapisz(QStringLiteral("zalaczniki/plan.base.pdf"), bajty(10, 'p'));
        // Its "obiekt" value x.jpg is read as a name too, and with no such file it ends among the
        // missing.
        f.zapisz(QStringLiteral("zalaczniki/ustawienia-projektu.json"), R"({"obiekt":"x.jpg"})");
        // Named nowhere, so it must never be picked.
        f.zapisz(QStringLiteral("zalaczniki/niczyje.jpg"), bajty(10, 'n'));
        f.zapisz(QStringLiteral("foto/e.wav"), bajty(1500, 'e'));
        // Missing from the attachments folder, but somewhere in the plan's own folder tree.
        f.zapisz(QStringLiteral("plany/stare/wPlanie.jpg"), bajty(700, 'w'));
        // A same-named photo of another project next to the plan's folder never comes in.
        QDir obok(f.sciezka({}));
        // The foreign folder sits in the parent of the tree's root, a sibling the search must not
        // enter; zgubione.jpg there stays missing.
        obok.cdUp();
        // Held by pointer because its path is only known once f exists; deleting the QTemporaryDir
        // removes the folder.
        obcy.reset(new QTemporaryDir(obok.filePath(QStringLiteral("obcy-XXXXXX"))));
        QFile o(obcy->path() + QStringLiteral("/zgubione.jpg"));
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write("obcy");
    }

    // Each test's plan tree, removed with the fixture.
    FolderEksportu f;
    std::unique_ptr<QTemporaryDir> obcy;
    // The output folder is kept apart from the plan tree, so listing it shows only what a build
    // wrote.
    QTemporaryDir wyjscie;
};

} // namespace

TEST(ZalacznikiTabele, MimeIRozmiar)
{
    // Extensions match in any case (".JPG", ".M4V"), while an unknown one such as .3gp, or a name
    // with no dot, gives application/octet-stream.
    const std::pair<const char*, const char*> typy[] = {
        {"a.JPG", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"a.png", "image/png"}, {"a.webp", "image/webp"},
        {"a.m4a", "audio/mp4"}, {"a.aac", "audio/mp4"}, {"a.mp3", "audio/mpeg"}, {"a.wav", "audio/wav"},
        {"a.opus", "audio/ogg"}, {"a.M4V", "video/mp4"}, {"a.mov", "video/quicktime"}, {"a.mkv", "video/x-matroska"},
        {"a.webm", "video/webm"}, {"a.json", "application/json"},
        {"a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}, {"a.pdf", "application/pdf"},
        {"a.md", "text/plain"}, {"a.3gp", "application/octet-stream"}, {"jpg", "application/octet-stream"},
    };
    for (const auto& [nazwa, typ] : typy)
        EXPECT_EQ(mime(QString::fromUtf8(nazwa)), QString::fromUtf8(typ)) << nazwa;
    // Below 1024 the size is shown in bytes, then in kB with one decimal. 1048575 shows "1024.0
    // kB" because 1048575/1024 = 1023.999 rounds up. From 1048576 it is MB, and 5767168 = 5.5 ×
    // 1048576.
    const std::pair<qint64, const char*> rozmiary[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 kB"}, {1048575, "1024.0 kB"}, {1048576, "1.0 MB"}, {5767168, "5.5 MB"}};
    for (const auto& [b, tekst] : rozmiary) {
        WynikPdfZalaczniki w;
        w.bajtow = b;
        EXPECT_EQ(w.rozmiar(), QString::fromUtf8(tekst)) << b;
    }
    // media() keeps images, audio and video in their order, and drops the workbook and the JSON
    // file.
    WynikPdfZalaczniki w;
    w.osadzone = {QStringLiteral("a.JPG"), QStringLiteral("plan.xlsx"), QStringLiteral("b.opus"), QStringLiteral("c.json")};
    EXPECT_EQ(w.media(), (QStringList{QStringLiteral("a.JPG"), QStringLiteral("b.opus")}));
}

TEST_F(Zalaczniki, RegulyWyboruPlikow)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(f.sciezka(QStringLiteral("wypalony.pdf"))).constData());
    // The link names come back without the "zalaczniki/" prefix, percent-decoded and lower-cased:
    // "Foto%20B.JPG" gives "foto b.jpg". As a set, the two links named 20250101_a.jpg collapse
    // into one.
    const QSet<QString> linki = nazwyZOdnosnikow(pdf);
    EXPECT_EQ(linki, (QSet<QString>{QStringLiteral("20250101_a.jpg"), QStringLiteral("foto b.jpg"), QStringLiteral("zgubione.jpg"),
                                    QStringLiteral("inny.xlsx"), QStringLiteral("plan.xlsx")}));
    const QSet<QString> notatki = nazwyZNotatek(f.zalaczniki());
    EXPECT_TRUE(notatki.contains(QStringLiteral("d.mp4")));
    EXPECT_TRUE(notatki.contains(QStringLiteral("e.wav")));
    EXPECT_FALSE(notatki.contains(QStringLiteral("zapas.tmp")));
    EXPECT_TRUE(notatki.contains(QStringLiteral("x.jpg")));  // every JSON file of the folder is read
    // A plan name in any case matches plan.xlsx; a name with no workbook of its own falls back to
    // inny.xlsx.
    EXPECT_EQ(arkuszPlanu(f.zalaczniki(), QStringLiteral("PLAN")), f.zalaczniki() + QStringLiteral("/plan.xlsx"));
    EXPECT_EQ(arkuszPlanu(f.zalaczniki(), QStringLiteral("trzeci")), f.zalaczniki() + QStringLiteral("/inny.xlsx"));

    QSet<QString> nazwy = linki;
    nazwy.unite(notatki);
    // The expected list is sorted by path and matches names without regard to case. It reaches
    // foto/ and sub/ but leaves out inny.xlsx, .ukryte.jpg, niczyje.jpg and wPlanie.jpg.
    const QStringList osadzane = plikiDoOsadzenia(f.zalaczniki(), QStringLiteral("plan"), nazwy);
    EXPECT_EQ(wzgledne(f, osadzane), (QStringList{
                                         QStringLiteral("foto/e.wav"),
                                         QStringLiteral("zalaczniki/20250101_a.jpg"),
                                         QStringLiteral("zalaczniki/20250101_c.m4a"),
                                         QStringLiteral("zalaczniki/Foto B.jpg"),
                                         QStringLiteral("zalaczniki/plan.xlsx"),
                                         QStringLiteral("zalaczniki/pusty.jpg"),
                                         QStringLiteral("zalaczniki/sub/d.mp4"),
                                     }));
    // Only names still unmatched are searched for across the plan's folder tree. That finds
    // plany/stare/wPlanie.jpg, but not the copy of zgubione.jpg in the sibling folder. The rest
    // come back sorted as bare names.
    const Dogrywka d = dograjBrakujace(f.zalaczniki(), nazwy, osadzane);
    EXPECT_EQ(wzgledne(f, d.znalezione), QStringList{QStringLiteral("plany/stare/wPlanie.jpg")});
    EXPECT_EQ(d.brakujace, (QStringList{QStringLiteral(".ukryte.jpg"), QStringLiteral("inny.xlsx"), QStringLiteral("x.jpg"),
                                        QStringLiteral("zgubione.jpg")}));
    // plikiPlanu must give exactly both steps in turn: the picked files, then the ones found
    // later.
    EXPECT_EQ(wzgledne(f, plikiPlanu(f.zalaczniki(), QStringLiteral("plan"), f.sciezka(QStringLiteral("wypalony.pdf")))),
              wzgledne(f, osadzane + d.znalezione));
}

TEST_F(Zalaczniki, BudowaZeSpinaczamiIListaDlaNiezaleznychCzytnikow)
{
    // The checksums are taken before stary.pdf is written into the tree, to prove at the end that
    // building leaves the plan's files untouched.
    const auto przed = f.sumy();
    int operacje = 0;
    OpcjeZalacznikow o;
    o.folderWyjscia = wyjscie.path();
    o.czas = QDateTime(QDate(2025, 3, 7), QTime(14, 5));
    f.zapisz(QStringLiteral("stary.pdf"), {});
    // A file already in the output folder, which the build is expected to remove.
    QFile::copy(f.sciezka(QStringLiteral("stary.pdf")), wyjscie.path() + QStringLiteral("/stary.pdf"));
    const WynikPdfZalaczniki w = zbudujPdfZZalacznikami(f.zalaczniki(), QStringLiteral("plan"), f.sciezka(QStringLiteral("wypalony.pdf")),
                                                        [&](QPDF&) { ++operacje; }, o);
    ASSERT_TRUE(w.ok) << w.komunikat.toStdString();
    // The callback gets the open QPDF exactly once per build.
    EXPECT_EQ(operacje, 1);
    // The output name comes from the plan name and o.czas to the minute; no other file may stay in
    // the output folder.
    EXPECT_EQ(*w.sciezka, wyjscie.path() + QStringLiteral("/plan_zalaczniki_2025-03-07_14-05.pdf"));
    EXPECT_EQ(QDir(wyjscie.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan_zalaczniki_2025-03-07_14-05.pdf")});
    // There are eight candidates, the seven picked plus wPlanie.jpg, less the empty pusty.jpg,
    // which gives 7.
    EXPECT_EQ(w.plikow, 7);
    EXPECT_EQ(w.pominietych, 1);  // the empty photo
    // The photo and the workbook; the https link stays, and so does "Foto%20B.JPG": links find
    // their file by exact name.
    EXPECT_EQ(w.spinaczy, 2);
    EXPECT_EQ(w.osadzone, (QStringList{QStringLiteral("20250101_a.jpg"), QStringLiteral("20250101_c.m4a"), QStringLiteral("Foto B.jpg"),
                                       QStringLiteral("e.wav"), QStringLiteral("plan.xlsx"), QStringLiteral("sub/d.mp4"),
                                       QStringLiteral("wPlanie.jpg")}));
    EXPECT_EQ(w.brakujace.size(), 4);
    // The reported byte count must equal the size of the file on disk.
    EXPECT_EQ(w.bajtow, QFileInfo(*w.sciezka).size());

    const WynikProgramu check = uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), *w.sciezka});
    EXPECT_EQ(check.kod, 0) << check.wyjscie.toStdString();

    // Paperclips over the links, the https link untouched.
    QPDF pdf;
    pdf.processFile(QFile::encodeName(*w.sciezka).constData());
    QStringList podtypy;
    // The first page's annotations are read in order, so each replaced link can be checked in its
    // place.
    for (auto a : QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle().getKey("/Annots").aitems()) {
        podtypy << QString::fromStdString(a.getKey("/Subtype").getName());
        if (a.getKey("/Subtype").isNameAndEquals("/FileAttachment")) {
            EXPECT_TRUE(a.getKey("/Name").isNameAndEquals("/Paperclip"));
            EXPECT_FALSE(a.hasKey("/A"));
            EXPECT_TRUE(a.getKey("/AP").getKey("/N").isStream());
            EXPECT_TRUE(QString::fromStdString(a.getKey("/Contents").getUTF8Value()).startsWith(QStringLiteral("Załącznik w pliku: ")));
        }
    }
    // The first and last links, to 20250101_a.jpg and plan.xlsx, became paperclips; the https,
    // percent-encoded and missing-file links stayed links.
    EXPECT_EQ(podtypy, (QStringList{QStringLiteral("/FileAttachment"), QStringLiteral("/Link"), QStringLiteral("/Link"),
                                    QStringLiteral("/Link"), QStringLiteral("/Link"), QStringLiteral("/FileAttachment")}));
    QStringList naLiscie;
    // The document's embedded-files list holds five names. The two paperclip files are not in it,
    // which is why pdfdetach below must report 5 + 2 = 7.
    for (const auto& [nazwa, fs] : QPDFEmbeddedFileDocumentHelper(pdf).getEmbeddedFiles())
        naLiscie << QString::fromStdString(nazwa);
    naLiscie.sort();
    EXPECT_EQ(naLiscie, (QStringList{QStringLiteral("20250101_c.m4a"), QStringLiteral("Foto B.jpg"), QStringLiteral("e.wav"),
                                     QStringLiteral("sub/d.mp4"), QStringLiteral("wPlanie.jpg")}));

    // poppler lists every embedded file, paperclips included, and gives back the same bytes.
    const WynikProgramu lista = uruchom(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), QStringLiteral("-enc"),
                                                                      QStringLiteral("UTF-8"), *w.sciezka});
    ASSERT_EQ(lista.kod, 0) << lista.bledy.toStdString();
    const QStringList linie = QString::fromUtf8(lista.wyjscie).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linie.value(0), QStringLiteral("7 embedded files"));
    const QMap<QString, QString> zrodla{{QStringLiteral("20250101_a.jpg"), QStringLiteral("zalaczniki/20250101_a.jpg")},
                                        {QStringLiteral("20250101_c.m4a"), QStringLiteral("zalaczniki/20250101_c.m4a")},
                                        {QStringLiteral("Foto B.jpg"), QStringLiteral("zalaczniki/Foto B.jpg")},
                                        {QStringLiteral("e.wav"), QStringLiteral("foto/e.wav")},
                                        {QStringLiteral("plan.xlsx"), QStringLiteral("zalaczniki/plan.xlsx")},
                                        {QStringLiteral("sub/d.mp4"), QStringLiteral("zalaczniki/sub/d.mp4")},
                                        {QStringLiteral("wPlanie.jpg"), QStringLiteral("plany/stare/wPlanie.jpg")}};
    // Each pdfdetach -list line reads "N: name", and N is the index that -save takes.
    static const QRegularExpression wz(QStringLiteral("^(\\d+): (.*)$"));
    int sprawdzone = 0;
    for (const QString& l : linie.mid(1)) {
        const auto m = wz.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        // The same target is reused, each save replacing the last recovered file.
        const QString cel = wyjscie.path() + QStringLiteral("/odzyskany");
        ASSERT_EQ(uruchom(QStringLiteral("pdfdetach"), {QStringLiteral("-save"), m.captured(1), QStringLiteral("-o"), cel, *w.sciezka}).kod, 0);
        QFile odz(cel);
        ASSERT_TRUE(odz.open(QIODevice::ReadOnly));
        ASSERT_TRUE(zrodla.contains(m.captured(2))) << l.toStdString();
        // Every recovered file must match its source byte for byte, including wPlanie.jpg taken
        // from plany/stare.
        EXPECT_EQ(odz.readAll(), f.czytaj(zrodla.value(m.captured(2)))) << l.toStdString();
        ++sprawdzone;
    }
    EXPECT_EQ(sprawdzone, 7);

    // Built again: only the newest file stays; the plan's folder is as it was.
    o.czas = o.czas.addSecs(60);
    const WynikPdfZalaczniki drugi = zbudujPdfZZalacznikami(f.zalaczniki(), QStringLiteral("plan"), f.sciezka(QStringLiteral("wypalony.pdf")),
                                                            {}, o);
    ASSERT_TRUE(drugi.ok);
    EXPECT_EQ(QDir(wyjscie.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan_zalaczniki_2025-03-07_14-06.pdf")});
    auto po = f.sumy();
    po.remove(QStringLiteral("stary.pdf"));
    auto p2 = przed;
    // stary.pdf was written after the first snapshot, so it is dropped from both maps before
    // comparing.
    p2.remove(QStringLiteral("stary.pdf"));
    EXPECT_EQ(p2, po);
}

TEST_F(Zalaczniki, SufitOsadzaniaIBrakZrodla)
{
    // Sparse: huge on paper, nothing on the disk; skipped by its size before any reading.
    for (const auto& [nazwa, rozmiar] : {std::pair<const char*, qint64>{"a_duzy.mp4", 600LL << 20}, {"b_3gb.mov", 3LL << 30}}) {
        QFile duzy(f.zalaczniki() + u'/' + QString::fromUtf8(nazwa));
        ASSERT_TRUE(duzy.open(QIODevice::WriteOnly));
        ASSERT_TRUE(duzy.resize(rozmiar));
    }
    f.zapisz(QStringLiteral("zalaczniki/c_maly.jpg"), bajty(100, 'm'));
    // A plain array under any key is enough for the names to be read.
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), R"({"n":["a_duzy.mp4","b_3gb.mov","c_maly.jpg"]})");
    OpcjeZalacznikow o;
    o.folderWyjscia = wyjscie.path();
    const WynikPdfZalaczniki w = zbudujPdfZZalacznikami(f.zalaczniki(), QStringLiteral("plan"), f.sciezka(QStringLiteral("wypalony.pdf")), {}, o);
    ASSERT_TRUE(w.ok) << w.komunikat.toStdString();
    EXPECT_EQ(w.pominietych, 2);
    EXPECT_TRUE(w.osadzone.contains(QStringLiteral("c_maly.jpg")));
    // An output under 1 MiB shows neither large file's content went in.
    EXPECT_LT(w.bajtow, 1 << 20);

    // A missing plan PDF fails with this exact message.
    const WynikPdfZalaczniki brak = zbudujPdfZZalacznikami(f.zalaczniki(), QStringLiteral("plan"), f.sciezka(QStringLiteral("nie.pdf")), {}, o);
    EXPECT_FALSE(brak.ok);
    EXPECT_EQ(brak.komunikat, QStringLiteral("brak pliku planu"));
    f.zapisz(QStringLiteral("zepsuty.pdf"), "nie pdf");
    // A file that is not a PDF fails with some message and embeds nothing.
    const WynikPdfZalaczniki zepsuty = zbudujPdfZZalacznikami(f.zalaczniki(), QStringLiteral("plan"), f.sciezka(QStringLiteral("zepsuty.pdf")), {}, o);
    EXPECT_FALSE(zepsuty.ok);
    EXPECT_FALSE(zepsuty.komunikat.isEmpty());
    EXPECT_EQ(zepsuty.plikow, 0);
}
