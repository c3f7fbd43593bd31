// `Kelvaro import-rooms` end to end: drawings written by QPdfWriter and qpdf, the sample plan,
// the scale rule, and every file of the real PDF corpus.
#include "app/drawing/komenda_import.h"

#include "app/plan/plan_json.h"
#include "rysunek_obcy.h"
#include "tests/support/korpus_pdf.h"
#include "tests/support/qt_gui_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace kelvaro::drawing::testy;

namespace {

struct Wynik {
    int kod;
    QString wyjscie;
    QString bledy;
    QJsonObject json() const { return QJsonDocument::fromJson(wyjscie.toUtf8()).object(); }
};

Wynik importRooms(const QStringList& argumenty)
{
    ensureQtGuiApp(); // the plan session's timers want an application object, as the program has
    QString out, err;
    QTextStream o(&out), e(&err);
    const int kod = komendaImportRooms().uruchom(argumenty, o, e);
    o.flush();
    e.flush();
    return {kod, out, err};
}

QString zapisz(const QString& sciezka, const QByteArray& dane)
{
    QFile f(sciezka);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dane);
    return sciezka;
}

QByteArray rysunek(const OpcjeRysunkuObcego& o)
{
    ensureQtGuiApp();
    return rysunekObcy(o);
}

const QString kTabelka = QStringLiteral("tabelka 1:50");
const QString kPodzialka = QStringLiteral("podziałka 5 m na __xref_00");

struct Zapis {
    const char* nazwa;
    OpcjeRysunkuObcego opcje;
    QString zrodloSkali;
};

class ObcyZapis : public ::testing::TestWithParam<Zapis> {};

TEST_P(ObcyZapis, pomieszczeniaPolaIZrodloSkali)
{
    QTemporaryDir dir;
    const QString plik = zapisz(dir.filePath(QStringLiteral("rzut.pdf")), rysunek(GetParam().opcje));
    // A structurally sound file by qpdf's own check.
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), plik});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();

    const Wynik w = importRooms({plik, QStringLiteral("--dry-run"), QStringLiteral("--json")});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const QJsonObject j = w.json();
    // Qt's font maps its space glyph to a tab: compare with white space folded.
    EXPECT_EQ(j.value("skala").toObject().value("zrodlo").toString().simplified(), GetParam().zrodloSkali);
    EXPECT_EQ(j.value("skala").toObject().value("mianownik").toInt(), 50);
    const QJsonArray p = j.value("pomieszczenia").toArray();
    ASSERT_EQ(p.size(), 3) << w.wyjscie.toStdString();
    // Natural order of the numbers: 0.01, 0.02, 0.10.
    const std::vector<PokojObcy>& pokoje = pokojeObce();
    const std::size_t kolejnosc[] = {2, 1, 0};
    for (qsizetype i = 0; i < p.size(); ++i) {
        const PokojObcy& oczekiwany = pokoje[kolejnosc[i]];
        const QJsonObject r = p[i].toObject();
        EXPECT_EQ(r.value("oznaczenie").toString(), oczekiwany.numer + QLatin1Char(' ') + oczekiwany.nazwa);
        EXPECT_NEAR(r.value("pole_m2").toDouble(), oczekiwany.poleM2, oczekiwany.poleM2 * 0.005);
        EXPECT_EQ(r.value("wierzcholki").toInt(), static_cast<int>(oczekiwany.metry.size() / 2));
        EXPECT_EQ(r.value("rgb").toInt(), 0x7E57C2); // Hp 0,85
        EXPECT_EQ(r.value("parametry").toObject().value("Hp").toString(), QStringLiteral("0,85"));
    }
    EXPECT_EQ(j.value("warstwa_obrysu").toString(), QStringLiteral("el__arch_pomieszczenia_obszar"));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("zalaczniki"))).exists()) << "a dry run writes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Pisarze, ObcyZapis,
    ::testing::Values(Zapis{"bezStrumieniObiektow", {false, false, true, 50}, kPodzialka},
                      Zapis{"zeStrumieniamiObiektow", {true, false, true, 50}, kPodzialka},
                      Zapis{"objBezOdstepu", {false, true, false, 50}, kTabelka},
                      Zapis{"strumienieIObjBezOdstepu", {true, true, false, 50}, kTabelka}),
    [](const auto& i) { return std::string(i.param.nazwa); });

// ---- into the plan ----

struct RegulaSkali {
    const char* nazwa;
    std::optional<double> przed;
    bool uzyjRysunku;
    std::optional<double> po;
};

class SkalaPlanu : public ::testing::TestWithParam<RegulaSkali> {};

TEST_P(SkalaPlanu, brana_tylkoPrzyImporcie)
{
    QTemporaryDir dir;
    const QString plan = zapisz(dir.filePath(QStringLiteral("plan.pdf")), rysunek({}));
    const RegulaSkali& r = GetParam();
    if (r.przed)
        savePlanJson(plan, {}, {}, 0, 0, std::nullopt, {}, {}, 0, OpcjeZapisuPlanu{{}, {}, r.przed});
    QStringList argumenty{plan};
    if (r.uzyjRysunku)
        argumenty << QStringLiteral("--use-drawing-scale");
    // A dry run changes nothing, whatever it is asked.
    ASSERT_EQ(importRooms(argumenty + QStringList{QStringLiteral("--dry-run")}).kod, 0);
    EXPECT_EQ(loadPlanSkalaPtNaMetr(plan), r.przed);
    const Wynik w = importRooms(argumenty);
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const auto po = loadPlanSkalaPtNaMetr(plan);
    ASSERT_EQ(po.has_value(), r.po.has_value());
    if (po) {
        EXPECT_NEAR(*po, *r.po, 1e-9);
    }
    EXPECT_EQ(loadPlanPomieszczenia(plan).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Reguly, SkalaPlanu,
    ::testing::Values(RegulaSkali{"planBezSkaliBierzeRysunku", std::nullopt, false, 2834.645 / 50},
                      RegulaSkali{"recznaSkalaZostaje", 30.0, false, 30.0},
                      RegulaSkali{"recznaSkalaZastapionaNaZyczenie", 30.0, true, 2834.645 / 50},
                      RegulaSkali{"bliskaSkalaZostaje", 56.4, true, 56.4}),
    [](const auto& i) { return std::string(i.param.nazwa); });

TEST(ImportRooms, zInnegoRysunkuIdyDalejOdLicznika)
{
    QTemporaryDir dir;
    const QString plan = zapisz(dir.filePath(QStringLiteral("plan.pdf")), "%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n");
    const QString rys = zapisz(dir.filePath(QStringLiteral("rysunek.pdf")), rysunek({true, true, true, 50}));
    Wynik w = importRooms({plan, QStringLiteral("--from"), rys});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_TRUE(w.wyjscie.contains(QStringLiteral("Zaimportowano 3 obrysy z „rysunek.pdf”"))) << w.wyjscie.toStdString();
    w = importRooms({plan, QStringLiteral("--from"), rys, QStringLiteral("--json")});
    ASSERT_EQ(w.kod, 0);
    EXPECT_TRUE(w.json().value("zapisano").toBool());
    const auto pokoje = loadPlanPomieszczenia(plan);
    ASSERT_EQ(pokoje.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pokoje[i].id, i + 1);
    EXPECT_EQ(pokoje[3].oznaczenie, QStringLiteral("0.01 Hol"));
    EXPECT_EQ(loadPlanPomieszczenieSeq(plan), 6);
    // Rooms imported from the same drawing again are counted on the summary.
    w = importRooms({plan, QStringLiteral("--from"), rys, QStringLiteral("--dry-run")});
    EXPECT_TRUE(w.wyjscie.contains(QStringLiteral("Obrysy: 3 · razem 48.50 m² · na tej stronie jest już 6")))
        << w.wyjscie.toStdString();
}

TEST(ImportRooms, bledneArgumentyIPliki)
{
    QTemporaryDir dir;
    EXPECT_EQ(importRooms({}).kod, 2);
    EXPECT_EQ(importRooms({QStringLiteral("a.pdf"), QStringLiteral("--outline-layer")}).kod, 2);
    EXPECT_EQ(importRooms({QStringLiteral("a.pdf"), QStringLiteral("--bez-sensu")}).kod, 2);
    EXPECT_EQ(importRooms({dir.filePath(QStringLiteral("brak.pdf"))}).kod, 1);
    const QString tekst = zapisz(dir.filePath(QStringLiteral("tekst.pdf")), "to nie jest pdf");
    // Text under a .pdf name is refused by its header before anything is read, a trial run too.
    for (const bool proba : {true, false}) {
        const Wynik w = importRooms(proba ? QStringList{tekst, QStringLiteral("--dry-run")} : QStringList{tekst});
        EXPECT_EQ(w.kod, 1) << proba;
        EXPECT_TRUE(w.bledy.contains(QStringLiteral("To nie jest plik PDF (brak nagłówka %PDF-): ") + tekst))
            << w.bledy.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("zalaczniki/tekst.json"))));
    // A chosen layer the drawing lacks.
    const QString rys = zapisz(dir.filePath(QStringLiteral("r.pdf")), rysunek({}));
    Wynik w = importRooms({rys, QStringLiteral("--dry-run"), QStringLiteral("--outline-layer"), QStringLiteral("Brak")});
    EXPECT_TRUE(w.wyjscie.contains(
        QStringLiteral("! Wybranej warstwy obrysu „Brak” nie ma w tym PDF-ie — wybierz inną warstwę")));
    // Outlines taken from a layer chosen by hand: the labels' layer holds no figure.
    w = importRooms({rys, QStringLiteral("--dry-run"), QStringLiteral("--outline-layer"),
                     QStringLiteral("el__arch_pomieszczenia_parametry")});
    EXPECT_TRUE(w.wyjscie.contains(
        QStringLiteral("! Na warstwie obrysów nie ma zamkniętych figur — brak czego importować")))
        << w.wyjscie.toStdString();
}

// ---- the sample plan ----

TEST(ImportRooms, planPrzykladowyDziesiecPomieszczen)
{
    QTemporaryDir dir;
    const QString zrodlo = QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec/");
    const QString plan = dir.filePath(QStringLiteral("Rzut parteru.pdf"));
    ASSERT_TRUE(QFile::copy(zrodlo + QStringLiteral("Rzut parteru.pdf"), plan));
    QDir().mkpath(dir.filePath(QStringLiteral("zalaczniki")));
    ASSERT_TRUE(QFile::copy(zrodlo + QStringLiteral("zalaczniki/Rzut parteru.json"),
                            dir.filePath(QStringLiteral("zalaczniki/Rzut parteru.json"))));
    QFile wymiana(zrodlo + QStringLiteral("Rzut parteru_pomieszczenia.json"));
    ASSERT_TRUE(wymiana.open(QIODevice::ReadOnly));
    const QJsonArray oczekiwane = QJsonDocument::fromJson(wymiana.readAll()).object().value("pomieszczenia").toArray();
    ASSERT_EQ(oczekiwane.size(), 10);

    const Wynik w = importRooms({plan, QStringLiteral("--json")});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const QJsonObject j = w.json();
    EXPECT_EQ(j.value("skala").toObject().value("mianownik").toInt(), 100);
    const QJsonArray p = j.value("pomieszczenia").toArray();
    ASSERT_EQ(p.size(), 10);
    const auto plik = loadPlanPomieszczenia(plan);
    ASSERT_EQ(plik.size(), 12); // the two the plan had, then the ten imported
    for (int i = 0; i < 10; ++i) {
        const QJsonObject r = p[i].toObject(), e = oczekiwane[i].toObject();
        SCOPED_TRACE(e.value("oznaczenie").toString().toStdString());
        EXPECT_EQ(r.value("oznaczenie").toString(), e.value("oznaczenie").toString());
        EXPECT_EQ(r.value("parametry").toObject(), e.value("parametry").toObject());
        EXPECT_EQ(r.value("rgb").toInt(), e.value("rgb").toInt());
        // The area read from the outline agrees with the label's area text.
        const double zEtykiety =
            e.value("parametry").toObject().value("Powierzchnia").toString().section(' ', 0, 0).replace(',', '.').toDouble();
        EXPECT_NEAR(r.value("pole_m2").toDouble(), zEtykiety, zEtykiety * 0.005);
        const Pomieszczenie& zapisane = plik[2 + i];
        EXPECT_EQ(zapisane.id, 3 + i);
        EXPECT_EQ(zapisane.oznaczenie, e.value("oznaczenie").toString());
        const QJsonArray pts = e.value("pts").toArray();
        ASSERT_EQ(zapisane.pts.size(), static_cast<std::size_t>(pts.size()));
        for (qsizetype k = 0; k < pts.size(); ++k)
            EXPECT_NEAR(zapisane.pts[static_cast<std::size_t>(k)], pts[k].toDouble(), 0.01);
    }
    // The plan's own 1:100 scale equals the drawing's: kept.
    EXPECT_NEAR(*loadPlanSkalaPtNaMetr(plan), 28.3465, 1e-3);
}

// ---- the corpus ----

TEST(ImportRooms, kazdyPlikKorpusuPrzechodziProbe)
{
    const QStringList pliki = plikiKorpusuPdf();
    if (pliki.isEmpty())
        GTEST_SKIP() << "brak korpusu";
    int zPomieszczeniami = 0;
    for (const QString& plik : pliki) {
        SCOPED_TRACE(plik.toStdString());
        const Wynik w = importRooms({plik, QStringLiteral("--dry-run"), QStringLiteral("--json")});
        QFile f(plik);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bajty = f.readAll();
        // A file that is no PDF by its first kilobyte, or an encrypted one, is refused with the reason.
        const char* powod = !bajty.left(1024).contains("%PDF-") ? "To nie jest plik PDF"
                            : bajty.contains("/Encrypt")          ? "Plik PDF jest zaszyfrowany"
                                                                  : nullptr;
        if (powod) {
            EXPECT_EQ(w.kod, 1);
            EXPECT_TRUE(w.bledy.contains(QString::fromUtf8(powod))) << w.bledy.toStdString();
            continue;
        }
        EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
        const QJsonObject j = w.json();
        EXPECT_FALSE(j.isEmpty());
        if (j.value("pomieszczenia").toArray().isEmpty()) {
            EXPECT_FALSE(j.value("komunikaty").toArray().isEmpty()) << "nothing to import says why";
        } else {
            ++zPomieszczeniami;
        }
    }
    // No corpus file follows the room-layer naming convention.
    EXPECT_EQ(zPomieszczeniami, 0);
}

} // namespace
