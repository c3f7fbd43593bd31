/*
 * Renders PDF pages into tiles, previews and text maps on one background thread, fed by requests
 * that the GUI-side object queues into shared state. The public methods only fill queues under the
 * mutex and wake the worker. The worker takes one job per loop by priority, renders it without
 * holding the lock, and posts the result back through queued calls tagged with the document key. A
 * result is dropped when a newer document is pending, the key no longer matches or shutdown has
 * begun. A worker still busy at destruction is left to finish alone, and the program's exit waits
 * for such threads.
 */
#include "app/viewer/renderer_kafli.h"

#include "app/viewer/sprawdzenie_pdf.h"

#include "app/viewer/obrot.h"

#include "app/viewer/strony_pdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

// Mixes all four fields, so tiles differing only in page, level or position hash apart.
size_t qHash(const KafelId& k, size_t seed)
{
    return qHashMulti(seed, k.strona, k.poziom, k.kx, k.ky);
}

// Shared by the GUI-side object and the worker, with every field touched only under mutex; budzik
// wakes the worker whenever a request or koniec changes. kluczNowy belongs to the bytes in
// doWczytania until the worker loads them and copies the key into klucz.
struct RendererKafli::Stan {
    QMutex mutex;
    QWaitCondition budzik;
    bool koniec = false;
    std::optional<QByteArray> doWczytania;
    quint64 kluczNowy = 0;
    quint64 klucz = 0;  // of the document the worker holds
    QVector<ZadanieKafla> kafle;
    QVector<int> podglady;
    std::optional<ZapytanieTekstu> pytanie;
    QVector<int> mapyPilne;
    QVector<int> mapy;
    // Nulled by the destructor, so results sent after that have no receiver.
    QPointer<RendererKafli> odbiorca;
};

namespace {
// Rendered pages come without a background; the page is white paper.
QImage naBialym(const QImage& img)
{
    // RGB32 has no alpha channel, so transparent parts of the render end up as the white fill.
    QImage wynik(img.size(), QImage::Format_RGB32);
    wynik.fill(Qt::white);
    QPainter p(&wynik);
    p.drawImage(0, 0, img);
    return wynik;
}
// Render threads that a closed view let go of while they finished a page. The PDF library's
// globals die in the exit handlers, and such a thread still closes its document with them, so
// the program's exit waits for these threads before that.
struct Osierocone {
    std::mutex m;
    std::condition_variable koniec;
    int ile = 0;
};

Osierocone& osierocone()
{
    // A function-local static, so the point where it is constructed can be placed relative to the
    // atexit registration.
    static Osierocone o;
    return o;
}

void zaczekajNaOsierocone()
{
    Osierocone& o = osierocone();
    std::unique_lock l(o.m);
    // Gives up after ten seconds, so a thread stuck on one page cannot hold up the exit for
    // longer.
    o.koniec.wait_for(l, std::chrono::seconds(10), [&o] { return o.ile == 0; });
}

void czekajPrzyWyjsciu()
{
    // The lambda runs once per process; static initialisation makes any concurrent caller wait
    // until it has finished.
    static const bool zarejestrowane = [] {
        // The library's globals exist before the waiter is registered, so they go after it.
        { QPdfDocument proba; }
        // Constructed before atexit is called, so its destructor runs after zaczekajNaOsierocone:
        // exit handlers and static destructors run in the reverse order of their registration and
        // construction.
        osierocone();
        std::atexit(zaczekajNaOsierocone);
        return true;
    }();
    (void)zarejestrowane;
}
} // namespace

class RendererKafli::Watek : public QThread {
public:
    explicit Watek(std::shared_ptr<Stan> s) : stan_(std::move(s)) {}

    // Called once the view gave up waiting: the thread finishes on its own, and the program's
    // exit waits for it.
    // Says false when it has ended meanwhile.
    bool osierocony()
    {
        // Registration happens the first time any thread is orphaned.
        czekajPrzyWyjsciu();
        Osierocone& o = osierocone();
        // run() takes the same lock at its end, so only one side decides. Either the thread has
        // already ended and the caller must join and delete it, or the count goes up and run()
        // will bring it down.
        std::lock_guard l(o.m);
        if (zakonczony_)
            return false;
        osierocony_ = true;
        ++o.ile;
        return true;
    }

protected:
    void run() override
    {
        // petla returns only on koniec, and its locals, the document among them, are destroyed
        // before the lock below is taken.
        petla();
        Osierocone& o = osierocone();
        std::lock_guard l(o.m);
        zakonczony_ = true;
        // Only a thread that osierocony() counted lowers the count, so ile equals the orphaned
        // threads still running.
        if (osierocony_) {
            --o.ile;
            o.koniec.notify_all();
        }
    }

private:
    // Everything the thread holds, the document included, goes before it says it has ended.
    void petla()
    {
        std::unique_ptr<QPdfDocument> doc;
        std::unique_ptr<QBuffer> bufor;
        QVector<QSizeF> rozmiary;
        for (;;) {
            std::optional<QByteArray> bajty;
            quint64 klucz = 0;
            std::optional<int> podglad;
            std::optional<ZapytanieTekstu> pytanie;
            std::optional<int> mapa;
            QVector<ZadanieKafla> partia;
            {
                QMutexLocker l(&stan_->mutex);
                // Sleeps until some queue has work or shutdown is asked for; a spurious wakeup
                // just checks the condition again.
                while (!stan_->koniec && !stan_->doWczytania && stan_->kafle.isEmpty() &&
                       stan_->podglady.isEmpty() && !stan_->pytanie && stan_->mapyPilne.isEmpty() &&
                       stan_->mapy.isEmpty())
                    stan_->budzik.wait(&stan_->mutex);
                // Shutdown wins over any queued work.
                if (stan_->koniec)
                    return;
                // A new document comes before every other job. Its key is taken together with the
                // bytes, so the results carry the document they came from.
                if (stan_->doWczytania) {
                    bajty = std::move(*stan_->doWczytania);
                    stan_->doWczytania.reset();
                    klucz = stan_->kluczNowy;
                } else {
                    // Priority order is text query, urgent text maps, previews, tile batches, then
                    // background maps. The wait above guarantees that mapy is non-empty when the
                    // last else is reached.
                    klucz = stan_->klucz;
                    // What the user waits for with the pointer held comes first.
                    if (stan_->pytanie) {
                        pytanie = stan_->pytanie;
                        stan_->pytanie.reset();
                    } else if (!stan_->mapyPilne.isEmpty()) {
                        mapa = stan_->mapyPilne.takeFirst();
                    } else if (!stan_->podglady.isEmpty()) {
                        podglad = stan_->podglady.takeFirst();
                    } else if (!stan_->kafle.isEmpty()) {
                        partia = wybierzPartie(rozmiary);
                    } else {
                        mapa = stan_->mapy.takeFirst();
                    }
                }
            }
            // The old document, its buffer and cached maps go first, so a failed load leaves doc
            // null.
            if (bajty) {
                doc.reset();
                bufor.reset();
                mapy_.clear();
                wczytaj(std::move(*bajty), klucz, doc, bufor, rozmiary);
                continue;
            }
            // Without a loaded document, the job just taken is dropped.
            if (!doc)
                continue;
            if (pytanie) {
                const QVector<QRectF>& m = mapaStrony(*doc, klucz, pytanie->strona);
                ZaznaczenieTekstu wynik = zaznaczTekst(*doc, *pytanie, m);
                if (aktualny(klucz))
                    wyslij([klucz, z = *pytanie, wynik](RendererKafli* r) { emit r->tekstGotowy(klucz, z, wynik); });
            } else if (mapa) {
                // The result is not used here: mapaStrony sends a map itself the first time it
                // reads it.
                mapaStrony(*doc, klucz, *mapa);
            } else if (podglad)
                rysujPodglad(*doc, klucz, *podglad, rozmiary);
            else if (!partia.isEmpty())
                rysujPartie(*doc, klucz, partia, rozmiary);
        }
    }

    // The page's text lines, read once per document and sent to the view when first read.
    const QVector<QRectF>& mapaStrony(QPdfDocument& doc, quint64 klucz, int strona)
    {
        // Each page's text is extracted once per document, because mapy_ is cleared only when a
        // new document is loaded.
        auto it = mapy_.find(strona);
        if (it == mapy_.end()) {
            it = mapy_.insert(strona, mapaTekstu(doc, strona));
            if (aktualny(klucz))
                wyslij([klucz, strona, m = *it](RendererKafli* r) { emit r->mapaTekstuGotowa(klucz, strona, m); });
        }
        return *it;
    }

    void wyslij(std::function<void(RendererKafli*)> f)
    {
        // odbiorca is read under the lock and checked again on the GUI side, because the object
        // can be destroyed between posting the call and running it.
        QPointer<RendererKafli> r;
        {
            QMutexLocker l(&stan_->mutex);
            r = stan_->odbiorca;
        }
        if (!r)
            return;
        QMetaObject::invokeMethod(
            r.data(), [r, f = std::move(f)] {
                if (r)
                    f(r.data());
            },
            Qt::QueuedConnection);
    }

    bool aktualny(quint64 klucz)
    {
        // Current means no newer document is pending, the worker's key still matches and shutdown
        // has not started.
        QMutexLocker l(&stan_->mutex);
        return !stan_->doWczytania && stan_->klucz == klucz && !stan_->koniec;
    }

    void wczytaj(QByteArray bajty, quint64 klucz, std::unique_ptr<QPdfDocument>& doc,
                 std::unique_ptr<QBuffer>& bufor, QVector<QSizeF>& rozmiary)
    {
        rozmiary.clear();
        QString blad;
        // The structure is read once: the catalog check before the renderer, the boxes after it.
        StrukturaPdf struktura;
        // Empty bytes skip structure parsing and get their own message.
        if (!bajty.isEmpty())
            struktura = czytajStrukturePdf(bajty);
        if (bajty.isEmpty()) {
            blad = QString::fromUtf16(odmowaRenderera::pusty);
        } else if (struktura.bezKatalogu) {
            blad = QString::fromUtf16(odmowaRenderera::bezKatalogu);
        } else {
            // The buffer must live as long as the document that reads from it, so both are reset
            // together on failure.
            bufor = std::make_unique<QBuffer>();
            bufor->setData(bajty);
            bufor->open(QIODevice::ReadOnly);
            doc = std::make_unique<QPdfDocument>();
            doc->load(bufor.get());
            QElapsedTimer t;
            t.start();
            // Polls for up to 30 seconds while the document is still loading, processing this
            // thread's events between checks.
            while (doc->status() == QPdfDocument::Status::Loading && t.elapsed() < 30000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (doc->status() == QPdfDocument::Status::Loading)
                    QThread::msleep(2);
            }
            // A document that loads but has no pages is also a failure.
            if (doc->status() != QPdfDocument::Status::Ready || doc->pageCount() < 1) {
                blad = opisBledu(doc->error(), doc->status());
                doc.reset();
                bufor.reset();
            } else {
                for (int i = 0; i < doc->pageCount(); ++i) {
                    QSizeF r = doc->pagePointSize(i);
                    // The negated comparisons also catch NaN widths and heights, which get a fixed
                    // fallback size.
                    if (!(r.width() > 0) || !(r.height() > 0))
                        r = QSizeF(612, 792);
                    rozmiary.push_back(r);
                }
            }
        }
        {
            QMutexLocker l(&stan_->mutex);
            // Set even on failure, so results for the previous document stop counting as current.
            stan_->klucz = klucz;
        }
        QVector<StronaPdf> strony;
        // On failure the view gets an empty page list together with the message.
        if (blad.isEmpty())
            strony = geometria(struktura.strony, rozmiary);
        wyslij([klucz, strony, blad](RendererKafli* r) { emit r->wczytany(klucz, strony, blad); });
    }

    // Boxes and rotations from the document's structure where they agree with what the
    // renderer shows; a page the structure reader cannot explain is taken as drawn from (0, 0).
    static QVector<StronaPdf> geometria(const QVector<StronaPdf>& z, const QVector<QSizeF>& rozmiary)
    {
        // The structure reader's page is used only when it found the same page count and its size
        // is within one point of the renderer's. For example 595.3×841.9 matches 595×842. A
        // page-count mismatch sends every page to the fallback.
        QVector<StronaPdf> wynik;
        for (int i = 0; i < rozmiary.size(); ++i) {
            const QSizeF r = rozmiary[i];
            if (z.size() == rozmiary.size()) {
                const QSizeF q = z[i].rozmiar();
                if (std::abs(q.width() - r.width()) < 1.0 && std::abs(q.height() - r.height()) < 1.0) {
                    wynik.push_back(z[i]);
                    continue;
                }
            }
            StronaPdf s;
            s.pudelko = QRectF(QPointF(0, 0), r);
            wynik.push_back(s);
        }
        return wynik;
    }

    static QString opisBledu(QPdfDocument::Error e, QPdfDocument::Status s)
    {
        // Known library errors map to fixed messages. Otherwise the status tells a timeout (still
        // Loading) from a document with no pages (Ready).
        switch (e) {
        case QPdfDocument::Error::InvalidFileFormat: return QString::fromUtf16(odmowaRenderera::format);
        case QPdfDocument::Error::IncorrectPassword: return QString::fromUtf16(odmowaRenderera::haslo);
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            return QString::fromUtf16(odmowaRenderera::zabezpieczenie);
        case QPdfDocument::Error::FileNotFound: return QString::fromUtf16(odmowaRenderera::brakPliku);
        case QPdfDocument::Error::DataNotYetAvailable: return QStringLiteral("dane niedostępne");
        default: break;
        }
        if (s == QPdfDocument::Status::Loading)
            return QString::fromUtf16(odmowaRenderera::czas);
        if (s == QPdfDocument::Status::Ready)
            return QString::fromUtf16(odmowaRenderera::bezStron);
        return QString::fromUtf16(odmowaRenderera::nieznany);
    }

    // Takes the first wanted tile and every other wanted tile of that page and zoom that keeps
    // the joint rectangle small: one pass over the page's content for the whole group.
    QVector<ZadanieKafla> wybierzPartie(const QVector<QSizeF>& rozmiary)
    {
        // Runs under stan_->mutex and removes the chosen requests from the queue. An out-of-range
        // first page drops only that request and returns an empty batch. The first tile is always
        // taken; a later one stays queued when adding it would make the joint rectangle exceed
        // kMaksPikseliPartii pixels.
        QVector<ZadanieKafla> partia;
        auto& lista = stan_->kafle;
        if (lista.isEmpty())
            return partia;
        const ZadanieKafla pierwszy = lista.first();
        if (pierwszy.strona < 0 || pierwszy.strona >= rozmiary.size()) {
            lista.removeFirst();
            return partia;
        }
        const QSize calosc = rozmiarPikseli(rozmiary[pierwszy.strona], pierwszy.skala);
        const int poz = poziom(pierwszy.skala);
        QRect suma;
        for (int i = 0; i < lista.size();) {
            const ZadanieKafla& z = lista[i];
            // Tiles of other pages or levels are skipped, not removed, and wait for a later batch.
            if (z.strona != pierwszy.strona || poziom(z.skala) != poz) {
                ++i;
                continue;
            }
            const QRect nowa = suma.united(obszarKafla(calosc, z.kx, z.ky));
            if (!partia.isEmpty() && qint64(nowa.width()) * nowa.height() > kMaksPikseliPartii) {
                ++i;
                continue;
            }
            suma = nowa;
            partia.push_back(z);
            lista.removeAt(i);
        }
        return partia;
    }

    void rysujPartie(QPdfDocument& doc, quint64 klucz, const QVector<ZadanieKafla>& partia,
                     const QVector<QSizeF>& rozmiary)
    {
        const int strona = partia.first().strona;
        // Tiles share a level rather than an exact scale, so the first tile's scale is used for
        // the whole batch.
        const double skala = partia.first().skala;
        const QSize calosc = rozmiarPikseli(rozmiary[strona], skala);
        QRect suma;
        for (const auto& z : partia)
            suma = suma.united(obszarKafla(calosc, z.kx, z.ky));
        if (suma.isEmpty())
            return;
        // The whole page is laid out at full size, but only the joint rectangle is rendered. Each
        // tile is then cut out at its offset inside that rectangle.
        QPdfDocumentRenderOptions o;
        o.setScaledSize(calosc);
        o.setScaledClipRect(suma);
        const QImage obraz = naBialym(doc.render(strona, suma.size(), o));
        // Checked after the slow render, so a batch for a replaced document is not sent.
        if (!aktualny(klucz))
            return;
        const int poz = poziom(skala);
        for (const auto& z : partia) {
            const QRect k = obszarKafla(calosc, z.kx, z.ky);
            QImage kafel = obraz.copy(k.translated(-suma.topLeft()));
            const KafelId id{strona, poz, z.kx, z.ky};
            wyslij([klucz, id, kafel](RendererKafli* r) { emit r->kafelGotowy(klucz, id, kafel); });
        }
        // A whole page drawn at once also serves as its preview.
        if (suma.size() == calosc) {
            // Shrunk to fit kBokPodgladu on its longer side, keeping the aspect ratio, only when
            // it is larger than that.
            const QImage podglad = obraz.width() > kBokPodgladu || obraz.height() > kBokPodgladu
                ? obraz.scaled(kBokPodgladu, kBokPodgladu, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : obraz;
            wyslij([klucz, strona, podglad](RendererKafli* r) { emit r->podgladGotowy(klucz, strona, podglad); });
        }
    }

    void rysujPodglad(QPdfDocument& doc, quint64 klucz, int strona, const QVector<QSizeF>& rozmiary)
    {
        if (strona < 0 || strona >= rozmiary.size())
            return;
        const QSizeF r = rozmiary[strona];
        // Chosen so the longer side becomes kBokPodgladu pixels; for a 600×300 pt page the scale
        // is kBokPodgladu/600.
        const double skala = kBokPodgladu / std::max(r.width(), r.height());
        const QSize rozmiar = rozmiarPikseli(r, skala);
        const QImage obraz = naBialym(doc.render(strona, rozmiar));
        if (!aktualny(klucz))
            return;
        wyslij([klucz, strona, obraz](RendererKafli* rr) { emit rr->podgladGotowy(klucz, strona, obraz); });
    }

    std::shared_ptr<Stan> stan_;
    bool osierocony_ = false;  // both guarded by osierocone().m
    bool zakonczony_ = false;
    // Text maps of the current document by page. Only the worker touches it, so it needs no lock.
    QHash<int, QVector<QRectF>> mapy_;
};

RendererKafli::RendererKafli(QObject* parent) : QObject(parent), stan_(std::make_shared<Stan>())
{
    // Registered so these types can travel through the queued emissions from the worker. The
    // thread starts at once and idles until a request arrives.
    qRegisterMetaType<KafelId>();
    qRegisterMetaType<ZapytanieTekstu>();
    qRegisterMetaType<ZaznaczenieTekstu>();
    stan_->odbiorca = this;
    watek_ = new Watek(stan_);
    watek_->start(QThread::LowPriority);
}

RendererKafli::~RendererKafli()
{
    {
        QMutexLocker l(&stan_->mutex);
        // Under the lock, koniec is set, odbiorca is nulled and the tile and preview queues are
        // cleared, so nothing finished after this is delivered.
        stan_->koniec = true;
        stan_->odbiorca = nullptr;
        stan_->kafle.clear();
        stan_->podglady.clear();
        stan_->budzik.wakeAll();
    }
    // A page being drawn cannot be interrupted; a long one finishes on its own and cleans up.
    if (watek_->wait(100)) {
        delete watek_;
    } else {
        Watek* w = watek_;
        if (w->osierocony()) {
            QObject::connect(w, &QThread::finished, w, &QObject::deleteLater);
        } else {
            w->wait();
            delete w;
        }
    }
}

void RendererKafli::wczytaj(const QByteArray& bajty, quint64 klucz)
{
    QMutexLocker l(&stan_->mutex);
    // A new document replaces any pending one and cancels every queued request for the old one.
    stan_->doWczytania = bajty;
    stan_->kluczNowy = klucz;
    stan_->kafle.clear();
    stan_->podglady.clear();
    stan_->pytanie.reset();
    stan_->mapyPilne.clear();
    stan_->mapy.clear();
    stan_->budzik.wakeAll();
}

void RendererKafli::zapytajOTekst(const ZapytanieTekstu& z)
{
    QMutexLocker l(&stan_->mutex);
    // Only the latest query is kept; an earlier unanswered one is replaced.
    stan_->pytanie = z;
    stan_->budzik.wakeAll();
}

void RendererKafli::zamowMapyTekstu(const QVector<int>& strony, bool pilne)
{
    QMutexLocker l(&stan_->mutex);
    QVector<int>& lista = pilne ? stan_->mapyPilne : stan_->mapy;
    // Duplicates within one list are skipped, but a page can sit in both lists; its second request
    // is then served from the cache and sends nothing.
    for (int s : strony)
        if (!lista.contains(s))
            lista.push_back(s);
    stan_->budzik.wakeAll();
}

void RendererKafli::zamow(const QVector<ZadanieKafla>& kafle, const QVector<int>& podglady)
{
    QMutexLocker l(&stan_->mutex);
    // Replaces rather than appends: each call gives the full set of wanted tiles and previews, so
    // tiles no longer wanted are dropped.
    stan_->kafle = kafle;
    stan_->podglady = podglady;
    stan_->budzik.wakeAll();
}

int RendererKafli::poziom(double skala)
{
    // Quantises the scale to steps of 1/4096, so nearby scales share a level. For example, 0.5
    // gives 2048, and 0.50001 also rounds to 2048.
    return static_cast<int>(std::lround(skala * 4096.0));
}

QSize RendererKafli::rozmiarPikseli(QSizeF rozmiarPt, double skala)
{
    // Each side is rounded and kept at 1 pixel or more; a 600×800 pt page at scale 0.25 gives
    // 150×200.
    return QSize(std::max(1, static_cast<int>(std::lround(rozmiarPt.width() * skala))),
                 std::max(1, static_cast<int>(std::lround(rozmiarPt.height() * skala))));
}

QRect RendererKafli::obszarKafla(QSize calosc, int kx, int ky)
{
    // Edge tiles are clipped to the page, and a tile wholly outside it becomes an empty rectangle.
    return QRect(kx * kRozmiarKafla, ky * kRozmiarKafla, kRozmiarKafla, kRozmiarKafla)
        .intersected(QRect(QPoint(0, 0), calosc));
}
