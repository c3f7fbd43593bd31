/*
 * Reads and writes the PDF thumbnail options under two preference keys and carries out the
 * notes-list actions that change them. Each action edits the shared settings, then saves them when
 * preferences are given, commits the plan and runs the rebuild callback if one is set. It then
 * returns the message for the user.
 */
#include "app/viewer/notatki/ustawienia_miniatur.h"

#include "app/diag/dziennik.h"
#include "app/viewer/notatki/lista_notatek.h"
#include "app/viewer/notatki/plan_notatek.h"

UstawieniaMiniatur UstawieniaMiniatur::czytaj(const QSettings& s)
{
    UstawieniaMiniatur u;
    u.wlaczone = s.value(QStringLiteral("photo_in_pdf"), true).toBool();
    bool ok = false;
    const double pt = s.value(QStringLiteral("photo_thumb_pt"), 120.0).toDouble(&ok);
    // A size that is not a number or is not positive falls back to 120; for example, "abc" or 0
    // gives 120.
    u.rozmiarPt = ok && pt > 0 ? pt : 120.0;
    return u;
}

void UstawieniaMiniatur::zapisz(QSettings& s) const
{
    s.setValue(QStringLiteral("photo_in_pdf"), wlaczone);
    s.setValue(QStringLiteral("photo_thumb_pt"), rozmiarPt);
}

QString opisSekcjiPdf(const UstawieniaMiniatur& u)
{
    return u.wlaczone ? QStringLiteral("miniatury zdjęć włączone") : QStringLiteral("miniatury zdjęć wyłączone");
}

QString opisMiniaturPdf(const UstawieniaMiniatur& u)
{
    if (u.wlaczone)
        return QStringLiteral("włączone · rozmiar ") + etykietaRozmiaruMiniatury(u.rozmiarPt) +
               QStringLiteral(" · miniatura jest linkiem do dużego zdjęcia");
    return QStringLiteral("wyłączone · w PDF opis \"[zdjęcie: nazwa]\" i ikona aparatu z linkiem do pliku");
}

namespace {

// Saved first, then committed, then the page view is rebuilt.
void zapiszIZatwierdz(EkranMiniatur& e)
{
    if (e.preferencje)
        e.ustawienia->zapisz(*e.preferencje);
    e.plan->zatwierdz();
    if (e.przebuduj)
        e.przebuduj();
}

// Gives no size when no exporter is set or when it throws; both cases are logged under the given
// label.
std::optional<qint64> zmierz(EkranMiniatur& e, const QString& co)
{
    if (!e.zmierzPdf) {
        Dziennik::info(co + QStringLiteral(": eksport PDF jeszcze niedostępny, rozmiar pominięty"));
        return std::nullopt;
    }
    try {
        return e.zmierzPdf();
    } catch (const std::exception& ex) {
        Dziennik::blad(co, QString::fromUtf8(ex.what()));
        return std::nullopt;
    }
}

} // namespace

QString togglePhotoInPdf(EkranMiniatur& e)
{
    e.ustawienia->wlaczone = !e.ustawienia->wlaczone;
    // With a cache, every photo of the plan is queued for background preparation after either
    // switch.
    if (e.cache) {
        QStringList zdjecia;
        for (const Note& n : e.plan->notatki())
            if (maZdjecie(n))
                zdjecia << *n.photo;
        e.cache->przygotujWTle(zdjecia);
    }
    zapiszIZatwierdz(e);
    return e.ustawienia->wlaczone ? QStringLiteral("Miniatury zdjęć w PDF: WŁĄCZONE - miniatura przy pinie notatki")
                                  : QStringLiteral("Miniatury zdjęć w PDF: wyłączone");
}

QString ustawRozmiarMiniatur(EkranMiniatur& e, double pt)
{
    e.ustawienia->rozmiarPt = pt;
    zapiszIZatwierdz(e);
    return QStringLiteral("Rozmiar zdjęcia w PDF: ") + etykietaRozmiaruMiniatury(pt);
}

QString removePhotoThumbs(EkranMiniatur& e)
{
    // The notes with a photo are counted for the message.
    int zeZdjeciem = 0;
    for (const Note& n : e.plan->notatki())
        if (maZdjecie(n))
            ++zeZdjeciem;
    // Measured before and after switching off; either size may be missing, and the message is
    // built from what there is.
    const auto przed = zmierz(e, QStringLiteral("Pomiar PDF przed wyłączeniem miniatur"));
    e.ustawienia->wlaczone = false;
    zapiszIZatwierdz(e);
    const auto po = zmierz(e, QStringLiteral("Pomiar PDF po wyłączeniu miniatur"));
    return komunikatUsunieciaMiniatur(zeZdjeciem, przed, po);
}
