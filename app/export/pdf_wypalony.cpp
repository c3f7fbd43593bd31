/*
 * Builds the bytes of a plan's PDF with the plan's notes, strokes, rooms, photos and attachment
 * links burned in, starting from an untouched copy of the plan. The plan's rotations are applied
 * and the marks of earlier exports removed; then each page's content is gathered in a TrescStrony,
 * and photos start decoding on a low-priority pool through DekodowanieZdjec and the PamiecZdjecPdf
 * cache. Everything drawn is painted with QPainter into a separate overlay PDF (Nakladka): an
 * under-layer and an over-layer page per drawing page, plus one small page per code field. Those
 * overlay pages are copied in as form XObjects and stamped between the JPEG thumbnails, and the
 * notes become pop-up annotations, code fields and link annotations. dodajIkoneArkusza uses the
 * same overlay path to put the spreadsheet icon on the first page of a document that is written
 * later.
 */
#include "app/export/pdf_wypalony.h"

#include "app/export/diag_eksportu.h"
#include "app/export/obiekty_pdf.h"
#include "app/export/rysunki_pdf.h"
#include "app/model/kody.h"
#include "app/plan/plan_pliki.h"
#include "app/viewer/notatki/miniatury.h"
#include "app/viewer/notatki/note_style.h"
#include "app/viewer/notatki/zalaczniki.h"
#include "app/viewer/obrot.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {

// What one page gets, worked out before anything is painted.
struct Miniatura {
    // The frame and its link area; obraz is the picture's rectangle fitted inside the frame with
    // the photo's aspect ratio.
    QRectF ramka;     // drawing coordinates
    QRectF obraz;
    // Empty until decoding is done; a thumbnail whose photo fails to decode is removed from the
    // page.
    QByteArray jpeg;  // once decoded
    QString uri;
    QString temat;
    // The cache request (path, page turn, wanted side), also the key under which the decoded photo
    // is found again.
    PamiecZdjecPdf::Potrzeba potrzeba;
};

// The photos' own threads, one per core, below the UI thread in priority: decoding fills every
// core for seconds, and the screen keeps drawing meanwhile (its tiles render on the global pool,
// which these leave alone).
QThreadPool& pulaZdjec()
{
    // Made once, on first use, and kept for the program's lifetime; its default thread count
    // follows the machine's cores.
    static QThreadPool* pula = [] {
        auto* p = new QThreadPool;
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *pula;
}

void ustapInterfejsowi()
{
#ifdef Q_OS_LINUX
    // Qt's thread priorities do nothing for ordinary Linux threads; a thread's own nice value
    // does (it is per thread there). Only threads of the photos' pool get here.
    ::setpriority(PRIO_PROCESS, 0, 5);
#endif
}

// The photos decoded on their pool's threads while the export paints everything else; the
// export's own thread joins in once it needs them. Leaving the scope stops what has not started
// and waits for what has.
class DekodowanieZdjec {
public:
    DekodowanieZdjec(PamiecZdjecPdf& pamiec, QList<PamiecZdjecPdf::Potrzeba> lista) : stan_(std::make_shared<Stan>())
    {
        stan_->pamiec = &pamiec;
        stan_->lista = std::move(lista);
        // No more tasks than photos: two photos on an eight-core machine start two tasks.
        const qsizetype watki = std::min<qsizetype>(pulaZdjec().maxThreadCount(), stan_->lista.size());
        for (qsizetype i = 0; i < watki; ++i)
            zadania_ << QtConcurrent::run(&pulaZdjec(), [s = stan_] {
                ustapInterfejsowi();
                s->pracuj();
            });
    }
    ~DekodowanieZdjec()
    {
        // Pushing the counter to the end makes every worker's next fetch_add see no item left, so
        // only photos already started are waited for.
        stan_->nastepny.store(stan_->lista.size());
        zaczekaj();
    }
    DekodowanieZdjec(const DekodowanieZdjec&) = delete;
    DekodowanieZdjec& operator=(const DekodowanieZdjec&) = delete;

    // The calling thread takes items too, instead of only waiting, and returns once every task has
    // finished; afterwards each requested photo is in the cache, decoded or marked as failed.
    void dokoncz()
    {
        stan_->pracuj();
        zaczekaj();
    }

private:
    struct Stan {
        PamiecZdjecPdf* pamiec = nullptr;
        QList<PamiecZdjecPdf::Potrzeba> lista;
        std::atomic<qsizetype> nastepny{0};
        void pracuj()
        {
            for (;;) {
                // Every index is handed out exactly once across threads; with three photos,
                // indexes 0, 1 and 2 are taken and each thread then gets 3 or more and stops.
                const qsizetype i = nastepny.fetch_add(1);
                if (i >= lista.size())
                    return;
                // The result is only stored in the cache; it is read back later by key.
                pamiec->zdjecie(lista[i]);
            }
        }
    };
    void zaczekaj()
    {
        for (QFuture<void>& f : zadania_)
            f.waitForFinished();
        zadania_.clear();
    }

    std::shared_ptr<Stan> stan_;
    QList<QFuture<void>> zadania_;
};

struct Ikona {
    enum class Rodzaj { glos, wideo, aparat } rodzaj;
    QRectF pole;
    QColor kolor;
    QRectF link;
    QString uri;
    QString temat;
};

struct PoleNaStronie {
    QString nazwa;
    QString etykieta;
    QRectF pole;          // drawing coordinates
    int stronaNakladki = -1;
};

struct NotatkaNaStronie {
    const Note* n;
    QList<PoleNaStronie> pola;
};

struct TrescStrony {
    StronaWypalania s;
    QList<NotatkaNaStronie> notatki;
    QList<const Stroke*> kreski;
    QList<const Pomieszczenie*> pomieszczenia;
    QList<Miniatura> miniatury;
    QList<Ikona> ikony;
    // Indexes of this page's overlay pages, or -1 when none was painted.
    int warstwaPod = -1;  // overlay pages: strokes and rooms; frames and icons
    int warstwaNad = -1;

    // Notes alone need no overlay layers: their marks and fields are annotations, not page
    // drawing.
    bool rysuje() const { return !kreski.isEmpty() || !pomieszczenia.isEmpty() || !miniatury.isEmpty() || !ikony.isEmpty(); }
};

QRectF pudelko(QPDFObjectHandle o)
{
    // Missing or malformed boxes, and boxes with non-finite corners, come back as an empty
    // rectangle; corners may be given in any order.
    if (!o.isRectangle())
        return {};
    const auto r = o.getArrayAsRectangle();
    const double x1 = std::min(r.llx, r.urx), x2 = std::max(r.llx, r.urx);
    const double y1 = std::min(r.lly, r.ury), y2 = std::max(r.lly, r.ury);
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2))
        return {};
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

int obrotStrony(QPDFPageObjectHelper& strona)
{
    QPDFObjectHandle r = strona.getAttribute("/Rotate", false);
    // The value is reduced modulo 360 before stopnieObrotu; a missing or non-integer /Rotate gives
    // 0.
    return r.isInteger() ? stopnieObrotu(static_cast<int>(r.getIntValue() % 360)) : 0;
}

// The page's visible box as the page view shows it: the crop box inside the media box.
StronaWypalania geometria(QPDFPageObjectHelper& strona)
{
    // A page without a usable media box is taken as 612 × 792 points, US Letter.
    QRectF media = pudelko(strona.getAttribute("/MediaBox", false));
    if (media.isEmpty())
        media = QRectF(0, 0, 612, 792);
    QRectF widoczne = pudelko(strona.getAttribute("/CropBox", false));
    // The crop box is clipped to the media box; when it is missing or the two do not overlap, the
    // whole media box is used.
    widoczne = widoczne.isEmpty() ? media : widoczne.intersected(media);
    if (widoczne.isEmpty())
        widoczne = media;
    StronaWypalania s;
    s.x0 = widoczne.left();
    s.y0 = widoczne.top();
    s.W = widoczne.width();
    s.H = widoczne.height();
    s.obrot = obrotStrony(strona);
    return s;
}

void naniesObrot(std::vector<QPDFPageObjectHelper>& strony, const ObrotStron& obrot)
{
    for (auto it = obrot.cbegin(); it != obrot.cend(); ++it) {
        // Keys are 1-based page numbers; entries for pages the document does not have are ignored.
        if (it.key() < 1 || it.key() > static_cast<int>(strony.size()))
            continue;
        // Turned into quarter turns in 0..3, negative angles included: −90 gives 3 (270°), 450
        // gives 1 (90°), 45 gives 0.
        const int cwierci = ((it.value() / 90) % 4 + 4) % 4;
        strony[static_cast<size_t>(it.key() - 1)].getObjectHandle().replaceKey(
            "/Rotate", QPDFObjectHandle::newInteger(cwierci * 90));
    }
}

// The attachments folder as it is on disk; the export never moves files into it.
QString folderZalacznikow(const QString& pdfPath)
{
    const QDir d = QFileInfo(pdfPath).absoluteDir();
    const QString z = d.filePath(QStringLiteral("zalaczniki"));
    const QString f = d.filePath(QStringLiteral("foto"));
    // "foto" is used only when "zalaczniki" is not a folder and "foto" is; otherwise the
    // "zalaczniki" path is returned even when it does not exist.
    if (!QFileInfo(z).isDir() && QFileInfo(f).isDir())
        return f;
    return z;
}

bool ma(const std::optional<QString>& s)
{
    return s && !s->isEmpty();
}

QString tematLinku(const Note& n, const char* rodzaj = nullptr)
{
    // For note 42 this gives "kelvaro_link_42", or "kelvaro_link_42_snd" with a kind; the
    // "kelvaro_" prefix lets usunStareZnaki remove it on the next export.
    QString t = QString::fromLatin1(kZnakLinku) + QString::number(n.id);
    if (rodzaj)
        t += u'_' + QString::fromLatin1(rodzaj);
    return t;
}

QByteArray czytajZrodlo(const QString& plik)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        throw BladEksportu("nie można odczytać pliku planu " + plik.toStdString() + ": " +
                           f.errorString().toStdString());
    QByteArray b = f.readAll();
    // Checked after the read too, so a partly read file is reported instead of being parsed.
    if (f.error() != QFileDevice::NoError)
        throw BladEksportu("nie można odczytać pliku planu " + plik.toStdString() + ": " +
                           f.errorString().toStdString());
    return b;
}

void otworz(QPDF& pdf, const QByteArray& bajty, const char* opis)
{
    // Warnings about damaged input are silenced; only a failure that stops parsing is turned into
    // BladEksportu.
    pdf.setSuppressWarnings(true);
    try {
        pdf.processMemoryFile(opis, bajty.constData(), static_cast<size_t>(bajty.size()));
    } catch (const QPDFExc& e) {
        throw BladEksportu(std::string("PDF planu nie daje się odczytać: ") + e.what());
    }
}

QPageSize rozmiarNakladki(double w, double h)
{
    // Whole points, one more than needed: nothing drawn inside the page box is ever cut.
    return QPageSize(QSizeF(std::ceil(w) + 1, std::ceil(h) + 1), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

// Pages painted with QPainter on a QPdfWriter, later stamped onto the plan's pages.
class Nakladka {
public:
    Nakladka() : pisarz_(&bufor_)
    {
        bufor_.open(QIODevice::WriteOnly);
        pisarz_.setResolution(72);
        pisarz_.setCreator(QStringLiteral("Kelvaro"));
        pisarz_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }
    // Starts a page of (at least) that size; returns its index.
    int strona(double w, double h)
    {
        pisarz_.setPageSize(rozmiarNakladki(w, h));
        if (!malarz_.isActive()) {
            if (!malarz_.begin(&pisarz_))
                throw BladEksportu("nie udało się narysować nakładki PDF");
        } else {
            pisarz_.newPage();
        }
        return liczba_++;
    }
    QPainter& p() { return malarz_; }
    QPaintDevice* urzadzenie() { return &pisarz_; }
    int liczba() const { return liczba_; }
    // Finishes the document and opens it for stamping.
    void zamknij(QPDF& pdf)
    {
        // The buffer stays owned by this object, so it must outlive the QPDF that is opened on it.
        malarz_.end();
        bufor_.close();
        otworz(pdf, bufor_.data(), "nakladka.pdf");
    }

private:
    QBuffer bufor_;
    QPdfWriter pisarz_;
    QPainter malarz_;
    int liczba_ = 0;
};

// The overlay page as a form XObject of the plan's document, and how to place it so that its
// top-left corner sits on the box's top-left corner.
struct FormaNakladki {
    QPDFObjectHandle forma;
    double wys = 0;   // the overlay page's height
};

FormaNakladki formaZNakladki(QPDF& cel, std::vector<QPDFPageObjectHelper>& stronyNakladki, int indeks)
{
    QPDFPageObjectHelper& s = stronyNakladki.at(static_cast<size_t>(indeks));
    FormaNakladki f;
    f.wys = pudelko(s.getAttribute("/MediaBox", false)).height();
    // Taken without the page's rotation, and copied into the target document; the form's box is
    // the overlay page's whole box.
    f.forma = cel.copyForeignObject(s.getFormXObjectForPage(false));
    return f;
}

// Copies every stream reachable from a copied object into memory, so that the document it was
// copied from may go away before the target is written.
void zmaterializuj(QPDFObjectHandle o, std::set<QPDFObjGen>& widziane)
{
    // Each indirect object is visited once, which also stops cycles such as a page pointing back
    // to its parent.
    if (o.isIndirect() && !widziane.insert(o.getObjGen()).second)
        return;
    if (o.isStream()) {
        QPDFObjectHandle d = o.getDict();
        // Reading the raw data and setting it back with the same filter and parameters keeps the
        // stream unchanged, but makes its bytes live in memory instead of in the source file.
        o.replaceStreamData(o.getRawStreamData(), d.getKey("/Filter"), d.getKey("/DecodeParms"));
        zmaterializuj(d, widziane);
    } else if (o.isArray()) {
        for (auto e : o.aitems())
            zmaterializuj(e, widziane);
    } else if (o.isDictionary()) {
        for (auto kv : o.ditems())
            zmaterializuj(kv.second, widziane);
    }
}

std::string postawForme(QPDFPageObjectHelper& strona, const StronaWypalania& s, const FormaNakladki& f)
{
    const std::string nazwa = dodajZasobStrony(strona, "/XObject", "/KvFx", f.forma);
    // Moves the overlay so that its top (at height wys) meets the visible box's top: for y0 = 0, H
    // = 792 and an overlay 793 high the shift is −1, leaving the extra point below the box.
    return "q 1 0 0 1 " + liczbaPdf(s.x0) + " " + liczbaPdf(s.y0 + s.H - f.wys) + " cm " + nazwa + " Do Q\n";
}

// Strokes and then rooms, drawn under the photos.
void malujWarstwePod(QPainter& p, const TrescStrony& t, const DaneWypalania& d, const CzcionkiPdf& cz)
{
    for (const Stroke* k : t.kreski)
        rysujKreske(p, t.s, *k, cz.etykiety);
    for (const Pomieszczenie* pom : t.pomieszczenia)
        rysujPomieszczenie(p, t.s, *pom, d.skalaPtNaMetr, cz.etykiety);
}

// Grey frames around the thumbnails and the attachment icons, drawn over the photos; the icons get
// the page turn.
void malujWarstweNad(QPainter& p, const TrescStrony& t)
{
    for (const Miniatura& m : t.miniatury) {
        p.setPen(QPen(QColor(140, 140, 140), 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m.ramka);
    }
    for (const Ikona& i : t.ikony) {
        switch (i.rodzaj) {
        case Ikona::Rodzaj::glos: drawSpeakerPdf(p, i.pole, i.kolor, t.s.obrot); break;
        case Ikona::Rodzaj::wideo: drawVideoPdf(p, i.pole, i.kolor, t.s.obrot); break;
        case Ikona::Rodzaj::aparat: drawCameraPdf(p, i.pole, i.kolor, t.s.obrot); break;
        }
    }
}

void malujPole(QPainter& p, const PoleNaStronie& pole, const QFont& czcionka)
{
    // The field is drawn at the overlay page's top-left corner, in its own coordinates, with the
    // grey border and white fill that the widget's /MK repeats.
    const QRectF r(0, 0, pole.pole.width(), pole.pole.height());
    p.setPen(QPen(QColor(140, 140, 140), 0.5));
    p.setBrush(Qt::white);
    p.drawRect(r.adjusted(0.25, 0.25, -0.25, -0.25));
    p.setFont(czcionka);
    p.setPen(Qt::black);
    p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, pole.etykieta);
}

QPDFObjectHandle widzetPola(QPDF& pdf, const PoleNaStronie& pole, const QRectF& rect, const FormaNakladki& wyglad)
{
    QPDFObjectHandle a = QPDFObjectHandle::newDictionary();
    a.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    a.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    // One dictionary serves as both field and widget, which is why it can be appended to the
    // page's /Annots and to the form's /Fields.
    a.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
    a.replaceKey("/T", tekstPdf(pole.nazwa));
    a.replaceKey("/V", tekstPdf(pole.etykieta));
    a.replaceKey("/DV", tekstPdf(pole.etykieta));
    a.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 9 Tf 0 g"));
    a.replaceKey("/Rect", prostokatPdf(rect));
    a.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    // 0.549 is 140/255, the same grey as the painted border.
    a.replaceKey("/MK", QPDFObjectHandle::parse("<< /BG [1 1 1] /BC [0.549 0.549 0.549] >>"));
    // The overlay page is taller than the field: the appearance shows the field's own height.
    QPDFObjectHandle forma = wyglad.forma;
    // For a 16-point field the overlay page is 17 high, so the box spans y 1..17 and the matrix
    // shifts it down by 1 onto 0..16; the form's dictionary is changed in place.
    forma.getDict().replaceKey("/BBox", prostokatPdf(QRectF(0, wyglad.wys - rect.height(), rect.width(), rect.height())));
    forma.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse("[1 0 0 1 0 " + liczbaPdf(-(wyglad.wys - rect.height())) + "]"));
    QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", forma);
    a.replaceKey("/AP", ap);
    return pdf.makeIndirectObject(a);
}

QByteArray zapisz(QPDF& pdf)
{
    try {
        QPDFWriter w(pdf);
        w.setOutputMemory();
        w.write();
        auto bufor = w.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(bufor->getBuffer()), static_cast<qsizetype>(bufor->getSize()));
    } catch (const std::exception& e) {
        throw BladEksportu(std::string("nie udało się zapisać PDF: ") + e.what());
    }
}

} // namespace

UstawieniaWypalania UstawieniaWypalania::zPreferencji(const PreferencjePlanu& p)
{
    UstawieniaWypalania u;
    u.pomieszczeniaWPdf = p.pomieszczeniaWPdf;
    u.photoInPdf = p.photoInPdf;
    u.photoThumbPt = p.photoThumbPt;
    u.ukryteTypy = p.typyOff;
    return u;
}

DaneWypalania daneWypalania(const QString& pdfPath, const PlanDokument& plan, const UstawieniaWypalania& u)
{
    DaneWypalania d;
    d.pdfPath = pdfPath;
    d.notes = plan.notes;
    d.strokes = plan.strokes;
    d.pomieszczenia = plan.pomieszczenia;
    d.obrot = plan.obrot;
    d.skalaPtNaMetr = plan.skalaPtNaMetr;
    d.ustawienia = u;
    return d;
}

// The result is at least 1 and at most the smaller of the photo's longer side and kBokMiniatury,
// so a photo is never asked for larger than it is.
int bokZdjeciaPdf(const QSizeF& obraz, const QSize& zdjecie)
{
    // Rounded up, but not for the last bits of a product like 120 x 300 / 72: a side one pixel over
    // an eighth of the photo would make the decoder take a quarter.
    const double potrzebny = std::ceil(std::max(obraz.width(), obraz.height()) * kPikseliNaPunktZdjecia - 1e-6);
    const int wlasny = std::max(zdjecie.width(), zdjecie.height());
    // A non-finite need (e.g. from an infinite rectangle) falls back to kBokMiniatury before
    // clamping.
    const int bok = std::isfinite(potrzebny) ? static_cast<int>(std::min(potrzebny, double(kBokMiniatury))) : kBokMiniatury;
    return std::clamp(bok, 1, std::max(1, std::min(wlasny, kBokMiniatury)));
}

// Lookups take the lock only briefly; the file is read unlocked, so two threads may read the same
// header, and the later insert simply writes the same answer.
std::optional<QSize> PamiecZdjecPdf::rozmiar(const QString& sciezka)
{
    {
        QMutexLocker l(&blokada_);
        const auto it = rozmiary_.constFind(sciezka);
        if (it != rozmiary_.constEnd())
            return *it;
    }
    std::optional<QSize> r;
    QFile f(sciezka);
    if (f.open(QIODevice::ReadOnly)) {
        QImageReader czytnik(&f);
        czytnik.setAutoTransform(true);
        QSize s = czytnik.size();
        if (s.isValid() && !s.isEmpty()) {
            // With auto-transform, a photo whose orientation turns it by 90° reports its size as
            // stored, so the sides are swapped: 4000 × 3000 becomes 3000 × 4000.
            if (czytnik.transformation() & QImageIOHandler::TransformationRotate90)
                s.transpose();
            r = s;
        }
    }
    QMutexLocker l(&blokada_);
    // A failure is cached as an empty value too, so a missing or unreadable file is not opened
    // again.
    rozmiary_.insert(sciezka, r);
    return r;
}

std::optional<ZdjeciePdf> PamiecZdjecPdf::zdjecie(const Potrzeba& p)
{
    // The angle is brought into 0..359 so that −90 and 270 share one cache entry.
    const int kat = ((p.kat % 360) + 360) % 360;
    const QString klucz = p.sciezka + u'|' + QString::number(kat) + u'|' + QString::number(p.bok);
    {
        QMutexLocker l(&blokada_);
        const auto it = zdjecia_.constFind(klucz);
        if (it != zdjecia_.constEnd())
            return *it;
    }
    std::optional<ZdjeciePdf> z;
    QFile f(p.sciezka);
    if (f.open(QIODevice::ReadOnly)) {
        QImageReader czytnik(&f);
        czytnik.setAutoTransform(true);
        const QSize pelny = czytnik.size();
        // Scaled by the decoder: a 12-megapixel photo wanted 500 pixels long is decoded at 1/8.
        if (pelny.isValid() && p.bok > 0 && std::max(pelny.width(), pelny.height()) > p.bok)
            czytnik.setScaledSize(pelny.scaled(p.bok, p.bok, Qt::KeepAspectRatio));
        QImage obraz;
        if (czytnik.read(&obraz) && !obraz.isNull()) {
            // The page is turned clockwise on display, so the picture is turned back against it.
            if (kat != 0)
                obraz = obraz.transformed(QTransform().rotate(-kat));
            QByteArray jpeg;
            QBuffer bufor(&jpeg);
            bufor.open(QIODevice::WriteOnly);
            QImageWriter pisarz(&bufor, "jpeg");
            pisarz.setQuality(85);
            // RGB32 drops any alpha channel before JPEG encoding at quality 85; the aspect ratio
            // is taken after rotation.
            if (pisarz.write(obraz.convertToFormat(QImage::Format_RGB32)) && !jpeg.isEmpty())
                z = ZdjeciePdf{jpeg, double(obraz.width()) / double(obraz.height())};
        }
    }
    QMutexLocker l(&blokada_);
    // Failures are cached here as well, so the render loop later finds them and drops those
    // thumbnails.
    zdjecia_.insert(klucz, z);
    return z;
}

int PamiecZdjecPdf::liczba() const
{
    QMutexLocker l(&blokada_);
    // The count includes cached failures.
    return static_cast<int>(zdjecia_.size());
}

QString baseForSave(const QString& pdfPath)
{
    // The plan's base copy wins; next the ".bak" copy, only when it looks untouched; otherwise the
    // plan itself, with a diagnostic when it already holds burned-in changes.
    const QString baza = planBaseCopy(pdfPath);
    if (QFileInfo(baza).isFile())
        return baza;
    const QString bak = pdfPath + QStringLiteral(".bak");
    if (QFileInfo(bak).isFile() && pdfLooksUntouched(bak))
        return bak;
    if (!pdfLooksUntouched(pdfPath)) {
        diagEksportu(QStringLiteral("PDF planu zawiera wypalone zmiany, brak czystej bazy"));
    }
    return pdfPath;
}

QString tekstAdnotacji(const Note& n)
{
    // E.g. "#3 door frame", then a line for each photo and recording present.
    QString t = (QLatin1Char('#') + QString::number(n.nr) + QLatin1Char(' ') + widokNotatki(n.text)).trimmed();
    if (ma(n.photo))
        t += QStringLiteral("\n[zdjęcie: ") + *n.photo + u']';
    if (ma(n.audio))
        t += QStringLiteral("\n[nagranie głosowe: ") + *n.audio + QStringLiteral(", ") +
             QString::number(n.audioMs.value_or(0) / 1000) + QStringLiteral(" s]");
    return t;
}

QList<QList<PoleKodu>> nazwyPolKodow(const QList<Note>& notes)
{
    QSet<QString> uzyte;
    QList<QList<PoleKodu>> wynik;
    for (const Note& n : notes) {
        QList<PoleKodu> pola;
        for (const WpisKodu& w : wpisyKodow(n)) {
            PoleKodu p;
            p.etykieta = w.kod + u'_' + w.numer;
            // The first use of a label keeps it as the name; a later note with the same label gets
            // its page appended, e.g. "AB_1" on page 5 becomes "AB_1_p5".
            p.nazwa = uzyte.contains(p.etykieta) ? p.etykieta + QStringLiteral("_p") + QString::number(n.page) : p.etykieta;
            uzyte.insert(p.nazwa);
            pola << p;
        }
        // One list per note, in the notes' order, so the result can be read by the same index as
        // the input.
        wynik << pola;
    }
    return wynik;
}

QByteArray bajtyPdfWypalonego(const DaneWypalania& d, PamiecZdjecPdf& pamiec)
{
    // qpdf reads from these bytes for as long as the document lives.
    const QByteArray zrodlo = czytajZrodlo(baseForSave(d.pdfPath));
    QPDF pdf;
    otworz(pdf, zrodlo, "plan.pdf");
    try {
        std::vector<QPDFPageObjectHelper> strony = QPDFPageDocumentHelper(pdf).getAllPages();
        const int liczbaStron = static_cast<int>(strony.size());
        // Rotation is written into /Rotate before geometria runs, so each page's geometry already
        // carries the plan's turn.
        naniesObrot(strony, d.obrot);
        // Old code fields and export marks go before anything new is added, so repeated exports
        // never pile up.
        usunStarePolaKodow(pdf);
        usunStareZnaki(pdf);

        std::vector<TrescStrony> tresc(strony.size());
        for (size_t i = 0; i < strony.size(); ++i)
            tresc[i].s = geometria(strony[i]);
        auto stronaOk = [&](int page) { return page >= 1 && page <= liczbaStron; };
        const UstawieniaWypalania& u = d.ustawienia;
        const QString folder = folderZalacznikow(d.pdfPath);

        // Only notes on existing pages and of visible types are used; names, fields, icons and
        // photos below all come from this list.
        QList<const Note*> notatki;
        for (const Note& n : d.notes)
            if (stronaOk(n.page) && notatkaWidoczna(n, u.ukryteTypy))
                notatki << &n;
        {
            QList<Note> wybrane;
            for (const Note* n : notatki)
                wybrane << *n;
            // Names are made for the chosen notes only, so the indexes of nazwy and notatki match.
            const QList<QList<PoleKodu>> nazwy = nazwyPolKodow(wybrane);
            for (qsizetype i = 0; i < notatki.size(); ++i) {
                const Note& n = *notatki[i];
                TrescStrony& t = tresc[static_cast<size_t>(n.page - 1)];
                NotatkaNaStronie nn{&n, {}};
                const QPointF pkt = t.s.naRysunek(n.x, n.y);
                int k = 1;
                for (const PoleKodu& p : nazwy[i]) {
                    // Fields stack 18 points apart above the note point, each 16 high, stopping
                    // before one would reach above y 20: from y 60 the tops are 42 and 24, and a
                    // third at 6 is dropped.
                    const double gora = pkt.y() - 18.0 * k;
                    if (gora < 20)
                        break;
                    // The width stays 0 until the label is measured at paint time.
                    nn.pola << PoleNaStronie{p.nazwa, p.etykieta, QRectF(pkt.x() + 3, gora, 0, 16), -1};
                    ++k;
                }
                t.notatki << nn;
            }
        }
        for (const Stroke& k : d.strokes)
            if (stronaOk(k.page))
                tresc[static_cast<size_t>(k.page - 1)].kreski << &k;
        if (u.pomieszczeniaWPdf)
            for (const Pomieszczenie& p : d.pomieszczenia)
                if (stronaOk(p.page) && p.liczbaWierzcholkow() > 2)
                    tresc[static_cast<size_t>(p.page - 1)].pomieszczenia << &p;

        // Thumbnails are laid out from the photos' headers; the pictures decode meanwhile.
        std::unique_ptr<DekodowanieZdjec> dekodowanie;
        if (u.photoInPdf) {
            QList<PamiecZdjecPdf::Potrzeba> potrzebne;
            QSet<QString> zamowione;
            for (const Note* n : notatki) {
                if (!ma(n->photo))
                    continue;
                const auto sciezka = sciezkaZalacznika(folder, *n->photo);
                const auto rozmiar = sciezka ? pamiec.rozmiar(*sciezka) : std::nullopt;
                // A photo whose path cannot be resolved or whose header cannot be read gets
                // neither a thumbnail nor an icon.
                if (!rozmiar)
                    continue;
                TrescStrony& t = tresc[static_cast<size_t>(n->page - 1)];
                const bool wPoprzek = t.s.obrot == 90 || t.s.obrot == 270;
                // On a page turned by 90° or 270° the photo is shown sideways, so its aspect is
                // inverted: 4000 × 3000 gives 0.75.
                const double aspekt = wPoprzek ? double(rozmiar->height()) / rozmiar->width()
                                               : double(rozmiar->width()) / rozmiar->height();
                const QRectF ramka = thumbRectPdf(aspekt, 0, u.photoThumbPt, t.s.W, t.s.H, n->x - t.s.x0, n->y - t.s.y0);
                const QRectF obraz = dopasujWRamce(ramka, aspekt);
                const PamiecZdjecPdf::Potrzeba p{*sciezka, t.s.obrot, bokZdjeciaPdf(obraz.size(), *rozmiar)};
                t.miniatury << Miniatura{ramka, obraz, {}, zalacznikUri(*n->photo), tematLinku(*n), p};
                // The same key format as the cache's, so a photo wanted twice at the same turn and
                // size is decoded only once.
                const QString klucz = p.sciezka + u'|' + QString::number(p.kat) + u'|' + QString::number(p.bok);
                if (!zamowione.contains(klucz)) {
                    zamowione.insert(klucz);
                    potrzebne << p;
                }
            }
            // Decoding starts here and runs while the under-layers are painted.
            dekodowanie = std::make_unique<DekodowanieZdjec>(pamiec, potrzebne);
        }
        auto ikona = [&](const Note& n, Ikona::Rodzaj r, int slot, uint32_t rgb, const QString& plik, const QString& temat,
                         bool powiekszLink) {
            TrescStrony& t = tresc[static_cast<size_t>(n.page - 1)];
            const QPointF pkt = t.s.naRysunek(n.x, n.y);
            // The pin is a 26 × 26 square centred on the note point; the slot picks the icon's
            // position beside it.
            const QRectF pin(pkt.x() - 13, pkt.y() - 13, 26, 26);
            const QRectF pole = dopasujIkonepdf(zalacznikRect(pin, slot), pin, t.s.W, t.s.H);
            // Sound and video links are one point larger than their icon on each side; camera
            // links keep the icon's size.
            t.ikony << Ikona{r, pole, kolorRgb(rgb), powiekszLink ? pole.adjusted(-1, -1, 1, 1) : pole, zalacznikUri(plik), temat};
        };
        for (const Note* n : notatki)
            if (ma(n->audio))
                ikona(*n, Ikona::Rodzaj::glos, 0, n->rgb ? static_cast<uint32_t>(*n->rgb) : (ma(n->photo) ? kKolorZdjecieIGlos : kKolorGlos),
                      *n->audio, tematLinku(*n, "snd"), true);
        for (const Note* n : notatki)
            if (ma(n->wideo))
                ikona(*n, Ikona::Rodzaj::wideo, ma(n->audio) ? 1 : 0, noteRgbFor(*n), *n->wideo, tematLinku(*n, "vid"), true);
        // Camera icons appear only when photos are not embedded, in the slot after any sound and
        // video icons.
        if (!u.photoInPdf)
            for (const Note* n : notatki)
                if (ma(n->photo))
                    ikona(*n, Ikona::Rodzaj::aparat, (ma(n->audio) ? 1 : 0) + (ma(n->wideo) ? 1 : 0), noteRgbFor(*n), *n->photo,
                          tematLinku(*n), false);

        // Painting: two layers per page that draws anything, then one small page per code field.
        // The layer under the pictures first, while they decode; the one above needs them done
        // (a photo that fails to decode loses its frame and link).
        const CzcionkiPdf cz = czcionkiPdf();
        Nakladka nakladka;
        for (TrescStrony& t : tresc) {
            if (!t.rysuje())
                continue;
            t.warstwaPod = nakladka.strona(t.s.W, t.s.H);
            malujWarstwePod(nakladka.p(), t, d, cz);
        }
        // Blocks until every requested photo is decoded or has failed.
        if (dekodowanie)
            dekodowanie->dokoncz();
        for (TrescStrony& t : tresc) {
            // Walked backwards so that removing a failed thumbnail keeps the remaining indexes
            // valid.
            for (qsizetype i = t.miniatury.size() - 1; i >= 0; --i) {
                const auto z = pamiec.zdjecie(t.miniatury[i].potrzeba);
                if (z)
                    t.miniatury[i].jpeg = z->jpeg;
                else
                    t.miniatury.removeAt(i);
            }
            // A page whose only content was thumbnails that all failed gets no over-layer, and the
            // stamping loop then skips it.
            if (!t.rysuje() || t.warstwaPod < 0)
                continue;
            t.warstwaNad = nakladka.strona(t.s.W, t.s.H);
            malujWarstweNad(nakladka.p(), t);
        }
        for (TrescStrony& t : tresc)
            for (NotatkaNaStronie& nn : t.notatki)
                for (PoleNaStronie& p : nn.pola) {
                    // Label width plus 8 points, kept between 50 and 220; if the measure is not
                    // finite, 5.6 points per character is used, so 10 characters give 64.
                    const double w = QFontMetricsF(cz.pola, nakladka.urzadzenie()).horizontalAdvance(p.etykieta) + 8;
                    p.pole.setWidth(std::clamp(std::isfinite(w) ? w : static_cast<double>(p.etykieta.size()) * 5.6 + 8, 50.0, 220.0));
                    // Each field gets an overlay page of its own, painted after all the layers, so
                    // its index comes after theirs.
                    p.stronaNakladki = nakladka.strona(p.pole.width(), p.pole.height());
                    malujPole(nakladka.p(), p, cz.pola);
                }
        // Declared after the overlay, so it is destroyed first and never outlives the buffer it
        // was opened on.
        QPDF obca;
        if (nakladka.liczba() > 0)
            nakladka.zamknij(obca);
        std::vector<QPDFPageObjectHelper> stronyNakladki =
            nakladka.liczba() > 0 ? QPDFPageDocumentHelper(obca).getAllPages() : std::vector<QPDFPageObjectHelper>();

        QPDFObjectHandle pola = QPDFObjectHandle::newNull();
        // One set of font resources shared by every note mark in the document, made only when
        // there are notes.
        QPDFObjectHandle zasobyZnaku = notatki.isEmpty() ? QPDFObjectHandle::newNull() : zasobyZnakuNotatki(pdf);
        for (size_t i = 0; i < strony.size(); ++i) {
            TrescStrony& t = tresc[i];
            QPDFPageObjectHelper& strona = strony[i];
            for (const NotatkaNaStronie& nn : t.notatki) {
                const Note& n = *nn.n;
                const QPointF pkt = t.s.naRysunek(n.x, n.y);
                dodajAdnotacje(strona, adnotacjaNotatki(pdf, t.s.doPdf(QRectF(pkt.x(), pkt.y(), 26, 26)), tekstAdnotacji(n),
                                                        noteColorFor(n), nazwaIkonyPdf(noteIconFor(n)),
                                                        QString::fromLatin1(kZnakNotatki) + QString::number(n.id), n.nr, zasobyZnaku));
                for (const PoleNaStronie& p : nn.pola) {
                    // The form dictionary is fetched or made only when the first field is placed,
                    // so a plan without code fields gets no AcroForm.
                    if (pola.isNull())
                        pola = formularz(pdf).getKey("/Fields");
                    QPDFObjectHandle w = widzetPola(pdf, p, t.s.doPdf(p.pole), formaZNakladki(pdf, stronyNakladki, p.stronaNakladki));
                    dodajAdnotacje(strona, w);
                    pola.appendItem(w);
                }
            }
            if (!t.rysuje() || t.warstwaPod < 0 || t.warstwaNad < 0)
                continue;
            // One appended stream draws the under-layer, then the photos, then the over-layer, in
            // that order.
            std::string rysunek = postawForme(strona, t.s, formaZNakladki(pdf, stronyNakladki, t.warstwaPod));
            for (const Miniatura& m : t.miniatury) {
                QPDFObjectHandle obraz = obrazJpeg(pdf, m.jpeg);
                if (obraz.isNull())
                    continue;
                const QRectF r = t.s.doPdf(m.obraz);
                const std::string nazwa = dodajZasobStrony(strona, "/XObject", "/KvIm", obraz);
                // The image's unit square is scaled to the thumbnail's size and moved to its
                // lower-left corner in PDF space.
                rysunek += "q " + liczbaPdf(r.width()) + " 0 0 " + liczbaPdf(r.height()) + " " + liczbaPdf(r.left()) + " " +
                           liczbaPdf(r.top()) + " cm " + nazwa + " Do Q\n";
            }
            rysunek += postawForme(strona, t.s, formaZNakladki(pdf, stronyNakladki, t.warstwaNad));
            dopiszTrescStrony(pdf, strona, rysunek);
            // Links are added after the drawing and lie over the frames and icons.
            for (const Miniatura& m : t.miniatury)
                dodajAdnotacje(strona, linkUri(pdf, t.s.doPdf(m.ramka), m.uri, m.temat));
            for (const Ikona& ik : t.ikony)
                dodajAdnotacje(strona, linkUri(pdf, t.s.doPdf(ik.link), ik.uri, ik.temat));
        }
        return zapisz(pdf);
    } catch (const BladEksportu&) {
        throw;
    } catch (const std::exception& e) {
        throw BladEksportu(std::string("nie udało się zbudować PDF: ") + e.what());
    }
}

// Returns false, changing nothing, when the document has no pages or the notes spreadsheet is
// missing or empty.
bool dodajIkoneArkusza(QPDF& pdf, const QString& pdfPath)
{
    std::vector<QPDFPageObjectHelper> strony = QPDFPageDocumentHelper(pdf).getAllPages();
    if (strony.empty())
        return false;
    const QString arkusz = notesXlsx(pdfPath);
    const QFileInfo fi(arkusz);
    if (!fi.isFile() || fi.size() <= 0)
        return false;
    const StronaWypalania s = geometria(strony.front());
    const QRectF pole = xlsxIconRect(s.W, s.H);
    Nakladka nakladka;
    nakladka.strona(s.W, s.H);
    drawXlsxPdf(nakladka.p(), pole);
    QPDF obca;
    nakladka.zamknij(obca);
    std::vector<QPDFPageObjectHelper> stronyNakladki = QPDFPageDocumentHelper(obca).getAllPages();
    const FormaNakladki forma = formaZNakladki(pdf, stronyNakladki, 0);
    std::set<QPDFObjGen> widziane;
    // The overlay document is gone when this returns, while the target is written later, so the
    // copied form's streams are brought into memory first.
    zmaterializuj(forma.forma, widziane);
    dopiszTrescStrony(pdf, strony.front(), postawForme(strony.front(), s, forma));
    // The link reaches 2 points beyond the icon on each side; its subject starts with the export
    // mark, so the next export removes it.
    dodajAdnotacje(strony.front(), linkUri(pdf, s.doPdf(pole.adjusted(-2, -2, 2, 2)), zalacznikUri(fi.fileName()),
                                           QString::fromLatin1(kZnakLinku) + QStringLiteral("0_xlsx")));
    return true;
}
