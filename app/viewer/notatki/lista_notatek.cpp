/*
 * Decides what the notes list shows and writes its texts. A note has a photo, recording or video
 * only when that optional name is set and not empty. Filter and search are independent predicates
 * that pasujace combines into indices of the visible list. stanListy builds that list with
 * notatkaWidoczna, so pasujace's indices refer to the number-sorted order. The remaining functions
 * only format strings.
 */
#include "app/viewer/notatki/lista_notatek.h"

#include "app/model/kody.h"

#include <algorithm>
#include <cmath>

bool maZdjecie(const Note& n)
{
    // An empty file name counts as no photo, the same as an unset one; the two functions below use
    // the same rule.
    return n.photo && !n.photo->isEmpty();
}

bool maNagranie(const Note& n)
{
    return n.audio && !n.audio->isEmpty();
}

bool maFilm(const Note& n)
{
    return n.wideo && !n.wideo->isEmpty();
}

bool pasujeDoFiltra(const Note& n, FiltrTresci filtr)
{
    switch (filtr) {
    case FiltrTresci::wszystkie: return true;
    case FiltrTresci::zdjecie: return maZdjecie(n);
    case FiltrTresci::nagranie: return maNagranie(n);
    case FiltrTresci::bezPlikow: return !maZdjecie(n) && !maNagranie(n);
    }
    // Reached only for a filter value outside the enum's named cases.
    return true;
}

bool pasujeDoSzukania(const Note& n, const QString& szukaj)
{
    const QString q = szukaj.trimmed().toLower();
    if (q.isEmpty())
        return true;
    const QString nr = QString::number(n.nr);
    // With "#" prefixed to the number, "3" matches note 13 ("#13" contains it) as well as any note
    // on page 3. "#1" matches notes 1, 10 and 12.
    return (u'#' + nr).contains(q) || nr == q || QString::number(n.page) == q || n.text.toLower().contains(q);
}

StanListy stanListy(const QList<Note>& notatki, const QSet<QString>& ukryteTypy)
{
    StanListy s;
    s.wszystkich = int(notatki.size());
    for (const Note& n : notatki)
        if (notatkaWidoczna(n, ukryteTypy))
            s.pokazane << n;
    // stable_sort keeps the input order among notes with the same number.
    std::stable_sort(s.pokazane.begin(), s.pokazane.end(), [](const Note& a, const Note& b) { return a.nr < b.nr; });
    // ukrytych counts the notes that notatkaWidoczna dropped.
    s.ukrytych = s.wszystkich - int(s.pokazane.size());
    return s;
}

QList<int> pasujace(const QList<Note>& pokazane, FiltrTresci filtr, const QString& szukaj)
{
    QList<int> wynik;
    for (int i = 0; i < pokazane.size(); ++i)
        if (pasujeDoFiltra(pokazane[i], filtr) && pasujeDoSzukania(pokazane[i], szukaj))
            wynik << i;
    return wynik;
}

QString tytulListy(const StanListy& s)
{
    const int pokazanych = int(s.pokazane.size());
    // With 8 of 10 notes visible the title is "Notatki (8 z 10)"; with none hidden, just "Notatki
    // (8)".
    if (s.ukrytych > 0)
        return QStringLiteral("Notatki (%1 z %2)").arg(pokazanych).arg(s.wszystkich);
    return QStringLiteral("Notatki (%1)").arg(pokazanych);
}

QString sekundyNagrania(int ms)
{
    // 12345 ms gives "12.3 s"; QString::number always writes a point, whatever the locale.
    return QString::number(ms / 1000.0, 'f', 1) + QStringLiteral(" s");
}

const QList<RozmiarMiniatury>& rozmiaryMiniatur()
{
    // Built once on first call; callers get a reference to the same list.
    static const QList<RozmiarMiniatury> r{
        {30, QStringLiteral("mikro (30 pt)")},   {60, QStringLiteral("mini (60 pt)")},
        {90, QStringLiteral("mała (90 pt)")},    {120, QStringLiteral("średnia (120 pt)")},
        {180, QStringLiteral("duża (180 pt)")},
    };
    return r;
}

QString etykietaRozmiaruMiniatury(double pt)
{
    for (const RozmiarMiniatury& r : rozmiaryMiniatur())
        if (r.pt != 180 && r.pt == pt)
            return r.etykieta;
    return rozmiaryMiniatur().last().etykieta;
}

QString komunikatUsunieciaMiniatur(int zeZdjeciem, std::optional<qint64> przed, std::optional<qint64> po)
{
    QString t = QStringLiteral("Miniatury zdjęć wyłączone");
    if (zeZdjeciem > 0)
        t += QStringLiteral(" (%1 zdj.)").arg(zeZdjeciem);
    if (przed && po) {
        // Megabytes are bytes / 1048576 with two decimals. 3145728 then 2097152 bytes give "3.00
        // MB → 2.00 MB (-1024 kB)".
        auto mb = [](qint64 b) { return QString::number(double(b) / 1048576.0, 'f', 2); };
        t += QStringLiteral(": wysyłka ") + mb(*przed) + QStringLiteral(" MB → ") + mb(*po) + QStringLiteral(" MB");
        const qint64 roznica = *przed - *po;
        // A size that grew or stayed the same adds no difference part.
        if (roznica >= 1)
            t += QStringLiteral(" (-%1 kB)").arg(std::llround(double(roznica) / 1024.0));
    }
    t += QStringLiteral(" · plan na dysku bez zmian");
    if (zeZdjeciem > 0)
        t += QStringLiteral(" · zdjęcia zostały w zalaczniki/");
    return t;
}
