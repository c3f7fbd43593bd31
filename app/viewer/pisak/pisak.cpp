/*
 * Keeps the pen's drawing state and turns finished gestures into commands for the plan. Free-hand
 * strokes, taps and polylines are built in `biezaca_`, and `dopisz` hands each one over as a new
 * stroke. The eraser, undo, clearing, renaming, simplifying and vertex dragging each send one add,
 * remove or replace command through `plan_.wykonaj`. Every visible change increments `wersja_`, so
 * a repaint is needed whenever that counter differs from the last one drawn. `SkalaZOdcinka`
 * collects two taps on one page and turns the length typed for them into a scale.
 */
#include "app/viewer/pisak/pisak.h"

#include <cmath>
#include <limits>

namespace {
// Returns the squared distance, so the limits below are squares: 2.25 is 1.5 units and 144 is 12
// units.
double kwadrat(QPointF a, QPointF b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Points are stored flat as x, y pairs, so vertex i sits at indices 2i and 2i+1.
void dodajPunkt(PunktyKreski& pts, QPointF p)
{
    pts.push_back(p.x());
    pts.push_back(p.y());
}

// The caller must make sure `pts` has at least one vertex.
QPointF ostatni(const PunktyKreski& pts)
{
    return punktKreski(pts, liczbaPunktow(pts) - 1);
}

QString liczba(qsizetype n)
{
    return QString::number(n);
}
} // namespace

// Copies the pen's current colour and width, so later changes to the pen do not alter a stroke
// already started.
Stroke Pisak::nowa(int strona, QPointF p) const
{
    Stroke s;
    s.page = strona;
    s.color = kolor_;
    s.width = grubosc_;
    dodajPunkt(s.pts, p);
    return s;
}

void Pisak::dopisz(Stroke s)
{
    // The new id is one above the plan's stroke counter, so `inkUndo`, which picks the largest id,
    // finds the newest stroke.
    s.id = plan_.licznikKresek() + 1;
    plan_.wykonaj(dodajRysunek(std::move(s)));
    ++wersja_;
}

void Pisak::inkStart(int strona, QPointF p, bool shift)
{
    // With shift held, the stroke stays a straight segment: `inkUpdate` keeps only a start and a
    // moving end.
    prosta_ = shift;
    lamana_ = false;
    biezaca_ = nowa(strona, p);
    ++wersja_;
}

bool Pisak::inkUpdate(QPointF p)
{
    // Free-hand moves are ignored while a point-by-point polyline is being built in the same
    // `biezaca_`.
    if (!biezaca_ || lamana_)
        return false;
    PunktyKreski& pts = biezaca_->pts;
    if (prosta_) {
        // The first move adds the end point, and every later move overwrites that same end (x at
        // index 2, y at index 3).
        if (liczbaPunktow(pts) < 2)
            dodajPunkt(pts, p);
        else {
            pts[2] = p.x();
            pts[3] = p.y();
        }
    } else {
        // Moves closer than about 0.63 units (squared 0.4) to the last point are dropped, so a
        // hand held still does not pile up vertices.
        if (kwadrat(p, ostatni(pts)) < 0.4)
            return false;
        dodajPunkt(pts, p);
    }
    ++wersja_;
    return true;
}

void Pisak::inkEnd()
{
    // Straight mode is cleared even on an early return, so the next stroke never inherits it.
    prosta_ = false;
    if (!biezaca_ || lamana_)
        return;
    Stroke s = std::move(*biezaca_);
    biezaca_.reset();
    dopisz(std::move(s));
}

void Pisak::inkKropka(int strona, QPointF p)
{
    dopisz(nowa(strona, p));
}

// Two taps count as a double tap when they are 0 to 399 ms apart and at most 12 units apart. A
// negative time difference, such as from a clock running backwards, never counts.
bool Pisak::czyPodwojneDotkniecie(std::optional<std::pair<qint64, QPointF>> poprzednie, qint64 teraz, QPointF p)
{
    if (!poprzednie)
        return false;
    const qint64 dt = teraz - poprzednie->first;
    return dt >= 0 && dt < 400 && kwadrat(p, poprzednie->second) <= 144;
}

void Pisak::punktowoTap(int strona, QPointF p, qint64 czasMs)
{
    const bool podwojne = czyPodwojneDotkniecie(ostatnieDotkniecie_, czasMs, p);
    // Each tap is recorded before any branch runs. On a double tap, `punktowoZakoncz` then clears
    // the record, so a third quick tap starts a new polyline instead of counting as another double
    // tap.
    ostatnieDotkniecie_ = std::make_pair(czasMs, p);
    // A first tap starts a one-point polyline. A second tap within 400 ms and 12 units closes it,
    // and `punktowoZakoncz` reports it as a dot (n = 1).
    if (podwojne) {
        punktowoZakoncz(false);
        return;
    }
    if (!lamanaWBudowie()) {
        biezaca_ = nowa(strona, p);
        lamana_ = true;
    } else if (biezaca_->page == strona && kwadrat(p, ostatni(biezaca_->pts)) >= 2.25) {
        dodajPunkt(biezaca_->pts, p);
    }
    // A tap ends any rubber-band preview left by a drag.
    gumkaKoniec_.reset();
    ++wersja_;
}

void Pisak::punktowoStart(int strona, QPointF p)
{
    if (!lamanaWBudowie()) {
        biezaca_ = nowa(strona, p);
        lamana_ = true;
    }
    // `gumkaKoniec_` is the loose end of the preview segment drawn from the last vertex to the
    // finger. It is not a vertex until the finger is released.
    gumkaKoniec_ = p;
    ++wersja_;
}

void Pisak::punktowoRuch(QPointF p)
{
    if (!lamanaWBudowie())
        return;
    gumkaKoniec_ = p;
    ++wersja_;
}

void Pisak::punktowoPuszczono(QPointF p)
{
    // Unlike `punktowoTap`, the release does not check the page: it adds the point whenever it is
    // at least 1.5 units from the last vertex.
    if (lamanaWBudowie() && kwadrat(p, ostatni(biezaca_->pts)) >= 2.25)
        dodajPunkt(biezaca_->pts, p);
    gumkaKoniec_.reset();
    ++wersja_;
}

void Pisak::punktowoZakoncz(bool cicho)
{
    const bool byla = lamanaWBudowie();
    gumkaKoniec_.reset();
    ostatnieDotkniecie_.reset();
    // `lamana_` is still cleared when it is set but `biezaca_` is empty, so the two flags cannot
    // drift apart.
    if (!byla) {
        lamana_ = false;
        return;
    }
    Stroke s = std::move(*biezaca_);
    biezaca_.reset();
    lamana_ = false;
    podswietlona.reset();
    // The vertex count is read before `s` is moved into `dopisz`.
    const int n = liczbaPunktow(s.pts);
    dopisz(std::move(s));
    if (!cicho)
        plan_.komunikat(n > 1 ? QStringLiteral("Punktowo: łamana z ") + liczba(n) + QStringLiteral(" punktów")
                              : QStringLiteral("Punktowo: kropka"));
}

bool Pisak::inkEraseAt(int strona, QPointF p, double skalaStrony)
{
    // The tolerance is 16 screen units turned into page units. For example, a page scale of 2
    // gives 8 page units. A zero or negative scale is treated as 1.
    const double tol = 16.0 / (skalaStrony > 0 ? skalaStrony : 1);
    const QList<Stroke>& k = plan_.kreski();
    std::optional<int> wybrana;
    double najm = tol;
    for (int i = 0; i < k.size(); ++i) {
        if (k[i].page != strona || !punktyPoprawne(k[i].pts))
            continue;
        const double d = odlegloscOdLamanej(k[i].pts, p);
        // The test is strict and starts at `tol`, so only a stroke closer than the tolerance is
        // picked. On a tie, the earlier stroke in the list wins.
        if (d < najm) {
            najm = d;
            wybrana = i;
        }
    }
    if (!wybrana)
        return false;
    plan_.wykonaj(usunRysunek(k[*wybrana].id));
    ++wersja_;
    return true;
}

void Pisak::inkUndo()
{
    const QList<Stroke>& k = plan_.kreski();
    if (k.isEmpty())
        return;
    // Undo removes the stroke with the largest id, not the last one in the list. On a tie, the
    // first such stroke wins.
    int najw = 0;
    for (int i = 1; i < k.size(); ++i)
        if (k[i].id > k[najw].id)
            najw = i;
    plan_.wykonaj(usunRysunek(k[najw].id));
    ++wersja_;
}

int Pisak::liczbaKresek(std::optional<int> strona) const
{
    if (!strona)
        return static_cast<int>(plan_.kreski().size());
    int n = 0;
    for (const Stroke& s : plan_.kreski())
        n += s.page == *strona;
    return n;
}

int Pisak::clearStrokes(std::optional<int> strona)
{
    const int k = liczbaKresek(strona);
    // When there is nothing to remove, no command is sent and only a message is shown.
    if (k == 0) {
        plan_.komunikat(strona ? QStringLiteral("Strona ") + liczba(*strona) + QStringLiteral(" nie ma rysunków")
                               : QStringLiteral("Brak rysunków w planie"));
        return 0;
    }
    // All removed strokes go in a single snapshot command. The lambda holds its own copy of
    // `strona`.
    plan_.wykonaj(zmianaMigawka(QStringLiteral("Usuń wszystkie rysunki"), czesc::rysunki, [strona](OtwartyPlan& p) {
        if (strona)
            p.dane.strokes.removeIf([s = *strona](const Stroke& r) { return r.page == s; });
        else
            p.dane.strokes.clear();
    }));
    ++wersja_;
    plan_.komunikat(strona ? QStringLiteral("Usunięto ") + liczba(k) + QStringLiteral(" rys. ze strony ") + liczba(*strona)
                           : QStringLiteral("Usunięto ") + liczba(k) + QStringLiteral(" rys. z całego planu"));
    return k;
}

bool Pisak::inkKursorRuch(int strona, QPointF p, const UkladStrony& uklad, bool gumka)
{
    // Hover is cleared while a stroke is being edited, while erasing, and off any page (`strona`
    // of 0 or less).
    if (edytowana_ || gumka || strona <= 0)
        return wyczyscHover();
    if (!kreskaPodKursorem(plan_.kreski(), strona, uklad, p, 18))
        return wyczyscHover();
    // Small moves over the same page (under 1.5 units) report no change, so the layer is not
    // repainted for jitter.
    if (hover_ && hover_->first == strona && kwadrat(hover_->second, p) < 2.25)
        return false;
    hover_ = std::make_pair(strona, p);
    ++wersja_;
    return true;
}

bool Pisak::wyczyscHover()
{
    if (!hover_)
        return false;
    hover_.reset();
    ++wersja_;
    return true;
}

const Stroke* Pisak::kreska(int64_t id) const
{
    for (const Stroke& s : plan_.kreski())
        if (s.id == id)
            return &s;
    return nullptr;
}

std::optional<Stroke> Pisak::kreskaUsun(int64_t id)
{
    const Stroke* s = kreska(id);
    if (!s)
        return std::nullopt;
    // The copy is taken before the command runs, because `s` points into the plan's list, which
    // the removal changes.
    Stroke kopia = *s;
    plan_.wykonaj(usunRysunek(id));
    // A removed stroke cannot stay highlighted or under edit. Ending the edit also commits any
    // vertex drag in progress.
    if (podswietlona == id)
        podswietlona.reset();
    if (edytowana_ == id)
        koniecEdycji();
    ++wersja_;
    plan_.komunikat(QStringLiteral("Kreskę usunięto"));
    return kopia;
}

void Pisak::kreskaPrzywroc(const Stroke& s)
{
    plan_.wykonaj(dodajRysunek(s));
    ++wersja_;
}

void Pisak::zastapPunkty(int64_t id, PunktyKreski pts)
{
    const Stroke* s = kreska(id);
    if (!s)
        return;
    // Replaces the whole stroke with the same id, colour and name, and only the points changed.
    Stroke n = *s;
    n.pts = std::move(pts);
    plan_.wykonaj(zastapRysunek(std::move(n)));
    ++wersja_;
}

void Pisak::kreskaNazwij(int64_t id, const QString& nazwa)
{
    const Stroke* s = kreska(id);
    const QString t = nazwa.trimmed();
    // The name is trimmed before the comparison, so adding only spaces changes nothing and sends
    // no command. An empty name clears the name.
    if (!s || s->nazwa == t)
        return;
    Stroke n = *s;
    n.nazwa = t;
    plan_.wykonaj(zastapRysunek(std::move(n)));
    ++wersja_;
    plan_.komunikat(t.isEmpty() ? QStringLiteral("Nazwa zdjęta") : QStringLiteral("Linia nazwana „") + t + QStringLiteral("”"));
}

void Pisak::kreskaPunktowo(int64_t id)
{
    const Stroke* s = kreska(id);
    if (!s)
        return;
    const int przed = liczbaPunktow(s->pts);
    if (!punktyPoprawne(s->pts)) {
        plan_.komunikat(QStringLiteral("Ta kreska to już łamana — ") + liczba(przed) + QStringLiteral(" punktów"));
        return;
    }
    PunktyKreski w = uproszczDoLamanej(s->pts);
    const int po = liczbaPunktow(w);
    // Nothing is replaced unless simplifying removes at least one point.
    if (po >= przed) {
        plan_.komunikat(QStringLiteral("Ta kreska to już łamana — ") + liczba(przed) + QStringLiteral(" punktów"));
        return;
    }
    zastapPunkty(id, std::move(w));
    plan_.komunikat(QStringLiteral("Punktowo: łamana z ") + liczba(po) + QStringLiteral(" punktów (było ") + liczba(przed) +
                    QStringLiteral(")"));
}

void Pisak::kreskaEdycjaStart(int64_t id)
{
    const Stroke* s = kreska(id);
    if (!s)
        return;
    edytowana_ = id;
    trzymany_ = -1;
    // The points before editing are kept in `zapisane_`, so `kreskaEdycjaZamknij(true)` can
    // restore them.
    zapisane_ = s->pts;
    edytowane_.clear();
    hover_.reset();
    ++wersja_;
    plan_.komunikat(QStringLiteral("Edytuj punkty kreski: przeciągaj punkty, „Gotowe” zamyka tryb"));
}

void Pisak::kreskaPunktStart(int strona, QPointF p, double skalaStrony)
{
    trzymany_ = -1;
    const Stroke* s = edytowana_ ? kreska(*edytowana_) : nullptr;
    // A press outside the edited stroke's page, or with no stroke under edit, leaves `trzymany_`
    // at -1, so later moves do nothing.
    if (!s || s->page != strona || !punktyPoprawne(s->pts))
        return;
    // Vertices are caught within 22 screen units turned into page units, for example 11 at scale
    // 2.
    const double tol = 22.0 / (skalaStrony > 0 ? skalaStrony : 1);
    trzymany_ = najblizszyPunkt(s->pts, p, tol).value_or(-1);
    // Dragging changes only the copy in `edytowane_`. The plan is changed once, on release.
    if (trzymany_ >= 0)
        edytowane_ = s->pts;
    ++wersja_;
}

bool Pisak::kreskaPunktRuch(QPointF p)
{
    // Vertex i is stored at flat indices 2i and 2i+1. For example, vertex 3 is at 6 and 7.
    if (trzymany_ < 0 || trzymany_ >= liczbaPunktow(edytowane_))
        return false;
    edytowane_[2 * static_cast<size_t>(trzymany_)] = p.x();
    edytowane_[2 * static_cast<size_t>(trzymany_) + 1] = p.y();
    ++wersja_;
    return true;
}

void Pisak::kreskaPunktKoniec()
{
    // Without a held vertex, nothing is committed. Each drag becomes one replace command.
    if (trzymany_ < 0)
        return;
    trzymany_ = -1;
    if (edytowana_ && !edytowane_.empty())
        zastapPunkty(*edytowana_, std::move(edytowane_));
    edytowane_.clear();
    ++wersja_;
}

void Pisak::kreskaEdycjaZamknij(bool anuluj)
{
    if (!edytowana_)
        return;
    // Any drag still in progress is committed first, so a cancel below undoes it too.
    kreskaPunktKoniec();
    const int64_t id = *edytowana_;
    // The saved points are moved out before `koniecEdycji` clears `zapisane_`.
    PunktyKreski zapisane = std::move(zapisane_);
    koniecEdycji();
    if (!kreska(id))
        return;
    if (anuluj) {
        // The cancel restores the points with a new replace command, and only when they differ
        // from the saved ones.
        if (kreska(id)->pts != zapisane)
            zastapPunkty(id, std::move(zapisane));
        plan_.komunikat(QStringLiteral("Zmiany punktów cofnięte"));
    }
}

void Pisak::koniecEdycji()
{
    // A held vertex is committed, so the moves made so far are kept.
    if (trzymany_ >= 0)
        kreskaPunktKoniec();
    edytowana_.reset();
    trzymany_ = -1;
    zapisane_.clear();
    edytowane_.clear();
    ++wersja_;
}

const PunktyKreski& Pisak::punktyWidoczne(const Stroke& s) const
{
    // The edited copy is shown only while a vertex of this very stroke is held. Otherwise the
    // plan's points are shown.
    if (trzymany_ >= 0 && edytowana_ == s.id && !edytowane_.empty())
        return edytowane_;
    return s.pts;
}

// ---- scale ----

QString SkalaZOdcinka::skalaStart()
{
    trwa_ = true;
    punkty_.clear();
    strona_ = 0;
    return QStringLiteral("Skala: dotknij dwóch końców odcinka o znanej długości (np. ściany z wymiaru)");
}

bool SkalaZOdcinka::skalaDotknij(int strona, QPointF p, QString* komunikat)
{
    // Once the first point is placed, a tap on another page is refused and no point is added.
    if (!punkty_.isEmpty() && strona != strona_) {
        *komunikat = QStringLiteral("Odcinek wskazujesz na stronie ") + QString::number(strona_) +
                     QStringLiteral(" — anuluj, żeby zacząć na innej stronie");
        return false;
    }
    // A third tap starts over: the earlier pair is dropped and this tap becomes the first point.
    if (punkty_.size() >= 2)
        punkty_.clear();
    punkty_.append(p);
    strona_ = strona;
    // On success `komunikat` is left untouched. It is written only when the method returns false.
    if (punkty_.size() == 2)
        return true;
    *komunikat = QStringLiteral("Skala: teraz drugi koniec odcinka");
    return false;
}

std::optional<double> SkalaZOdcinka::skalaZmierz(QString* komunikat)
{
    if (punkty_.size() < 2)
        return std::nullopt;
    const double d = std::hypot(punkty_[1].x() - punkty_[0].x(), punkty_[1].y() - punkty_[0].y());
    // The negated test also rejects NaN. A segment under 2 units clears the points, so picking
    // starts again.
    if (!(d >= 2)) {
        punkty_.clear();
        *komunikat = QStringLiteral("Odcinek jest za krótki — dotknij dwóch różnych punktów");
        return std::nullopt;
    }
    return d;
}

std::optional<double> SkalaZOdcinka::skalaWynik(std::optional<double> dlugoscM, QString* komunikat)
{
    // When the segment is not complete, a NaN length is passed to `skalaZOdcinaka`.
    const double d = punkty_.size() == 2 ? std::hypot(punkty_[1].x() - punkty_[0].x(), punkty_[1].y() - punkty_[0].y())
                                         : std::numeric_limits<double>::quiet_NaN();
    // Picking ends and the points are cleared on every path, including a cancel.
    punkty_.clear();
    trwa_ = false;
    if (!dlugoscM) {
        *komunikat = QStringLiteral("Skalowanie przerwane — skala bez zmian");
        return std::nullopt;
    }
    const std::optional<double> s = skalaZOdcinaka(d, *dlugoscM);
    if (!s) {
        *komunikat = QStringLiteral("Skalowanie przerwane — skala bez zmian");
        return std::nullopt;
    }
    *komunikat = QStringLiteral("Skala ustawiona — ") + skalaTekst(s);
    return s;
}

QString SkalaZOdcinka::skalaAnuluj()
{
    trwa_ = false;
    punkty_.clear();
    return QStringLiteral("Skalowanie anulowane");
}
