#pragma once
// Measurement points: the numbers and texts of the measurement bar and the entry a reading
// becomes in a new note.

#include "app/measure/siatka_swiatla.h"
#include "app/measure/sonel.h"
#include "app/model/pomieszczenie.h"
#include "app/model/rekordy.h"
#include "app/model/kody.h"

#include <limits>

#include <QString>

#include <QList>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

inline constexpr unsigned kKolorStatusuOk = 0xFF388E3C;
inline constexpr unsigned kKolorStatusuUwaga = 0xFFEF6C00;
inline constexpr unsigned kKolorStatusuOffline = 0xFF9E9E9E;

struct StatusPaska {
    QString tekst;
    unsigned kolor = kKolorStatusuOffline;
    friend bool operator==(const StatusPaska&, const StatusPaska&) = default;
};

// The bar's status dot and text: the meter's text, else the reading, else "—" while measuring
// with an active meter; "offline" otherwise.
StatusPaska statusPaskaPomiarow(bool trybPomiaru, const SonelMiernik& miernik);

// The number for the next point: the number field's digits when they make a number above 0,
// else the next free number of the bar's code ("ROZ" when none is chosen).
int pomiarNumerTeraz(const QString& poleNumeru, const QString& kodPaska, const KodStan& kody);

// The bar's code at plan start: the last code when it is one of the nine types, else "ROZ".
QString kodPaskaNaStart(const KodStan& kody);

// The entry proposed for a point: none (with the reason in `komunikat`) without a code or a
// reading; an overload writes the entry without a value.
std::optional<QString> proponowanyWpis(const QString& kodPaska, int numer, const std::optional<OdczytSonel>& odczyt,
                                       QString* komunikat);

// Radius in points within which a reading marks a grid point used: 0.12 m, at least 1.5 pt;
// 2 pt without a plan scale.
double promienUzycia(std::optional<double> skalaPtNaMetr);
// Radius of a tap's snap to the grid: 22 screen pixels at the page's zoom (pixels per point).
inline constexpr double kPromienTrafieniaPx = 22.0;
// Whether a note carries a reading ("#OOG_1…" and the like).
bool notatkaZOdczytem(const Note& n);

struct TrafienieSiatki {
    int64_t pomieszczenieId = 0;
    int indeks = 0;
    PunktPdf punkt;
};

// A page's light grids as the screen shows and taps them: the grids in room order, their used
// points, and where each grid's cells lie, so that a tap looks only at the rooms and cells in its
// reach. Made by `SiatkiPlanu::strona` and never changed after; a change of the rooms, the notes
// or the scale makes a new one.
class SiatkiStrony {
public:
    int strona = 0;
    std::vector<const SiatkaSwiatla*> siatki;

    // Room id → used point indices, as `SiatkiPlanu::uzyteMapa` gives them.
    std::map<int64_t, std::set<int>> uzyte() const;

    // The same answer as `SiatkiPlanu::trafienie` over these grids and used points.
    std::optional<TrafienieSiatki> trafienie(PunktPdf tap, double zoom, bool takzeUzyte) const;
    // Where a tap in measurement mode puts its point: the nearest free point, else a used one.
    std::optional<TrafienieSiatki> punktStukniecia(PunktPdf tap, double zoom) const;
    // Whether point `punkt` of the grid at `siatka` (its place in `siatki`) has a reading.
    bool uzyty(std::size_t siatka, int punkt) const
    {
        return siatka < uzyteFlagi_.size() && punkt >= 0 && static_cast<std::size_t>(punkt) < uzyteFlagi_[siatka].size()
               && uzyteFlagi_[siatka][static_cast<std::size_t>(punkt)];
    }

    // Whether both have the same grids, placed alike (they differ at most in used points).
    bool tenSamRozklad(const SiatkiStrony& o) const { return rozklad_ == o.rozklad_; }

    struct Rozklad;

private:
    friend class SiatkiPlanu;
    std::shared_ptr<const Rozklad> rozklad_;
    QList<Note> notatki_;  // held, so that a change of the plan's list shows as another block
    std::vector<std::vector<char>> uzyteFlagi_;
};

// The light grids of one open plan: computed on demand and kept while the outline, the scale and
// the wall offset stay the same (a changed one gives a new key, so a stale grid is never used).
class SiatkiPlanu {
public:
    // Wall offset from the room's parameter, 0.5 m without one; none without a grid.
    const SiatkaSwiatla* siatkaDla(const Pomieszczenie& p, std::optional<double> skalaPtNaMetr);
    // The grids of the page's rooms in room order, leaving out rooms without points.
    std::vector<const SiatkaSwiatla*> siatkiStrony(int strona, const QList<Pomieszczenie>& pomieszczenia,
                                                   std::optional<double> skalaPtNaMetr);
    // Room id → used point indices, for the page's grids with at least one used point.
    std::map<int64_t, std::set<int>> uzyteMapa(const std::vector<const SiatkaSwiatla*>& siatki, int strona,
                                               const QList<Note>& notatki, std::optional<double> skalaPtNaMetr);
    // The grid point a tap hits: grids in order, 22 px at the zoom; used points only with `takzeUzyte`.
    // Looks at every point; `SiatkiStrony::trafienie` gives the same answer from the page's index.
    std::optional<TrafienieSiatki> trafienie(const std::vector<const SiatkaSwiatla*>& siatki,
                                             const std::map<int64_t, std::set<int>>& uzyte, PunktPdf tap,
                                             double zoom, bool takzeUzyte) const;
    // The page's grids with their used points and tap index, kept until the plan's room list, note
    // list or scale change. The lists are held (they are shared until changed), so any change of
    // the plan's list moves it to another block and shows; nothing is compared point by point.
    std::shared_ptr<const SiatkiStrony> strona(int strona, const QList<Pomieszczenie>& pomieszczenia,
                                               const QList<Note>& notatki, std::optional<double> skalaPtNaMetr);
    // Every room of the plan with a grid.
    std::vector<SiatkaSwiatla> wszystkie(const QList<Pomieszczenie>& pomieszczenia, std::optional<double> skalaPtNaMetr);

    std::size_t wPamieci() const { return cache_.size(); }
    // How many times a page's grids and their used points were put together anew (tests).
    int przeliczeniaRozkladu() const { return przeliczeniaRozkladu_; }
    int przeliczeniaUzytych() const { return przeliczeniaUzytych_; }

private:
    std::shared_ptr<const SiatkaSwiatla> siatkaWspolna(const Pomieszczenie& p, std::optional<double> skalaPtNaMetr);

    std::unordered_map<QString, std::shared_ptr<const SiatkaSwiatla>> cache_;
    std::map<int, std::shared_ptr<const SiatkiStrony>> strony_;
    int przeliczeniaRozkladu_ = 0;
    int przeliczeniaUzytych_ = 0;
};

// The note of a confirmed measurement point: the text with, for a code other than OOG, the
// next general-lighting entry appended and the note's OOG number set; the numbers used are
// recorded in `kody`. `id` is also the creation time.
Note notatkaPomiaru(const QString& tekst, const QString& kodPaska, int numer, int strona, PunktPdf pozycja, int64_t id,
                    int64_t numerNotatki, KodStan& kody);
