/*
 * Builds real PDF bytes in memory with the qpdf library from a list of page descriptions, for
 * tests that need files a PDF reader accepts. pdfTestowy starts from an empty document and, for
 * each StronaTestowa in order, writes a content stream (black squares, then optional Helvetica
 * text) and a page dictionary with its boxes, rotation, a font resource and link annotations. It
 * appends each page to the end, then writes the document to a memory buffer. pdfStron is the
 * shorthand for plain A4 pages.
 */
#include "pdf_testowy.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {
// QRectF::top() is the smaller y and bottom() the larger, which in the PDF's y-up space is the
// lower-left and upper-right corner order the rectangle expects: QRectF(0, 0, 400, 300) gives [0 0
// 400 300].
QPDFObjectHandle tablica(const QRectF& r)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(r.left(), r.top(), r.right(), r.bottom()));
}
} // namespace

QByteArray pdfTestowy(const QVector<StronaTestowa>& strony)
{
    QPDF q;
    q.emptyPDF();
    // A single indirect font object is shared by the /Resources of every page as /F1.
    auto font = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    QPDFPageDocumentHelper pages(q);
    for (const StronaTestowa& s : strony) {
        // Sets the fill colour to black once, so every square and the text are drawn black. A page
        // without marks or text gets a stream with nothing to draw.
        std::string tresc = "0 0 0 rg\n";
        for (const QPointF& p : s.znaczniki)
            tresc += QStringLiteral("%1 %2 6 6 re f\n").arg(p.x() - 3).arg(p.y() - 3).toStdString();
        if (!s.tekst.isEmpty())
            tresc += QStringLiteral("BT /F1 12 Tf %1 %2 Td (").arg(s.pozycjaTekstu.x()).arg(s.pozycjaTekstu.y()).toStdString() +
                     s.tekst.toStdString() + ") Tj ET\n";
        auto strumien = QPDFObjectHandle::newStream(&q, tresc);
        auto strona = QPDFObjectHandle::newDictionary();
        strona.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        strona.replaceKey("/MediaBox", tablica(s.media));
        if (!s.crop.isEmpty())
            strona.replaceKey("/CropBox", tablica(s.crop));
        // A /Rotate entry is written only when the rotation is non-zero.
        if (s.rotate != 0)
            strona.replaceKey("/Rotate", QPDFObjectHandle::newInteger(s.rotate));
        strona.replaceKey("/Contents", strumien);
        auto zasoby = QPDFObjectHandle::newDictionary();
        auto fonty = QPDFObjectHandle::newDictionary();
        fonty.replaceKey("/F1", font);
        zasoby.replaceKey("/Font", fonty);
        strona.replaceKey("/Resources", zasoby);
        if (!s.linki.isEmpty()) {
            auto annots = QPDFObjectHandle::newArray();
            for (const auto& [r, uri] : s.linki) {
                auto a = QPDFObjectHandle::newDictionary();
                a.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
                a.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
                a.replaceKey("/Rect", tablica(r));
                auto akcja = QPDFObjectHandle::newDictionary();
                akcja.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
                akcja.replaceKey("/URI", QPDFObjectHandle::newString(uri.toStdString()));
                a.replaceKey("/A", akcja);
                // Each annotation becomes its own indirect object, and its /A action opens the
                // URI.
                annots.appendItem(q.makeIndirectObject(a));
            }
            strona.replaceKey("/Annots", annots);
        }
        // The false argument adds the page after the pages already added, so page order follows
        // the input vector.
        pages.addPage(QPDFPageObjectHelper(q.makeIndirectObject(strona)), false);
    }
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    auto b = w.getBufferSharedPointer();
    // The writer's buffer is copied into the QByteArray, which therefore stays valid after the
    // writer and its buffer are gone.
    return QByteArray(reinterpret_cast<const char*>(b->getBuffer()), static_cast<qsizetype>(b->getSize()));
}

QByteArray pdfStron(int liczba)
{
    QVector<StronaTestowa> s(liczba);
    for (auto& st : s)
        st.media = QRectF(0, 0, 595, 842);
    return pdfTestowy(s);
}
