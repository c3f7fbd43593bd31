#pragma once
// Lengths, positions and texts of ink strokes as measured lines, on flat point lists
// (x0, y0, x1, y1, … in stored coordinates), and the plan's scale. No state, no screen.

#include "app/model/rekordy.h"
#include "app/viewer/uklad_strony.h"

#include <QList>
#include <QVector>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

using PunktyKreski = std::vector<double>;

// A scale (points per metre) that lengths and areas can be divided by: finite, above 0, and
// its square (areas) neither overflowing nor vanishing.
bool skalaPoprawna(std::optional<double> ptNaMetr);

// Whole points of the list; a trailing lone number is not a point.
int liczbaPunktow(const PunktyKreski& pts);
QPointF punktKreski(const PunktyKreski& pts, int i);
// An even, non-empty list of finite numbers.
bool punktyPoprawne(const PunktyKreski& pts);
// A stroke that can be drawn and measured: sound points on a page the document has
// (`liczbaStron` ≤ 0: the page count is not known yet, any page from 1 on counts).
bool kreskaPoprawna(const Stroke& s, int liczbaStron = 0);

double odlegloscOdOdcinka(QPointF p, QPointF a, QPointF b);
double dlugoscLamanej(const PunktyKreski& pts);
double odlegloscOdLamanej(const PunktyKreski& pts, QPointF p);
std::optional<QPointF> srodekLamanej(const PunktyKreski& pts);
std::optional<int> najblizszyPunkt(const PunktyKreski& pts, QPointF p, double tolerancja);

// "—" for an infinite or undefined value, else `miejsc` decimals with a decimal comma.
QString liczbaPl(double v, int miejsc);
QString opisDlugosci(double dlugosc, std::optional<double> skala);

QString kreskaOpis(const Stroke& s);
QString kreskaDlugoscTekst(const Stroke& s, std::optional<double> skala);

// The index of the stroke of `strona` nearest to `punkt` (stored) strictly within `tolerancjaPx`
// screen pixels, the first on ties; strokes that cannot be measured are passed over.
std::optional<int> kreskaPodKursorem(const QList<Stroke>& kreski, int strona, const UkladStrony& uklad, QPointF punkt,
                                     double tolerancjaPx = 16);

// Ramer–Douglas–Peucker with an explicit stack: the vertices that keep the trace within
// `tolerancja` points.
PunktyKreski uproszczDoLamanej(const PunktyKreski& pts, double tolerancja = 1.5);

QString opisSkali(std::optional<double> ptNaMetr);
QString skalaTekst(std::optional<double> ptNaMetr);
// The scale dialog's length field: commas become dots, everything but digits and dots goes.
std::optional<double> metry(const QString& tekst);
std::optional<double> skalaZOdcinaka(double odcinekPt, double dlugoscM);

// Pen colours and widths as the dialogs list them.
struct KolorPisaka {
    quint32 argb;
    const char* nazwa;
};
const std::vector<KolorPisaka>& koloryPisaka();
QString inkColorName(qint64 argb);
const std::vector<double>& gruboscPisaka();
QString gruboscEtykieta(double w);

// The lines list: indices of the strokes that match `zapytanie` (trimmed, lower-cased: in the
// description or in the page number), named first, then by page, then by id.
QVector<int> kreskiListy(const QList<Stroke>& kreski, const QString& zapytanie);
