/*
 * Tests keeping a plan's notes file, zalaczniki/plan.json beside the PDF, in step with its copy in
 * a cloud folder. wybierzJson chooses local, cloud, equal or merge from the two texts and a marker
 * of the last exchange. scalPlanJson and mergePlanJson merge another copy into the local file
 * without losing records, and json_chmura.json stores the SHA-256 marker. adoptCloudNotes and
 * WysylkaJsonu are driven through PamiecSaf, an in-memory SafKlient whose callbacks arrive on a
 * later event-loop turn. The Chmura tests therefore wait on the event loop for each result.
 */
#include "app/plan/json_sync.h"
#include "app/plan/kopia_chmury.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"

#include "plan_test_pomoc.h"

#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using W = WyborJson;

TEST(JsonSync, WyborMiedzyDwomaTekstami)
{
    struct Przypadek {
        std::optional<QString> chmura, lokalna, znacznik;
        WyborJson wynik;
    };
    // A missing or blank cloud text keeps the local one, and a missing local text takes the cloud
    // one. Texts equal after trimming are zgodne, and with no marker two different texts are
    // merged. A marker equal to the local text means only the cloud changed, so the cloud wins;
    // equal to the cloud text, only local changed. A marker matching neither means both changed:
    // merge.
    const Przypadek przypadki[] = {
        {std::nullopt, "a", "a", W::lokalny},
        {" ", "a", "a", W::lokalny},
        {"c", std::nullopt, "c", W::zChmury},
        {"c", " c ", std::nullopt, W::zgodne},
        {"c", "l", std::nullopt, W::scal},
        {"c", "l", "l", W::zChmury},
        {"c", "l", "c", W::lokalny},
        {"c", "l", "x", W::scal},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(wybierzJson(p.chmura, p.lokalna, p.znacznik), p.wynik)
            << p.chmura.value_or("-").toStdString() << " " << p.lokalna.value_or("-").toStdString();
}

TEST(JsonSync, FolderKopiiLokalnejZSkrotuFnv)
{
    EXPECT_EQ(fnv1aUtf16(QString()), 0x811C9DC5u);
    // The folder name is the file's base name with each run of other characters turned into one
    // underscore. A hash of both tree URI and path follows the last underscore, so the same file
    // under another tree gets another folder.
    EXPECT_EQ(nazwaKopiiLokalnej("content://tree/primary%3ABudowa", "A/Parter plan (v2).pdf"),
              "Parter_plan_v2__95f67d16");
    EXPECT_EQ(nazwaKopiiLokalnej("content://tree/primary%3ABiuro", "A/Parter plan (v2).pdf"),
              "Parter_plan_v2__a285186f");
    // Code units beyond Latin-1 and a surrogate pair are fed as UTF-16 units.
    EXPECT_EQ(QStringLiteral("%1").arg(fnv1aUtf16(QString::fromUtf8("ż|ł/😀.pdf")), 8, 16, QChar(u'0')), "f3fee50b");
    // "__" in the name collapses to one underscore and the dot is kept, which also leaves the hash
    // after the last underscore.
    EXPECT_EQ(nazwaKopiiLokalnej("t", "x/a__b.c.pdf").section(u'_', 0, -2), "a_b.c");
}

// Local plan: note counter 12, two notes (ids 100 and 200) and stroke 2 in colour 1. It also holds
// fields the other copy lacks: scale, rotation of page 1 and the PDF hash.
const QByteArray kLokalny =
    R"({"licznik":{"notatka":12,"rysunek":2,"kody":{"ROZ":3}},)"
    R"("notatki":[{"id":100,"nr":1,"page":1,"x":1.0,"y":1.0,"text":"lokalna"},{"id":200,"nr":12,"page":1,"x":1.0,"y":1.0,"text":"b"}],)"
    R"("rysunki":[{"id":2,"page":1,"pts":[],"color":1,"width":1.0}],"pomieszczenia":[],)"
    R"("skala_pt_na_metr":20.5,"obrot":{"1":90},"sha256_pdf":")" + QByteArray(64, 'a') + "\"}";

TEST(JsonSync, ScalenieDwochKopii)
{
    FolderPlanu f;
    f.zapisz("zalaczniki/plan.json", kLokalny);
    const QString inny =
        R"({"licznik":{"notatka":40,"rysunek":1,"pomieszczenie":2,"kody":{"ROZ":2,"IZO":5},"instalacje":{"Oświetlenie":3},"kod":" OOG "},)"
        R"("notatki":[{"id":100,"nr":1,"page":1,"x":1,"y":1,"text":"z chmury"},{"id":300,"nr":13,"page":2,"x":5,"y":5,"text":"nowa"},{"zła":1}],)"
        R"("rysunki":[{"id":2,"page":1,"pts":[],"color":9,"width":1},{"id":7,"page":1,"pts":[1,2],"color":1,"width":1}],)"
        R"("pomieszczenia":[{"id":0,"page":1,"pts":[]},{"id":2,"page":1,"pts":[0,0,1,0,1,1]}]})";
    // The other copy repeats note 100 and stroke 2 with other content, adds note 300, stroke 7 and
    // two rooms, and holds one note record that cannot be read. Its counters are higher or new.
    const WynikScalenia w = scalPlanJson(f.pdf(), inny);
    // Only note 300 is new: note 100 exists and keeps its local text.
    EXPECT_EQ(w.notatek, 1);
    // The other copy's room without a number is numbered from its counter (3) and taken over.
    EXPECT_EQ(w.pomieszczen, 2);
    // Stroke 2 exists and keeps local colour 1, so only stroke 7 is added.
    EXPECT_EQ(w.rysunkow, 1);
    EXPECT_EQ(w.nieczytelneNotatki, 1);
    EXPECT_FALSE(w.blad);
    const PlanDokument d = wczytajPlan(f.pdf());
    ASSERT_EQ(d.notes.size(), 3);
    EXPECT_EQ(d.notes[0].text, "lokalna");
    EXPECT_EQ(d.notes[2].id, 300);
    ASSERT_EQ(d.strokes.size(), 2);
    EXPECT_EQ(d.strokes[0].color, 1);
    // Counters take the higher side: 40 notes.
    EXPECT_EQ(d.licznikNotatek, 40);
    // The stroke counter follows the taken-over id 7, not the other copy's counter 1.
    EXPECT_EQ(d.licznikRysunkow, 7);
    EXPECT_EQ(d.licznikPomieszczen, 3);
    // Code counters merge by maximum (ROZ 3 against 2). The installation name "Oświetlenie" is
    // stored in its formatted form.
    EXPECT_EQ(d.kody, (LicznikiKodow{{"ROZ", 3}, {"IZO", 5}, {"OSWIETLENIE", 3}}));
    // The last chosen code is trimmed.
    EXPECT_EQ(d.kodOstatni, "OOG");
    // Scale, rotation and PDF hash exist only locally and survive the merge.
    EXPECT_EQ(d.skalaPtNaMetr, 20.5);
    EXPECT_EQ(d.obrot, (ObrotStron{{1, 90}}));
    EXPECT_EQ(d.sha256Pdf, QString(64, u'a'));
}

TEST(JsonSync, ScalenieBezNowosciIZlyTekstNiczegoNieZmieniaja)
{
    // Texts that are not a notes object, or bring only a known note id, a higher counter or the
    // stroke record, must return 0. The local bytes must stay exactly as they were, which shows
    // the file is not rewritten.
    const QString teksty[] = {
        "nie json",
        "[1,2]",
        R"({"notatki":[{"id":100,"nr":1,"page":1,"x":1,"y":1,"text":"inna"}],"licznik":{"notatka":99}})",
        R"({"rysunki":[{"id":0,"page":1,"pts":[],"color":1,"width":1.0}],"licznik":{"rysunek":1}})",
        "",
    };
    for (const QString& t : teksty) {
        FolderPlanu f;
        f.zapisz("zalaczniki/plan.json", kLokalny);
        EXPECT_EQ(mergePlanJson(f.pdf(), t), 0) << t.toStdString();
        EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), kLokalny);
    }
}

// Damaged other texts are refused with the reason; the local file stays as it was.
TEST(JsonSync, UszkodzonyInnyTekstOdrzuconyZPowodem)
{
    // Each reason is matched as a substring of the message: empty text, a parse failure (truncated
    // or NaN), bad UTF-8 bytes, or a top-level value that is not an object.
    const std::pair<QByteArray, const char*> przypadki[] = {
        {"", "pusty"},
        {"  \n", "pusty"},
        {R"({"notatki":[{"id":9,"nr":4,"page":1,"x":1,)", "niepoprawny JSON"},
        {R"({"notatki":[{"id":9,"nr":4,"page":1,"x":NaN,"y":1,"text":"d"}]})", "niepoprawny JSON"},
        {"{\"notatki\":[{\"id\":9,\"nr\":4,\"page\":1,\"x\":1,\"y\":1,\"text\":\"\xC3\x28\"}]}", "UTF-8"},
        {"[1,2]", "nie jest plikiem notatek"},
    };
    for (const auto& [tekst, powod] : przypadki) {
        SCOPED_TRACE(tekst.toStdString());
        FolderPlanu f;
        f.zapisz("zalaczniki/plan.json", kLokalny);
        // Passing raw bytes as std::string_view lets the invalid UTF-8 reach the parser without a
        // QString conversion.
        const WynikScalenia w = scalPlanJson(f.pdf(), std::string_view(tekst.constData(), static_cast<size_t>(tekst.size())));
        ASSERT_TRUE(w.blad);
        EXPECT_TRUE(w.blad->contains(QString::fromUtf8(powod))) << w.blad->toStdString();
        // A refused text counts no records and leaves the local file byte for byte.
        EXPECT_EQ(w.razem(), 0);
        EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), kLokalny);
    }
}

TEST(JsonSync, ScalenieZeZdublowanymIdLokalnie)
{
    FolderPlanu f;
    f.zapisz("zalaczniki/plan.json",
             R"({"notatki":[{"id":1,"nr":1,"page":1,"x":1,"y":1,"text":"a"},{"id":2,"nr":2,"page":1,"x":1,"y":1,"text":"b"},)"
             R"({"id":1,"nr":3,"page":1,"x":1,"y":1,"text":"c"}]})");
    // The two local notes with id 1 do not stop the merge; only note 9 is new.
    EXPECT_EQ(mergePlanJson(f.pdf(), R"({"notatki":[{"id":9,"nr":4,"page":1,"x":1,"y":1,"text":"d"}]})"), 1);
    QStringList teksty;
    for (const Note& n : loadPlanNotes(f.pdf()))
        teksty << n.text;
    // Two local notes sharing an id are two notes: both stay.
    EXPECT_EQ(teksty, (QStringList{"a", "b", "c", "d"}));
    // The note counter rises to the highest number present, 4.
    EXPECT_EQ(loadPlanSeq(f.pdf()).first, 4);
}

// Older files hold records without numbers and ids used twice: both sides are numbered as opening
// does, each record is matched at most once, and nothing of either side is lost.
TEST(JsonSync, ScalenieNumerujeObieStronyINicNieGubi)
{
    // These record builders make older-format records: notes without "nr", strokes with id 0, and
    // rooms with a given id.
    auto notatka = [](int id, const char* tekst) {
        return QStringLiteral(R"({"id":%1,"page":1,"x":1,"y":1,"text":"%2"})").arg(id).arg(QString::fromUtf8(tekst));
    };
    auto kreska = [](int kolor) { return QStringLiteral(R"({"id":0,"page":1,"pts":[1,2],"color":%1,"width":1})").arg(kolor); };
    auto pokoj = [](int id, const char* nazwa) {
        return QStringLiteral(R"({"id":%1,"page":1,"pts":[0,0,9,0,9,9],"oznaczenie":"%2"})").arg(id).arg(QString::fromUtf8(nazwa));
    };
    FolderPlanu f;
    // Locally there are two notes with id 5, three strokes and two rooms with id 0, and an
    // installation counter stored under its raw name.
    f.zapisz("zalaczniki/plan.json",
             QStringLiteral(R"({"licznik":{"instalacje":{"Oświetlenie ogólne":4}},"notatki":[%1,%2],"rysunki":[%3,%4,%5],)"
                            R"("pomieszczenia":[%6,%7]})")
                 .arg(notatka(5, "a"), notatka(5, "b"), kreska(1), kreska(2), kreska(3), pokoj(0, "A"), pokoj(0, "B"))
                 .toUtf8());
    // The other copy: the same older records, one more stroke and room without ids, a third note of
    // id 5 and a new note; two of its own notes share an id as well.
    const QString inny =
        QStringLiteral(R"({"notatki":[%1,%2,%3,%4,%5],"rysunki":[%6,%7,%8,%9],"pomieszczenia":[%10,%11,%12]})")
            .arg(notatka(5, "a"), notatka(5, "b"), notatka(5, "c"), notatka(7, "d"), notatka(7, "e"), kreska(1),
                 kreska(2), kreska(3), kreska(4))
            .arg(pokoj(0, "A"), pokoj(0, "B"), pokoj(-1, "C"));
    // Each record is matched at most once, so local a and b absorb the other copy's a and b. The
    // third id-5 note c and the two id-7 notes d and e are new.
    const WynikScalenia w = scalPlanJson(f.pdf(), inny);
    EXPECT_EQ(w.notatek, 3);
    EXPECT_EQ(w.rysunkow, 1);
    EXPECT_EQ(w.pomieszczen, 1);
    const PlanDokument d = wczytajPlan(f.pdf());
    QStringList teksty;
    for (const Note& n : d.notes)
        teksty << n.text;
    EXPECT_EQ(teksty, (QStringList{"a", "b", "c", "d", "e"}));
    std::vector<int64_t> kolory, idRysunkow;
    for (const Stroke& s : d.strokes) {
        kolory.push_back(s.color);
        idRysunkow.push_back(s.id);
    }
    // Stroke ids are assigned 1 to 4 in file order and stroke 4 is the one taken over.
    EXPECT_EQ(kolory, (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(idRysunkow, (std::vector<int64_t>{1, 2, 3, 4}));
    QStringList pokoje;
    for (const Pomieszczenie& p : d.pomieszczenia)
        pokoje << p.oznaczenie + u'=' + QString::number(p.id);
    // Rooms without a usable id are numbered A=1 and B=2, and C gets 3.
    EXPECT_EQ(pokoje, (QStringList{"A=1", "B=2", "C=3"}));
    EXPECT_EQ(d.licznikRysunkow, 4);
    EXPECT_EQ(d.licznikPomieszczen, 3);
    // The local plan's older installation counters are kept, as opening keeps them.
    EXPECT_EQ(d.kody.value("OSWIETLENIE_OGOLNE"), 4);
}

TEST(JsonSync, UszkodzonyLokalnyPlikNieJestNadpisywanyScaleniem)
{
    FolderPlanu f;
    f.zapisz("zalaczniki/plan.json", "{\"notatki\":[");
    // A local file that cannot be read makes the merge throw BladPlanu before anything is written.
    EXPECT_THROW(mergePlanJson(f.pdf(), R"({"notatki":[{"id":9,"nr":4,"page":1,"x":1,"y":1,"text":"d"}]})"), BladPlanu);
    EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), "{\"notatki\":[");
}

TEST(JsonSync, ZnacznikOstatniejWymiany)
{
    FolderPlanu f;
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), std::nullopt);
    // The marker is stored trimmed.
    saveZnacznikJsonChmura(f.pdf(), " abc ");
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), "abc");
    const Json j = parseJson(f.czytaj("json_chmura.json").toStdString());
    // The marker file holds the object keys "suma" then "kiedy", in that order.
    EXPECT_EQ(j.obj()[0].first, "suma");
    EXPECT_EQ(j.obj()[1].first, "kiedy");
    // A blank marker deletes the file instead of storing it.
    saveZnacznikJsonChmura(f.pdf(), "  ");
    EXPECT_FALSE(f.jest("json_chmura.json"));
    // An array, a numeric or blank "suma", or text that is not JSON all read as no marker.
    for (const QByteArray& zly : {QByteArray("[]"), QByteArray("{\"suma\":5}"), QByteArray("{\"suma\":\" \"}"), QByteArray("x")}) {
        f.zapisz("json_chmura.json", zly);
        EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), std::nullopt) << zly.toStdString();
    }
}

TEST(JsonSync, PlikZrodlaKopii)
{
    const ZrodloKopii z{"A/plan.pdf", 1234, 1700000000000, "2026-01-01T10:00:00.000"};
    const QByteArray b = zrodloDoBajtow(z);
    // The record is written with keys in a fixed order: rel, size, mtime, pobrano.
    EXPECT_EQ(b, R"({"rel":"A/plan.pdf","size":1234,"mtime":1700000000000,"pobrano":"2026-01-01T10:00:00.000"})");
    const auto wrocone = zrodloZBajtow(b);
    ASSERT_TRUE(wrocone);
    EXPECT_EQ(wrocone->size, 1234);
    EXPECT_EQ(wrocone->mtime, 1700000000000);
    // A size given as a string, or truncated JSON, is refused rather than read partly.
    EXPECT_FALSE(zrodloZBajtow(R"({"rel":"a","size":"1","mtime":1})"));
    EXPECT_FALSE(zrodloZBajtow("{"));
}

// A cloud folder kept in memory: what the provider would hold.
class PamiecSaf : public SafKlient {
public:
    // Keys are relative paths in the cloud folder, such as "bud/zalaczniki/plan.json".
    QMap<QString, QString> pliki;   // relative path -> text
    QStringList wyslane;            // relative paths uploaded
    // When set, safExport stores nothing and reports this text as its error.
    std::optional<QString> bladWysylki;
    // When true, safExport never calls back, which exercises the upload time limit.
    bool bezOdpowiedzi = false;

    // Opening an app always fails; the other stubs answer with nothing, an error text or empty
    // lists.
    void openDriveApp(const QString&, std::function<void(bool)> g) override { pozniej([g] { g(false); }); }
    void safReadText(const QString&, const QString& n, std::function<void(std::optional<QString>)> g) override
    {
        // Reading by name goes to the same map as reading by relative path; the tree is ignored.
        safReadTextAt({}, n, std::move(g));
    }
    void safTreePath(const QString&, std::function<void(std::optional<QString>)> g) override
    {
        pozniej([g] { g(std::nullopt); });
    }
    void recoverSafFolder(const QString&, std::function<void(std::optional<SafFolder>)> g) override
    {
        pozniej([g] { g(std::nullopt); });
    }
    void copyTo(const QString&, const QString&, std::function<void(std::optional<QString>)> g) override
    {
        pozniej([g] { g(QStringLiteral("brak")); });
    }
    std::optional<SafFolder> pickSafFolder() override { return std::nullopt; }
    QList<SafPdf> listSafPdfs(const SafFolder&) override { return {}; }
    SafInfo safFolderInfo(const SafFolder&) override { return {}; }
    void safReadTextAt(const QString&, const QString& rel, std::function<void(std::optional<QString>)> g) override
    {
        std::optional<QString> t;
        // A missing path answers nullopt, and an existing blank text answers that text.
        if (pliki.contains(rel))
            t = pliki.value(rel);
        pozniej([g, t] { g(t); });
    }
    void safWriteText(const QString&, const QString&, const QString&) override {}
    void safDeleteText(const QString&, const QString&) override {}
    bool safDeleteAt(const QString&, const QString&) override { return false; }
    void safExport(const QString&, const QString& rel, const QString& lokalny,
                   std::function<void(std::optional<QString>)> g) override
    {
        // No callback at all: the caller sees neither success nor failure.
        if (bezOdpowiedzi)
            return;
        QFile f(lokalny);
        // An upload stores the local file's bytes only when no error is set and the file opens.
        const bool ok = !bladWysylki && f.open(QIODevice::ReadOnly);
        if (ok) {
            pliki[rel] = QString::fromUtf8(f.readAll());
            wyslane << rel;
        }
        // The error is copied before deferring, so the callback reports the state at the time of
        // the call.
        const auto b = bladWysylki;
        pozniej([g, b] { g(b); });
    }

private:
    // A zero-time single shot delivers each answer on a later event-loop turn, as from a real
    // provider. The tests must therefore wait on the loop.
    template <typename F> static void pozniej(F f) { QTimer::singleShot(0, std::move(f)); }
};

void adoptujICzekaj(PamiecSaf& saf, const QString& pdf)
{
    bool koniec = false;
    // With the PDF at "bud/plan.pdf" the cloud notes path is "bud/zalaczniki/plan.json", matching
    // sciezkaChmury.
    adoptCloudNotes(saf, "drzewo", "bud/plan.pdf", pdf, [&] { koniec = true; });
    // Spins the event loop up to 5 s for the deferred callbacks; the ASSERT returns only from this
    // helper.
    ASSERT_TRUE(QTest::qWaitFor([&] { return koniec; }, 5000));
}

class Chmura : public ::testing::Test {
protected:
    // Runs zapewnijAplikacje before each test, ahead of any event-loop use.
    void SetUp() override { zapewnijAplikacje(); }
    FolderPlanu f;
    PamiecSaf saf;
    const QString sciezkaChmury = "bud/zalaczniki/plan.json";
};

TEST_F(Chmura, TeSameTekstyZapisujaTylkoZnacznik)
{
    f.zapisz("zalaczniki/plan.json", kLokalny);
    saf.pliki[sciezkaChmury] = QString::fromUtf8(kLokalny);
    adoptujICzekaj(saf, f.pdf());
    // Equal texts store the hash as the marker, keep the file and upload nothing.
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), sha256Bajtow(kLokalny));
    EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), kLokalny);
    EXPECT_TRUE(saf.wyslane.isEmpty());
}

TEST_F(Chmura, ZmianaTylkoLokalnaZostawiaLokalny)
{
    f.zapisz("zalaczniki/plan.json", kLokalny);
    const QString chmura = R"({"notatki":[]})";
    saf.pliki[sciezkaChmury] = chmura;
    // The marker equals the cloud text's hash, so only local changed and the local file is kept.
    saveZnacznikJsonChmura(f.pdf(), sha256Tekstu(chmura));
    adoptujICzekaj(saf, f.pdf());
    EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), kLokalny);
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), sha256Tekstu(chmura));
}

TEST_F(Chmura, ZmianaTylkoWChmurzeZastepujeLokalny)
{
    f.zapisz("zalaczniki/plan.json", kLokalny);
    const QString chmura = R"({"notatki":[{"id":5,"nr":1,"page":1,"x":1,"y":1,"text":"z chmury"}]})";
    saf.pliki[sciezkaChmury] = chmura;
    // The marker equals the local hash, so only the cloud changed and its bytes replace the local
    // file.
    saveZnacznikJsonChmura(f.pdf(), sha256Bajtow(kLokalny));
    adoptujICzekaj(saf, f.pdf());
    EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), chmura.toUtf8());
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), sha256Tekstu(chmura));
}

TEST_F(Chmura, ObieZmienioneScalaIWysyla)
{
    f.zapisz("zalaczniki/plan.json", kLokalny);
    saf.pliki[sciezkaChmury] = R"({"notatki":[{"id":5,"nr":1,"page":1,"x":1,"y":1,"text":"z chmury"}]})";
    // A marker matching neither side means merge: two local notes plus the cloud one.
    saveZnacznikJsonChmura(f.pdf(), "inna");
    adoptujICzekaj(saf, f.pdf());
    EXPECT_EQ(loadPlanNotes(f.pdf()).size(), 3);
    EXPECT_EQ(saf.wyslane, QStringList{sciezkaChmury});
    // After a successful upload the cloud holds the merged bytes and the marker is their hash.
    EXPECT_EQ(saf.pliki[sciezkaChmury].toUtf8(), f.czytaj("zalaczniki/plan.json"));
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), sha256Bajtow(f.czytaj("zalaczniki/plan.json")));
}

TEST_F(Chmura, ScalonyAleNieWyslanyUsuwaZnacznik)
{
    f.zapisz("zalaczniki/plan.json", kLokalny);
    saf.pliki[sciezkaChmury] = R"({"notatki":[{"id":5,"nr":1,"page":1,"x":1,"y":1,"text":"z chmury"}]})";
    // No marker and a failed upload: the merge stays local.
    saf.bladWysylki = SafKanal::bladEksportu();
    adoptujICzekaj(saf, f.pdf());
    EXPECT_EQ(loadPlanNotes(f.pdf()).size(), 3);
    // No marker is left, so the next exchange merges again instead of trusting a cloud copy that
    // lacks the merge.
    EXPECT_FALSE(f.jest("json_chmura.json"));
}

TEST_F(Chmura, WysylkaPoZapisie)
{
    // Only a failure waits this long; a machine busy with other tests may hold this one back.
    constexpr int kCzekanie = 10000;
    f.zapisz("zalaczniki/plan.json", kLokalny);
    QStringList komunikaty;
    WysylkaJsonu w(saf, "drzewo", QStringLiteral("bud/plan.pdf"), f.pdf(), [&](const QString& k) { komunikaty << k; },
                   20, 200);
    QSignalSpy koniec(&w, &WysylkaJsonu::zakonczona);
    // Two quick requests give one upload: wyslane ends with a single entry.
    w.jsonDoChmuryZaChwile();
    w.jsonDoChmuryZaChwile();
    ASSERT_TRUE(koniec.wait(kCzekanie));
    EXPECT_EQ(saf.wyslane, QStringList{sciezkaChmury});
    // After a successful upload the marker is the hash of the sent bytes.
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), sha256Bajtow(kLokalny));

    // Unchanged file: nothing is sent again.
    w.jsonDoChmuryZaChwile();
    // An unchanged file is not sent again, and no end signal is emitted within 200 ms.
    EXPECT_FALSE(koniec.wait(200));
    EXPECT_EQ(saf.wyslane.size(), 1);

    // Failures: logged every time, the message only after the first since the last success.
    f.zapisz("zalaczniki/plan.json", kLokalny + " ");
    // The file is changed by one byte so that an upload is attempted.
    saf.bladWysylki = SafKanal::bladEksportu();
    w.wyslijJsonDoChmury();
    ASSERT_TRUE(koniec.wait(kCzekanie));
    w.wyslijJsonDoChmury();
    ASSERT_TRUE(koniec.wait(kCzekanie));
    // Two failures give one user message: it is shown only for the first failure since the last
    // success.
    EXPECT_EQ(komunikaty, QStringList{"JSON nie poszedł do chmury (zostaje lokalnie)"});
    // A failed upload leaves the marker of the last success.
    EXPECT_EQ(loadZnacznikJsonChmura(f.pdf()), sha256Bajtow(kLokalny));

    // An answer that never comes ends at the time limit; a save meanwhile waits its turn.
    saf.bladWysylki.reset();
    saf.bezOdpowiedzi = true;
    w.wyslijJsonDoChmury();
    // While the first send waits for an answer, trwa is true and a second request is only
    // scheduled.
    EXPECT_TRUE(w.trwa());
    w.wyslijJsonDoChmury();
    EXPECT_TRUE(w.zaplanowana());
    const auto przed = koniec.size();
    ASSERT_TRUE(koniec.wait(kCzekanie));
    // The first send ends by the time limit with false.
    EXPECT_EQ(koniec.last().at(0).toBool(), false);
    // The waiting save goes out after the first one ended, and meets the same silence.
    ASSERT_TRUE(QTest::qWaitFor([&] { return koniec.size() == przed + 2; }, kCzekanie));
    EXPECT_EQ(koniec.last().at(0).toBool(), false);
    EXPECT_FALSE(w.trwa());
    // Once the scheduled send has also timed out, nothing is running or waiting.
    EXPECT_FALSE(w.zaplanowana());
}

TEST_F(Chmura, BezPlikuLubBezTekstuWChmurzeNicSieNieDzieje)
{
    // Without a cloud file nothing is created locally.
    adoptujICzekaj(saf, f.pdf());
    EXPECT_FALSE(f.jest("zalaczniki/plan.json"));
    saf.pliki[sciezkaChmury] = "  \n";
    // A blank cloud text also creates neither the local file nor a marker.
    adoptujICzekaj(saf, f.pdf());
    EXPECT_FALSE(f.jest("zalaczniki/plan.json"));
    EXPECT_FALSE(f.jest("json_chmura.json"));
}

} // namespace
