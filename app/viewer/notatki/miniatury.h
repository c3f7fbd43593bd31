#pragma once
// Photo thumbnails beside pins: where they go on the page, the JPEG kept per photo, the variant
// turned for a rotated page, and the cache that prepares them away from the UI thread.

#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct Thumb {
    QByteArray jpeg;      // re-encoded from the decoded (upright) pixels
    double aspect = 1;    // width / height; 1 when the height is 0
    QImage obraz;         // the decoded JPEG, kept so that painting never decodes
    QList<QImage> mipy;   // obraz halved again and again, so that scaling for the screen is cheap
};

// Longest side of a thumbnail's pixels; the largest thumbnail (180 pt) stays sharp at 300 dpi.
inline constexpr int kBokMiniatury = 800;

// Reads a photo (orientation from its EXIF respected) and makes its thumbnail; none when the
// file is missing, not an image or cannot be decoded. Safe to call from any thread.
std::optional<Thumb> przygotujThumb(const QString& sciezka);
// The thumbnail from JPEG bytes already in memory (the turned variant).
std::optional<Thumb> thumbZJpeg(QByteArray jpeg);

// The thumbnail rectangle in unrotated page space with a top-left origin (points).
// aspect: the photo's width / height; cwierciObrotu: quarter turns the page is shown with;
// w: thumbnail width; szerPdf/wysPdf: unrotated page size; (x, y): the pin in stored coordinates.
QRectF thumbRectPdf(double aspect, int cwierciObrotu, double w, double szerPdf, double wysPdf, double x, double y);

// The largest rectangle of the aspect ratio centred in the frame; the frame itself when the ratio
// is not positive or the frame has no height.
QRectF dopasujWRamce(const QRectF& ramka, double aspect);

// Turns a JPEG so that it stands upright on a page shown rotated by `kat` degrees clockwise;
// 0 (after normalising into 0..359) returns the bytes unchanged. Empty bytes when undecodable.
QByteArray obrocZdjecieDoStrony(const QByteArray& jpeg, int kat);

// Border width of a thumbnail on screen: page scale x 0.6, kept within 0.6..2.0 pixels.
double gruboscRamkiMiniatury(double skalaStrony);

// The screen's thumbnail cache, one entry per photo file name, for the life of the plan screen.
class MiniaturyZdjec : public QObject {
    Q_OBJECT
public:
    // `folder` is the plan's attachments folder.
    explicit MiniaturyZdjec(QString folder, QObject* parent = nullptr);
    ~MiniaturyZdjec() override;

    const Thumb* thumb(const QString& nazwa) const;
    bool ma(const QString& nazwa) const { return thumb(nazwa) != nullptr; }
    // All prepared thumbnails; a copy costs nothing until either side changes.
    const QHash<QString, Thumb>& wszystkie() const { return cache_; }
    // Prepares now on the calling thread (a note just saved, the PDF export). False when unreadable.
    bool przygotujTeraz(const QString& nazwa);
    // Queues the photos missing from the cache; they are decoded one after another on a worker
    // thread and each finished one is announced with `gotowa`.
    void przygotujWTle(const QStringList& nazwy);
    bool pracuje() const;
    // Blocks until the queued work is done (tests, export).
    void czekaj();

    // The thumbnail for a page shown at `kat` degrees: the cached one for 0, else the turned
    // variant with the inverted aspect for 90 and 270, kept in a second cache.
    std::optional<Thumb> photoThumbDlaStrony(const QString& nazwa, int kat);

signals:
    void gotowa(const QString& nazwa);

private:
    void nastepna();
    void zakonczBiezaca();

    QString folder_;
    QHash<QString, Thumb> cache_;
    QHash<QString, Thumb> obrocone_;
    QStringList kolejka_;
    QString wToku_;
    quint64 pokolenie_ = 0;
    std::unique_ptr<QFutureWatcher<std::optional<Thumb>>> obserwator_;
};
