/*
 * Reads the plan screen's stored preferences into one value and writes each changed value back
 * under its own key. Reading is lenient: a missing or malformed entry keeps the struct's default
 * instead of failing. Each setter updates the field first and then the settings. The hidden note
 * types are stored per plan, under a key built from the PDF path.
 */
#include "app/viewer/preferencje_planu.h"

#include <QVariant>

#include <cmath>

namespace {
// Accepts only "true", "false", "1" and "0" after trimming and lower-casing, so " TRUE " reads as
// true. A missing key, or any other text such as "yes", keeps the default.
bool logiczna(const QSettings& s, const QString& k, bool domyslna)
{
    const QVariant v = s.value(k);
    if (!v.isValid())
        return domyslna;
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return domyslna;
}
} // namespace

void PreferencjePlanu::ustawInkPunktowo(QSettings& s, bool v)
{
    inkPunktowo = v;
    s.setValue(QStringLiteral("ink_punktowo"), v);
}

void PreferencjePlanu::ustawObrysyPokaz(QSettings& s, bool v)
{
    obrysyPokaz = v;
    s.setValue(QStringLiteral("obrysy_pokaz"), v);
}

void PreferencjePlanu::ustawPomieszczeniaWPdf(QSettings& s, bool v)
{
    pomieszczeniaWPdf = v;
    s.setValue(QStringLiteral("pomieszczenia_w_pdf"), v);
}

void PreferencjePlanu::ustawPomieszczenieOznaczenia(QSettings& s, const QStringList& v)
{
    pomieszczenieOznaczenia = v;
    s.setValue(QStringLiteral("pomieszczenie_oznaczenia"), v);
}

void PreferencjePlanu::ustawSiatkaSwiatlaPokaz(QSettings& s, bool v)
{
    siatkaSwiatlaPokaz = v;
    s.setValue(QStringLiteral("siatka_swiatla_pokaz"), v);
}

void PreferencjePlanu::ustawTypyOff(QSettings& s, const QString& pdfPath, const QSet<QString>& typy)
{
    typyOff = typy;
    QStringList lista(typy.cbegin(), typy.cend());
    lista.sort();
    s.setValue(kluczTypowOff(pdfPath), lista);
}

PreferencjePlanu PreferencjePlanu::czytaj(const QSettings& s, const QString& pdfPath)
{
    // Starts from the member defaults; each read below replaces one only when the stored value is
    // usable.
    PreferencjePlanu p;
    p.photoInPdf = logiczna(s, QStringLiteral("photo_in_pdf"), p.photoInPdf);
    // The thumbnail size is taken only if it parses as a finite positive number, so "0", "-5" or
    // plain text leave the default.
    bool ok = false;
    const double t = s.value(QStringLiteral("photo_thumb_pt")).toDouble(&ok);
    if (ok && std::isfinite(t) && t > 0)
        p.photoThumbPt = t;
    p.pomieszczeniaWPdf = logiczna(s, QStringLiteral("pomieszczenia_w_pdf"), p.pomieszczeniaWPdf);
    p.obrysyPokaz = logiczna(s, QStringLiteral("obrysy_pokaz"), p.obrysyPokaz);
    p.siatkaSwiatlaPokaz = logiczna(s, QStringLiteral("siatka_swiatla_pokaz"), p.siatkaSwiatlaPokaz);
    // Only the low 24 bits are kept, so a stored 0xFF1565C0 reads as 0x1565C0; a value that does
    // not parse keeps the default.
    const qlonglong kolor = s.value(QStringLiteral("pomieszczenie_kolor")).toLongLong(&ok);
    if (ok)
        p.pomieszczenieKolor = static_cast<quint32>(kolor) & 0xFFFFFFu;
    // A missing key gives an empty list.
    p.pomieszczenieOznaczenia = s.value(QStringLiteral("pomieszczenie_oznaczenia")).toStringList();
    p.inkPunktowo = logiczna(s, QStringLiteral("ink_punktowo"), p.inkPunktowo);
    // Entries are trimmed and upper-cased on every read, so " abc" and "ABC" become one entry, and
    // blank entries are dropped.
    for (const QString& typ : s.value(kluczTypowOff(pdfPath)).toStringList()) {
        const QString t2 = typ.trimmed().toUpper();
        if (!t2.isEmpty())
            p.typyOff.insert(t2);
    }
    return p;
}
