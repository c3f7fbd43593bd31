/*
 * Tests the SAF channel wrapper against a fake platform side on an in-process messenger. A test
 * may install a handler for the same channel on the Platform endpoint, then calls SafKanal from
 * the App endpoint and waits for its asynchronous callback through czekaj, which runs the Qt event
 * loop. LOCALAPPDATA points into the temporary plan folder, so local copies of cloud PDFs land
 * there and go with it. The first test installs no handler and checks the empty answer of every
 * call.
 */
#include "app/plan/saf.h"
#include "app/plan/kopia_chmury.h"
#include "app/plan/plan_pliki.h"

#include "plan_test_pomoc.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Passes the call a callback that stores its result, then processes events for up to 2 s until it
// arrives; on timeout the expectation fails and a default T (false, nullopt, empty pair) is
// returned, so the later checks fail too.
template <typename T, typename Wywolanie>
T czekaj(Wywolanie wywolanie)
{
    std::optional<T> wynik;
    wywolanie([&](T w) { wynik = std::move(w); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return wynik.has_value(); }, 2000));
    return wynik.value_or(T{});
}

class Saf : public ::testing::Test {
protected:
    void SetUp() override
    {
        zapewnijAplikacje();
        // Local copies are made under "lad" in this test's folder; the copy test checks that its
        // path starts with lad/Kelvaro/plany_saf.
        qputenv("LOCALAPPDATA", f.sciezka("lad").toUtf8());
    }
    void TearDown() override { qunsetenv("LOCALAPPDATA"); }

    // The platform side of "kelvaro/saf", as a cloud provider would answer.
    void dostawca(std::function<void(const MethodCall&, std::shared_ptr<MethodResult>)> h)
    {
        MethodChannel(platforma, kKanalSaf).setMethodCallHandler(std::move(h));
    }

    // Members are built in this order, so the messenger exists before the endpoints that take its
    // address, and an endpoint exists before saf is built on it.
    FolderPlanu f;
    BinaryMessenger messenger;
    Endpoint aplikacja{&messenger, Side::App};
    Endpoint platforma{&messenger, Side::Platform};
    SafKanal saf{aplikacja};
};

// With no platform handler, every asynchronous call still ends in its callback; copyTo is the one
// that gives back a value.
TEST_F(Saf, BezObslugiKanaluKazdeWywolanieDajePustyWynik)
{
    EXPECT_FALSE(czekaj<bool>([&](auto g) { saf.openDriveApp("t", g); }));
    EXPECT_EQ(czekaj<std::optional<QString>>([&](auto g) { saf.safReadText("t", "a.json", g); }), std::nullopt);
    EXPECT_EQ(czekaj<std::optional<QString>>([&](auto g) { saf.safTreePath("t", g); }), std::nullopt);
    EXPECT_EQ(czekaj<std::optional<SafFolder>>([&](auto g) { saf.recoverSafFolder("h", g); }), std::nullopt);
    EXPECT_TRUE(czekaj<std::optional<QString>>([&](auto g) { saf.copyTo("u", f.sciezka("x.pdf"), g); }).has_value());
    EXPECT_EQ(czekaj<std::optional<QString>>([&](auto g) { saf.safReadTextAt("t", "a/b.json", g); }), std::nullopt);
    EXPECT_EQ(czekaj<std::optional<QString>>([&](auto g) { saf.safExport("t", "a/b.json", f.pdf(), g); }),
              "Zapis do chmury jest dostępny tylko na Androidzie");
    // These calls return at once, with no callback, and give empty results here.
    EXPECT_EQ(saf.pickSafFolder(), std::nullopt);
    EXPECT_TRUE(saf.listSafPdfs({"t", "t"}).isEmpty());
    EXPECT_EQ(saf.safFolderInfo({"t", "t"}).pdfow, 0);
    EXPECT_FALSE(saf.safDeleteAt("t", "a"));
}

TEST_F(Saf, OdpowiedziDostawcyPrzechodzaPrzezKanal)
{
    QList<MethodCall> wywolania;
    // Answers only the methods the test uses; calls are recorded in arrival order for the argument
    // checks at the end.
    dostawca([&](const MethodCall& c, std::shared_ptr<MethodResult> r) {
        wywolania << c;
        const QString name = c.arguments[QStringLiteral("name")].toString();
        if (c.method == "openDrive")
            r->success(Value(true));
        else if (c.method == "readText" && name == "jest.json")
            r->success(Value(QStringLiteral("{\"a\":1}")));
        else if (c.method == "readText")
            r->error("saf", "file not found");
        else if (c.method == "treePath")
            r->success(Value(QStringLiteral("  Dysk/Budowa  ")));
        else if (c.method == "recoverTree" && c.arguments[QStringLiteral("hint")].toString() == "stary")
            r->success(Value(ValueMap{{Value("uri"), Value("nowy")}, {Value("name"), Value("")}}));
        else if (c.method == "recoverTree")
            r->success(Value(ValueMap{{Value("uri"), Value("")}}));
    });
    EXPECT_TRUE(czekaj<bool>([&](auto g) { saf.openDriveApp("drzewo", g); }));
    EXPECT_EQ(czekaj<std::optional<QString>>([&](auto g) { saf.safReadText("drzewo", "jest.json", g); }), "{\"a\":1}");
    EXPECT_EQ(czekaj<std::optional<QString>>([&](auto g) { saf.safReadText("drzewo", "brak.json", g); }), std::nullopt);
    // The provider's path comes back with its surrounding spaces trimmed.
    EXPECT_EQ(czekaj<std::optional<QString>>([&](auto g) { saf.safTreePath("drzewo", g); }), "Dysk/Budowa");
    // With an empty name in the answer, the expected folder uses the uri as its name; an empty uri
    // gives no folder.
    EXPECT_EQ(czekaj<std::optional<SafFolder>>([&](auto g) { saf.recoverSafFolder("stary", g); }),
              (SafFolder{"nowy", "nowy"}));
    EXPECT_EQ(czekaj<std::optional<SafFolder>>([&](auto g) { saf.recoverSafFolder("inny", g); }), std::nullopt);
    ASSERT_GE(wywolania.size(), 2);
    // The first call was openDrive, so its "tree" argument shows that the tree is passed through;
    // the second was the first readText.
    EXPECT_EQ(wywolania[0].arguments[QStringLiteral("tree")].toString(), "drzewo");
    EXPECT_EQ(wywolania[1].arguments[QStringLiteral("name")].toString(), "jest.json");
}

TEST_F(Saf, KopiaLokalnaPobieranaRazIPonowniePoZmianie)
{
    int pobran = 0;
    QByteArray tresc = "%PDF-1.4 pierwsza";
    dostawca([&](const MethodCall& c, std::shared_ptr<MethodResult> r) {
        // The handler writes the current tresc to the requested dest, so the file's content shows
        // which download produced it.
        ASSERT_EQ(c.method, "copyTo");
        ++pobran;
        QFile plik(c.arguments[QStringLiteral("dest")].toString());
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        plik.write(tresc);
        r->success();
    });
    SafPdf pdf{"uri-1", "bud/A/Parter.pdf", 17, 1000};
    using Wynik = std::pair<std::optional<QString>, QString>;
    auto materializuj = [&] {
        return czekaj<Wynik>([&](auto g) {
            safMaterialize(saf, "drzewo", pdf, [g](std::optional<QString> s, QString b) { g(Wynik{s, b}); });
        });
    };
    const Wynik w1 = materializuj();
    ASSERT_TRUE(w1.first) << w1.second.toStdString();
    EXPECT_EQ(*w1.first, folderKopiiLokalnej("drzewo", pdf.rel) + "/Parter.pdf");
    EXPECT_TRUE(w1.first->startsWith(f.sciezka("lad/Kelvaro/plany_saf/Parter_")));
    EXPECT_EQ(pobran, 1);
    // Same uri and mtime: the existing copy is reused and nothing is downloaded.
    EXPECT_EQ(materializuj().first, w1.first);
    EXPECT_EQ(pobran, 1);

    // A newer cloud file replaces the copy and the clean copies of the old one go.
    const QString lokalny = *w1.first;
    // A base copy is created beside the local file so the test can check that a newer cloud file
    // removes it.
    QDir().mkpath(QFileInfo(planBaseCopy(lokalny)).absolutePath());
    QFile(planBaseCopy(lokalny)).open(QIODevice::WriteOnly);
    pdf.mtime = 2000;
    tresc = "%PDF-1.4 druga";
    EXPECT_EQ(materializuj().first, lokalny);
    EXPECT_EQ(pobran, 2);
    EXPECT_FALSE(QFileInfo::exists(planBaseCopy(lokalny)));
    QFile l(lokalny);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(l.readAll(), "%PDF-1.4 druga");

    // A download that leaves an empty file fails the opening.
    pdf.size = 1;
    tresc.clear();
    const Wynik pusty = materializuj();
    EXPECT_FALSE(pusty.first);
    EXPECT_EQ(pusty.second, "Pobieranie z chmury nie powiodło się");
}

TEST_F(Saf, TaSamaSciezkaWDwochFolderachChmuryToDwieKopie)
{
    // Each file gets its uri as content, so the two copies can be told apart.
    dostawca([](const MethodCall& c, std::shared_ptr<MethodResult> r) {
        QFile plik(c.arguments[QStringLiteral("dest")].toString());
        plik.open(QIODevice::WriteOnly);
        plik.write(c.arguments[QStringLiteral("uri")].toString().toUtf8());
        r->success();
    });
    using Wynik = std::optional<QString>;
    const SafPdf a{"z-budowy", "plan.pdf", 9, 1};
    const SafPdf b{"z-biura", "plan.pdf", 7, 1};
    const Wynik pa = czekaj<Wynik>([&](auto g) { safMaterialize(saf, "budowa", a, [g](Wynik s, QString) { g(s); }); });
    const Wynik pb = czekaj<Wynik>([&](auto g) { safMaterialize(saf, "biuro", b, [g](Wynik s, QString) { g(s); }); });
    ASSERT_TRUE(pa && pb);
    // Same relative path "plan.pdf" in the trees "budowa" and "biuro" must give separate folders,
    // not one copy overwriting the other.
    EXPECT_NE(QFileInfo(*pa).path(), QFileInfo(*pb).path());
    QFile fa(*pa);
    fa.open(QIODevice::ReadOnly);
    EXPECT_EQ(fa.readAll(), "z-budowy");
}

} // namespace
