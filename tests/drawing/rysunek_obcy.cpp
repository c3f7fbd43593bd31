/*
 * Builds an in-memory PDF of a three-room plan whose content lies in four optional-content layers,
 * in the way a drawing from another program would. stronyWarstw paints each layer on its own page
 * through QPdfWriter. rysunekObcy then reads that PDF with qpdf, turns every page into a form
 * XObject wrapped in a marked-content section tied to one OCG, draws all four forms on a single
 * new page and removes the originals. pokojeObce is the room list that every layer draws from. The
 * options set the scale denominator, an optional hand-stroked scale bar, object streams and a
 * same-length rewrite of object headers.
 */
#include "rysunek_obcy.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace kelvaro::drawing::testy {

namespace {

// The same 1190.55 × 841.89 pt is written literally into the MediaBox of the combined page.
constexpr double kSzerokosc = 1190.55; // A3 landscape, points
constexpr double kWysokosc = 841.89;
constexpr double kPoczatek = 100;       // the plan's origin on the page, points from bottom left

// Index i names the OCG for page i: page 0 holds the filled areas, 1 the labels, 2 the frame and
// scale, 3 the walls.
const char* const kWarstwy[] = {"el__arch_pomieszczenia_obszar", "el__arch_pomieszczenia_parametry", "__xref_00",
                                "A-ŚCIANY"};

// Page points with y upwards to the painter's y downwards.
QPointF naStrone(double x, double y) { return {x, kWysokosc - y}; }

void rysujWarstwe(QPainter& p, int warstwa, const OpcjeRysunkuObcego& o)
{
    // 2834.645 pt of paper per metre at 1:1, divided by the denominator, gives points per plan
    // metre, for example 28.35 at 1:100.
    const double s = 2834.645 / o.mianownik;
    // Plan metres become page points measured from kPoczatek, then are flipped for the painter.
    const auto punkt = [&](double mx, double my) { return naStrone(kPoczatek + mx * s, kPoczatek + my * s); };
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(9);
    p.setFont(f);
    p.setPen(QPen(Qt::black, 0.5));
    switch (warstwa) {
    case 0:
        // Filled areas, as CAD writes room areas: Qt turns every stroke into a filled outline.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD7, 0xE9, 0xFF));
        for (const PokojObcy& r : pokojeObce()) {
            QPolygonF w;
            // Pairs are read only while a full x,y pair remains.
            for (std::size_t i = 0; i + 1 < r.metry.size(); i += 2)
                w << punkt(r.metry[i], r.metry[i + 1]);
            p.drawPolygon(w);
        }
        break;
    case 1:
        for (const PokojObcy& r : pokojeObce()) {
            // The label sits half a metre in from the outline's first corner.
            const QPointF a = punkt(r.metry[0] + 0.5, r.metry[1] + 1.2);
            const QStringList linie{QStringLiteral("Nr: ") + r.numer, QStringLiteral("Nazwa: ") + r.nazwa,
                                    QStringLiteral("Hp: 0,85")};
            for (qsizetype i = 0; i < linie.size(); ++i)
                p.drawText(a + QPointF(0, 11.0 * static_cast<double>(i)), linie[i]);
        }
        break;
    case 2: {
        // The frame sits 20 pt inside each page edge.
        p.drawRect(QRectF(naStrone(20, kWysokosc - 20), naStrone(kSzerokosc - 20, 20)));
        p.drawText(naStrone(900, 50), QStringLiteral("SKALA 1:%1").arg(o.mianownik));
        // The bar's lines themselves are stroked by hand (see below): Qt fills strokes.
        if (o.podzialka)
            p.drawText(naStrone(kPoczatek + 5 * s - 8, 66), QStringLiteral("5 m"));
        break;
    }
    default:
        // Walls: thick lines around the rooms, drawn outside any room layer.
        p.setPen(QPen(Qt::black, 3));
        for (const PokojObcy& r : pokojeObce())
            for (std::size_t i = 0; i + 1 < r.metry.size(); i += 2) {
                // After the last pair, j wraps to 0, which closes the outline with an edge back to
                // the first corner.
                const std::size_t j = (i + 2) % r.metry.size();
                p.drawLine(punkt(r.metry[i], r.metry[i + 1]), punkt(r.metry[j], r.metry[j + 1]));
            }
        break;
    }
}

// A 0–10 m scale bar with ticks at 0, 5 and 10 m, as stroked lines in page points.
std::string podzialka(int mianownik)
{
    const double s = 2834.645 / mianownik, y = 60;
    // q and Q save and restore the graphics state, so the 0.5 line width does not carry into the
    // form content that follows.
    std::string t = "q 0.5 w\n";
    const auto liczba = [](double v) { return QString::number(v, 'f', 3).toStdString(); };
    t += liczba(kPoczatek) + " " + liczba(y) + " m " + liczba(kPoczatek + 10 * s) + " " + liczba(y) + " l S\n";
    // Each tick reaches 3 pt above and below the bar.
    for (int m : {0, 5, 10})
        t += liczba(kPoczatek + m * s) + " " + liczba(y - 3) + " m " + liczba(kPoczatek + m * s) + " " + liczba(y + 3)
            + " l S\n";
    return t + "Q\n";
}

QByteArray stronyWarstw(const OpcjeRysunkuObcego& o)
{
    QByteArray pdf;
    QBuffer bufor(&pdf);
    bufor.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in an inner scope; destroying them finishes the PDF into the
        // buffer before it is returned.
        QPdfWriter w(&bufor);
        // At 72 dpi, painter units equal PDF points.
        w.setResolution(72);
        w.setPageLayout(QPageLayout(QPageSize(QSizeF(kSzerokosc, kWysokosc), QPageSize::Point), QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter p(&w);
        for (int warstwa = 0; warstwa < 4; ++warstwa) {
            if (warstwa > 0)
                w.newPage();
            rysujWarstwe(p, warstwa, o);
        }
    }
    return pdf;
}

} // namespace

const std::vector<PokojObcy>& pokojeObce()
{
    // Coordinates are in metres as x,y pairs, and the last value is the area: the L-shaped Kuchnia
    // is 3 × 3.5 + 3 × 2 = 16.5, Biuro 5 × 4 = 20, Hol 4 × 3 = 12.
    static const std::vector<PokojObcy> p{
        {QStringLiteral("0.10"), QStringLiteral("Kuchnia"), {0, 3.5, 3, 3.5, 3, 5, 6, 5, 6, 7, 0, 7}, 16.5},
        {QStringLiteral("0.02"), QStringLiteral("Biuro"), {4, 0, 9, 0, 9, 4, 4, 4}, 20.0},
        {QStringLiteral("0.01"), QStringLiteral("Hol"), {0, 0, 4, 0, 4, 3, 0, 3}, 12.0},
    };
    return p;
}

QByteArray rysunekObcy(const OpcjeRysunkuObcego& o)
{
    const QByteArray zrodlo = stronyWarstw(o);
    QPDF pdf;
    pdf.processMemoryFile("warstwy", zrodlo.constData(), static_cast<std::size_t>(zrodlo.size()));
    QPDFPageDocumentHelper dokument(pdf);
    const std::vector<QPDFPageObjectHelper> strony = dokument.getAllPages();
    // Every page must map to one entry in kWarstwy, so any other page count throws.
    if (strony.size() != 4)
        throw std::runtime_error("QPdfWriter nie dał czterech stron");

    QPDFObjectHandle ocgi = QPDFObjectHandle::newArray();
    QPDFObjectHandle xobiekty = QPDFObjectHandle::newDictionary();
    std::string tresc;
    for (std::size_t i = 0; i < strony.size(); ++i) {
        const std::string klucz = "/L" + std::to_string(i);
        // The name is written as a PDF Unicode string, so non-ASCII names such as "A-ŚCIANY"
        // survive.
        QPDFObjectHandle ocg = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /OCG /Name " + QPDFObjectHandle::newUnicodeString(kWarstwy[i]).unparse() + " >>"));
        ocgi.appendItem(ocg);
        // Each form opens its own layer: layers open around "Do" do not reach into a form.
        QPDFObjectHandle forma = QPDFPageObjectHelper(strony[i]).getFormXObjectForPage();
        const std::shared_ptr<Buffer> dane = forma.getStreamData(qpdf_dl_generalized);
        const std::string stara(reinterpret_cast<const char*>(dane->getBuffer()), dane->getSize());
        // When the bar is asked for, it goes at the start of the frame layer's form, inside
        // BDC/EMC; null filter and decode parameters store the new data unfiltered.
        forma.replaceStreamData("/OC " + klucz + " BDC\n" + (i == 2 && o.podzialka ? podzialka(o.mianownik) : "")
                                    + stara + "\nEMC\n",
                                QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        QPDFObjectHandle slownik = forma.getDict();
        // The resources are shallow-copied, so replacing /Properties changes only this form's
        // copy.
        QPDFObjectHandle zasoby = slownik.getKey("/Resources").shallowCopy();
        QPDFObjectHandle wlasciwosci = QPDFObjectHandle::newDictionary();
        wlasciwosci.replaceKey(klucz, ocg);
        zasoby.replaceKey("/Properties", wlasciwosci);
        slownik.replaceKey("/Resources", zasoby);
        xobiekty.replaceKey("/Fx" + std::to_string(i), forma);
        tresc += "q /Fx" + std::to_string(i) + " Do Q\n";
    }
    QPDFObjectHandle strona = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 1190.55 841.89] >>");
    QPDFObjectHandle zasoby = QPDFObjectHandle::newDictionary();
    zasoby.replaceKey("/XObject", xobiekty);
    strona.replaceKey("/Resources", zasoby);
    strona.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, tresc));
    // false appends the new page after the originals, which are removed next, leaving the combined
    // page alone.
    dokument.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(strona)), false);
    for (const QPDFPageObjectHelper& s : strony)
        dokument.removePage(s);
    // /ON lists every OCG, so all layers show by default.
    QPDFObjectHandle wlaczone = ocgi.shallowCopy();
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/ON", wlaczone);
    QPDFObjectHandle oc = QPDFObjectHandle::newDictionary();
    oc.replaceKey("/OCGs", ocgi);
    oc.replaceKey("/D", d);
    pdf.getRoot().replaceKey("/OCProperties", oc);

    QPDFWriter w(pdf);
    w.setOutputMemory();
    w.setObjectStreamMode(o.strumienieObiektow ? qpdf_o_generate : qpdf_o_disable);
    // A static ID makes the output bytes the same on every run.
    w.setStaticID(true);
    w.write();
    const std::shared_ptr<Buffer> wynik = w.getBufferSharedPointer();
    QByteArray bajty(reinterpret_cast<const char*>(wynik->getBuffer()), static_cast<qsizetype>(wynik->getSize()));
    if (o.objBezOdstepu) {
        // Same length, so the cross-reference offsets stay right.
        bajty.replace("obj\n<<", "obj<<\n");
        // Throws when no object header matched the pattern.
        if (!bajty.contains("obj<<"))
            throw std::runtime_error("brak obiektów do zapisania jako obj<<");
    }
    return bajty;
}

} // namespace kelvaro::drawing::testy
