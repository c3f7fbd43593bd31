/*
 * Implements plan locks in four parts. The device identity is a random id and a name, both kept in
 * the preferences. Two stores hold the lock text: a file beside a local PDF, or callbacks for a
 * cloud folder. The JSON lock text is written and parsed here, and PlanLock writes this device's
 * lock on acquire and rewrites it on each heartbeat. Before acquiring, otherHolder reads the store
 * through holder, parses the text, marks whether the id is this device's own and drops stale
 * locks, so only a fresh foreign lock stops an unforced acquire. The cached identity and the
 * replaceable clock are process-wide statics shared by every lock.
 */
#include "app/home/lock.h"

#include "engine/channels.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>

#include "app/model/json_dom.h"

#include <cmath>
#include <stdexcept>

namespace {

// A function-local static, so it exists on first use. An empty function means teraz falls back to
// the system clock.
std::function<qint64()>& zegarBlokad()
{
    static std::function<qint64()> zegar;
    return zegar;
}

// The cached identity. It is filled by the first call to tozsamoscUrzadzenia and cleared by
// zapomnijTozsamosc.
std::optional<TozsamoscUrzadzenia>& tozsamosc()
{
    static std::optional<TozsamoscUrzadzenia> t;
    return t;
}

QSettings preferencje() { return QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro")); }

// Each of the eight characters is drawn from the system's secure generator among 16 hexadecimal
// digits, giving 16^8 (about 4.3 billion) possible ids.
QString noweIdUrzadzenia()
{
    static const char cyfry[] = "0123456789abcdef";
    QString id;
    for (int i = 0; i < 8; ++i)
        id.append(QLatin1Char(cyfry[QRandomGenerator::system()->bounded(16)]));
    return id;
}

// A lock file is a few dozen bytes; anything much larger is not one of ours.
constexpr qint64 kMaksRozmiarBlokady = 64 * 1024;

} // namespace

qint64 teraz()
{
    if (const auto& z = zegarBlokad())
        return z();
    return QDateTime::currentSecsSinceEpoch();
}

void ustawZegarBlokad(std::function<qint64()> zegar) { zegarBlokad() = std::move(zegar); }

QString nazwaHosta() { return QSysInfo::machineHostName(); }

const TozsamoscUrzadzenia& tozsamoscUrzadzenia()
{
    auto& t = tozsamosc();
    if (!t) {
        QSettings p = preferencje();
        TozsamoscUrzadzenia nowa;
        nowa.id = p.value(QStringLiteral("device_id")).toString();
        // A missing id or one shorter than 6 characters is replaced, and the new one is stored so
        // later runs keep the same id.
        if (nowa.id.size() < 6) {
            nowa.id = noweIdUrzadzenia();
            p.setValue(QStringLiteral("device_id"), nowa.id);
        }
        nowa.nazwa = p.value(QStringLiteral("device_name")).toString();
        if (nowa.nazwa.isEmpty()) {
            // Until the platform answers: this platform has no device service, so the host name.
            nowa.nazwa = nazwaHosta();
            // An empty host name is not stored, so a later run asks the host again; only the
            // in-memory value falls back to "telefon".
            if (!nowa.nazwa.isEmpty())
                p.setValue(QStringLiteral("device_name"), nowa.nazwa);
        }
        if (nowa.nazwa.isEmpty())
            nowa.nazwa = QStringLiteral("telefon");
        t = nowa;
    }
    return *t;
}

void zapomnijTozsamosc() { tozsamosc().reset(); }

QString ustalNazweUrzadzenia(const OdpowiedzNazwyUrzadzenia& odpowiedz)
{
    QSettings p = preferencje();
    const QString zapisana = p.value(QStringLiteral("device_name")).toString();
    QString nazwa;
    // An error answer, or a blank or whitespace-only name, leaves nazwa empty and so falls through
    // to the stored name.
    if (odpowiedz.rodzaj == OdpowiedzNazwyUrzadzenia::Rodzaj::NieZaimplementowano)
        nazwa = nazwaHosta().trimmed();
    else if (odpowiedz.rodzaj == OdpowiedzNazwyUrzadzenia::Rodzaj::Nazwa)
        nazwa = odpowiedz.nazwa.trimmed();
    if (nazwa.isEmpty())
        nazwa = zapisana.isEmpty() ? QStringLiteral("telefon") : zapisana;
    if (nazwa != zapisana)
        p.setValue(QStringLiteral("device_name"), nazwa);
    // Called for its effect alone: the cached identity must exist, with its id read or created,
    // before its name is overwritten below.
    tozsamoscUrzadzenia();
    tozsamosc()->nazwa = nazwa;
    return nazwa;
}

void zapytajONazweUrzadzenia(const engine::Endpoint& aplikacja, std::function<void(const QString&)> gotowe)
{
    engine::MethodChannel(aplikacja, QStringLiteral("kelvaro/device"))
        .invokeMethod(QStringLiteral("name"), {}, [gotowe = std::move(gotowe)](const engine::MethodResponse& r) {
            OdpowiedzNazwyUrzadzenia o;
            switch (r.kind) {
            case engine::MethodResponse::Kind::Success:
                // A success that carries a non-string value counts as an error, so it never
                // replaces the name.
                o.rodzaj = r.value.is<QString>() ? OdpowiedzNazwyUrzadzenia::Rodzaj::Nazwa
                                                 : OdpowiedzNazwyUrzadzenia::Rodzaj::Blad;
                o.nazwa = r.value.toString();
                break;
            case engine::MethodResponse::Kind::NotImplemented:
                o.rodzaj = OdpowiedzNazwyUrzadzenia::Rodzaj::NieZaimplementowano;
                break;
            case engine::MethodResponse::Kind::Error:
                o.rodzaj = OdpowiedzNazwyUrzadzenia::Rodzaj::Blad;
                break;
            }
            const QString nazwa = ustalNazweUrzadzenia(o);
            if (gotowe)
                gotowe(nazwa);
        });
}

// ---- stores ----

FileLockStore::FileLockStore(const QString& sciezkaPdf) : sciezka_(sciezkaPdf + QStringLiteral(".lock")) {}

std::optional<QString> FileLockStore::czytaj() const
{
    const QFileInfo info(sciezka_);
    if (!info.exists())
        return std::nullopt;
    // A directory or other non-file at the lock path throws instead of meaning "no lock"; holder
    // turns any throw into no owner.
    if (!info.isFile())
        throw std::runtime_error("blokada nie jest plikiem");
    QFile plik(sciezka_);
    if (!plik.open(QIODevice::ReadOnly))
        throw std::runtime_error(plik.errorString().toStdString());
    // Reading one byte past the limit tells a file of exactly 64 KiB (accepted) from a larger one
    // (rejected) without reading all of it.
    const QByteArray bajty = plik.read(kMaksRozmiarBlokady + 1);
    if (bajty.size() > kMaksRozmiarBlokady)
        throw std::runtime_error("blokada za duża");
    return QString::fromUtf8(bajty);
}

void FileLockStore::zapisz(const QString& tekst)
{
    // QSaveFile writes to a temporary file and replaces the lock only on commit, so a reader sees
    // either the old text or the new.
    QSaveFile plik(sciezka_);
    // On shares that refuse the rename the file is written in place.
    plik.setDirectWriteFallback(true);
    if (!plik.open(QIODevice::WriteOnly))
        throw std::runtime_error(plik.errorString().toStdString());
    const QByteArray bajty = tekst.toUtf8();
    // A short write or a failed commit throws; an uncommitted QSaveFile discards its temporary
    // file.
    if (plik.write(bajty) != bajty.size() || !plik.commit())
        throw std::runtime_error(plik.errorString().toStdString());
}

void FileLockStore::usun()
{
    const QFileInfo info(sciezka_);
    // isFile follows links, so the isSymLink test also removes a dangling link; directories are
    // left alone.
    if (info.isFile() || info.isSymLink())
        QFile::remove(sciezka_);
}

QString lockName(const QString& relPath)
{
    QString nazwa = relPath;
    // Example: "a/b/plan.pdf" becomes "a__b__plan.pdf.lock", so the name holds no slash.
    nazwa.replace(QLatin1Char('/'), QStringLiteral("__"));
    return nazwa + QStringLiteral(".lock");
}

CloudLockStore::CloudLockStore(QString drzewo, const QString& relPath, CloudLockIo io)
    : drzewo_(std::move(drzewo)), nazwa_(lockName(relPath)), io_(std::move(io))
{
}

std::optional<QString> CloudLockStore::czytaj() const
{
    // With no read callback there is no lock. Missing write or delete callbacks do nothing, so
    // zapisz then counts as a success.
    return io_.czytaj ? io_.czytaj(drzewo_, nazwa_) : std::nullopt;
}

void CloudLockStore::zapisz(const QString& tekst)
{
    if (io_.zapisz)
        io_.zapisz(drzewo_, nazwa_, tekst);
}

void CloudLockStore::usun()
{
    if (io_.usun)
        io_.usun(drzewo_, nazwa_);
}

// ---- lock as read ----

bool LockOwner::isFresh() const
{
    // Example: ts 1000 and now 1149 give 149 s, which is fresh; now 1150 is stale. A ts up to 24 h
    // ahead of now still counts as fresh.
    const qint64 minelo = teraz() - ts;
    return minelo < kSwiezoscBlokadySek && minelo > -kMaksPrzyszloscBlokadySek;
}

QString LockOwner::ago() const
{
    // Integer division rounds down: 119 s gives "1 min temu" and 7199 s gives "1 h temu".
    const qint64 s = teraz() - ts;
    if (s < 0)
        return QStringLiteral("teraz");
    if (s < 60)
        return QString::number(s) + QStringLiteral(" s temu");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral(" min temu");
    return QString::number(s / 3600) + QStringLiteral(" h temu");
}

QString trescBlokady(const QString& id, const QString& nazwa, qint64 ts)
{
    return QString::fromStdString(
        zapiszJson(Json(Json::Obiekt{{"id", Json(id)}, {"name", Json(nazwa)}, {"ts", Json(static_cast<int64_t>(ts))}})));
}

std::optional<LockOwner> odczytajBlokade(const QString& tekst)
{
    if (tekst.trimmed().isEmpty())
        return std::nullopt;
    Json j;
    try {
        j = parseJson(tekst.toStdString());
    } catch (const BladJson&) {
        return std::nullopt;
    }
    if (!j.isObject())
        return std::nullopt;
    LockOwner o;
    // This default name applies when the text has none. A missing id stays empty, and a missing ts
    // stays 0, which isFresh sees as long stale.
    o.name = QStringLiteral("inne urządzenie");
    if (const Json* v = j.find("id")) {
        // A field that is present but of the wrong type rejects the whole lock rather than being
        // skipped.
        if (!v->isString())
            return std::nullopt;
        o.id = v->qstr();
    }
    if (const Json* v = j.find("name")) {
        if (!v->isString())
            return std::nullopt;
        o.name = v->qstr();
    }
    if (const Json* v = j.find("ts")) {
        // Far outside any clock: not a lock this program wrote (and no overflow in the ages).
        constexpr std::int64_t kMaksTs = 1'000'000'000'000'000;
        if (v->isInt()) {
            o.ts = v->asInt();
            if (o.ts > kMaksTs || o.ts < -kMaksTs)
                return std::nullopt;
        } else if (v->isDouble()) {
            // A fractional value is truncated toward zero, e.g. 1000.9 becomes 1000; NaN,
            // infinities and values past the bound are rejected.
            const double d = v->asDouble();
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(kMaksTs))
                return std::nullopt;
            o.ts = static_cast<qint64>(d);
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// ---- the lock held by this device ----

PlanLock::PlanLock(std::shared_ptr<LockStore> store, QString id, QString nazwa)
    : store_(std::move(store)), id_(std::move(id)), nazwa_(std::move(nazwa))
{
    tetno_.setInterval(kTetnoBlokadyMs);
    connect(&tetno_, &QTimer::timeout, this, &PlanLock::beat);
}

PlanLock::~PlanLock() { release(); }

std::shared_ptr<LockStore> PlanLock::forFile(const QString& sciezkaPdf)
{
    return std::make_shared<FileLockStore>(sciezkaPdf);
}

std::shared_ptr<LockStore> PlanLock::forCloud(const QString& drzewo, const QString& relPath, CloudLockIo io)
{
    return std::make_shared<CloudLockStore>(drzewo, relPath, std::move(io));
}

std::optional<LockOwner> PlanLock::holder(const LockStore& store)
{
    // Store throws and parse failures both give no owner, so an unreadable lock never blocks
    // opening a plan.
    const QString wlasneId = tozsamoscUrzadzenia().id;
    try {
        const auto tekst = store.czytaj();
        if (!tekst)
            return std::nullopt;
        auto owner = odczytajBlokade(*tekst);
        // Only the ids are compared, so a lock this device wrote in an earlier run counts as its
        // own and does not block it.
        if (owner)
            owner->wlasna = owner->id == wlasneId;
        return owner;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<LockOwner> PlanLock::otherHolder(const LockStore& store)
{
    auto owner = holder(store);
    if (!owner || owner->wlasna || !owner->isFresh())
        return std::nullopt;
    return owner;
}

AcquireResult PlanLock::acquire(std::shared_ptr<LockStore> store, bool force)
{
    // A copy, so the id and name handed to the new lock do not change if the cache is reset.
    const TozsamoscUrzadzenia ja = tozsamoscUrzadzenia();
    AcquireResult wynik;
    if (!force) {
        // Without force, a fresh foreign lock is returned in owner and lock stays null. With
        // force, the foreign lock is overwritten.
        if (auto inny = otherHolder(*store)) {
            wynik.owner = std::move(inny);
            return wynik;
        }
    }
    // Uses new rather than make_unique because the constructor is private.
    wynik.lock.reset(new PlanLock(std::move(store), ja.id, ja.nazwa));
    // A lock that cannot be written still opens the plan; others just do not see it.
    if (wynik.lock->zapiszTeraz())
        wynik.lock->tetno_.start();
    return wynik;
}

bool PlanLock::zapiszTeraz()
{
    try {
        store_->zapisz(trescBlokady(id_, nazwa_, teraz()));
        return true;
    } catch (...) {
        return false;
    }
}

void PlanLock::beat()
{
    // Keeps a call after release from writing the lock again.
    if (zwolniona_)
        return;
    const auto owner = holder(*store_);
    // A missing or unreadable lock is rewritten. A lock naming another id means another device has
    // taken over, so this device stops writing, though its timer keeps running.
    if (!owner || owner->id == id_)
        zapiszTeraz();
}

void PlanLock::release()
{
    // The timer stops before the flag check, so no heartbeat follows. Repeated calls, including
    // the one from the destructor, return at the flag.
    tetno_.stop();
    if (zwolniona_)
        return;
    zwolniona_ = true;
    try {
        const auto owner = holder(*store_);
        // A foreign lock is left in place; an unreadable one reads as having no owner and is
        // deleted.
        if (owner && owner->id != id_)
            return;
        store_->usun();
    } catch (...) {
    }
}
