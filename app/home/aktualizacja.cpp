/*
 * Reads the release file into a Wydanie, turns its fields into addresses and labels, compares
 * versions and fetches the file with one GET. Each pobierzWydanie call makes its own network
 * manager. The reply's signal handlers share one Stan through a shared pointer. Every ending path
 * goes through zakoncz, which acts only the first time: it stops the timer, disconnects, aborts an
 * unfinished reply on the next turn and deletes the manager later. The fetched body becomes a
 * release only through wydanieZTekstu, and versions are compared part by part as numbers of any
 * length.
 */
#include "app/home/aktualizacja.h"

#include "app/home/link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include "app/model/json_dom.h"

#include <limits>
#include <memory>

namespace {

// A trimmed string field; a missing or non-string value gives an empty string, which callers treat
// as absent.
QString tekst(const Json& obj, const char* klucz)
{
    const Json* v = obj.find(klucz);
    if (!v || !v->isString())
        return {};
    return v->qstr().trimmed();
}

// An integer, or text holding one; anything else (or a negative count) counts as absent.
// Integers beyond 64 bits are read as doubles, so they count as absent too.
std::optional<qint64> liczbaBajtow(const Json& obj, const char* klucz)
{
    const Json* v = obj.find(klucz);
    if (!v)
        return std::nullopt;
    if (v->isInt())
        return v->asInt() < 0 ? std::nullopt : std::optional<qint64>(v->asInt());
    if (v->isString()) {
        bool ok = false;
        // Text such as " 512 " is trimmed first; toLongLong leaves ok false on non-digits or on a
        // value too large for 64 bits.
        const qint64 n = v->qstr().trimmed().toLongLong(&ok);
        if (ok && n >= 0)
            return n;
    }
    return std::nullopt;
}

// Only an object value is returned, so a "windows" that is a string or an array is skipped as if
// missing.
const Json* obiekt(const Json& obj, const char* klucz)
{
    const Json* v = obj.find(klucz);
    return v && v->isObject() ? v : nullptr;
}

// An empty site means the maker's site.
QString strona(const QString& podana) { return podana.isEmpty() ? stronaProducenta() : podana; }

// The digits of one version part, without leading zeros ("031" and "31" are the same number).
QString cyfry(const QString& czesc)
{
    QString wynik;
    // Every non-digit is dropped, so "3b" reads as "3"; a part that is all zeros or has no digits
    // ends empty, which equals a missing part.
    for (const QChar c : czesc)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            wynik.append(c);
    int i = 0;
    while (i < wynik.size() && wynik.at(i) == QLatin1Char('0'))
        ++i;
    return wynik.mid(i);
}

// Compares two digit strings without leading zeros as numbers of any length.
int porownajLiczby(const QString& a, const QString& b)
{
    // With no leading zeros left, the longer string is the larger number; for "12" against "9" the
    // lengths 2 and 1 decide, giving 1. Equal lengths compare digit by digit.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

std::optional<Wydanie> wydanieZTekstu(const QByteArray& tresc)
{
    // Stateless strict decoding: any invalid byte sets hasError and rejects the whole file instead
    // of substituting characters.
    QStringDecoder dekoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString t = dekoder(tresc);
    if (dekoder.hasError())
        return std::nullopt;
    Json doc;
    try {
        doc = parseJson(t.toStdString());
    } catch (const BladJson&) {
        return std::nullopt;
    }
    if (!doc.isObject())
        return std::nullopt;
    Wydanie w;
    w.wersja = tekst(doc, "wersja");
    w.apk = tekst(doc, "apk");
    // Only these two fields are required; the others stay empty or absent when missing or of the
    // wrong type.
    if (w.wersja.isEmpty() || w.apk.isEmpty())
        return std::nullopt;
    w.bajty = liczbaBajtow(doc, "bajty");
    w.data = tekst(doc, "data");
    // The Windows packages are optional: a missing or non-object "windows", "instalator" or
    // "portable" leaves their fields empty or absent.
    if (const Json* win = obiekt(doc, "windows")) {
        if (const Json* inst = obiekt(*win, "instalator")) {
            w.plikInstalatora = tekst(*inst, "plik");
            w.bajtyInstalatora = liczbaBajtow(*inst, "bajty");
        }
        if (const Json* port = obiekt(*win, "portable")) {
            w.plikPortable = tekst(*port, "plik");
            w.bajtyPortable = liczbaBajtow(*port, "bajty");
        }
    }
    return w;
}

QString adresPliku(const QString& plik, const QString& stronaProd)
{
    if (plik.isEmpty())
        return {};
    // Any value starting with "http" is taken as a full address unchanged; otherwise leading
    // slashes are stripped, so "/pliki/a.zip" is joined to the site with a single slash.
    if (plik.startsWith(QLatin1String("http")))
        return plik;
    QString sciezka = plik;
    while (sciezka.startsWith(QLatin1Char('/')))
        sciezka.remove(0, 1);
    return strona(stronaProd) + QLatin1Char('/') + sciezka;
}

QString Wydanie::adresInstalatora(const QString& s) const { return adresPliku(plikInstalatora, s); }
QString Wydanie::adresPortable(const QString& s) const { return adresPliku(plikPortable, s); }
QString Wydanie::dataEtykieta() const { return ::dataEtykieta(data); }

QString Wydanie::rozmiarMb() const { return bajty ? rozmiarTekst(*bajty) : QString(); }
QString Wydanie::rozmiarInstalatoraMb() const
{
    return bajtyInstalatora ? rozmiarTekst(*bajtyInstalatora) : QString();
}
QString Wydanie::rozmiarPortableMb() const { return bajtyPortable ? rozmiarTekst(*bajtyPortable) : QString(); }

QString rozmiarTekst(qint64 bajty)
{
    // Binary megabytes: 13107200 bytes / 1048576 = 12.5, shown as "12,5 MB".
    const double mb = static_cast<double>(bajty) / 1048576.0;
    return QString::number(mb, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" MB");
}

QString dataEtykieta(const QString& data)
{
    static const QRegularExpression wzor(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const char* const miesiace[] = {"stycznia", "lutego",   "marca",     "kwietnia",
                                           "maja",     "czerwca",  "lipca",     "sierpnia",
                                           "września", "października", "listopada", "grudnia"};
    const auto m = wzor.match(data);
    if (!m.hasMatch())
        return data;
    // Only an exact YYYY-MM-DD reaches here; a month outside 1–12, as in "2026-13-01", returns the
    // text unchanged. toInt drops the day's leading zero, so "07" becomes 7.
    const int miesiac = m.captured(2).toInt();
    if (miesiac < 1 || miesiac > 12)
        return data;
    return QString::number(m.captured(3).toInt()) + QLatin1Char(' ') + QString::fromUtf8(miesiace[miesiac - 1]) +
           QLatin1Char(' ') + m.captured(1);
}

bool czyNowsza(const QString& wydana, const QString& wlasna)
{
    // Parts are split at dots, dashes, plus signs and underscores, and the shorter version's
    // missing parts count as empty. "1.10" against "1.9": the first parts are equal, then "10" is
    // longer than "9", so it is newer. "1.2.0" against "1.2" are equal, giving false.
    static const QRegularExpression separatory(QStringLiteral("[.\\-+_]"));
    const QStringList a = wydana.trimmed().split(separatory);
    const QStringList b = wlasna.trimmed().split(separatory);
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < a.size() ? cyfry(a.at(i)) : QString();
        const QString y = i < b.size() ? cyfry(b.at(i)) : QString();
        const int r = porownajLiczby(x, y);
        if (r != 0)
            return r > 0;
    }
    return false;
}

bool programZInstalatora(const QString& folderProgramu)
{
    // An empty folder means the directory of the running executable.
    const QString folder = folderProgramu.isEmpty() ? QCoreApplication::applicationDirPath() : folderProgramu;
    return QFileInfo(QDir(folder).filePath(QStringLiteral("unins000.exe"))).isFile();
}

QString celAktualizacji(const Wydanie& wydanie, bool zInstalatora, const QString& s)
{
    const QString inst = wydanie.adresInstalatora(s);
    const QString port = wydanie.adresPortable(s);
    // The package matching how the program was installed comes first, then the other package, then
    // the site's download section.
    const QString pierwszy = zInstalatora ? inst : port;
    const QString drugi = zInstalatora ? port : inst;
    if (!pierwszy.isEmpty())
        return pierwszy;
    if (!drugi.isEmpty())
        return drugi;
    return strona(s) + QStringLiteral("#pobierz");
}

void pobierzWydanie(QObject* kontekst, std::function<void(std::optional<Wydanie>)> gotowe, const QString& adres,
                    int limitKrokuMs)
{
    const QUrl url(adres.isEmpty() ? adresWydania() : adres);
    // A fresh manager for each call, parented to kontekst; zakoncz deletes it later, which takes
    // the timer and every connection made with it as context.
    auto* siec = new QNetworkAccessManager(kontekst);
    QNetworkRequest zadanie(url);
    // Both the header and the cache attribute make the server send a fresh copy instead of a
    // cached one.
    zadanie.setRawHeader("cache-control", "no-cache");
    zadanie.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // One request only: a redirect answer is not the release file.
    zadanie.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    zadanie.setTransferTimeout(limitKrokuMs);
    QNetworkReply* odpowiedz = siec->get(zadanie);

    struct Stan {
        QByteArray tresc;
        bool koniec = false;
        bool naglowki = false;
    };
    // The lambdas capture this pointer by value and so share one Stan; koniec lets only the first
    // ending count.
    auto stan = std::make_shared<Stan>();
    auto* zegar = new QTimer(siec);
    zegar->setSingleShot(true);
    // A null context still gets the callback; a context given and destroyed before the end
    // suppresses it.
    const bool zKontekstem = kontekst != nullptr;
    QPointer<QObject> ctx(kontekst);

    auto zakoncz = [=](std::optional<Wydanie> wynik) {
        if (stan->koniec)
            return;
        stan->koniec = true;
        zegar->stop();
        // After this, no further reply signal reaches the lambdas tied to the manager.
        QObject::disconnect(odpowiedz, nullptr, siec, nullptr);
        // Closed on the next turn: aborting inside the reply's own signal upsets its bookkeeping.
        if (!odpowiedz->isFinished())
            QMetaObject::invokeMethod(odpowiedz, &QNetworkReply::abort, Qt::QueuedConnection);
        siec->deleteLater();
        if (zKontekstem && !ctx)
            return;
        if (gotowe)
            gotowe(std::move(wynik));
    };

    QObject::connect(zegar, &QTimer::timeout, siec, [=] { zakoncz(std::nullopt); });
    QObject::connect(odpowiedz, &QNetworkReply::metaDataChanged, siec, [=] {
        if (stan->naglowki)
            return;
        stan->naglowki = true;
        // The head is checked once. Any status but 200, redirects included, ends the fetch, as
        // does a declared length over the limit. A missing Content-Length reads as 0 and passes.
        const int status = odpowiedz->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 dlugosc = odpowiedz->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (status != 200 || dlugosc > kMaksRozmiarWydania) {
            zakoncz(std::nullopt);
            return;
        }
        // The whole body has its own limit, counted from the answer's head.
        zegar->start(limitKrokuMs);
    });
    QObject::connect(odpowiedz, &QNetworkReply::readyRead, siec, [=] {
        // The body is collected as it arrives; crossing the limit stops the fetch even when no
        // length was declared.
        stan->tresc += odpowiedz->readAll();
        if (stan->tresc.size() > kMaksRozmiarWydania)
            zakoncz(std::nullopt);
    });
    QObject::connect(odpowiedz, &QNetworkReply::finished, siec, [=] {
        if (stan->koniec)
            return;
        // Bytes left after the last readyRead are added first. An error, a non-200 status or an
        // oversized body gives none; otherwise parsing decides, and it may still give none.
        stan->tresc += odpowiedz->readAll();
        const int status = odpowiedz->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (odpowiedz->error() != QNetworkReply::NoError || status != 200 ||
            stan->tresc.size() > kMaksRozmiarWydania) {
            zakoncz(std::nullopt);
            return;
        }
        zakoncz(wydanieZTekstu(stan->tresc));
    });
    // This first limit covers connecting and sending until the answer's head arrives.
    zegar->start(limitKrokuMs);
}
