#pragma once
// Page rendering off the UI thread: one worker owns the PDF renderer, takes the list of wanted
// tiles (replaced whenever the view moves, so tiles that left the view are dropped before they
// are drawn) and hands finished images back to the UI thread.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

#include "app/viewer/strony_pdf.h"
#include "app/viewer/tekst_strony.h"

inline constexpr int kRozmiarKafla = 512;

struct KafelId {
    int strona = 0;   // 0-based
    int poziom = 0;   // zoom level key, see RendererKafli::poziom
    int kx = 0;
    int ky = 0;
    bool operator==(const KafelId&) const = default;
};
size_t qHash(const KafelId& k, size_t seed = 0);

struct ZadanieKafla {
    int strona = 0;
    double skala = 1;  // pixels per point
    int kx = 0, ky = 0;
};

class RendererKafli : public QObject {
    Q_OBJECT
public:
    explicit RendererKafli(QObject* parent = nullptr);
    ~RendererKafli() override;

    // Loads new bytes under `klucz`; earlier work is dropped.
    void wczytaj(const QByteArray& bajty, quint64 klucz);
    // Replaces the wish lists. Previews (low resolution, whole page) go first.
    void zamow(const QVector<ZadanieKafla>& kafle, const QVector<int>& podglady);
    // A question about a page's text; it replaces one not yet taken up and goes before the tiles.
    void zapytajOTekst(const ZapytanieTekstu& z);
    // Text lines of these pages (1-based): urgent ones before the tiles, the others after them.
    void zamowMapyTekstu(const QVector<int>& strony, bool pilne);

    static int poziom(double skala);
    // Size of a whole page in pixels at `skala`.
    static QSize rozmiarPikseli(QSizeF rozmiarPt, double skala);
    // The tile's rectangle within the whole page image.
    static QRect obszarKafla(QSize calosc, int kx, int ky);
    // Long side of the low-resolution preview, pixels.
    static constexpr int kBokPodgladu = 768;
    // Largest area drawn in one go; a whole page below it comes in one piece (and gives its preview).
    static constexpr qint64 kMaksPikseliPartii = 4'200'000;

signals:
    // `blad` empty on success; every page with its box, rotation and links.
    void wczytany(quint64 klucz, QVector<StronaPdf> strony, QString blad);
    void kafelGotowy(quint64 klucz, KafelId id, QImage obraz);
    void podgladGotowy(quint64 klucz, int strona, QImage obraz);
    void tekstGotowy(quint64 klucz, ZapytanieTekstu zapytanie, ZaznaczenieTekstu wynik);
    void mapaTekstuGotowa(quint64 klucz, int strona, QVector<QRectF> mapa);

private:
    struct Stan;
    class Watek;
    std::shared_ptr<Stan> stan_;
    Watek* watek_ = nullptr;
};

Q_DECLARE_METATYPE(KafelId)
