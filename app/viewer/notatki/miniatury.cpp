/*
 * Builds photo thumbnails and caches them by attachment name. A thumbnail is decoded at a capped
 * size, re-encoded as JPEG and decoded again from those bytes. Smaller halvings are then added for
 * drawing at small sizes. MiniaturyZdjec runs a first-in-first-out queue one job at a time on
 * QtConcurrent with a QFutureWatcher. pokolenie_ is bumped at each start and collection, so a job
 * collected by czekaj() is not collected again by its finished signal. Rotated page variants are
 * cached separately under "name|angle". The free functions place and size a thumbnail on a PDF
 * page.
 */
#include "app/viewer/notatki/miniatury.h"

#include "app/plan/plan_pliki.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// A failed write gives an empty array, which callers treat as failure.
QByteArray kodujJpeg(const QImage& obraz)
{
    QByteArray bajty;
    QBuffer bufor(&bajty);
    bufor.open(QIODevice::WriteOnly);
    QImageWriter w(&bufor, "jpeg");
    w.setQuality(85);
    if (!w.write(obraz))
        return {};
    return bajty;
}

double aspektObrazu(const QImage& obraz)
{
    // A zero-height image counts as square.
    return obraz.height() == 0 ? 1.0 : double(obraz.width()) / double(obraz.height());
}

// Decodes at most kBokMiniatury on the longest side; a 60-megapixel JPEG is scaled by the decoder
// itself, so it never needs its full size in memory.
QImage czytajPomniejszony(QImageReader& r)
{
    r.setAutoTransform(true);
    const QSize pelny = r.size();
    if (pelny.isValid() && std::max(pelny.width(), pelny.height()) > kBokMiniatury)
        r.setScaledSize(pelny.scaled(kBokMiniatury, kBokMiniatury, Qt::KeepAspectRatio));
    QImage obraz;
    if (!r.read(&obraz) || obraz.isNull())
        return {};
    return obraz;
}

void zbudujMipy(Thumb& t)
{
    t.mipy.clear();
    QImage m = t.obraz;
    // Halves until a side drops under 64: 512x384 yields 256x192, 128x96 and 64x48, then stops.
    while (m.width() >= 64 && m.height() >= 64) {
        m = m.scaled(m.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        t.mipy << m;
    }
}

std::optional<Thumb> zObrazu(const QImage& obraz)
{
    if (obraz.isNull())
        return std::nullopt;
    Thumb t;
    // Converting to RGB32 drops any alpha channel before JPEG encoding.
    t.jpeg = kodujJpeg(obraz.convertToFormat(QImage::Format_RGB32));
    if (t.jpeg.isEmpty())
        return std::nullopt;
    t.aspect = aspektObrazu(obraz);
    // The image is decoded from the stored JPEG, so the shown pixels match the bytes that are
    // kept.
    t.obraz = QImage::fromData(t.jpeg, "JPEG");
    if (t.obraz.isNull())
        return std::nullopt;
    zbudujMipy(t);
    return t;
}

int normalizujKat(int kat)
{
    // -90 gives 270 and 450 gives 90; the added 360 corrects the negative remainder from %.
    return ((kat % 360) + 360) % 360;
}

} // namespace

std::optional<Thumb> przygotujThumb(const QString& sciezka)
{
    QFile plik(sciezka);
    // A file that cannot be opened gives no thumbnail.
    if (!plik.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader r(&plik);
    return zObrazu(czytajPomniejszony(r));
}

std::optional<Thumb> thumbZJpeg(QByteArray jpeg)
{
    Thumb t;
    t.obraz = QImage::fromData(jpeg, "JPEG");
    if (t.obraz.isNull())
        return std::nullopt;
    t.aspect = aspektObrazu(t.obraz);
    t.jpeg = std::move(jpeg);
    zbudujMipy(t);
    return t;
}

QRectF thumbRectPdf(double aspect, int cwierciObrotu, double w, double szerPdf, double wysPdf, double x, double y)
{
    // A non-positive or non-finite aspect counts as 1; an odd number of quarter turns swaps it.
    double a = aspect > 0 && std::isfinite(aspect) ? aspect : 1.0;
    if (cwierciObrotu % 2 != 0)
        a = 1.0 / a;
    double szer = w;
    double wys = w / a;
    // The height is capped at 45% of the page height, and the width is reduced to keep the aspect.
    if (wys > 0.45 * wysPdf) {
        wys = 0.45 * wysPdf;
        szer = a * wys;
    }
    // The top edge is first put 13 units above the point. If that leaves less than 2 at the top,
    // it is put 3 below instead: page height 842, y 800 and height 100 give -71, so the top
    // becomes 45.
    double gora = wysPdf - y - 13 - wys;
    if (gora < 2)
        gora = wysPdf - y + 3;
    double lewo = x;
    // Kept 2 units inside the right edge, then the left edge; a thumbnail wider than the page ends
    // at left 2.
    if (lewo + szer > szerPdf - 2)
        lewo = szerPdf - szer - 2;
    if (lewo < 2)
        lewo = 2;
    return QRectF(lewo, gora, szer, wys);
}

QRectF dopasujWRamce(const QRectF& ramka, double aspect)
{
    // An invalid aspect or a frame of zero height returns the frame unchanged. A 100x50 frame with
    // aspect 1 gives 50x50, centred 25 from the left.
    if (!(aspect > 0) || !(ramka.height() > 0))
        return ramka;
    const double aspektRamki = ramka.width() / ramka.height();
    if (aspect > aspektRamki) {
        const double h = ramka.width() / aspect;
        return QRectF(ramka.left(), ramka.top() + (ramka.height() - h) / 2, ramka.width(), h);
    }
    const double w = ramka.height() * aspect;
    return QRectF(ramka.left() + (ramka.width() - w) / 2, ramka.top(), w, ramka.height());
}

QByteArray obrocZdjecieDoStrony(const QByteArray& jpeg, int kat)
{
    const int k = normalizujKat(kat);
    // A zero angle returns the same bytes without re-encoding.
    if (k == 0)
        return jpeg;
    QImage obraz = QImage::fromData(jpeg);
    // A failed decode gives empty bytes, which thumbZJpeg then rejects.
    if (obraz.isNull())
        return {};
    // The page is turned clockwise on display, so the picture is turned back against it.
    return kodujJpeg(obraz.transformed(QTransform().rotate(-k)).convertToFormat(QImage::Format_RGB32));
}

double gruboscRamkiMiniatury(double skalaStrony)
{
    // Page scale 2 gives 1.2, 0.5 is raised to 0.6, and 5 is capped at 2.
    return std::clamp(skalaStrony * 0.6, 0.6, 2.0);
}

MiniaturyZdjec::MiniaturyZdjec(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

MiniaturyZdjec::~MiniaturyZdjec()
{
    // Clearing the queue first means only the running job is waited for.
    kolejka_.clear();
    if (obserwator_)
        obserwator_->waitForFinished();
}

const Thumb* MiniaturyZdjec::thumb(const QString& nazwa) const
{
    auto it = cache_.constFind(nazwa);
    // The pointer is into cache_, and a later insert into cache_ can move entries.
    return it == cache_.constEnd() ? nullptr : &it.value();
}

bool MiniaturyZdjec::przygotujTeraz(const QString& nazwa)
{
    if (nazwa.isEmpty())
        return false;
    // A name without a valid attachment file gives false and caches nothing.
    const auto plik = plikZalacznika(folder_, nazwa);
    auto t = plik ? przygotujThumb(*plik) : std::nullopt;
    if (!t)
        return false;
    cache_.insert(nazwa, std::move(*t));
    // A new photo under an old name makes the turned variants stale.
    for (auto it = obrocone_.begin(); it != obrocone_.end();)
        it = it.key().startsWith(nazwa + u'|') ? obrocone_.erase(it) : std::next(it);
    return true;
}

void MiniaturyZdjec::przygotujWTle(const QStringList& nazwy)
{
    for (const QString& n : nazwy)
        if (!n.isEmpty() && !cache_.contains(n) && !kolejka_.contains(n) && n != wToku_)
            kolejka_ << n;
    // A new job starts only when none is running; otherwise the finished handler picks up the
    // queue.
    if (wToku_.isEmpty())
        nastepna();
}

bool MiniaturyZdjec::pracuje() const
{
    return !wToku_.isEmpty() || !kolejka_.isEmpty();
}

void MiniaturyZdjec::czekaj()
{
    // Runs in the calling thread. Each pass waits for the running job, collects it and starts the
    // next, until the queue is empty and no watcher remains.
    while (obserwator_) {
        obserwator_->waitForFinished();
        zakonczBiezaca();
        nastepna();
    }
}

void MiniaturyZdjec::zakonczBiezaca()
{
    const QString nazwa = wToku_;
    auto wynik = obserwator_->result();
    // deleteLater rather than delete, because this may run inside the watcher's own finished
    // signal.
    obserwator_.release()->deleteLater();
    wToku_.clear();
    // The bump makes any finished signal still pending for this watcher fail its generation check.
    ++pokolenie_;
    // A failed job is not cached, so a later przygotujWTle queues that name again.
    if (wynik) {
        cache_.insert(nazwa, std::move(*wynik));
        emit gotowa(nazwa);
    }
}

void MiniaturyZdjec::nastepna()
{
    if (kolejka_.isEmpty() || obserwator_)
        return;
    wToku_ = kolejka_.takeFirst();
    obserwator_ = std::make_unique<QFutureWatcher<std::optional<Thumb>>>();
    // Each job captures its own generation; a signal from an older watcher is ignored.
    const quint64 pokolenie = ++pokolenie_;
    connect(obserwator_.get(), &QFutureWatcherBase::finished, this, [this, pokolenie] {
        // A job already collected by czekaj() must not be collected twice.
        if (pokolenie != pokolenie_ || !obserwator_)
            return;
        zakonczBiezaca();
        nastepna();
    });
    // Only a regular file inside the folder is read: a pipe would hold the worker for ever.
    const auto plik = plikZalacznika(folder_, wToku_);
    // A name with no valid file path gets a ready empty future, so it still completes through the
    // finished handler.
    obserwator_->setFuture(plik ? QtConcurrent::run(przygotujThumb, *plik)
                                : QtFuture::makeReadyFuture(std::optional<Thumb>()));
}

std::optional<Thumb> MiniaturyZdjec::photoThumbDlaStrony(const QString& nazwa, int kat)
{
    // A name not yet cached is prepared synchronously in this call.
    if (!cache_.contains(nazwa) && !przygotujTeraz(nazwa))
        return std::nullopt;
    const Thumb& zwykla = cache_[nazwa];
    const int k = normalizujKat(kat);
    if (k == 0)
        return zwykla;
    const QString klucz = nazwa + u'|' + QString::number(k);
    if (auto it = obrocone_.constFind(klucz); it != obrocone_.constEnd())
        return it.value();
    auto obrocona = thumbZJpeg(obrocZdjecieDoStrony(zwykla.jpeg, k));
    // When rotating fails, the unrotated thumbnail is returned instead of nothing.
    if (!obrocona)
        return zwykla;
    // The aspect is set from the unrotated one: 90 and 270 use its reciprocal, 180 keeps it.
    obrocona->aspect = (k == 90 || k == 270) ? 1.0 / zwykla.aspect : zwykla.aspect;
    // Cached under "name|angle" so the next call with the same angle skips decoding and rotating.
    obrocone_.insert(klucz, *obrocona);
    return obrocona;
}
