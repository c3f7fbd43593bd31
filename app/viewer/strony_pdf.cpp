/*
 * Reads each page's visible box, rotation and web links from PDF bytes with the PDF document
 * library. stronyDokumentu builds one StronaPdf per page; czytajStronyPdf lets parse errors
 * escape, while czytajStrukturePdf catches them and reports an unreadable file, a missing
 * catalogue or an unreadable page list as empty results.
 */
#include "app/viewer/strony_pdf.h"

#include "app/viewer/obrot.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <exception>

QSizeF StronaPdf::rozmiar() const
{
    // An odd number of quarter turns swaps the sides: a 612 by 792 box at cwierc 1 gives 792 by
    // 612.
    return (cwierc % 2) ? QSizeF(pudelko.height(), pudelko.width()) : pudelko.size();
}

UkladStrony StronaPdf::uklad(double skala) const
{
    const QSizeF r = rozmiar();
    // The rotated size goes with the box's lower-left corner, which top() holds in y-up terms.
    return UkladStrony(r.width(), r.height(), cwierc, skala, pudelko.left(), pudelko.top());
}

namespace {
// A box array as a normalised rectangle with y up (top() is the lower edge); empty when invalid.
QRectF prostokat(QPDFObjectHandle o)
{
    if (!o.isRectangle())
        return {};
    const auto r = o.getArrayAsRectangle();
    // Corners are sorted, so a box listed corner-reversed gives the same rectangle.
    const double x1 = std::min(r.llx, r.urx), x2 = std::max(r.llx, r.urx);
    const double y1 = std::min(r.lly, r.ury), y2 = std::max(r.lly, r.ury);
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2))
        return {};
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

QVector<LinkPdf> linkiStrony(QPDFPageObjectHelper& strona)
{
    QVector<LinkPdf> wynik;
    for (auto& a : strona.getAnnotations("/Link")) {
        auto akcja = a.getObjectHandle().getKey("/A");
        // Only links whose /A action holds a string /URI are kept; other link actions are skipped.
        if (!akcja.isDictionary() || !akcja.getKey("/URI").isString())
            continue;
        const QRectF r = prostokat(a.getObjectHandle().getKey("/Rect"));
        // Zero-area link rectangles are dropped.
        if (r.isEmpty())
            continue;
        wynik.push_back({r, QString::fromStdString(akcja.getKey("/URI").getUTF8Value())});
    }
    return wynik;
}
} // namespace

namespace {
QVector<StronaPdf> stronyDokumentu(QPDF& q)
{
    QVector<StronaPdf> wynik;
    for (auto& strona : QPDFPageDocumentHelper(q).getAllPages()) {
        StronaPdf s;
        QRectF media = prostokat(strona.getAttribute("/MediaBox", false));
        // A missing or invalid media box falls back to 612 by 792 points.
        if (media.isEmpty())
            media = QRectF(0, 0, 612, 792);
        QRectF crop = prostokat(strona.getAttribute("/CropBox", false));
        // The renderer shows the crop box clipped to the media box.
        s.pudelko = crop.isEmpty() ? media : crop.intersected(media);
        if (s.pudelko.isEmpty())
            s.pudelko = media;
        auto rot = strona.getAttribute("/Rotate", false);
        int r = 0;
        if (rot.isInteger())
            r = static_cast<int>(rot.getIntValue() % 360);
        s.cwierc = stopnieObrotu(r) / 90;
        try {
            s.linki = linkiStrony(strona);
        } catch (const std::exception&) {
            // A broken annotation list costs the links, not the page.
        }
        wynik.push_back(std::move(s));
    }
    return wynik;
}
} // namespace

QVector<StronaPdf> czytajStronyPdf(const QByteArray& pdf)
{
    QPDF q;
    q.setSuppressWarnings(true);
    // Parse errors escape to the caller.
    q.processMemoryFile("plan.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
    return stronyDokumentu(q);
}

StrukturaPdf czytajStrukturePdf(const QByteArray& pdf)
{
    StrukturaPdf wynik;
    QPDF q;
    q.setSuppressWarnings(true);
    try {
        q.processMemoryFile("plan.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
    } catch (const std::exception&) {
        return wynik;  // unreadable here; the renderer may still repair it
    }
    try {
        // A missing or non-dictionary root marks the file and no pages are read.
        wynik.bezKatalogu = !q.getRoot().isDictionary();
    } catch (const std::exception&) {
        wynik.bezKatalogu = true;
    }
    if (wynik.bezKatalogu)
        return wynik;
    try {
        wynik.strony = stronyDokumentu(q);
    } catch (const std::exception&) {
        // A failure partway through leaves no pages rather than some of them.
        wynik.strony.clear();
    }
    return wynik;
}
