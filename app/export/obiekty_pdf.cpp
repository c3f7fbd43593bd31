/*
 * Builds and removes the PDF objects that exports place in a plan, working directly on qpdf object
 * handles. Clean-up comes first: usunStareZnaki drops annotations whose subject carries an export
 * mark, together with their pop-ups, and usunStarePolaKodow drops form fields named like code
 * fields, with their widgets. The builders then make link and note annotations with drawn
 * appearances, JPEG image streams, page resources, appended page content and the form dictionary.
 * Every number written into a content stream goes through liczbaPdf. Before a page's annotation
 * list or an indirect resource group is changed, the page gets a copy of its own, so other pages
 * that shared the object are left as they were.
 */
#include "app/export/obiekty_pdf.h"

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QRegularExpression>

#include <cmath>
#include <set>
#include <sstream>

namespace {

// Anything that is not a PDF string, including a missing key (a null handle), gives an empty text,
// so callers may pass getKey results unchecked.
QString tekstZObiektu(QPDFObjectHandle o)
{
    return o.isString() ? QString::fromStdString(o.getUTF8Value()) : QString();
}

// Removes every item whose object/generation pair is in the set; a non-array (e.g. a missing
// /Kids) is ignored.
void usunZTablicy(QPDFObjectHandle tablica, const std::set<QPDFObjGen>& usuwane)
{
    if (!tablica.isArray())
        return;
    // Walks from the end so that erasing an item never shifts an index still to be visited.
    for (int i = tablica.getArrayNItems() - 1; i >= 0; --i)
        if (usuwane.count(tablica.getArrayItem(i).getObjGen()))
            tablica.eraseItem(i);
}

// The page's annotation list as a direct array of its own, so that changing it never changes
// another page that shared the same list.
QPDFObjectHandle wlasneAdnotacje(QPDFPageObjectHelper& strona)
{
    // The new array holds the same annotation objects; only the list itself is new, and the page
    // now points to it instead of the old one.
    QPDFObjectHandle obiekt = strona.getObjectHandle();
    QPDFObjectHandle stare = obiekt.getKey("/Annots");
    QPDFObjectHandle nowe = QPDFObjectHandle::newArray();
    if (stare.isArray())
        for (auto& a : stare.aitems())
            nowe.appendItem(a);
    obiekt.replaceKey("/Annots", nowe);
    return nowe;
}

std::string kolorOperatora(const QColor& c, const char* op)
{
    // Gives a colour operator line, e.g. pure red with "rg" becomes "1 0 0 rg".
    return liczbaPdf(c.redF()) + " " + liczbaPdf(c.greenF()) + " " + liczbaPdf(c.blueF()) + " " + op + "\n";
}

// A circle as four Bézier pieces.
std::string kolo(double cx, double cy, double r)
{
    // 0.5523 is the usual control-point factor for a quarter circle drawn as one cubic Bézier; the
    // path starts at the rightmost point and goes counter-clockwise through top, left and bottom.
    const double k = 0.5523 * r;
    std::string s;
    s += liczbaPdf(cx + r) + " " + liczbaPdf(cy) + " m\n";
    s += liczbaPdf(cx + r) + " " + liczbaPdf(cy + k) + " " + liczbaPdf(cx + k) + " " + liczbaPdf(cy + r) + " " +
         liczbaPdf(cx) + " " + liczbaPdf(cy + r) + " c\n";
    s += liczbaPdf(cx - k) + " " + liczbaPdf(cy + r) + " " + liczbaPdf(cx - r) + " " + liczbaPdf(cy + k) + " " +
         liczbaPdf(cx - r) + " " + liczbaPdf(cy) + " c\n";
    s += liczbaPdf(cx - r) + " " + liczbaPdf(cy - k) + " " + liczbaPdf(cx - k) + " " + liczbaPdf(cy - r) + " " +
         liczbaPdf(cx) + " " + liczbaPdf(cy - r) + " c\n";
    s += liczbaPdf(cx + k) + " " + liczbaPdf(cy - r) + " " + liczbaPdf(cx + r) + " " + liczbaPdf(cy - k) + " " +
         liczbaPdf(cx + r) + " " + liczbaPdf(cy) + " c\n";
    return s;
}

// A standard Type 1 font that needs no embedded file; WinAnsiEncoding fixes the byte-to-glyph
// mapping for text drawn with it.
QPDFObjectHandle helvetica(const char* nazwa)
{
    QPDFObjectHandle f = QPDFObjectHandle::newDictionary();
    f.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    f.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    f.replaceKey("/BaseFont", QPDFObjectHandle::newName(nazwa));
    f.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    return f;
}

} // namespace

std::string liczbaPdf(double v)
{
    // NaN and infinities would make an invalid content stream, so they are written as 0.
    if (!std::isfinite(v))
        return "0";
    // Rounds to four decimals before printing, e.g. 12.345678 becomes 12.3457, and -0.00001
    // becomes -0.
    double r = std::round(v * 10000.0) / 10000.0;
    if (r == 0)
        r = 0;  // no "-0"
    std::ostringstream s;
    // The classic locale keeps the decimal point a '.' whatever the user's locale is; fixed
    // notation stops exponents such as 1e-05 from appearing.
    s.imbue(std::locale::classic());
    s.setf(std::ios::fixed);
    s.precision(4);
    s << r;
    std::string t = s.str();
    // Trailing zeros and then a bare point are cut: "1.5000" becomes "1.5" and "2.0000" becomes
    // "2".
    while (!t.empty() && t.back() == '0')
        t.pop_back();
    if (!t.empty() && t.back() == '.')
        t.pop_back();
    return t.empty() ? "0" : t;
}

bool czyZnakEksportu(const QString& temat)
{
    // "kelvaro_" also prefixes link subjects ("kelvaro_link_…"), so links from earlier exports
    // count as marks too.
    return temat.startsWith(QLatin1String(kZnakNotatki)) || temat.startsWith(QLatin1String(kZnakStary));
}

bool czyNazwaPolaKodu(const QString& nazwa)
{
    // Matches, for example, "ABC_12" and "ŁÓD_3_p7"; lower-case letters, a missing number or any
    // other suffix fail.
    static const QRegularExpression wz(QStringLiteral("^[A-ZĄĆĘŁŃÓŚŹŻ]+_\\d+(_p\\d+)?$"));
    return wz.match(nazwa).hasMatch();
}

int usunStareZnaki(QPDF& pdf)
{
    int usuniete = 0;
    // The marked annotations of a page are collected first so that a pop-up can be recognised by
    // its /Parent whatever its position in the list.
    for (auto& strona : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle lista = strona.getObjectHandle().getKey("/Annots");
        if (!lista.isArray())
            continue;
        std::set<QPDFObjGen> nasze;
        for (auto& a : lista.aitems())
            if (a.isDictionary() && czyZnakEksportu(tekstZObiektu(a.getKey("/Subj"))))
                nasze.insert(a.getObjGen());
        // Pages with nothing to remove keep their original list untouched.
        if (nasze.empty())
            continue;
        QPDFObjectHandle nowa = wlasneAdnotacje(strona);
        // Walked from the last to the first so that indexes stay valid.
        for (int i = nowa.getArrayNItems() - 1; i >= 0; --i) {
            QPDFObjectHandle a = nowa.getArrayItem(i);
            const bool nasza = a.isDictionary() && czyZnakEksportu(tekstZObiektu(a.getKey("/Subj")));
            const bool jejPopup = a.isDictionary() && a.getKey("/Subtype").isNameAndEquals("/Popup") &&
                                  nasze.count(a.getKey("/Parent").getObjGen());
            if (nasza || jejPopup) {
                nowa.eraseItem(i);
                ++usuniete;
            }
        }
    }
    return usuniete;
}

// Field objects and their widget annotations go into separate sets: the fields are removed from
// the form tree, the widgets from the pages' /Annots.
int usunStarePolaKodow(QPDF& pdf)
{
    QPDFAcroFormDocumentHelper formularze(pdf);
    if (!formularze.hasAcroForm())
        return 0;
    std::set<QPDFObjGen> pola;
    std::set<QPDFObjGen> widzety;
    auto wszystkie = formularze.getFormFields();
    // A document without a form dictionary has no fields to remove, so the count is 0.
    for (auto it = wszystkie.rbegin(); it != wszystkie.rend(); ++it) {
        if (!czyNazwaPolaKodu(QString::fromStdString(it->getFullyQualifiedName())))
            continue;
        pola.insert(it->getObjectHandle().getObjGen());
        // The field object goes in the widget set as well, since a field and its widget may be one
        // merged dictionary sitting in /Annots.
        widzety.insert(it->getObjectHandle().getObjGen());
        for (auto& w : formularze.getAnnotationsForField(*it))
            widzety.insert(w.getObjectHandle().getObjGen());
        // A field under a parent sits in the parent's kids, not in the top list.
        QPDFObjectHandle rodzic = it->getObjectHandle().getKey("/Parent");
        if (rodzic.isDictionary())
            usunZTablicy(rodzic.getKey("/Kids"), pola);
    }
    if (pola.empty())
        return 0;
    // Removal goes through the helper and is then repeated on the raw /Fields array, so a field
    // still listed there directly is dropped as well.
    formularze.removeFormFields(pola);
    usunZTablicy(pdf.getRoot().getKey("/AcroForm").getKey("/Fields"), pola);
    for (auto& strona : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle lista = strona.getObjectHandle().getKey("/Annots");
        if (!lista.isArray())
            continue;
        // Only pages that really hold one of the widgets get their own annotation list; the rest
        // keep sharing theirs.
        bool ma = false;
        for (auto& a : lista.aitems())
            ma = ma || widzety.count(a.getObjGen());
        if (ma)
            usunZTablicy(wlasneAdnotacje(strona), widzety);
    }
    // The count is of fields, not widgets: one field with two widgets counts as one.
    return static_cast<int>(pola.size());
}

QPDFObjectHandle tekstPdf(const QString& t)
{
    return QPDFObjectHandle::newUnicodeString(t.toStdString());
}

QPDFObjectHandle prostokatPdf(const QRectF& r)
{
    // Normalised so that llx ≤ urx and lly ≤ ury whatever corner order the QRectF was given in;
    // each value is written with at most four decimals.
    const QRectF n = r.normalized();
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newReal(n.left(), 4, true), QPDFObjectHandle::newReal(n.top(), 4, true),
        QPDFObjectHandle::newReal(n.right(), 4, true), QPDFObjectHandle::newReal(n.bottom(), 4, true)});
}

QPDFObjectHandle kolorPdf(const QColor& c)
{
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{QPDFObjectHandle::newReal(c.redF(), 4, true),
                                                                    QPDFObjectHandle::newReal(c.greenF(), 4, true),
                                                                    QPDFObjectHandle::newReal(c.blueF(), 4, true)});
}

void dodajAdnotacje(QPDFPageObjectHelper& strona, QPDFObjectHandle adnotacja)
{
    QPDFObjectHandle lista = strona.getObjectHandle().getKey("/Annots");
    // A direct array already belongs to this page alone; an indirect one might be shared, so it is
    // replaced by a private copy first.
    if (!lista.isArray() || lista.isIndirect())
        lista = wlasneAdnotacje(strona);
    // /P ties the annotation to its page before it is appended.
    adnotacja.replaceKey("/P", strona.getObjectHandle());
    lista.appendItem(adnotacja);
}

QPDFObjectHandle formaPdf(QPDF& pdf, double w, double h, const std::string& tresc, QPDFObjectHandle zasoby)
{
    QPDFObjectHandle forma = pdf.newStream(tresc);
    QPDFObjectHandle d = forma.getDict();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    // Each side is at least 1 point, so a zero-sized rectangle still gives a usable bounding box.
    d.replaceKey("/BBox", prostokatPdf(QRectF(0, 0, std::max(1.0, w), std::max(1.0, h))));
    // A non-dictionary (the default null) is replaced by empty resources.
    d.replaceKey("/Resources", zasoby.isDictionary() ? zasoby : QPDFObjectHandle::newDictionary());
    return forma;
}

QPDFObjectHandle linkUri(QPDF& pdf, const QRectF& r, const QString& uri, const QString& temat)
{
    QPDFObjectHandle a = QPDFObjectHandle::newDictionary();
    a.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    a.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
    a.replaceKey("/Rect", prostokatPdf(r));
    // A zero border width keeps readers from drawing a frame; /F 4 is the Print flag, so the link
    // area also appears in printed output.
    a.replaceKey("/Border", QPDFObjectHandle::parse("[0 0 0]"));
    a.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    QPDFObjectHandle akcja = QPDFObjectHandle::newDictionary();
    akcja.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
    akcja.replaceKey("/URI", QPDFObjectHandle::newString(uri.toStdString()));
    a.replaceKey("/A", akcja);
    a.replaceKey("/Subj", tekstPdf(temat));
    a.replaceKey("/T", tekstPdf(QString::fromLatin1(kAutorLinku)));
    QPDFObjectHandle wyglad = QPDFObjectHandle::newDictionary();
    // The appearance stream is empty, so the link draws nothing over the page.
    wyglad.replaceKey("/N", formaPdf(pdf, r.width(), r.height(), std::string()));
    a.replaceKey("/AP", wyglad);
    return pdf.makeIndirectObject(a);
}

QPDFObjectHandle zasobyZnakuNotatki(QPDF& pdf)
{
    // Indirect, so that every reader can name the font: poppler's font scan looks fonts up by
    // their object number and trips over one given directly.
    QPDFObjectHandle czcionki = QPDFObjectHandle::newDictionary();
    czcionki.replaceKey("/HeBo", pdf.makeIndirectObject(helvetica("/Helvetica-Bold")));
    QPDFObjectHandle zasoby = QPDFObjectHandle::newDictionary();
    zasoby.replaceKey("/Font", czcionki);
    return pdf.makeIndirectObject(zasoby);
}

QPDFObjectHandle adnotacjaNotatki(QPDF& pdf, const QRectF& r, const QString& tekst, const QColor& kolor,
                                  const QString& ikona, const QString& temat, qint64 numer, QPDFObjectHandle zasoby)
{
    const double w = r.width(), h = r.height();
    // The circle sits 0.8 inside half the shorter side: with the 1.6 line width, half the stroke
    // then stays inside the box; a 26 × 26 box gives a radius of 12.2.
    const double promien = std::min(w, h) / 2 - 0.8;
    const std::string nr = std::to_string(numer);
    // One digit gets 13.5 points, two get 11, three or more get 9, so longer numbers still fit
    // inside the disc.
    const double rozmiar = nr.size() <= 1 ? 13.5 : nr.size() == 2 ? 11 : 9;
    // Digits of Helvetica Bold are all 556/1000 wide.
    const double szerTekstu = 0.556 * rozmiar * static_cast<double>(nr.size());
    // Fill in the note colour, white stroke, then "b" closes, fills and strokes the circle.
    std::string tresc = "q\n" + kolorOperatora(kolor, "rg") + "1 1 1 RG\n1.6 w\n" + kolo(w / 2, h / 2, promien) + "b\n";
    // Text is centred by its computed width; for "7" in a 26-point box the width is 0.556 × 13.5 =
    // 7.506, so x = 13 − 3.753 = 9.247 and the baseline is at 13 − 0.36 × 13.5 = 8.14.
    tresc += "BT\n/HeBo " + liczbaPdf(rozmiar) + " Tf\n1 1 1 rg\n" + liczbaPdf(w / 2 - szerTekstu / 2) + " " +
             liczbaPdf(h / 2 - 0.36 * rozmiar) + " Td\n(" + nr + ") Tj\nET\nQ\n";
    // When the caller passes no shared resources, each mark makes its own font objects.
    if (!zasoby.isDictionary())
        zasoby = zasobyZnakuNotatki(pdf);

    QPDFObjectHandle a = QPDFObjectHandle::newDictionary();
    a.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    a.replaceKey("/Subtype", QPDFObjectHandle::newName("/Text"));
    a.replaceKey("/Rect", prostokatPdf(r));
    a.replaceKey("/Contents", tekstPdf(tekst));
    a.replaceKey("/C", kolorPdf(kolor));
    a.replaceKey("/Name", QPDFObjectHandle::newName("/" + ikona.toStdString()));
    a.replaceKey("/Subj", tekstPdf(temat));
    a.replaceKey("/T", tekstPdf(QString::fromLatin1(kAutorLinku)));
    a.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    // The pop-up starts closed, so only the drawn mark is visible until the note is opened.
    a.replaceKey("/Open", QPDFObjectHandle::newBool(false));
    QPDFObjectHandle wyglad = QPDFObjectHandle::newDictionary();
    wyglad.replaceKey("/N", formaPdf(pdf, w, h, tresc, zasoby));
    a.replaceKey("/AP", wyglad);
    return pdf.makeIndirectObject(a);
}

bool naglowekJpeg(const QByteArray& jpeg, int& szer, int& wys, int& skladowe)
{
    const auto* b = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    // A JPEG must open with the start-of-image marker FF D8; anything shorter than four bytes is
    // rejected.
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (b[i] != 0xFF)
            return false;
        const unsigned char znak = b[i + 1];
        // A run of FF bytes is fill padding before a marker and is skipped one byte at a time.
        if (znak == 0xFF) {
            ++i;
            continue;
        }
        const qsizetype dl = (qsizetype(b[i + 2]) << 8) | b[i + 3];
        // Start-of-frame markers are C0–CF except C4, C8 and CC, which share that range but are
        // not frame headers.
        const bool ramka = znak >= 0xC0 && znak <= 0xCF && znak != 0xC4 && znak != 0xC8 && znak != 0xCC;
        if (ramka) {
            // The frame header needs the length, precision, height, width and component count, ten
            // bytes from the marker's first byte.
            if (i + 10 > n)
                return false;
            wys = (b[i + 5] << 8) | b[i + 6];
            szer = (b[i + 7] << 8) | b[i + 8];
            skladowe = b[i + 9];
            // Only the processes every reader decodes: baseline and progressive Huffman.
            return (znak == 0xC0 || znak == 0xC1 || znak == 0xC2) && szer > 0 && wys > 0 &&
                   (skladowe == 1 || skladowe == 3);
        }
        // Any other segment is skipped by its length, which counts its own two length bytes but
        // not the marker.
        i += 2 + dl;
    }
    return false;
}

QPDFObjectHandle obrazJpeg(QPDF& pdf, const QByteArray& jpeg)
{
    int szer = 0, wys = 0, skladowe = 0;
    if (!naglowekJpeg(jpeg, szer, wys, skladowe))
        return QPDFObjectHandle::newNull();
    // Only grayscale (1 component) or RGB (3 components) get here, because the header check
    // rejects other counts.
    QPDFObjectHandle obraz = pdf.newStream();
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    d.replaceKey("/Width", QPDFObjectHandle::newInteger(szer));
    d.replaceKey("/Height", QPDFObjectHandle::newInteger(wys));
    d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    d.replaceKey("/ColorSpace", QPDFObjectHandle::newName(skladowe == 1 ? "/DeviceGray" : "/DeviceRGB"));
    obraz.replaceDict(d);
    // The JPEG bytes are stored as they are, as the stream's already-encoded data under DCTDecode,
    // so no pixels are decoded or re-encoded.
    obraz.replaceStreamData(jpeg.toStdString(), QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    return obraz;
}

std::string dodajZasobStrony(QPDFPageObjectHelper& strona, const char* rodzaj, const char* przedrostek,
                             QPDFObjectHandle obiekt)
{
    // Asking with copy-if-shared gives the page its own /Resources when it was inherited from a
    // parent node.
    QPDFObjectHandle zasoby = strona.getAttribute("/Resources", true);
    if (!zasoby.isDictionary()) {
        zasoby = QPDFObjectHandle::newDictionary();
        strona.getObjectHandle().replaceKey("/Resources", zasoby);
    }
    QPDFObjectHandle grupa = zasoby.getKey(rodzaj);
    if (!grupa.isDictionary()) {
        grupa = QPDFObjectHandle::newDictionary();
        zasoby.replaceKey(rodzaj, grupa);
    } else if (grupa.isIndirect()) {
        // Shared between pages: this page gets its own copy.
        grupa = grupa.shallowCopy();
        zasoby.replaceKey(rodzaj, grupa);
    }
    int od = 1;
    // The name is unique across all of the page's resource kinds; e.g. with prefix "/KvFx" and
    // nothing taken, it gives something like "/KvFx1".
    const std::string nazwa = zasoby.getUniqueResourceName(przedrostek, od);
    grupa.replaceKey(nazwa, obiekt);
    return nazwa;
}

void dopiszTrescStrony(QPDF& pdf, QPDFPageObjectHelper& strona, const std::string& tresc)
{
    // The page's own drawing may leave its graphics state changed; ours starts from the default.
    strona.addPageContents(pdf.newStream("q\n"), true);
    strona.addPageContents(pdf.newStream("Q\n" + tresc), false);
}

QPDFObjectHandle formularz(QPDF& pdf)
{
    QPDFObjectHandle korzen = pdf.getRoot();
    // Made indirect, as the form dictionary is usually shared by reference from the catalogue.
    QPDFObjectHandle f = korzen.getKey("/AcroForm");
    if (!f.isDictionary()) {
        f = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        korzen.replaceKey("/AcroForm", f);
    }
    if (!f.getKey("/Fields").isArray())
        f.replaceKey("/Fields", QPDFObjectHandle::newArray());
    // /DA names /Helv, so /Helv is added to /DR below whenever it is missing; otherwise the
    // default appearance would name a font no reader can find.
    if (!f.getKey("/DA").isString())
        f.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 9 Tf 0 g"));
    QPDFObjectHandle dr = f.getKey("/DR");
    if (!dr.isDictionary()) {
        dr = QPDFObjectHandle::newDictionary();
        f.replaceKey("/DR", dr);
    }
    QPDFObjectHandle czcionki = dr.getKey("/Font");
    if (!czcionki.isDictionary()) {
        czcionki = QPDFObjectHandle::newDictionary();
        dr.replaceKey("/Font", czcionki);
    }
    if (!czcionki.hasKey("/Helv"))
        czcionki.replaceKey("/Helv", pdf.makeIndirectObject(helvetica("/Helvetica")));
    return f;
}
