/*
 * Builds the plan screen's hint and menu texts from plain state values; each function returns a
 * fixed or formatted string and keeps no state, so callers can rebuild a text whenever the state
 * changes.
 */
#include "app/viewer/teksty_ramki.h"

QString podpowiedzNotatek(bool on)
{
    return on ? QStringLiteral("Notatka WŁĄCZONA - przytrzymaj palec na planie, aby dodać notatkę")
              : QStringLiteral("Dodawanie notatek (wyłączone - plan tylko do przeglądania)");
}

QString podpowiedzZaznaczania(bool on)
{
    return on ? QStringLiteral("Zaznaczanie tekstu WŁĄCZONE - przytrzymaj na tekście i wybierz \"Notatka\"")
              : QStringLiteral("Zaznaczanie tekstu (cytat w notatce)");
}

// The two flags give four hints: the pen on with either sub-mode, then the pen off with the
// sub-mode that a tap would switch on; the pen-on cases are checked first.
QString podpowiedzPisaka(bool pisak, bool punktowo)
{
    if (pisak && punktowo)
        return QStringLiteral("Pisak PUNKTOWO włączony - dotykaj wierzchołków łamanej; podwójne dotknięcie, "
                              "przytrzymanie albo „Zakończ” domyka rysunek (przytrzymaj ikonę, by zmienić tryb)");
    if (pisak)
        return QStringLiteral("Pisak ODRĘCZNY włączony - rysujesz po planie, dotknięcie stawia kropkę "
                              "(przytrzymaj, by zmienić tryb)");
    if (punktowo)
        return QStringLiteral("Pisak PUNKTOWO: dotknięcia stawiają wierzchołki łamanej (przytrzymaj, by zmienić tryb)");
    return QStringLiteral("Pisak odręczny: rysuj po planie, dotknij, by włączyć (przytrzymaj, by zmienić tryb)");
}

QString podpowiedzPomieszczen(bool on)
{
    return on ? QStringLiteral("Pomieszczenia WŁĄCZONE - dotykaj narożników; dotknij pierwszego punktu, aby zamknąć obrys")
              : QStringLiteral("Obrysy pomieszczeń (wielokąty) - przypisanie punktów do pomieszczeń");
}

// The hidden-note text is inserted as given inside parentheses, so the caller formats it; e.g.
// hidden types "woda" and "gaz" with "3" give "Typy instalacji: ukryte woda, gaz (3)".
QString podpowiedzFiltra(const QStringList& ukryte, const QString& ukryteNotatki)
{
    if (ukryte.isEmpty())
        return QStringLiteral("Typy instalacji: widoczne wszystkie");
    return QStringLiteral("Typy instalacji: ukryte ") + ukryte.join(QStringLiteral(", ")) + QStringLiteral(" (") +
           ukryteNotatki + QStringLiteral(")");
}

QString podpowiedzChmury(bool jest)
{
    return jest ? QStringLiteral("Wyślij plan i notatki do chmury")
                : QStringLiteral("Brak folderu w chmurze - otwórz plan z Dysku Google");
}

// The count is put into the text as given, with no plural form chosen.
QString podpowiedzZakonczLamana(int punkty)
{
    return QStringLiteral("Zakończ łamaną (%1 pkt) — domyka rysunek").arg(punkty);
}

// Zero or a negative count gives the empty-state line; 1 takes the singular noun and every other
// count takes the same second form, e.g. 5 gives "5 obrysów · lista, import i eksport".
QString drugaLiniaPomieszczen(int n)
{
    if (n <= 0)
        return QStringLiteral("brak obrysów — lista, import z PDF-a");
    return QString::number(n) + (n == 1 ? QStringLiteral(" obrys") : QStringLiteral(" obrysów")) +
           QStringLiteral(" · lista, import i eksport");
}

QString drugaLiniaRysunkow(int n)
{
    if (n <= 0)
        return QStringLiteral("brak rysunków — lista i nazwy linii");
    return QString::number(n) + (n == 1 ? QStringLiteral(" rysunek") : QStringLiteral(" rysunków")) +
           QStringLiteral(" · lista, nazwy, długości");
}

// Any positive count is shown in parentheses with no plural form chosen.
QString drugaLiniaNotatek(int n)
{
    if (n <= 0)
        return QStringLiteral("brak notatek");
    return QStringLiteral("wszystkie notatki (%1), także bez plików").arg(n);
}

QString drugaLiniaGumki(bool on)
{
    return on ? QStringLiteral("włączona - dotknij kreski, aby ją usunąć") : QStringLiteral("wyłączona - pisak rysuje");
}

QString drugaLiniaZakonczLamana(int punkty)
{
    return QStringLiteral("domyka rysunek z %1 punktów").arg(punkty);
}

// Trimmed first, so a version of only spaces shows the dash; text starting with a digit gets the
// prefix, e.g. "1.4" gives "Wersja: 1.4", while any other text is shown as it is.
QString liniaWersji(const QString& wersja)
{
    const QString v = wersja.trimmed();
    if (v.isEmpty())
        return QStringLiteral("Wersja: —");
    if (v.front().isDigit())
        return QStringLiteral("Wersja: ") + v;
    return v;
}
