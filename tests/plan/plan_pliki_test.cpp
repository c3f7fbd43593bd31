/*
 * Tests the plan's file handling: SHA-256 sums of files and bytes, and migration of older folder
 * layouts and cleanup of leftover temporaries when otworzDanePlanu opens a plan. It also covers
 * atomic whole-file writes, restoring the clean copy of the PDF, and checking and naming
 * attachments. Finally it tests how links from the PDF and folder paths are resolved. Each test
 * works in its own FolderPlanu and addresses files by paths relative to it, and kJsonNotatki
 * serves as the shared minimal plan.
 */
#include "app/plan/otwarcie.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"
#include "app/plan/pliki_robocze.h"

#include "plan_test_pomoc.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A minimal plan with one note whose text is "a". Tests replace that text or the 64 '0' characters
// of sha256_pdf when they need a variant.
const QByteArray kJsonNotatki =
    R"({"licznik":{"notatka":1,"rysunek":0,"kody":{}},"notatki":[{"id":1,"nr":1,"page":1,"x":1.0,"y":1.0,"text":"a"}],"sha256_pdf":")" +
    QByteArray(64, '0') + "\"}";

// Older layouts and what opening the plan leaves behind.
// The file's and the bytes' sums: the published test vectors, and files around and past the read
// buffer's size against QCryptographicHash.
TEST(PlanPliki, SumaSha256PlikuIBajtow)
{
    EXPECT_EQ(sha256Bajtow({}), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(sha256Tekstu(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    FolderPlanu f;
    // A missing file and an empty path both give nullopt rather than a sum.
    EXPECT_EQ(sha256Pliku(f.sciezka(QStringLiteral("nie_ma.pdf"))), std::nullopt);
    EXPECT_EQ(sha256Pliku(f.sciezka(QString())), std::nullopt);
    // Sizes are empty, one byte, one below 1 << 20, exactly 1 << 20, and three times that plus 17,
    // so the last read is short.
    for (qsizetype rozmiar : {0, 1, (1 << 20) - 1, 1 << 20, 3 * (1 << 20) + 17}) {
        QByteArray b(rozmiar, Qt::Uninitialized);
        for (qsizetype i = 0; i < rozmiar; ++i)
            b[i] = static_cast<char>((i * 2654435761u) >> 13);
        f.zapisz(QStringLiteral("plik.pdf"), b);
        // The reference is QCryptographicHash's lowercase hex, which both helpers must match.
        const QString oczekiwana = QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
        EXPECT_EQ(sha256Pliku(f.sciezka(QStringLiteral("plik.pdf"))), oczekiwana) << rozmiar;
        EXPECT_EQ(sha256Bajtow(b), oczekiwana) << rozmiar;
    }
}

// Each case lists the files before opening, the paths that must and must not exist afterwards, the
// note text to be read, and exact contents to check.
TEST(PlanPliki, MigracjaUkladuTabelaPrzypadkow)
{
    struct Przypadek {
        const char* nazwa;
        QList<QPair<QString, QByteArray>> przed;
        QStringList sa;       // files present afterwards
        QStringList nieMa;    // files gone afterwards
        QString czytany;      // content of the notes that must be read ("" none)
        QList<QPair<QString, QByteArray>> tresci = {};  // contents afterwards
    };
    // Differs from kJsonNotatki only in the note text "b", which shows which of two files was
    // read.
    const QByteArray inny = QByteArray(kJsonNotatki).replace("\"a\"", "\"b\"");
    // The cases, in order: a JSON beside the PDF moves into zalaczniki, along with the xlsx and
    // the base copy. With two JSON files nothing moves and the one in zalaczniki is read. The
    // oldest notes.json is read where it stands and a plan.json is created. The foto folder
    // becomes zalaczniki. A name already taken leaves its file in foto. The oldest photos are
    // copied without overwriting or removing anything.
    const Przypadek przypadki[] = {
        {"json obok pdf",
         {{"plan.json", kJsonNotatki}, {"plan.xlsx", "x"}, {"plan.pdf.base.pdf", "%PDF base"}},
         {"zalaczniki/plan.json", "zalaczniki/plan.xlsx", "zalaczniki/plan.base.pdf"},
         {"plan.json", "plan.xlsx", "plan.pdf.base.pdf"},
         "a"},
        {"oba pliki json: nic się nie przenosi",
         {{"plan.json", inny}, {"zalaczniki/plan.json", kJsonNotatki}},
         {"plan.json", "zalaczniki/plan.json"},
         {},
         "a",
         {{"plan.json", inny}}},
        {"najstarszy notes.json czytany w miejscu",
         {{"plan_notatki/notes.json", R"([{"id":1,"nr":1,"page":1,"x":1,"y":1,"text":"a"}])"}},
         {"plan_notatki/notes.json", "zalaczniki/plan.json"},
         {},
         "a"},
        {"foto przemianowane na zalaczniki",
         {{"foto/a.jpg", "1"}, {"foto/b.jpg", "2"}},
         {"zalaczniki/a.jpg", "zalaczniki/b.jpg"},
         {"foto"},
         ""},
        {"zajęta nazwa zostaje w foto",
         {{"foto/a.jpg", "stary"}, {"foto/c.jpg", "3"}, {"zalaczniki/a.jpg", "nowy"}},
         {"foto/a.jpg", "zalaczniki/a.jpg", "zalaczniki/c.jpg"},
         {"foto/c.jpg"},
         "",
         {{"foto/a.jpg", "stary"}, {"zalaczniki/a.jpg", "nowy"}, {"zalaczniki/c.jpg", "3"}}},
        {"najstarsze zdjęcia kopiowane",
         {{"plan_notatki/photos/p.jpg", "1"}, {"zalaczniki/q.jpg", "z"}, {"plan_notatki/photos/q.jpg", "2"}},
         {"zalaczniki/p.jpg", "plan_notatki/photos/p.jpg"},
         {},
         "",
         {{"zalaczniki/q.jpg", "z"}, {"zalaczniki/p.jpg", "1"}}},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        FolderPlanu f;
        // The plan PDF is created before the case's files, so opening has a plan to work on.
        f.pdfPlanu();
        for (const auto& [plik, tresc] : p.przed)
            f.zapisz(plik, tresc);
        const OtwartyPlan o = otworzDanePlanu(f.pdf());
        for (const QString& s : p.sa)
            EXPECT_TRUE(f.jest(s)) << s.toStdString();
        for (const QString& s : p.nieMa)
            EXPECT_FALSE(f.jest(s)) << s.toStdString();
        // An empty czytany means the case checks files only, not notes.
        if (!p.czytany.isEmpty()) {
            ASSERT_EQ(o.dane.notes.size(), 1);
            EXPECT_EQ(o.dane.notes[0].text, p.czytany);
        }
        for (const auto& [plik, tresc] : p.tresci)
            EXPECT_EQ(f.czytaj(plik), tresc) << plik.toStdString();
    }
}

TEST(PlanPliki, JsonObokPdfPrzeniesionyBezZmianTresci)
{
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz(QStringLiteral("plan.json"), kJsonNotatki);
    // planJsonFile must report the moved file, and its bytes must be unchanged.
    EXPECT_EQ(planJsonFile(f.pdf()), f.json());
    EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")), kJsonNotatki);
}

TEST(PlanPliki, ZapisAtomowyZastepujeCalyPlik)
{
    FolderPlanu f;
    f.zapisz(QStringLiteral("a.json"), "stary");
    zapiszJsonAtomowo(f.sciezka(QStringLiteral("a.json")), "{\"nowy\":1}");
    EXPECT_EQ(f.czytaj(QStringLiteral("a.json")), "{\"nowy\":1}");
    // No temporary file may remain after a successful write.
    EXPECT_TRUE(f.tymczasowe().isEmpty());
    QDir().mkpath(f.sciezka(QStringLiteral("folder.json")));
    // A target that is a folder, or whose parent folder is missing, must throw std::runtime_error.
    EXPECT_THROW(zapiszJsonAtomowo(f.sciezka(QStringLiteral("folder.json")), "x"), std::runtime_error);
    EXPECT_THROW(zapiszJsonAtomowo(f.sciezka(QStringLiteral("brak/x.json")), "x"), std::runtime_error);
}

TEST(PlanPliki, CzystaKopiaWracaTylkoGdyPlanMaZnacznik)
{
    struct Przypadek {
        const char* nazwa;
        QByteArray plan, kopia;
        bool przywrocony;
    };
    // The cases, in order: a plan with the marker and a clean copy is restored. A copy that also
    // has the marker is not restored. A plan without the marker is not restored. Upper case does
    // not count as the marker, so it is not restored either.
    const Przypadek przypadki[] = {
        {"plan ze znacznikiem, czysta kopia", "%PDF /Subj (kelvaro) %%EOF", "%PDF czysty %%EOF", true},
        {"kopia też ze znacznikiem", "%PDF kelvaro", "%PDF kelvaro kopia", false},
        {"plan bez znacznika", "%PDF inny", "%PDF czysty", false},
        {"wielkość liter ma znaczenie", "%PDF KELVARO", "%PDF czysty", false},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        FolderPlanu f;
        f.pdfPlanu(p.plan);
        f.zapisz(QStringLiteral("zalaczniki/plan.base.pdf"), p.kopia);
        f.zapisz(QStringLiteral("zalaczniki/plan.json"), kJsonNotatki);
        przywrocCzystyPlan(f.pdf());
        EXPECT_EQ(f.czytaj(QStringLiteral("plan.pdf")), p.przywrocony ? p.kopia : p.plan);
        // The plan JSON and the absence of temporaries are checked whether or not the PDF was
        // replaced.
        EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")), kJsonNotatki);
        EXPECT_TRUE(f.tymczasowe().isEmpty());
    }
}

// The clean copy of the older layout is restored at the first opening, so that neither the first
// nor the second opening takes the annotated PDF for another version of the plan.
TEST(PlanPliki, CzystaKopiaStaregoUkladuWracaPrzyPierwszymOtwarciu)
{
    FolderPlanu f;
    const QByteArray czysty = "%PDF-1.4 czysty %%EOF";
    f.pdfPlanu("%PDF-1.4 /Subj (kelvaro) %%EOF");
    f.zapisz(QStringLiteral("plan.pdf.base.pdf"), czysty);
    // The stored sum is set to the clean copy's sum, so once restored the PDF counts as unchanged.
    f.zapisz(QStringLiteral("plan.json"), QByteArray(kJsonNotatki).replace(QByteArray(64, '0'), sha256Tekstu(czysty).toLatin1()));
    // The second opening must find the same state, with nothing left for it to move or restore.
    for (int otwarcie = 1; otwarcie <= 2; ++otwarcie) {
        SCOPED_TRACE(otwarcie);
        const OtwartyPlan p = otworzDanePlanu(f.pdf());
        EXPECT_EQ(f.czytaj(QStringLiteral("plan.pdf")), czysty);
        EXPECT_EQ(p.sumaPliku, sha256Tekstu(czysty));
        EXPECT_FALSE(planPdfZmieniony(p.sumaPliku, p.sumaZapisana));
        EXPECT_FALSE(f.jest(QStringLiteral("plan.pdf.base.pdf")));
        EXPECT_TRUE(f.jest(QStringLiteral("zalaczniki/plan.base.pdf")));
        EXPECT_EQ(loadPlanNotes(f.pdf()).size(), 1);
    }
}

// Photos of the oldest layout are copied in when they are regular files with a plain name.
TEST(PlanPliki, StareZdjeciaKopiowaneBezDowiazan)
{
    FolderPlanu f;
    // obcy is a second folder outside the plan, standing for a target that a symlink could reach.
    FolderPlanu obcy;
    obcy.zapisz(QStringLiteral("tajne.jpg"), "sekret");
    f.pdfPlanu();
    f.zapisz(QStringLiteral("plan_notatki/notes.json"), "[]");
    f.zapisz(QStringLiteral("plan_notatki/photos/20200101_101010.jpg"), "zdjecie");
    // One link leads out of the plan and one to a photo inside it; neither may be copied, so the
    // count stays at 1.
    ASSERT_TRUE(QFile::link(obcy.sciezka(QStringLiteral("tajne.jpg")), f.sciezka(QStringLiteral("plan_notatki/photos/20200101_111111.jpg"))));
    ASSERT_TRUE(QFile::link(f.sciezka(QStringLiteral("plan_notatki/photos/20200101_101010.jpg")),
                            f.sciezka(QStringLiteral("plan_notatki/photos/wewnatrz.jpg"))));
    const OtwartyPlan p = otworzDanePlanu(f.pdf());
    EXPECT_EQ(p.skopiowaneZdjecia, 1);
    EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/20200101_101010.jpg")), "zdjecie");
    // exists() follows links while isSymLink() looks at the name itself, so together they show
    // nothing at all was created under that name.
    EXPECT_FALSE(QFileInfo(f.sciezka(QStringLiteral("zalaczniki/20200101_111111.jpg"))).exists());
    EXPECT_FALSE(QFileInfo(f.sciezka(QStringLiteral("zalaczniki/20200101_111111.jpg"))).isSymLink());
    EXPECT_FALSE(QFileInfo(f.sciezka(QStringLiteral("zalaczniki/wewnatrz.jpg"))).exists());
}

// Stored names are judged as text the same way on every system, so a plan written anywhere can
// never point a Windows computer at a drive, a share or a device.
TEST(PlanPliki, NazwaZalacznikaTabelaPrzypadkow)
{
    // Accepted are plain names, names with a leading dot, and device-like names that are not an
    // exact reserved name. Rejected are empty and dot names, either separator, drive, share and
    // device paths, and reserved names with or without an extension or trailing space. Also
    // rejected are stream colons, a trailing dot or space, wildcard and redirect characters, and
    // control characters.
    const std::pair<const char*, bool> przypadki[] = {
        {"20240305_141502.jpg", true}, {"zdj 1.jpg", true}, {"ąę.wav", true}, {".ukryty.jpg", true},
        {"com10.jpg", true}, {"console.jpg", true}, {"nula.jpg", true}, {"lpt.jpg", true},
        {"", false}, {".", false}, {"..", false}, {"../outside_secret.jpg", false}, {"../../outside_secret.jpg", false},
        {"/etc/passwd", false}, {"a/b.jpg", false}, {"a\\b.jpg", false}, {"..\\..\\x.jpg", false},
        {"C:\\Windows\\win.ini", false}, {"C:x.jpg", false}, {"c:", false},
        {"\\\\srv\\share\\x.jpg", false}, {"//srv/share/x.jpg", false},
        {"\\\\?\\C:\\x.jpg", false}, {"\\\\.\\PhysicalDrive0", false},
        {"CON", false}, {"con.jpg", false}, {"Nul.txt", false}, {"AUX", false}, {"prn.wav", false},
        {"COM1", false}, {"com9.jpg", false}, {"LPT1.mp4", false}, {"COM1 .jpg", false},
        {"CONIN$", false}, {"conout$.txt", false}, {"COM\xc2\xb9.jpg", false},
        {"x.jpg:strumien", false}, {"x.jpg.", false}, {"x.jpg ", false},
        {"a*.jpg", false}, {"a?.jpg", false}, {"a|b", false}, {"a<b", false}, {"a>b", false}, {"a\"b", false},
        {"a\tb.jpg", false}, {"a\nb.jpg", false},
    };
    for (const auto& [nazwa, dobra] : przypadki)
        EXPECT_EQ(nazwaZalacznikaBezpieczna(QString::fromUtf8(nazwa)), dobra) << nazwa;
    // An embedded NUL must be rejected, as it would cut the name short.
    EXPECT_FALSE(nazwaZalacznikaBezpieczna(QStringLiteral("a") + QChar(0) + QStringLiteral("b.jpg")));
    // 256 characters is refused and 255 accepted, so the limit is exactly 255.
    EXPECT_FALSE(nazwaZalacznikaBezpieczna(QString(256, u'a')));
    EXPECT_TRUE(nazwaZalacznikaBezpieczna(QString(255, u'a')));
}

TEST(PlikiRobocze, NazwyTymczasowePlikuCelu)
{
    // A temporary belongs to a target when it is the target plus ".tmp", or the target, one
    // non-empty dot-free segment and ".tmp". For example, "plan.pdf.base.pdf.tmp" is refused for
    // plan.pdf because "base.pdf" is two segments. An empty target matches nothing.
    const std::tuple<const char*, const char*, bool> przypadki[] = {
        {"plan.json.tmp", "plan.json", true},        {"plan.json.Ab12cD.tmp", "plan.json", true},
        {"plan.xlsx.x.tmp", "plan.xlsx", true},       {"plan.pdf.tmp", "plan.pdf", true},
        {"plan.json", "plan.json", false},            {"plan.json.backup", "plan.json", false},
        {"plan.json.a.b.tmp", "plan.json", false},    {"plan.pdf.base.pdf.tmp", "plan.pdf", false},
        {"plan2.json.tmp", "plan.json", false},       {"inny.json.tmp", "plan.json", false},
        {"plan.json..tmp", "plan.json", false},       {"plan.jsontmp", "plan.json", false},
        {"plan.json.tmp", "", false},                 {"plan.json.0123456789abcdef.tmp", "plan.json", true},
    };
    for (const auto& [plik, cel, tak] : przypadki)
        EXPECT_EQ(jestPlikiemRoboczym(QString::fromUtf8(plik), QString::fromUtf8(cel)), tak) << plik << " / " << cel;
}

// Opening a plan removes what killed writers of this plan left, once it is a minute old and
// nobody holds it; everything else stays.
TEST(PlikiRobocze, OtwarcieUsuwaStarePozostalosciPlanu)
{
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), kJsonNotatki);
    // Two minutes back, so these files are older than the one-minute threshold.
    const QDateTime dawno = QDateTime::currentDateTime().addSecs(-120);
    // An ASSERT inside the lambda returns only from the lambda, but it still fails the test.
    auto postarz = [&](const QString& wzgledna) {
        QFile p(f.sciezka(wzgledna));
        ASSERT_TRUE(p.open(QIODevice::ReadWrite));
        ASSERT_TRUE(p.setFileTime(dawno, QFileDevice::FileModificationTime));
    };
    // stare are temporaries of plan files, and of ustawienia-projektu.json, that must be removed.
    // zostaja belong to other targets, are not .tmp files, or have a two-segment middle, and must
    // stay.
    const QStringList stare = {"zalaczniki/plan.json.tmp", "zalaczniki/plan.json.k3Xq9a.tmp",
                               "zalaczniki/plan.xlsx.Qw12er.tmp", "plan.pdf.tmp",
                               "zalaczniki/ustawienia-projektu.json.tmp"};
    const QStringList zostaja = {"zalaczniki/inny.json.tmp", "zalaczniki/plan.json.backup", "zalaczniki/notatka.tmp",
                                 "zalaczniki/20240101_101010.jpg", "plan.pdf.base.pdf.tmp"};
    for (const QString& p : stare + zostaja) {
        f.zapisz(p, "x");
        postarz(p);
    }
    // A fresh temporary stays because it is under a minute old.
    f.zapisz(QStringLiteral("zalaczniki/plan.json.swiezy.tmp"), "x");
    f.zapisz(QStringLiteral("zalaczniki/plan.xlsx.wtoku.tmp"), "x");
    postarz(QStringLiteral("zalaczniki/plan.xlsx.wtoku.tmp"));
    {
        QFile wToku(f.sciezka(QStringLiteral("zalaczniki/plan.xlsx.wtoku.tmp")));
        ASSERT_TRUE(wToku.open(QIODevice::ReadWrite));
        // Held by zajmijPlikRoboczy, this file must survive the opening despite its age.
        zajmijPlikRoboczy(wToku);
        ASSERT_TRUE(plikRoboczyWUzyciu(wToku.fileName()));
        const OtwartyPlan o = otworzDanePlanu(f.pdf());
        EXPECT_EQ(o.dane.notes.size(), 1);
        for (const QString& p : stare)
            EXPECT_FALSE(f.jest(p)) << p.toStdString();
        for (const QString& p : zostaja)
            EXPECT_TRUE(f.jest(p)) << p.toStdString();
        EXPECT_TRUE(f.jest(QStringLiteral("zalaczniki/plan.json.swiezy.tmp")));
        EXPECT_TRUE(f.jest(QStringLiteral("zalaczniki/plan.xlsx.wtoku.tmp")));
    }
    // Its writer gone, the old one goes at the next opening.
    EXPECT_FALSE(plikRoboczyWUzyciu(f.sciezka(QStringLiteral("zalaczniki/plan.xlsx.wtoku.tmp"))));
    otworzDanePlanu(f.pdf());
    EXPECT_FALSE(f.jest(QStringLiteral("zalaczniki/plan.xlsx.wtoku.tmp")));
}

// A whole-file write still in progress keeps its temporary file at an opening, however old it
// looks, as long as its writer lives; once written, nothing of it is left.
TEST(PlikiRobocze, ZapisWTokuZachowujeSwojPlikPrzyOtwarciu)
{
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), kJsonNotatki);
    auto tymczasowe = [&] {
        return QDir(f.sciezka(QStringLiteral("zalaczniki")))
            .entryList({QStringLiteral("plan.xlsx.*.tmp")}, QDir::Files | QDir::Hidden);
    };
    {
        // ZapisAtomowy writes into a temporary named after the target with 16 hex digits, until
        // zakoncz replaces the target.
        ZapisAtomowy zapis(f.sciezka(QStringLiteral("zalaczniki/plan.xlsx")));
        zapis.dopisz("PK");
        const QStringList w = tymczasowe();
        ASSERT_EQ(w.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^plan\\.xlsx\\.[0-9a-f]{16}\\.tmp$")).match(w[0]).hasMatch())
            << w[0].toStdString();
        QFile p(f.sciezka(QStringLiteral("zalaczniki/") + w[0]));
        ASSERT_TRUE(p.open(QIODevice::ReadWrite));
        // The temporary is aged ten minutes so that only its living writer protects it.
        ASSERT_TRUE(p.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
        p.close();
        otworzDanePlanu(f.pdf());
        // The opening must leave exactly the same temporaries.
        EXPECT_EQ(tymczasowe(), w);
        zapis.zakoncz();
    }
    EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.xlsx")), QByteArray("PK"));
    EXPECT_TRUE(tymczasowe().isEmpty());
}

TEST(PlanPliki, ZnacznikSzukanyTylkoWPierwszychCzterechMilionachBajtow)
{
    FolderPlanu f;
    // In a.pdf the marker begins at byte 4,000,000, just past the searched range, so the PDF still
    // looks untouched.
    QByteArray duzy(4'000'000, 'x');
    f.zapisz(QStringLiteral("a.pdf"), duzy + "kelvaro");
    EXPECT_TRUE(pdfLooksUntouched(f.sciezka(QStringLiteral("a.pdf"))));
    duzy[3'999'993] = 'k';
    // In b.pdf the marker fills bytes 3,999,993 to 3,999,999, wholly inside the range, so it is
    // found.
    f.zapisz(QStringLiteral("b.pdf"), duzy.left(3'999'993) + "kelvaro");
    EXPECT_FALSE(pdfLooksUntouched(f.sciezka(QStringLiteral("b.pdf"))));
    // A missing file or an empty path never counts as untouched.
    EXPECT_FALSE(pdfLooksUntouched(f.sciezka(QStringLiteral("brak.pdf"))));
    EXPECT_FALSE(pdfLooksUntouched(f.sciezka(QString())));
}

TEST(PlanPliki, NazwyZalacznikowBezKolizji)
{
    FolderPlanu f;
    const QDateTime czas(QDate(2025, 1, 2), QTime(3, 4, 5));
    // The stamp format is year, month, day, underscore, hour, minute, second.
    EXPECT_EQ(photoStamp(czas), QStringLiteral("20250102_030405"));
    const QString folder = f.sciezka(QStringLiteral("zalaczniki"));
    QDir().mkpath(folder);
    const QString pierwsza = nazwaZalacznika(folder, czas, QStringLiteral(".jpg"));
    EXPECT_EQ(pierwsza, QStringLiteral("20250102_030405.jpg"));
    f.zapisz(QStringLiteral("zalaczniki/") + pierwsza, "1");
    // While a name is taken, the suffix _2, then _3, is added before the extension.
    EXPECT_EQ(nazwaZalacznika(folder, czas, QStringLiteral(".jpg")), QStringLiteral("20250102_030405_2.jpg"));
    f.zapisz(QStringLiteral("zalaczniki/20250102_030405_2.jpg"), "2");
    EXPECT_EQ(nazwaZalacznika(folder, czas, QStringLiteral(".jpg")), QStringLiteral("20250102_030405_3.jpg"));
    // Collisions are judged per extension, so .wav still gets the plain stamp.
    EXPECT_EQ(nazwaZalacznika(folder, czas, QStringLiteral(".wav")), QStringLiteral("20250102_030405.wav"));
    // The source's extension is lowercased; the default is used only when the source has none.
    EXPECT_EQ(rozszerzenieZalacznika(QStringLiteral("/x/IMG.JPEG"), QStringLiteral(".jpg")), QStringLiteral(".jpeg"));
    EXPECT_EQ(rozszerzenieZalacznika(QStringLiteral("/x/film"), QStringLiteral(".mp4")), QStringLiteral(".mp4"));
}

TEST(PlanPliki, SciezkiWzgledneZalacznikow)
{
    // Non-ASCII letters and spaces are percent-encoded as UTF-8, while the characters in the
    // second case stay literal.
    EXPECT_EQ(zalacznikUri(QStringLiteral("zdjęcie 1.jpg")), QStringLiteral("zalaczniki/zdj%C4%99cie%201.jpg"));
    EXPECT_EQ(zalacznikUri(QStringLiteral("a(1)!~*'.jpg")), QStringLiteral("zalaczniki/a(1)!~*'.jpg"));
    EXPECT_EQ(zalacznikRelPath(QStringLiteral("../"), QStringLiteral("a.jpg")), QStringLiteral("../zalaczniki/a.jpg"));
    // The attachment goes into zalaczniki beside the PDF's cloud path; for a PDF at the root, into
    // zalaczniki alone.
    EXPECT_EQ(zalacznikPlanuWChmurze(QStringLiteral("bud/A/plan.pdf"), QStringLiteral("plan.json")),
              QStringLiteral("bud/A/zalaczniki/plan.json"));
    EXPECT_EQ(zalacznikPlanuWChmurze(QStringLiteral("plan.pdf"), QStringLiteral("plan.json")),
              QStringLiteral("zalaczniki/plan.json"));
}

TEST(PlanPliki, LinkZPdfRozwiazywanyTylkoWewnatrzFolderuPlanu)
{
    FolderPlanu f;
    f.zapisz(QStringLiteral("zalaczniki/20250101_101010.jpg"), "jpg");
    f.zapisz(QStringLiteral("inne/dok.pdf"), "pdf");
    f.zapisz(QStringLiteral("zalaczniki/zdj 1.jpg"), "jpg");
    FolderPlanu obcy;
    obcy.zapisz(QStringLiteral("tajne.txt"), "sekret");
    // Drops the last character of sciezka(QString()) to get the plan folder's path.
    const QString plan = f.sciezka(QString()).chopped(1);
    const QString zal = f.sciezka(QStringLiteral("zalaczniki"));
    // A path relative to the plan folder that climbs out into obcy.
    const QString doObcego = QDir(plan).relativeFilePath(obcy.sciezka(QStringLiteral("tajne.txt")));
    struct Przypadek {
        QString link;
        QString wynik;  // relative to the plan folder; "" none
    };
    // Links resolve inside the plan folder, falling back to the bare file name in zalaczniki. So
    // do file URLs, including a Windows drive path, and "//srv/share/...". Refused are missing
    // files, folders, "..", any path or URL leading into obcy (also percent-encoded), bad escapes,
    // a drive path that is not a URL, backslash share paths, reserved names, streams and an
    // encoded backslash.
    const Przypadek przypadki[] = {
        {"file:///zalaczniki/20250101_101010.jpg", "zalaczniki/20250101_101010.jpg"},
        {"zalaczniki/20250101_101010.jpg", "zalaczniki/20250101_101010.jpg"},
        {"./cokolwiek/20250101_101010.jpg", "zalaczniki/20250101_101010.jpg"},
        {"zalaczniki/zdj%201.jpg", "zalaczniki/zdj 1.jpg"},
        {"inne/dok.pdf", "inne/dok.pdf"},
        {"/inne/dok.pdf", "inne/dok.pdf"},
        {"zalaczniki/brak.jpg", ""},
        {"", ""},
        {"zalaczniki/", ""},
        {"zalaczniki/..", ""},
        {doObcego, ""},
        {"inne/../../" + doObcego, ""},
        {obcy.sciezka(QStringLiteral("tajne.txt")), ""},
        {"file://" + obcy.sciezka(QStringLiteral("tajne.txt")), ""},
        {"zalaczniki/%2E%2E%2F" + doObcego, ""},
        {"zle%zz", ""},
        {"file:///C:/Users/x/plan/zalaczniki/20250101_101010.jpg", "zalaczniki/20250101_101010.jpg"},
        {"C:/inne/dok.pdf", ""},
        {"\\\\srv\\share\\20250101_101010.jpg", ""},
        {"//srv/share/20250101_101010.jpg", "zalaczniki/20250101_101010.jpg"},
        {"\\\\?\\C:\\20250101_101010.jpg", ""},
        {"zalaczniki/CON", ""},
        {"nul/inne/dok.pdf", ""},
        {"inne/dok.pdf:strumien", ""},
        {"zalaczniki%5C20250101_101010.jpg", ""},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.link.toStdString());
        const auto wynik = rozwiazZalacznikPlanu(p.link, plan, zal);
        if (p.wynik.isEmpty())
            EXPECT_FALSE(wynik) << wynik.value_or(QString()).toStdString();
        else
            EXPECT_EQ(wynik, QDir::cleanPath(f.sciezka(p.wynik)));
    }
}

TEST(PlanPliki, SciezkaFolderuPlanu)
{
    // With a cloud path, the result is the trimmed drive name joined to the cloud folder. For a
    // cloud path at the root it is the drive name alone; without a drive name it is the local
    // folder; without any input it is empty.
    EXPECT_EQ(planFolderPath(QStringLiteral("bud/A/plan.pdf"), QStringLiteral("/l/p.pdf"), QStringLiteral(" Dysk ")),
              QStringLiteral("Dysk/bud/A"));
    EXPECT_EQ(planFolderPath(QStringLiteral("plan.pdf"), QStringLiteral("/l/p.pdf"), QStringLiteral("Dysk")),
              QStringLiteral("Dysk"));
    EXPECT_EQ(planFolderPath(QStringLiteral("/plan.pdf"), QStringLiteral("/l/p.pdf"), std::nullopt), QStringLiteral("/l"));
    EXPECT_EQ(planFolderPath(std::nullopt, QStringLiteral("/l/m/p.pdf"), QStringLiteral("Dysk")), QStringLiteral("/l/m"));
    EXPECT_EQ(planFolderPath(std::nullopt, QString(), std::nullopt), QString());
}

} // namespace
