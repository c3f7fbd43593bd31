#include "app/plan/otwarcie.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"

#include "plan_test_pomoc.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QByteArray kJsonNotatki =
    R"({"licznik":{"notatka":1,"rysunek":0,"kody":{}},"notatki":[{"id":1,"nr":1,"page":1,"x":1.0,"y":1.0,"text":"a"}],"sha256_pdf":")" +
    QByteArray(64, '0') + "\"}";

// Older layouts and what opening the plan leaves behind.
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
    const QByteArray inny = QByteArray(kJsonNotatki).replace("\"a\"", "\"b\"");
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
        f.pdfPlanu();
        for (const auto& [plik, tresc] : p.przed)
            f.zapisz(plik, tresc);
        const OtwartyPlan o = otworzDanePlanu(f.pdf());
        for (const QString& s : p.sa)
            EXPECT_TRUE(f.jest(s)) << s.toStdString();
        for (const QString& s : p.nieMa)
            EXPECT_FALSE(f.jest(s)) << s.toStdString();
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
    EXPECT_EQ(planJsonFile(f.pdf()), f.json());
    EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")), kJsonNotatki);
}

TEST(PlanPliki, ZapisAtomowyZastepujeCalyPlik)
{
    FolderPlanu f;
    f.zapisz(QStringLiteral("a.json"), "stary");
    zapiszJsonAtomowo(f.sciezka(QStringLiteral("a.json")), "{\"nowy\":1}");
    EXPECT_EQ(f.czytaj(QStringLiteral("a.json")), "{\"nowy\":1}");
    EXPECT_TRUE(f.tymczasowe().isEmpty());
    QDir().mkpath(f.sciezka(QStringLiteral("folder.json")));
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
        EXPECT_EQ(f.czytaj(QStringLiteral("zalaczniki/plan.json")), kJsonNotatki);
        EXPECT_TRUE(f.tymczasowe().isEmpty());
    }
}

TEST(PlanPliki, ZnacznikSzukanyTylkoWPierwszychCzterechMilionachBajtow)
{
    FolderPlanu f;
    QByteArray duzy(4'000'000, 'x');
    f.zapisz(QStringLiteral("a.pdf"), duzy + "kelvaro");
    EXPECT_TRUE(pdfLooksUntouched(f.sciezka(QStringLiteral("a.pdf"))));
    duzy[3'999'993] = 'k';
    f.zapisz(QStringLiteral("b.pdf"), duzy.left(3'999'993) + "kelvaro");
    EXPECT_FALSE(pdfLooksUntouched(f.sciezka(QStringLiteral("b.pdf"))));
    EXPECT_FALSE(pdfLooksUntouched(f.sciezka(QStringLiteral("brak.pdf"))));
    EXPECT_FALSE(pdfLooksUntouched(f.sciezka(QString())));
}

TEST(PlanPliki, NazwyZalacznikowBezKolizji)
{
    FolderPlanu f;
    const QDateTime czas(QDate(2025, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(photoStamp(czas), QStringLiteral("20250102_030405"));
    const QString folder = f.sciezka(QStringLiteral("zalaczniki"));
    QDir().mkpath(folder);
    const QString pierwsza = nazwaZalacznika(folder, czas, QStringLiteral(".jpg"));
    EXPECT_EQ(pierwsza, QStringLiteral("20250102_030405.jpg"));
    f.zapisz(QStringLiteral("zalaczniki/") + pierwsza, "1");
    EXPECT_EQ(nazwaZalacznika(folder, czas, QStringLiteral(".jpg")), QStringLiteral("20250102_030405_2.jpg"));
    f.zapisz(QStringLiteral("zalaczniki/20250102_030405_2.jpg"), "2");
    EXPECT_EQ(nazwaZalacznika(folder, czas, QStringLiteral(".jpg")), QStringLiteral("20250102_030405_3.jpg"));
    EXPECT_EQ(nazwaZalacznika(folder, czas, QStringLiteral(".wav")), QStringLiteral("20250102_030405.wav"));
    EXPECT_EQ(rozszerzenieZalacznika(QStringLiteral("/x/IMG.JPEG"), QStringLiteral(".jpg")), QStringLiteral(".jpeg"));
    EXPECT_EQ(rozszerzenieZalacznika(QStringLiteral("/x/film"), QStringLiteral(".mp4")), QStringLiteral(".mp4"));
}

TEST(PlanPliki, SciezkiWzgledneZalacznikow)
{
    EXPECT_EQ(zalacznikUri(QStringLiteral("zdjęcie 1.jpg")), QStringLiteral("zalaczniki/zdj%C4%99cie%201.jpg"));
    EXPECT_EQ(zalacznikUri(QStringLiteral("a(1)!~*'.jpg")), QStringLiteral("zalaczniki/a(1)!~*'.jpg"));
    EXPECT_EQ(zalacznikRelPath(QStringLiteral("../"), QStringLiteral("a.jpg")), QStringLiteral("../zalaczniki/a.jpg"));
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
    const QString plan = f.sciezka(QString()).chopped(1);
    const QString zal = f.sciezka(QStringLiteral("zalaczniki"));
    const QString doObcego = QDir(plan).relativeFilePath(obcy.sciezka(QStringLiteral("tajne.txt")));
    struct Przypadek {
        QString link;
        QString wynik;  // relative to the plan folder; "" none
    };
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
    EXPECT_EQ(planFolderPath(QStringLiteral("bud/A/plan.pdf"), QStringLiteral("/l/p.pdf"), QStringLiteral(" Dysk ")),
              QStringLiteral("Dysk/bud/A"));
    EXPECT_EQ(planFolderPath(QStringLiteral("plan.pdf"), QStringLiteral("/l/p.pdf"), QStringLiteral("Dysk")),
              QStringLiteral("Dysk"));
    EXPECT_EQ(planFolderPath(QStringLiteral("/plan.pdf"), QStringLiteral("/l/p.pdf"), std::nullopt), QStringLiteral("/l"));
    EXPECT_EQ(planFolderPath(std::nullopt, QStringLiteral("/l/m/p.pdf"), QStringLiteral("Dysk")), QStringLiteral("/l/m"));
    EXPECT_EQ(planFolderPath(std::nullopt, QString(), std::nullopt), QString());
}

} // namespace
