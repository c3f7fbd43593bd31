/*
 * Hashes plan PDFs, raw bytes and texts with SHA-256 through qpdf's crypto provider, and
 * normalizes, reads and compares stored hex sums. sha256Pliku streams the file through a 1 MiB
 * buffer into one Sha256 object, while the byte and text variants feed it in a single call. hex()
 * finalizes the object, so each object gives one digest. A stored sum is accepted only in the
 * 64-digit lower-case form that sumaDoJson produces.
 */
#include "app/plan/plan_sha.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <qpdf/QPDFCryptoProvider.hh>

#include <memory>
#include <string>

namespace {

// SHA-256 from qpdf's crypto provider (GnuTLS here, with the processor's SHA instructions): a
// plan of some megabytes is hashed while it opens, about ten times faster than QCryptographicHash.
class Sha256 {
public:
    // SHA2_init(256) selects the 256-bit variant. The digest comes back as raw bytes, and toHex
    // turns them into 64 lower-case digits.
    Sha256() : impl_(QPDFCryptoProvider::getImpl()) { impl_->SHA2_init(256); }
    void dodaj(const char* dane, qint64 n)
    {
        // A size of zero or less is skipped, so empty input still yields the digest of nothing.
        if (n > 0)
            impl_->SHA2_update(reinterpret_cast<unsigned char*>(const_cast<char*>(dane)), static_cast<size_t>(n));
    }
    QString hex()
    {
        impl_->SHA2_finalize();
        const std::string d = impl_->SHA2_digest();
        return QString::fromLatin1(QByteArray(d.data(), static_cast<qsizetype>(d.size())).toHex());
    }

private:
    std::shared_ptr<QPDFCryptoImpl> impl_;
};

} // namespace

std::optional<QString> sha256Pliku(const QString& plik)
{
    if (!QFileInfo(plik).isFile())
        return std::nullopt;
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256 h;
    QByteArray bufor(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(bufor.data(), bufor.size());
        // A negative count is a read error and gives none; a count of zero marks the end of the
        // file.
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        h.dodaj(bufor.constData(), n);
    }
    // An error left on the device after the loop also discards the sum, so a partial hash is never
    // returned.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return h.hex();
}

QString sha256Bajtow(const QByteArray& bajty)
{
    Sha256 h;
    h.dodaj(bajty.constData(), bajty.size());
    return h.hex();
}

QString sha256Tekstu(const QString& tekst)
{
    return sha256Bajtow(tekst.toUtf8());
}

std::optional<QString> sumaDoJson(const std::optional<QString>& wartosc)
{
    if (!wartosc)
        return std::nullopt;
    // The pattern is anchored at both ends: " ABC…" passes after trimming and lowering only when
    // exactly 64 hex digits remain.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    const QString s = wartosc->trimmed().toLower();
    if (!hex.match(s).hasMatch())
        return std::nullopt;
    return s;
}

std::optional<QString> sumaZJson(const Json& dokument)
{
    const Json* v = dokument.find("sha256_pdf");
    if (!v || !v->isString())
        return std::nullopt;
    return sumaDoJson(v->qstr());
}

bool planPdfZmieniony(const std::optional<QString>& plikowa, const std::optional<QString>& zapisana)
{
    const QString a = plikowa.value_or(QString()).trimmed();
    const QString b = zapisana.value_or(QString()).trimmed();
    // A missing or blank sum on either side counts as unchanged, so a plan without a stored sum is
    // never flagged.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a.toLower() != b.toLower();
}

QString krotkaSuma(const std::optional<QString>& suma)
{
    if (!suma || suma->isEmpty())
        return QStringLiteral("—");
    return suma->size() <= 8 ? *suma : suma->left(8);
}
