/*
 * Tests the update check: version comparison, the date and size labels, reading the release
 * description, choosing and opening a download address, and fetching the description over HTTP.
 * Pure functions are checked with tables. The browser is replaced by Qt URL handlers that only
 * record what they are asked to open. Each fetch test sets SerwerHttp's body, status or mode, then
 * waits for the single callback pobierzWydanie makes. Preferences are cleared before the address
 * tests, so defaults and overrides are read fresh.
 */
#include "app/home/aktualizacja.h"
#include "app/home/link.h"
#include "tests/home/serwer_http.h"
#include "tests/home/srodowisko.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Released version, own version, and whether the released one counts as newer.
struct PrzypadekWersji {
    const char* wydana;
    const char* wlasna;
    bool nowsza;
};

TEST(CzyNowsza, Tabela)
{
    // Parts compare as numbers, so "31" equals "031", and a trailing zero part changes nothing
    // while a trailing non-zero part makes the release newer. Surrounding spaces are ignored, and
    // dashes and plus signs are expected to split parts like dots. A letter prefix, a non-numeric
    // part or an empty release never counts as newer. A 20-digit part, too large for a 64-bit
    // integer, still compares as larger.
    const PrzypadekWersji przypadki[] = {
        {"2026.11.031", "2026.11.031", false},
        {"2026.11.31", "2026.11.031", false},
        {"2026.11.032", "2026.11.031", true},
        {"2026.12.001", "2026.11.031", true},
        {"2026.12", "2026.11.031", true},
        {"2026.10.999", "2026.11.031", false},
        {"2027", "2026.11.031", true},
        {"2026.11.031.1", "2026.11.031", true},
        {"2026.11.031.0", "2026.11.031", false},
        {" 2026.11.032 ", "2026.11.031", true},
        {"2026-11+032", "2026.11.031", true},
        {"v2026.11.031", "2026.11.031", false},
        {"2026.11.beta", "2026.11.031", false},
        {"2026.11.031", "2026.11.032", false},
        {"", "2026.11.031", false},
        {"2026.11.99999999999999999999", "2026.11.031", true},
        {"2026.11.031", "2026.11.99999999999999999999", false},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(czyNowsza(QString::fromUtf8(p.wydana), QString::fromUtf8(p.wlasna)), p.nowsza)
            << p.wydana << " vs " << p.wlasna;
}

TEST(DataEtykieta, Tabela)
{
    // A dash-separated year-month-day becomes the day without a leading zero, the Polish month
    // name in the genitive, and the year. A month outside 1 to 12, an unpadded field or any other
    // text passes through unchanged.
    const std::pair<const char*, const char*> przypadki[] = {
        {"2026-03-07", "7 marca 2026"},
        {"2026-01-31", "31 stycznia 2026"},
        {"2026-09-10", "10 września 2026"},
        {"2026-10-01", "1 października 2026"},
        {"2026-12-24", "24 grudnia 2026"},
        {"2026-13-01", "2026-13-01"},
        {"2026-00-05", "2026-00-05"},
        {"2026-3-7", "2026-3-7"},
        {"7 marca", "7 marca"},
        {"", ""},
    };
    for (const auto& [we, wy] : przypadki)
        EXPECT_EQ(dataEtykieta(QString::fromUtf8(we)), QString::fromUtf8(wy)) << we;
}

TEST(Rozmiar, PrzecinekDziesietny)
{
    // 13107200 / 1048576 = 12.5, printed with one decimal and a decimal comma. Zero still gets its
    // decimal.
    EXPECT_EQ(rozmiarTekst(13107200), QStringLiteral("12,5 MB"));
    EXPECT_EQ(rozmiarTekst(0), QStringLiteral("0,0 MB"));
    EXPECT_EQ(rozmiarTekst(1048576), QStringLiteral("1,0 MB"));
}

TEST(WydanieZTekstu, PelnyPlik)
{
    // The text mixes forms on purpose: a version padded with spaces that must be trimmed, byte
    // counts given both as a string and as a number, an installer path relative to the site, and a
    // portable address that is already absolute.
    const auto w = wydanieZTekstu(R"({"wersja":" 2026.11.032 ","apk":"k.apk","bajty":"13107200","data":"2026-03-07",
        "sha256":"ab","windows":{"instalator":{"plik":"/pobierz/x.exe","bajty":2097152},
        "portable":{"plik":"https://cdn.example/p.zip","bajty":"3145728"}}})");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->wersja, QStringLiteral("2026.11.032"));
    EXPECT_EQ(w->rozmiarMb(), QStringLiteral("12,5 MB"));
    EXPECT_EQ(w->dataEtykieta(), QStringLiteral("7 marca 2026"));
    EXPECT_EQ(w->rozmiarInstalatoraMb(), QStringLiteral("2,0 MB"));
    EXPECT_EQ(w->rozmiarPortableMb(), QStringLiteral("3,0 MB"));
    const QString strona = QStringLiteral("https://strona.test");
    // A relative file is joined to the site, and an absolute one is used as is.
    EXPECT_EQ(w->adresInstalatora(strona), QStringLiteral("https://strona.test/pobierz/x.exe"));
    EXPECT_EQ(w->adresPortable(strona), QStringLiteral("https://cdn.example/p.zip"));
    // A true second argument picks the installer, and false picks the portable package.
    EXPECT_EQ(celAktualizacji(*w, true, strona), QStringLiteral("https://strona.test/pobierz/x.exe"));
    EXPECT_EQ(celAktualizacji(*w, false, strona), QStringLiteral("https://cdn.example/p.zip"));
}

TEST(WydanieZTekstu, ZleTypyLiczaSieJakBrak)
{
    // Values that cannot be read as the expected kind count as missing rather than being
    // converted: a fractional or non-numeric byte count, a numeric date, a numeric file name, and
    // a portable entry that is a bare string.
    const auto w = wydanieZTekstu(R"({"wersja":"1","apk":"a","bajty":1.5,"data":7,
        "windows":{"instalator":{"plik":5,"bajty":"dużo"},"portable":"p.zip"}})");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->bajty);
    EXPECT_TRUE(w->data.isEmpty());
    EXPECT_TRUE(w->plikInstalatora.isEmpty());
    EXPECT_FALSE(w->bajtyInstalatora);
    EXPECT_TRUE(w->plikPortable.isEmpty());
    const QString strona = QStringLiteral("https://strona.test");
    // With neither package usable, both choices fall back to the site's download anchor.
    EXPECT_EQ(celAktualizacji(*w, true, strona), QStringLiteral("https://strona.test#pobierz"));
    EXPECT_EQ(celAktualizacji(*w, false, strona), QStringLiteral("https://strona.test#pobierz"));
}

TEST(WydanieZTekstu, BrakujacyDrugiPakiet)
{
    // With only the portable package present, asking for the installer yields the portable file.
    // Its leading slashes collapse, so the address is the site plus "/p.zip".
    const auto w = wydanieZTekstu(R"({"wersja":"1","apk":"a","windows":{"portable":{"plik":"///p.zip"}}})");
    ASSERT_TRUE(w);
    EXPECT_EQ(celAktualizacji(*w, true, QStringLiteral("https://s.test")), QStringLiteral("https://s.test/p.zip"));
}

TEST(WydanieZTekstu, NieWydanie)
{
    // None of these is a release: an empty text, non-JSON, a JSON array, a missing or blank apk,
    // an empty or numeric version, versions holding raw high bytes, and 200000 nested opening
    // brackets.
    const QByteArray przypadki[] = {
        "",
        "to nie json",
        "[1,2]",
        R"({"wersja":"2026.11.032"})",
        R"({"wersja":"2026.11.032","apk":"   "})",
        R"({"wersja":"","apk":"a"})",
        R"({"wersja":2026,"apk":"a"})",
        QByteArray("{\"wersja\":\"2026\xff\",\"apk\":\"a\"}"),
        QByteArray("{\"wersja\":\"\xc3\",\"apk\":\"a\"}"),
        QByteArray(200000, '['),
    };
    for (const QByteArray& p : przypadki)
        EXPECT_FALSE(wydanieZTekstu(p)) << p.left(60).toStdString();
}

TEST(ProgramZInstalatora, PlikDeinstalatora)
{
    QTemporaryDir dir;
    // An empty folder is not an installed copy; adding the uninstaller file marks it as one.
    EXPECT_FALSE(programZInstalatora(dir.path()));
    QFile f(dir.filePath(QStringLiteral("unins000.exe")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(programZInstalatora(dir.path()));
}

// ---- addresses and the browser ----

class Przegladarka : public QObject {
    Q_OBJECT
public:
    // Every address the handler received, in order.
    QList<QUrl> otwarte;
public slots:
    // The slot name matches the string given to setUrlHandler, which invokes it by name.
    void otworz(const QUrl& url) { otwarte.append(url); }
};

class Adresy : public ::testing::Test {
protected:
    // Clears stored preferences, so each test starts from the built-in site and release address.
    void SetUp() override { wyczyscPreferencje(); }
};

TEST_F(Adresy, DomyslneIZUstawien)
{
    EXPECT_EQ(adresWydania(), QString::fromLatin1(kDomyslnaStronaProducenta) + QStringLiteral("/wersja.json"));
    EXPECT_EQ(stronaPobierania(), QString::fromLatin1(kDomyslnaStronaProducenta) + QStringLiteral("#pobierz"));
    // Same organisation and application names as the program, so values written here are the ones
    // the address functions read.
    QSettings p(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    p.setValue(QLatin1String(kPrefStronaProducenta), QStringLiteral("https://inna.test/"));
    // A trailing slash is dropped from the site, and the site's display name is its host.
    EXPECT_EQ(stronaProducenta(), QStringLiteral("https://inna.test"));
    EXPECT_EQ(nazwaStronyProducenta(), QStringLiteral("inna.test"));
    EXPECT_EQ(adresWydania(), QStringLiteral("https://inna.test/wersja.json"));
    // A release-address preference overrides the address derived from the site.
    p.setValue(QLatin1String(kPrefAdresWydania), QStringLiteral("http://127.0.0.1:9/w.json"));
    EXPECT_EQ(adresWydania(), QStringLiteral("http://127.0.0.1:9/w.json"));
    // A preference that is not a web address does not replace the default.
    p.setValue(QLatin1String(kPrefStronaProducenta), QStringLiteral("file:///etc"));
    EXPECT_EQ(stronaProducenta(), QString::fromLatin1(kDomyslnaStronaProducenta));
}

TEST_F(Adresy, OtworzStroneTylkoHttpIJakoJedenAdres)
{
    Przegladarka p;
    // Handlers for all four schemes record instead of launching anything. A wrongly accepted httpx
    // or file address would then show up in otwarte rather than go unnoticed.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &p, "otworz");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &p, "otworz");
    QDesktopServices::setUrlHandler(QStringLiteral("httpx"), &p, "otworz");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &p, "otworz");

    EXPECT_TRUE(otworzStrone(QStringLiteral("https://s.test/pobierz?a=1&b=2")));
    ASSERT_EQ(p.otwarte.size(), 1);
    EXPECT_EQ(p.otwarte.at(0).toString(), QStringLiteral("https://s.test/pobierz?a=1&b=2"));

    // Rejected: an unknown scheme, a file address, an address without a host, an empty text, a
    // script, an unencoded space and a leading space. The count staying at 1 proves none reached a
    // handler.
    const char* odrzucone[] = {"httpx://s.test/x.exe", "file:///etc/passwd", "https:/brak-hosta", "", "javascript:alert(1)",
                               "https://s.test/a b", " https://s.test/"};
    for (const char* a : odrzucone)
        EXPECT_FALSE(otworzStrone(QString::fromUtf8(a))) << a;
    EXPECT_EQ(p.otwarte.size(), 1);

    // A release file naming another scheme goes through unchanged as "plik" but never opens.
    const auto w = wydanieZTekstu(R"({"wersja":"1","apk":"a","windows":{"instalator":{"plik":"httpx://zle/x.exe"}}})");
    ASSERT_TRUE(w);
    const QString cel = celAktualizacji(*w, true, QStringLiteral("https://s.test"));
    EXPECT_EQ(cel, QStringLiteral("httpx://zle/x.exe"));
    EXPECT_FALSE(otworzStrone(cel));
    EXPECT_EQ(p.otwarte.size(), 1);

    // URL handlers are global to the process, so they are removed before the next test runs.
    for (const char* s : {"https", "http", "httpx", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(s));
}

// ---- fetching from a local server ----

class Pobieranie : public ::testing::Test {
protected:
    void SetUp() override { przygotujAplikacje(); }

    // Runs one fetch and waits for its single answer.
    std::optional<Wydanie> pobierz(const QString& adres, int limit = kLimitKrokuMs)
    {
        // Counting answers catches a callback made twice. The extra 50 ms wait after the first
        // answer gives a duplicate time to arrive.
        int odpowiedzi = 0;
        std::optional<Wydanie> wynik;
        // The context lives on this frame for the whole wait, so the answer can always be
        // delivered.
        QObject kontekst;
        pobierzWydanie(
            &kontekst,
            [&](std::optional<Wydanie> w) {
                ++odpowiedzi;
                wynik = std::move(w);
            },
            adres, limit);
        EXPECT_TRUE(QTest::qWaitFor([&] { return odpowiedzi > 0; }, 15000));
        QTest::qWait(50);
        EXPECT_EQ(odpowiedzi, 1);
        return wynik;
    }

    AplikacjaTestowa aplikacja;
    SerwerHttp serwer;
};

TEST_F(Pobieranie, NowszaWersja)
{
    serwer.tresc = R"({"wersja":"2026.11.032","apk":"k.apk","data":"2026-03-07"})";
    const auto w = pobierz(serwer.adres());
    ASSERT_TRUE(w);
    EXPECT_TRUE(czyNowsza(w->wersja, QStringLiteral("2026.11.031")));
    ASSERT_EQ(serwer.zadania.size(), 1);
    // Lower-casing lets header checks ignore case. The request must be a GET of /wersja.json with
    // a no-cache header.
    const QByteArray glowa = serwer.zadania.at(0).toLower();
    EXPECT_TRUE(glowa.startsWith("get /wersja.json http/1.1"));
    EXPECT_TRUE(glowa.contains("\r\ncache-control: no-cache"));
}

TEST_F(Pobieranie, TaSamaWersja)
{
    serwer.tresc = R"({"wersja":"2026.11.031","apk":"k.apk"})";
    const auto w = pobierz(serwer.adres());
    ASSERT_TRUE(w);
    EXPECT_FALSE(czyNowsza(w->wersja, QStringLiteral("2026.11.031")));
}

TEST_F(Pobieranie, BezApkToBrakInformacji)
{
    // A description without apk is not a release, just as wydanieZTekstu treats it.
    serwer.tresc = R"({"wersja":"2026.11.099"})";
    EXPECT_FALSE(pobierz(serwer.adres()));
}

TEST_F(Pobieranie, InnyStatusNizOk)
{
    serwer.tresc = R"({"wersja":"2026.11.099","apk":"k.apk"})";
    // Server errors, a missing page, a redirect and an empty success all yield no release. Only
    // the status changes between rounds.
    for (int status : {500, 404, 301, 204}) {
        serwer.status = status;
        EXPECT_FALSE(pobierz(serwer.adres())) << status;
    }
}

TEST_F(Pobieranie, SerwerMilczyIPoddajeSie)
{
    serwer.tryb = SerwerHttp::Tryb::Milczy;
    // The 300 ms limit ends the wait on a silent server. Exactly one request shows there was no
    // retry.
    EXPECT_FALSE(pobierz(serwer.adres(), 300));
    EXPECT_EQ(serwer.zadania.size(), 1);
}

TEST_F(Pobieranie, TrescKapiacaBezKoncaMaWlasnyLimit)
{
    // Bytes keep arriving, so only the limit on the whole body ends this.
    serwer.tryb = SerwerHttp::Tryb::Kapie;
    // Each byte arriving resets no limit here: the 400 ms bound on the whole body still ends the
    // fetch.
    EXPECT_FALSE(pobierz(serwer.adres(), 400));
}

TEST_F(Pobieranie, OgromnaTrescJestPrzerywana)
{
    serwer.tryb = SerwerHttp::Tryb::BezKonca;
    // An endless body must be cut off and yield no release.
    EXPECT_FALSE(pobierz(serwer.adres()));
}

TEST_F(Pobieranie, DeklarowaneFiftyMegabajtowOdrzucone)
{
    // 50 MiB of padding after a valid description: the whole is rejected for its size even though
    // its start would parse.
    serwer.tresc = QByteArray(50 * 1024 * 1024, ' ');
    serwer.tresc.prepend(R"({"wersja":"2026.11.099","apk":"k.apk"})");
    EXPECT_FALSE(pobierz(serwer.adres()));
}

TEST_F(Pobieranie, NikogoNaPorcie)
{
    // The port is taken before closing, so the address points at a port where nothing listens.
    const quint16 port = serwer.serverPort();
    serwer.close();
    EXPECT_FALSE(pobierz(QStringLiteral("http://127.0.0.1:%1/wersja.json").arg(port)));
}

TEST_F(Pobieranie, ZnikajacyKontekstNieDostajeOdpowiedzi)
{
    serwer.tresc = R"({"wersja":"2026.11.032","apk":"k.apk"})";
    int odpowiedzi = 0;
    {
        QObject kontekst;
        pobierzWydanie(&kontekst, [&](std::optional<Wydanie>) { ++odpowiedzi; }, serwer.adres());
    }
    QTest::qWait(300);
    EXPECT_EQ(odpowiedzi, 0);
}

} // namespace

#include "aktualizacja_test.moc"
