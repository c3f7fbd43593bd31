/*
 * Keeps a local copy of a plan PDF that lives in a cloud folder reached through SafKlient, and
 * keeps the plan's notes JSON in step with the cloud copy. Each plan gets its own folder under the
 * per-user application folder, named from a readable slug plus an FNV-1a hash of tree and relative
 * path. That folder holds the PDF and a zrodlo.json recording the listing's size and mtime at
 * download. safMaterialize reuses the copy while that record matches and downloads otherwise;
 * adoptCloudNotes, at opening, compares SHA-256 sums of the cloud text, the local file and the
 * last-synced marker to take, keep or merge. WysylkaJsonu later uploads the local JSON after
 * saves, debounced, one upload at a time, and updates the same marker.
 */
#include "app/plan/kopia_chmury.h"

#include "app/diag/dziennik.h"
#include "app/model/json_dom.h"
#include "app/plan/blokada_pliku.h"
#include "app/plan/json_sync.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

uint32_t fnv1aUtf16(const QString& tekst)
{
    // Each UTF-16 unit is fed as two bytes, low then high, so the result equals FNV-1a over the
    // text's UTF-16LE bytes; "A" (0x0041) feeds 0x41 and then 0x00.
    uint32_t h = 0x811C9DC5u;
    for (QChar c : tekst) {
        const char16_t u = c.unicode();
        h ^= static_cast<uint32_t>(u & 0xFF);
        h *= 16777619u;
        h ^= static_cast<uint32_t>(u >> 8);
        h *= 16777619u;
    }
    return h;
}

// Folder name from the last path part without extension, cleaned to a slug, plus eight hex digits
// of the hash of tree, "|" and rel. "Budowa/Plan parter.pdf" gives "Plan_parter_" and eight
// digits, so equal file names in different folders or trees still get different folders.
QString nazwaKopiiLokalnej(const QString& tree, const QString& rel)
{
    static const QRegularExpression inne(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression podkreslenia(QStringLiteral("_+"));
    QString baza = rel.section(u'/', -1);
    // The test is kropka > 0, so a name that only starts with a dot, like ".pdf", keeps its whole
    // text instead of becoming empty.
    const qsizetype kropka = baza.lastIndexOf(u'.');
    if (kropka > 0)
        baza.truncate(kropka);
    // A run of other characters becomes one underscore, then runs of underscores collapse: "a
    // b__c" gives "a_b_c", and non-ASCII letters are replaced too, so "Ściana" gives "_ciana".
    baza.replace(inne, QStringLiteral("_")).replace(podkreslenia, QStringLiteral("_"));
    // Width 8, base 16 and fill '0' always give eight lowercase hex digits, leading zeros kept.
    const QString hash = QStringLiteral("%1").arg(fnv1aUtf16(tree + u'|' + rel), 8, 16, QChar(u'0'));
    return baza + u'_' + hash;
}

QString folderDanychAplikacji()
{
    // A non-empty LOCALAPPDATA wins; otherwise Qt's per-user application data location is used.
    const QString lad = qEnvironmentVariable("LOCALAPPDATA");
    if (!lad.isEmpty())
        return lad + QStringLiteral("/Kelvaro");
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString folderKopiiLokalnej(const QString& tree, const QString& rel)
{
    return folderDanychAplikacji() + QStringLiteral("/plany_saf/") + nazwaKopiiLokalnej(tree, rel);
}

// rel must be a string and size and mtime integers, while pobrano is optional. Bad JSON, a
// non-object or a missing or mistyped required field gives nullopt, which the download treats as a
// stale copy.
std::optional<ZrodloKopii> zrodloZBajtow(const QByteArray& bajty)
{
    try {
        const Json j = parseJson(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())));
        if (!j.isObject())
            return std::nullopt;
        ZrodloKopii z;
        const Json* rel = j.find("rel");
        const Json* size = j.find("size");
        const Json* mtime = j.find("mtime");
        const Json* pobrano = j.find("pobrano");
        if (!rel || !rel->isString() || !size || !size->isInt() || !mtime || !mtime->isInt())
            return std::nullopt;
        z.rel = rel->qstr();
        z.size = size->asInt();
        z.mtime = mtime->asInt();
        if (pobrano && pobrano->isString())
            z.pobrano = pobrano->qstr();
        return z;
    } catch (const BladJson&) {
        return std::nullopt;
    }
}

// All four fields are always written, pobrano as well when it is empty.
QByteArray zrodloDoBajtow(const ZrodloKopii& z)
{
    Json::Obiekt o;
    o.emplace_back("rel", Json(z.rel));
    o.emplace_back("size", Json(static_cast<int64_t>(z.size)));
    o.emplace_back("mtime", Json(static_cast<int64_t>(z.mtime)));
    o.emplace_back("pobrano", Json(z.pobrano));
    return QByteArray::fromStdString(zapiszJson(Json(std::move(o))));
}

namespace {

// A missing file, one over 1 MiB, an unopenable one or unparsable content all give nullopt, which
// safMaterialize answers with a fresh download.
std::optional<ZrodloKopii> czytajZrodlo(const QString& plik)
{
    const QFileInfo info(plik);
    if (!info.isFile() || info.size() > 1024 * 1024)
        return std::nullopt;
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return zrodloZBajtow(f.readAll());
}

// Only the file-name part of the notes JSON path; it names the cloud attachment and appears in log
// lines.
QString nazwaJson(const QString& pdfPath)
{
    return QFileInfo(notesJson(pdfPath)).fileName();
}

std::optional<QByteArray> czytajCaly(const QString& plik)
{
    if (!QFileInfo(plik).isFile())
        return std::nullopt;
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace

void safMaterialize(SafKlient& klient, const QString& tree, const SafPdf& pdf,
                    std::function<void(std::optional<QString>, QString)> gotowe)
{
    const QString folder = folderKopiiLokalnej(tree, pdf.rel);
    // The file name comes from the cloud provider: judged like a stored attachment name.
    const QString nazwa = pdf.rel.section(u'/', -1);
    // A rejected name is reported through gotowe before any folder or path is made.
    if (!nazwaZalacznikaBezpieczna(nazwa)) {
        gotowe(std::nullopt, QStringLiteral("Niedozwolona nazwa pliku w folderze chmury: ") + nazwa);
        return;
    }
    const QString lokalny = folder + u'/' + nazwa;
    const QString plikZrodla = folder + QStringLiteral("/zrodlo.json");
    if (!QDir().mkpath(folder)) {
        gotowe(std::nullopt, QStringLiteral("Nie mogę utworzyć folderu ") + QDir::toNativeSeparators(folder));
        return;
    }
    const auto zrodlo = czytajZrodlo(plikZrodla);
    // The copy is reused only when the local PDF exists and the record's rel, size and mtime all
    // equal the listing's. A changed cloud file or a missing or unreadable record leads to a new
    // download.
    if (QFileInfo(lokalny).isFile() && zrodlo && zrodlo->size == pdf.size && zrodlo->mtime == pdf.mtime &&
        zrodlo->rel == pdf.rel) {
        gotowe(lokalny, QString());
        return;
    }
    // Before the new download, the .bak file and both plan base copies beside the old PDF are
    // removed, so nothing kept for the previous download stays beside the new one.
    QFile::remove(lokalny + QStringLiteral(".bak"));
    QFile::remove(planBaseCopy(lokalny));
    QFile::remove(oldPlanBaseCopy(lokalny));
    // The callback captures paths, pdf and gotowe by value, so it can run after this function has
    // returned.
    klient.copyTo(pdf.ref, lokalny, [=](std::optional<QString> blad) {
        const QFileInfo info(lokalny);
        // An empty file counts as a failed download even when the client reports no error.
        if (blad || !info.isFile() || info.size() == 0) {
            gotowe(std::nullopt, QStringLiteral("Pobieranie z chmury nie powiodło się"));
            return;
        }
        // The record keeps the listing's size and mtime, not the local file's, so the comparison
        // above matches the next listing as long as the cloud file is unchanged.
        const ZrodloKopii nowe{pdf.rel, pdf.size, pdf.mtime, QDateTime::currentDateTime().toString(Qt::ISODateWithMs)};
        // A failed record write is only logged and the PDF is still handed over; the next call
        // finds no matching record and downloads again.
        try {
            zapiszJsonAtomowo(plikZrodla, zrodloDoBajtow(nowe));
        } catch (const std::exception& e) {
            Dziennik::ostrzezenie(QStringLiteral("Chmura: nie zapisałem zrodlo.json (") + QString::fromUtf8(e.what()) +
                                  u')');
        }
        gotowe(lokalny, QString());
    });
}

void adoptCloudNotes(SafKlient& klient, const QString& tree, const QString& rel, const QString& localPdf,
                     std::function<void()> gotowe)
{
    // Cloud path of the plan's JSON attachment, derived from the plan's rel and the JSON file
    // name.
    const QString sciezkaChmury = zalacznikPlanuWChmurze(rel, nazwaJson(localPdf));
    // A raw pointer is captured for the export in the merge case, so the client must outlive both
    // asynchronous callbacks.
    SafKlient* k = &klient;
    klient.safReadTextAt(tree, sciezkaChmury, [=](std::optional<QString> tekst) {
        // koniec captures by reference the callback's own copy of gotowe and is only called inside
        // this callback.
        auto koniec = [&] {
            if (gotowe)
                gotowe();
        };
        // No cloud text, or only whitespace, leaves the local file and the marker untouched.
        if (!tekst || tekst->trimmed().isEmpty()) {
            koniec();
            return;
        }
        const QString nazwa = nazwaJson(localPdf);
        const QString lokalnyJson = notesJson(localPdf);
        try {
            const QString sumaChmury = sha256Tekstu(*tekst);
            std::optional<QString> sumaLokalna;
            if (const auto b = czytajCaly(lokalnyJson))
                sumaLokalna = sha256Bajtow(*b);
            // The choice uses three sums: the cloud text's, the local file's (absent when there is
            // no local file) and the marker of the last sync.
            switch (wybierzJson(sumaChmury, sumaLokalna, loadZnacznikJsonChmura(localPdf))) {
            case WyborJson::zgodne:
                // Both sides already agree; only the marker is set to that sum.
                saveZnacznikJsonChmura(localPdf, sumaChmury);
                break;
            case WyborJson::zChmury: {
                QDir().mkpath(QFileInfo(lokalnyJson).absolutePath());
                // The cloud text replaces the local file atomically under the plan's lock, so no
                // local save interleaves with it.
                const BlokadaPlikuPlanu blokada(localPdf);
                zapiszJsonAtomowo(lokalnyJson, tekst->toUtf8());
                saveZnacznikJsonChmura(localPdf, sumaChmury);
                Dziennik::info(QStringLiteral("Chmura: ") + nazwa + QStringLiteral(" wczytany z Dysku do kopii lokalnej"));
                break;
            }
            case WyborJson::lokalny:
                // The local file is kept as it is; sending it up is left to the upload after
                // saves.
                break;
            case WyborJson::scal: {
                const WynikScalenia w = scalPlanJson(localPdf, *tekst);
                const int n = w.razem();
                // With unreadable cloud records, the merge result is kept locally and its upload
                // is held back; this branch ends without any export.
                if (w.nieczytelne > 0) {
                    // What this version cannot read would be lost under the local copy: it stays.
                    wstrzymajWysylkeJsonu(localPdf, QStringLiteral("kopia na Dysku ma nieczytelne rekordy: ") +
                                                        QString::number(w.nieczytelne));
                    Dziennik::ostrzezenie(QStringLiteral("Chmura: ") + nazwa +
                                          QStringLiteral(" na Dysku ma nieczytelne rekordy (") +
                                          QString::number(w.nieczytelne) + QStringLiteral(", w tym notatek ") +
                                          QString::number(w.nieczytelneNotatki) +
                                          QStringLiteral(") — pominięte w scaleniu; kopia lokalna nie jest wysyłana nad nią"));
                    Dziennik::ostrzezenie(QStringLiteral("Chmura: ") + nazwa +
                                          QStringLiteral(" rozjechany z Dyskiem — scalono, dodano ") + QString::number(n));
                    break;
                }
                // The merged file is read back so the marker can hold the sum of exactly what is
                // sent; if it cannot be read, the merge is only logged.
                const auto nowy = czytajCaly(lokalnyJson);
                if (!nowy) {
                    Dziennik::ostrzezenie(QStringLiteral("Chmura: ") + nazwa +
                                          QStringLiteral(" rozjechany z Dyskiem — scalono, dodano ") + QString::number(n));
                    break;
                }
                const QString sumaNowa = sha256Bajtow(*nowy);
                // On an export error, the marker is removed so the local file is not taken as
                // synced; on success, it gets the merged file's sum. gotowe runs inside this
                // callback, and the return skips koniec so gotowe runs only once.
                k->safExport(tree, sciezkaChmury, lokalnyJson, [=](std::optional<QString> blad) {
                    if (blad) {
                        QFile::remove(plikZnacznikaJsonChmura(localPdf));
                        Dziennik::ostrzezenie(QStringLiteral("Chmura: ") + nazwa +
                                              QStringLiteral(" scalony, ale nie wysłany (") + *blad + u')');
                    } else {
                        saveZnacznikJsonChmura(localPdf, sumaNowa);
                    }
                    Dziennik::ostrzezenie(QStringLiteral("Chmura: ") + nazwa +
                                          QStringLiteral(" rozjechany z Dyskiem — scalono, dodano ") + QString::number(n));
                    if (gotowe)
                        gotowe();
                });
                return;
            }
            }
        } catch (const std::exception& e) {
            // Any exception is logged and the local file stays as the step before it left it;
            // koniec still runs.
            Dziennik::blad(QStringLiteral("Chmura: synchronizacja JSON ") + rel, QString::fromUtf8(e.what()));
        }
        koniec();
    });
}

WysylkaJsonu::WysylkaJsonu(SafKlient& klient, QString tree, std::optional<QString> rel, QString pdfPath,
                           std::function<void(const QString&)> komunikat, int zwlokaMs, int limitMs, QObject* parent)
    : QObject(parent), klient_(klient), tree_(std::move(tree)), rel_(std::move(rel)), pdfPath_(std::move(pdfPath)),
      komunikat_(std::move(komunikat)), limitMs_(limitMs)
{
    // Single-shot timer: each save restarts it, so a burst of saves gives one upload zwlokaMs
    // after the last one (4000 ms by default).
    zwloka_.setSingleShot(true);
    zwloka_.setInterval(zwlokaMs);
    connect(&zwloka_, &QTimer::timeout, this, &WysylkaJsonu::wyslijJsonDoChmury);
    // The marker is loaded so that a file already uploaded before a restart is not sent again.
    ostatniaSuma_ = loadZnacznikJsonChmura(pdfPath_);
}

void WysylkaJsonu::jsonDoChmuryZaChwile()
{
    zwloka_.start();
}

void WysylkaJsonu::wyslijJsonDoChmury()
{
    zwloka_.stop();
    // While an upload is running, the timer is started again instead of starting a second upload.
    if (trwa_) {
        zwloka_.start();
        return;
    }
    const QString plik = notesJson(pdfPath_);
    const auto suma = sha256Pliku(plik);
    // Nothing is sent when the file cannot be hashed or its sum equals the last one sent.
    if (!suma || suma == ostatniaSuma_)
        return;
    if (const auto powod = wysylkaJsonuWstrzymana(pdfPath_)) {
        // A held-back upload is reported once per object, in the log and through komunikat_; later
        // calls return quietly.
        if (!wstrzymanaZgloszona_) {
            wstrzymanaZgloszona_ = true;
            Dziennik::ostrzezenie(QStringLiteral("CHMURA json wstrzymany (") + *powod + u')');
            if (komunikat_)
                komunikat_(QStringLiteral("JSON nie poszedł do chmury (zostaje lokalnie)"));
        }
        return;
    }
    trwa_ = true;
    // numer_ identifies this upload. The time limit and the answer each check it together with
    // trwa_, so only the first of them calls koniec, and a late answer to an older upload is
    // ignored.
    const int numer = ++numer_;
    // Without rel_, the PDF's own file name stands in for the relative path.
    const QString sciezka = zalacznikPlanuWChmurze(rel_.value_or(QFileInfo(pdfPath_).fileName()), nazwaJson(pdfPath_));
    // The export callback may arrive after this object is gone; the QPointer is then null. The
    // timer lambda has this object as its context, so Qt drops it with the object.
    QPointer<WysylkaJsonu> ja(this);
    // Whichever comes first, the answer or the time limit, ends this upload.
    QTimer::singleShot(limitMs_, this, [this, numer, s = *suma] {
        if (trwa_ && numer_ == numer)
            koniec(s, QStringLiteral("przekroczony czas wysyłania"));
    });
    // s is the sum read before the upload; it is recorded on success even if the file changed
    // meanwhile, so the next call sees a different sum and uploads again.
    klient_.safExport(tree_, sciezka, plik, [ja, numer, s = *suma](std::optional<QString> blad) {
        if (ja && ja->trwa_ && ja->numer_ == numer)
            ja->koniec(s, std::move(blad));
    });
}

void WysylkaJsonu::koniec(const QString& suma, std::optional<QString> blad)
{
    if (!blad) {
        ostatniaSuma_ = suma;
        saveZnacznikJsonChmura(pdfPath_, suma);
        nieudanaOdSukcesu_ = false;
        Dziennik::info(QStringLiteral("CHMURA json: ") + nazwaJson(pdfPath_));
    } else {
        Dziennik::ostrzezenie(QStringLiteral("CHMURA json nieudana: ") + *blad);
        // The user is told only about the first failure since the last success; later failures
        // only go to the log.
        if (!nieudanaOdSukcesu_ && komunikat_)
            komunikat_(QStringLiteral("JSON nie poszedł do chmury (zostaje lokalnie)"));
        nieudanaOdSukcesu_ = true;
    }
    // trwa_ is cleared before the signal, so a slot can start the next upload at once.
    trwa_ = false;
    emit zakonczona(!blad);
}
