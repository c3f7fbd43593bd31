/*
 * Handles note attachment files. Every given name goes through sciezkaZalacznika first, and a name
 * it rejects is refused. Sizes become short text, a chosen file is copied in chunks under a new
 * name, deletions only log their failures, and opening returns a status together with the path.
 */
#include "app/viewer/notatki/zalaczniki.h"

#include "app/diag/dziennik.h"
#include "app/plan/plan_pliki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

// Below 1024 bytes the count is shown exactly, and above 1048575 it becomes one-decimal MB with a
// comma. Everything else is rounded kB. Examples: 1536 gives "2 kB", 1048575 gives "1024 kB" and
// 1572864 gives "1,5 MB".
QString rozmiarZalacznika(qint64 bajty)
{
    if (bajty < 0)
        return {};
    if (bajty < 1024)
        return QString::number(bajty) + QStringLiteral(" B");
    if (bajty > 1048575) {
        QString mb = QString::number(double(bajty) / 1048576.0, 'f', 1);
        return mb.replace(u'.', u',') + QStringLiteral(" MB");
    }
    return QString::number(std::llround(double(bajty) / 1024.0)) + QStringLiteral(" kB");
}

QString rozmiarZalacznikaPliku(const QString& folder, const QString& nazwa)
{
    const auto sciezka = sciezkaZalacznika(folder, nazwa);
    if (!sciezka)
        return {};
    const QFileInfo fi(*sciezka);
    if (!fi.isFile())
        return {};
    return rozmiarZalacznika(fi.size());
}

QString rozszerzenieWybranego(const QString& plik, const QString& domyslne)
{
    const QString r = rozszerzenieZalacznika(plik, domyslne);
    static const QRegularExpression dobre(QStringLiteral("^\\.[a-z0-9]{1,10}$"));
    // The pattern needs a dot and then 1 to 10 lowercase letters or digits. Any other result,
    // empty included, falls back to domyslne.
    return dobre.match(r).hasMatch() ? r : domyslne;
}

QString skopiujZalacznik(const QString& zrodlo, const QString& folder, const QString& domyslneRozszerzenie,
                         const QDateTime& czas)
{
    QFile we(zrodlo);
    // The source is opened before the folder is made, so an unreadable source creates no folder.
    if (!we.open(QIODevice::ReadOnly))
        throw BladZalacznika(QStringLiteral("nie można odczytać %1: %2").arg(zrodlo, we.errorString()).toStdString());
    if (!QDir().mkpath(folder))
        throw BladZalacznika(QStringLiteral("nie można utworzyć folderu %1").arg(folder).toStdString());
    const QString nazwa = nazwaZalacznika(folder, czas, rozszerzenieWybranego(zrodlo, domyslneRozszerzenie));
    const QString cel = folder + u'/' + nazwa;
    QFile wy(cel);
    // NewOnly: a name taken in the meantime is never overwritten.
    if (!wy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw BladZalacznika(QStringLiteral("nie można zapisać %1: %2").arg(cel, wy.errorString()).toStdString());
    QString blad;
    QByteArray porcja;
    // The copy moves 1 MiB at a time. An empty read is either the end of the file or a read error,
    // and error() tells them apart.
    while (blad.isEmpty()) {
        porcja = we.read(1 << 20);
        if (porcja.isEmpty()) {
            if (we.error() != QFileDevice::NoError)
                blad = we.errorString();
            break;
        }
        // A short write records the error, and the loop stops at its next check.
        if (wy.write(porcja) != porcja.size())
            blad = wy.errorString();
    }
    // A write may fail only when flushed or closed, so both are checked before the copy counts as
    // done.
    if (blad.isEmpty() && !wy.flush())
        blad = wy.errorString();
    wy.close();
    if (blad.isEmpty() && wy.error() != QFileDevice::NoError)
        blad = wy.errorString();
    if (!blad.isEmpty()) {
        // The partial copy is removed before the throw, so a failed copy leaves no file.
        QFile::remove(cel);
        throw BladZalacznika(QStringLiteral("kopiowanie do %1 przerwane: %2").arg(cel, blad).toStdString());
    }
    return nazwa;
}

void usunZalacznik(const QString& folder, const QString& nazwa)
{
    if (nazwa.isEmpty())
        return;
    const auto sciezka = sciezkaZalacznika(folder, nazwa);
    if (!sciezka) {
        Dziennik::ostrzezenie(QStringLiteral("załącznik o niedozwolonej nazwie nie został usunięty: ") + nazwa);
        return;
    }
    QFile plik(*sciezka);
    // A file already gone is not treated as an error.
    if (!plik.exists())
        return;
    if (!plik.remove())
        Dziennik::ostrzezenie(QStringLiteral("nie udało się usunąć załącznika %1: %2").arg(*sciezka, plik.errorString()));
}

WynikOtwarcia otworzZalacznik(const QString& folder, const QString& nazwa, const OtwieraczPlikow& otwieracz)
{
    WynikOtwarcia w;
    const auto sciezka = sciezkaZalacznika(folder, nazwa);
    if (!sciezka) {
        w.stan = WynikOtwarcia::Stan::odmowa;
        Dziennik::ostrzezenie(QStringLiteral("odmowa otwarcia pliku spoza folderu załączników: ") + nazwa);
        return w;
    }
    // The path is filled in for a missing file and for a failed open, so the caller can name it. A
    // refused name leaves it empty.
    w.sciezka = *sciezka;
    if (!QFileInfo(*sciezka).isFile()) {
        w.stan = WynikOtwarcia::Stan::brakPliku;
        return w;
    }
    w.stan = otwieracz(QUrl::fromLocalFile(*sciezka)) ? WynikOtwarcia::Stan::otwarty : WynikOtwarcia::Stan::blad;
    return w;
}
