#include "app/plan/plan_sha.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

std::optional<QString> sha256Pliku(const QString& plik)
{
    if (!QFileInfo(plik).isFile())
        return std::nullopt;
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f) || f.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromLatin1(h.result().toHex());
}

QString sha256Bajtow(const QByteArray& bajty)
{
    return QString::fromLatin1(QCryptographicHash::hash(bajty, QCryptographicHash::Sha256).toHex());
}

QString sha256Tekstu(const QString& tekst)
{
    return sha256Bajtow(tekst.toUtf8());
}

std::optional<QString> sumaDoJson(const std::optional<QString>& wartosc)
{
    if (!wartosc)
        return std::nullopt;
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
