/*
 * Exercises the plan lock against a clock injected through ustawZegarBlokad, so lock freshness and
 * heartbeat timestamps can be checked exactly. Tests write foreign lock files by hand and then
 * call forFile, holder, otherHolder, acquire, beat and release on them. The device identity and
 * name are read from QSettings and cached, so tests reset that cache with zapomnijTozsamosc
 * whenever they change settings. The DwaProcesy tests run the lock_pomocnik helper as separate
 * devices on the same folder, on the real clock.
 */
#include "app/home/lock.h"
#include "app/model/json_dom.h"
#include "tests/home/srodowisko.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixed "now" in epoch seconds, used by the injected clock. It is also the largest age in the Ago
// cases: 1'800'000'000 / 3600 gives "500000 h temu".
constexpr qint64 kTeraz = 1'800'000'000;

class Blokady : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings and the cached identity are cleared first, so each test sees a fresh device id
        // and the name "tutaj".
        wyczyscPreferencje();
        zapomnijTozsamosc();
        QSettings p(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
        p.setValue(QStringLiteral("device_name"), QStringLiteral("tutaj"));
        // The lambda captures this, so a test that does zegar += 40 moves the lock clock too.
        ustawZegarBlokad([this] { return zegar; });
        pdf = dir.filePath(QStringLiteral("plan.pdf"));
        plikBlokady = pdf + QStringLiteral(".lock");
    }
    // Restores the real clock, so the injected one never outlives the fixture.
    void TearDown() override { ustawZegarBlokad({}); }

    // Writes raw bytes at the lock path, standing in for another device's or a damaged lock file.
    void zapiszObca(const QByteArray& tresc)
    {
        QFile f(plikBlokady);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tresc);
    }
    // Builds well-formed lock content through trescBlokady, so only the id, name and timestamp
    // vary.
    void zapiszObca(const char* id, const char* nazwa, qint64 ts)
    {
        zapiszObca(trescBlokady(QString::fromUtf8(id), QString::fromUtf8(nazwa), ts).toUtf8());
    }

    qint64 zegar = kTeraz;
    QTemporaryDir dir;
    QString pdf;
    QString plikBlokady;
};

TEST_F(Blokady, SwiezoscZWstrzyknietymZegarem)
{
    // Each pair is an age in seconds and whether a lock that old counts as live. 149 is live and
    // 150 is not, so the cut is at age < 150. Negative ages are future timestamps: a small skew is
    // tolerated, but a skew of days is not.
    const std::pair<qint64, bool> przypadki[] = {
        {0, true}, {100, true}, {149, true}, {150, false}, {151, false}, {100000, false},
        {-30, true},              // the other clock is a little ahead
        {-10 * 24 * 3600, false}, // a heartbeat days ahead is not a live holder
    };
    for (const auto& [wiek, swieza] : przypadki) {
        zapiszObca("0a0b0c0d", "laptop", kTeraz - wiek);
        const auto store = PlanLock::forFile(pdf);
        const auto inny = PlanLock::otherHolder(*store);
        EXPECT_EQ(inny.has_value(), swieza) << wiek;
        if (inny) {
            EXPECT_EQ(inny->name, QStringLiteral("laptop"));
        }
        // acquire must agree with otherHolder: it is refused exactly when the foreign lock is
        // live.
        const auto wynik = PlanLock::acquire(store);
        EXPECT_EQ(wynik.lock == nullptr, swieza) << wiek;
        if (wynik.lock) {
            wynik.lock->release();
        }
    }
}

TEST_F(Blokady, Ago)
{
    // Units use integer division: 119 s gives 1 min, 7300 s gives 2 h (7300/3600 = 2). A future
    // timestamp reads "teraz".
    const std::pair<qint64, const char*> przypadki[] = {
        {-5, "teraz"},         {0, "0 s temu"},         {59, "59 s temu"},   {60, "1 min temu"},
        {119, "1 min temu"},   {3599, "59 min temu"},   {3600, "1 h temu"},  {7300, "2 h temu"},
        {kTeraz, "500000 h temu"},
    };
    for (const auto& [wiek, tekst] : przypadki) {
        LockOwner o;
        o.ts = kTeraz - wiek;
        EXPECT_EQ(o.ago(), QString::fromUtf8(tekst)) << wiek;
    }
}

TEST_F(Blokady, ZepsutePlikiNieBlokuja)
{
    // Covers empty or non-JSON text, wrong types, numbers outside qint64, invalid UTF-8 in
    // truncated JSON, and 200 KiB of padding. None of these may block the plan.
    const QByteArray przypadki[] = {"",
                                    "   \n",
                                    "to nie json",
                                    "[]",
                                    R"({"id":"x","name":"y","ts":"wczoraj"})",
                                    R"({"id":"x","name":"y","ts":1e300})",
                                    R"({"id":"x","name":"y","ts":-9223372036854775808})",
                                    R"({"id":"x","name":"y","ts":18446744073709551615})",
                                    R"({"id":7,"name":"y","ts":1800000000})",
                                    QByteArray("{\"id\":\"x\xff\",\"ts\":1800000000"),
                                    QByteArray(200 * 1024, ' ') + R"({"id":"x","name":"y","ts":1800000000})"};
    for (const QByteArray& p : przypadki) {
        zapiszObca(p);
        const auto store = PlanLock::forFile(pdf);
        EXPECT_FALSE(PlanLock::otherHolder(*store)) << p.left(40).toStdString();
        auto wynik = PlanLock::acquire(store);
        ASSERT_TRUE(wynik.lock);
        // After acquire, the damaged file has been replaced by this device's lock.
        EXPECT_EQ(poleBlokady(plikBlokady, "id"), Json(tozsamoscUrzadzenia().id.toStdString()));
        wynik.lock->release();
        // release removes the file this device wrote.
        EXPECT_FALSE(QFile::exists(plikBlokady));
    }
}

TEST_F(Blokady, BrakNazwyToInneUrzadzenie)
{
    // The name is missing, so the placeholder "inne urządzenie" is shown. The timestamp is 10 s
    // before kTeraz, so ago gives "10 s temu".
    zapiszObca(R"({"id":"0a0b0c0d","ts":1799999990})");
    const auto o = PlanLock::otherHolder(*PlanLock::forFile(pdf));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->name, QStringLiteral("inne urządzenie"));
    EXPECT_EQ(o->ago(), QStringLiteral("10 s temu"));
}

TEST_F(Blokady, KatalogOTejNazwieNiePsujeNiczego)
{
    // A directory at the lock path cannot be read or written as a lock file.
    ASSERT_TRUE(QDir().mkpath(plikBlokady));
    const auto store = PlanLock::forFile(pdf);
    EXPECT_FALSE(PlanLock::holder(*store));
    auto wynik = PlanLock::acquire(store);
    ASSERT_TRUE(wynik.lock);
    // acquire still returns a lock here, but without a heartbeat, and release leaves the directory
    // in place.
    EXPECT_FALSE(wynik.lock->heartbeatRunning());
    wynik.lock->release();
    EXPECT_TRUE(QFileInfo(plikBlokady).isDir());
}

TEST_F(Blokady, ZapisPoKolejnosciKluczy)
{
    auto wynik = PlanLock::acquire(PlanLock::forFile(pdf));
    ASSERT_TRUE(wynik.lock);
    EXPECT_TRUE(wynik.lock->heartbeatRunning());
    QFile f(plikBlokady);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString id = tozsamoscUrzadzenia().id;
    // Exact bytes: keys in the order id, name, ts, no whitespace, and ts as a plain integer from
    // the injected clock.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("{\"id\":\"%1\",\"name\":\"tutaj\",\"ts\":1800000000}").arg(id));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(id).hasMatch());
}

TEST_F(Blokady, WymuszenieNadpisujeBlokadeTymUrzadzeniem)
{
    zapiszObca("0a0b0c0d", "laptop", kTeraz - 10);
    const auto store = PlanLock::forFile(pdf);
    auto odmowa = PlanLock::acquire(store);
    EXPECT_FALSE(odmowa.lock);
    ASSERT_TRUE(odmowa.owner);
    EXPECT_EQ(odmowa.owner->name, QStringLiteral("laptop"));

    // force = true ignores the live foreign lock and overwrites it with this device's id and name.
    auto wynik = PlanLock::acquire(store, true);
    ASSERT_TRUE(wynik.lock);
    EXPECT_EQ(poleBlokady(plikBlokady, "id"), Json(tozsamoscUrzadzenia().id.toStdString()));
    EXPECT_EQ(poleBlokady(plikBlokady, "name"), Json("tutaj"));
    EXPECT_FALSE(PlanLock::otherHolder(*store));
}

TEST_F(Blokady, TetnoIZwolnienieZostawiajaCudzaBlokade)
{
    auto wynik = PlanLock::acquire(PlanLock::forFile(pdf));
    ASSERT_TRUE(wynik.lock);
    zegar += 40;
    wynik.lock->beat();
    // A beat rewrites ts with the current clock, here kTeraz + 40.
    EXPECT_EQ(poleBlokady(plikBlokady, "ts"), Json(static_cast<int64_t>(kTeraz + 40)));

    // Another device forced the plan open meanwhile.
    zapiszObca("0a0b0c0d", "laptop", kTeraz + 50);
    zegar += 45;
    // The file now carries another id, so beat leaves it alone. Its ts stays at the foreign kTeraz
    // + 50.
    wynik.lock->beat();
    EXPECT_EQ(poleBlokady(plikBlokady, "id"), Json("0a0b0c0d"));
    EXPECT_EQ(poleBlokady(plikBlokady, "ts"), Json(static_cast<int64_t>(kTeraz + 50)));
    wynik.lock->release();
    // release also leaves a lock that this device no longer owns.
    EXPECT_EQ(poleBlokady(plikBlokady, "id"), Json("0a0b0c0d"));
}

TEST_F(Blokady, TetnoOdtwarzaUsunietyPlik)
{
    auto wynik = PlanLock::acquire(PlanLock::forFile(pdf));
    ASSERT_TRUE(wynik.lock);
    // Deleting the file under a held lock is recovered on the next beat, which writes it again.
    ASSERT_TRUE(QFile::remove(plikBlokady));
    zegar += 45;
    wynik.lock->beat();
    EXPECT_EQ(poleBlokady(plikBlokady, "ts"), Json(static_cast<int64_t>(kTeraz + 45)));
}

TEST_F(Blokady, WlasnaBlokadaSprzedAwariiNieBlokuje)
{
    // A fresh lock with this device's own id, as left by a crash. holder reports it as wlasna,
    // otherHolder ignores it, and acquire takes the plan.
    zapiszObca(tozsamoscUrzadzenia().id.toUtf8().constData(), "tutaj", kTeraz - 5);
    const auto store = PlanLock::forFile(pdf);
    const auto h = PlanLock::holder(*store);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->wlasna);
    EXPECT_FALSE(PlanLock::otherHolder(*store));
    EXPECT_TRUE(PlanLock::acquire(store).lock);
}

TEST_F(Blokady, KrotkieIdUrzadzeniaJestZastepowane)
{
    QSettings p(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    // A stored id of "abc" is rejected: a new 8-hex-digit id is generated and written back to
    // settings.
    p.setValue(QStringLiteral("device_id"), QStringLiteral("abc"));
    zapomnijTozsamosc();
    const QString id = tozsamoscUrzadzenia().id;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro")).value(QStringLiteral("device_id")).toString(), id);

    // "abcdef" is accepted and kept as it is.
    p.setValue(QStringLiteral("device_id"), QStringLiteral("abcdef"));
    zapomnijTozsamosc();
    EXPECT_EQ(tozsamoscUrzadzenia().id, QStringLiteral("abcdef"));
}

TEST_F(Blokady, NazwaUrzadzeniaZOdpowiedziPlatformy)
{
    using R = OdpowiedzNazwyUrzadzenia::Rodzaj;
    struct P {
        R rodzaj;
        const char* nazwa;
        const char* zapisana;
        QString oczekiwana;
    };
    // Columns are platform answer, platform name, stored name and expected result. Not implemented
    // falls back to the host name. A name is trimmed. A blank name or an error keeps the stored
    // name, and with nothing stored the result is "telefon".
    const P przypadki[] = {
        {R::NieZaimplementowano, "", "stara", nazwaHosta()},
        {R::Nazwa, " Pixel ", "stara", QStringLiteral("Pixel")},
        {R::Nazwa, "  ", "stara", QStringLiteral("stara")},
        {R::Blad, "", "stara", QStringLiteral("stara")},
        {R::Blad, "", "", QStringLiteral("telefon")},
    };
    for (const P& p : przypadki) {
        QSettings s(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
        s.setValue(QStringLiteral("device_name"), QString::fromUtf8(p.zapisana));
        // sync makes the written value visible before the cached identity is dropped and re-read.
        s.sync();
        zapomnijTozsamosc();
        // The result must also reach the cached identity and the saved setting.
        EXPECT_EQ(ustalNazweUrzadzenia({p.rodzaj, QString::fromUtf8(p.nazwa)}), p.oczekiwana);
        EXPECT_EQ(tozsamoscUrzadzenia().nazwa, p.oczekiwana);
        EXPECT_EQ(QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro")).value(QStringLiteral("device_name")).toString(),
                  p.oczekiwana);
    }
}

TEST(LockName, Chmura)
{
    // Path separators become "__", so a cloud lock name stays a single flat file name.
    EXPECT_EQ(lockName(QStringLiteral("a/b/plan.pdf")), QStringLiteral("a__b__plan.pdf.lock"));
    EXPECT_EQ(lockName(QStringLiteral("plan.pdf")), QStringLiteral("plan.pdf.lock"));
}

TEST_F(Blokady, ChmurowaBlokadaPrzezKlienta)
{
    QHash<QString, QString> pliki;
    // In-memory cloud storage keyed by "folder|name", so the test can see which files the lock
    // creates and removes.
    CloudLockIo io;
    io.czytaj = [&](const QString& d, const QString& n) -> std::optional<QString> {
        const auto it = pliki.find(d + QLatin1Char('|') + n);
        return it == pliki.end() ? std::nullopt : std::optional<QString>(*it);
    };
    io.zapisz = [&](const QString& d, const QString& n, const QString& t) { pliki[d + QLatin1Char('|') + n] = t; };
    io.usun = [&](const QString& d, const QString& n) { pliki.remove(d + QLatin1Char('|') + n); };
    auto wynik = PlanLock::acquire(PlanLock::forCloud(QStringLiteral("T"), QStringLiteral("x/p.pdf"), io));
    ASSERT_TRUE(wynik.lock);
    // The cloud lock is named with lockName: "x/p.pdf" in folder "T" becomes "x__p.pdf.lock".
    EXPECT_TRUE(pliki.contains(QStringLiteral("T|x__p.pdf.lock")));
    wynik.lock->release();
    EXPECT_TRUE(pliki.isEmpty());
}

// ---- two real processes on one folder ----

class DwaProcesy : public Blokady {
protected:
    // Starts the helper as another device with its own preferences.
    std::unique_ptr<QProcess> uruchom(const QString& nazwa)
    {
        // Each helper gets its own config and home directory, so its QSettings, and with them its
        // device id and name, differ from this process's.
        auto proc = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString konfig = dir.filePath(QStringLiteral("konfig-") + nazwa);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), konfig);
        env.insert(QStringLiteral("HOME"), konfig);
        proc->setProcessEnvironment(env);
        proc->start(QStringLiteral(KELVARO_BINARY_DIR "/tests/lock_pomocnik"), {pdf, nazwa});
        EXPECT_TRUE(proc->waitForStarted(10000));
        return proc;
    }
    static QString linia(QProcess& p)
    {
        // Waits up to 20 s per read. On timeout it returns a marker text, so the comparison fails
        // with a readable value instead of hanging.
        while (!p.canReadLine())
            if (!p.waitForReadyRead(20000))
                return QStringLiteral("(brak odpowiedzi)");
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    void SetUp() override
    {
        Blokady::SetUp();
        // The fixture clock is dropped because the helper stamps its lock with real time; a fixed
        // kTeraz would make its lock look far off.
        ustawZegarBlokad({}); // real time: the other process uses the real clock
    }
};

TEST_F(DwaProcesy, WidzaNawzajemSwojeBlokady)
{
    auto a = uruchom(QStringLiteral("komputer-A"));
    ASSERT_EQ(linia(*a), QStringLiteral("WZIETA"));

    // This process sees A's lock and is refused.
    const auto store = PlanLock::forFile(pdf);
    const auto inny = PlanLock::otherHolder(*store);
    ASSERT_TRUE(inny);
    EXPECT_EQ(inny->name, QStringLiteral("komputer-A"));
    EXPECT_FALSE(PlanLock::acquire(store).lock);

    // A third device is refused as well.
    auto b = uruchom(QStringLiteral("komputer-B"));
    // The helper reports a refusal as "ZAJETA" followed by the holder's name.
    EXPECT_EQ(linia(*b), QStringLiteral("ZAJETA komputer-A"));
    b->waitForFinished(10000);

    // Forced open here; A's closing leaves this device's lock in place.
    auto wymuszona = PlanLock::acquire(store, true);
    ASSERT_TRUE(wymuszona.lock);
    a->write("zwolnij\n");
    EXPECT_EQ(linia(*a), QStringLiteral("ZWOLNIONA"));
    a->waitForFinished(10000);
    // A wrote no more beats after the forced takeover, and its release left this device's lock
    // untouched.
    EXPECT_EQ(poleBlokady(plikBlokady, "id"), Json(tozsamoscUrzadzenia().id.toStdString()));

    // B now sees this device's lock, and takes the plan once it is released.
    auto b2 = uruchom(QStringLiteral("komputer-B"));
    EXPECT_EQ(linia(*b2), QStringLiteral("ZAJETA tutaj"));
    b2->waitForFinished(10000);
    wymuszona.lock->release();
    auto b3 = uruchom(QStringLiteral("komputer-B"));
    EXPECT_EQ(linia(*b3), QStringLiteral("WZIETA"));
    b3->write("zwolnij\n");
    EXPECT_EQ(linia(*b3), QStringLiteral("ZWOLNIONA"));
    b3->waitForFinished(10000);
    // B's release removes the file, so no lock is left behind.
    EXPECT_FALSE(QFile::exists(plikBlokady));
}

TEST_F(DwaProcesy, ZabityProcesZostawiaBlokadeDoWygasniecia)
{
    auto a = uruchom(QStringLiteral("komputer-A"));
    ASSERT_EQ(linia(*a), QStringLiteral("WZIETA"));
    // A killed helper never releases its lock, so the file stays with a recent real timestamp.
    a->kill();
    a->waitForFinished(10000);
    const auto store = PlanLock::forFile(pdf);
    ASSERT_TRUE(PlanLock::otherHolder(*store));
    // 151 s later by this device's clock the lock left behind is free.
    const qint64 potem = QDateTime::currentSecsSinceEpoch() + 151;
    ustawZegarBlokad([potem] { return potem; });
    EXPECT_FALSE(PlanLock::otherHolder(*store));
    EXPECT_TRUE(PlanLock::acquire(store).lock);
}

} // namespace
