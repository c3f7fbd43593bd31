#include "app/viewer/sprawdzenie_pdf.h"

#include "app/diag/dziennik.h"

#include <QFile>
#include <QFileInfo>

KontrolaPdf sprawdzPlikPdf(const QString& sciezka)
{
    KontrolaPdf k;
    const QFileInfo fi(sciezka);
    k.istnieje = fi.exists() && fi.isFile();
    k.rozmiar = k.istnieje ? fi.size() : -1;
    if (!k.istnieje || k.rozmiar <= 0)
        return k;
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly)) {
        k.bladOdczytu = f.errorString();
        return k;
    }
    const QByteArray poczatek = f.read(5);
    const qint64 ogon = std::min<qint64>(2048, k.rozmiar);
    if (!f.seek(k.rozmiar - ogon)) {
        k.bladOdczytu = f.errorString();
        return k;
    }
    const QByteArray koniec = f.read(ogon);
    if (poczatek.size() < 1 || koniec.size() != ogon) {
        k.bladOdczytu = f.errorString().isEmpty() ? QStringLiteral("niepełny odczyt") : f.errorString();
        return k;
    }
    k.naglowek = poczatek == QByteArrayLiteral("%PDF-");
    k.znacznikKonca = koniec.contains(QByteArrayLiteral("%%EOF"));
    return k;
}

KontrolaPdf sprawdzIZapiszWDzienniku(const QString& sciezka)
{
    const KontrolaPdf k = sprawdzPlikPdf(sciezka);
    if (!k.istnieje || k.rozmiar <= 0)
        return k;
    if (k.bladOdczytu) {
        Dziennik::blad(QStringLiteral("PLAN nie odczytałem pliku do sprawdzenia (") + sciezka + QStringLiteral(")"),
                       *k.bladOdczytu);
        return k;
    }
    Dziennik::info(QStringLiteral("PLAN sprawdzony: nagłówek=") +
                   (k.naglowek ? QStringLiteral("PDF") : QStringLiteral("brak")) +
                   QStringLiteral(" znacznik_konca=") + (k.znacznikKonca ? QStringLiteral("true") : QStringLiteral("false")) +
                   QStringLiteral(" rozmiar=") + QString::number(k.rozmiar));
    if (!k.wygladaDobrze())
        Dziennik::ostrzezenie(QStringLiteral("PLAN wygląda na niekompletny albo uszkodzony (") + sciezka + QStringLiteral(")"));
    return k;
}
