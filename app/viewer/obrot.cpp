/*
 * Turns a plan's pages by quarter turns, kept as a map from page to angle, and uses qpdf to count
 * pages, check for a document catalog and write a copy of the PDF with those angles. obrocPdf
 * changes only the map and the message it returns. bajtyPodgladu applies the map to the file's
 * bytes for display. An angle of zero is never kept in the map.
 */
#include "app/viewer/obrot.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <stdexcept>

QString opisObrotu(int stopnie)
{
    if (stopnie == 0)
        return QStringLiteral("0° (jak w oryginale)");
    return QString::number(stopnie) + QStringLiteral("°");
}

int stopnieObrotu(int wartoscPdf)
{
    // This normalises any value to a quarter turn; for example, -90 gives 270, and 100 rounds down
    // to 90.
    const int n = ((wartoscPdf % 360) + 360) % 360;
    return (n / 90) * 90;
}

WynikObrotu obrocPdf(const MapaObrotu& mapa, std::optional<int> strona, int liczbaStron,
                     const std::optional<QString>& innyUrzadzenie)
{
    WynikObrotu w;
    w.mapa = mapa;
    if (innyUrzadzenie) {
        w.komunikat = QStringLiteral("Plan edytowany na innym urządzeniu (") + *innyUrzadzenie +
                      QStringLiteral(") - obrót przerwany");
        return w;
    }
    // A document is treated as having at least one page.
    const int n = std::max(1, liczbaStron);
    if (strona && (*strona < 1 || *strona > n)) {
        w.komunikat = QStringLiteral("Nie ma strony %1 (dokument ma %2)").arg(*strona).arg(n);
        return w;
    }
    auto obroc = [&w](int s) {
        // For example, 270 plus 90 wraps to 0, and the page's entry is removed.
        const int kat = (w.mapa.value(s, 0) + 90) % 360;
        if (kat == 0)
            w.mapa.remove(s);
        else
            w.mapa.insert(s, kat);
    };
    if (strona) {
        obroc(*strona);
        w.strona = *strona;
        w.komunikat = QStringLiteral("Obrót strony %1: ").arg(*strona) +
                      opisObrotu(w.mapa.value(*strona, 0)) + QStringLiteral(" - zapisane w planie");
    } else {
        for (int s = 1; s <= n; ++s)
            obroc(s);
        // Every page is turned by the same step, but the message reports page 1's resulting angle.
        w.komunikat = QStringLiteral("Obrót wszystkich stron: ") + opisObrotu(w.mapa.value(1, 0)) +
                      QStringLiteral(" - zapisane w planie");
    }
    w.zmieniono = true;
    return w;
}

namespace {
std::unique_ptr<QPDF> otworz(const QByteArray& pdf)
{
    auto q = std::make_unique<QPDF>();
    // Warnings are silenced, but errors still throw, and callers catch them or let them pass.
    q->setSuppressWarnings(true);
    q->processMemoryFile("plan.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
    return q;
}
} // namespace

int liczbaStronPdf(const QByteArray& pdf)
{
    try {
        auto q = otworz(pdf);
        const auto n = QPDFPageDocumentHelper(*q).getAllPages().size();
        // A document with no pages, or one that cannot be read, counts as one page.
        return n > 0 ? static_cast<int>(n) : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

bool bezKataloguDokumentu(const QByteArray& pdf)
{
    std::unique_ptr<QPDF> q;
    try {
        q = otworz(pdf);
    } catch (const std::exception&) {
        return false; // unreadable here; the renderer may still repair it
    }
    try {
        // A root that is not a dictionary, or one that throws when read, means the catalog is
        // missing.
        return !q->getRoot().isDictionary();
    } catch (const std::exception&) {
        return true;
    }
}

QByteArray bajtyPodgladu(const QByteArray& plik, const MapaObrotu& obrot)
{
    // An empty map returns the bytes untouched, without parsing them.
    if (obrot.isEmpty())
        return plik;
    auto q = otworz(plik);
    auto strony = QPDFPageDocumentHelper(*q).getAllPages();
    const int n = static_cast<int>(strony.size());
    for (auto it = obrot.cbegin(); it != obrot.cend(); ++it) {
        if (it.key() < 1 || it.key() > n)
            continue;
        // The angle is reduced to 0–3 quarter turns; for example, -90 becomes 3, which is stored
        // as 270.
        const int cwierc = ((it.value() / 90) % 4 + 4) % 4;
        // Absolute: the stored angle replaces whatever the page carried.
        strony[static_cast<size_t>(it.key() - 1)].getObjectHandle().replaceKey(
            "/Rotate", QPDFObjectHandle::newInteger(cwierc * 90));
    }
    QPDFWriter w(*q);
    w.setOutputMemory();
    w.setLinearization(false);
    w.write();
    auto bufor = w.getBufferSharedPointer();
    // Parse errors from otworz and this empty result both reach the caller as exceptions.
    if (!bufor)
        throw std::runtime_error("pusty wynik zapisu PDF");
    return QByteArray(reinterpret_cast<const char*>(bufor->getBuffer()),
                      static_cast<qsizetype>(bufor->getSize()));
}
