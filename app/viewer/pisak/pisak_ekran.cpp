/*
 * Connects the page view's pointer events to the pen model `Pisak`. A left press on a page is held
 * as pending points until the pointer moves more than 4 view pixels. It then becomes a drag,
 * routed to the vertex edit, the point-by-point polyline or free-hand ink; a release without a
 * drag becomes a vertex or a dot. The plan is read from the view state's open plan and changed by
 * commands run through its session. Most changes end in `odswiezWszystko`, which repaints, places
 * the point-edit banner and emits `zmieniono`. While the scale tool runs, it takes taps first.
 * Menus and dialogs that follow an event are deferred with a zero-delay timer and guarded by
 * `QPointer`.
 */
#include "app/viewer/pisak/pisak_ekran.h"

#include "app/diag/komunikaty.h"
#include "app/viewer/glify.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/pisak/pisak_dialog.h"
#include "app/viewer/viewer_page_state.h"
#include "app/viewer/widok_stron_ekran.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
const QColor kAkcent(0x15, 0x65, 0xC0);
}

// `pisak_` gets this object as its plan access. `painter_` is declared after `pisak_` and
// `skala_`, so both already exist when it takes the pen, the view modes and `&skala_`.
PisakEkranu::PisakEkranu(QWidget* ekran, QWidget* cialo, ViewerPageState& stan, WidokStron& widok, QObject* parent)
    : QObject(parent), ekran_(ekran), cialo_(cialo), stan_(stan), widok_(widok), pisak_(*this),
      painter_(*this, pisak_, stan.tryby, &skala_)
{
    // The painter's repaint requests go through the same `odswiez` as the pointer handling.
    painter_.odswiez = [this] { odswiez(); };
    // Started once, here; `zegar_.elapsed()` gives each point-by-point tap its time in
    // milliseconds.
    zegar_.start();
    // The banner is a child of `cialo`, not of the pages, and stays hidden until `ulozBaner` finds
    // a line under vertex edit.
    baner_ = new QFrame(cialo);
    baner_->setObjectName(QStringLiteral("banerPunktowKreski"));
    baner_->setStyleSheet(QStringLiteral("#banerPunktowKreski { background: #FFEBEE; border-radius: 8px; }"));
    auto* h = new QHBoxLayout(baner_);
    auto* glif = new QLabel(baner_);
    glif->setPixmap(ikonaGlifu(GlifRamki::Edycja, QColor(0xB7, 0x1C, 0x1C), 22).pixmap(22, 22));
    h->addWidget(glif);
    auto* t = new QLabel(QStringLiteral("Punkty kreski: przeciągaj kropki na linii; długość pokazuje się przy trzymanym punkcie"), baner_);
    t->setWordWrap(true);
    h->addWidget(t, 1);
    auto* cofnij = new QPushButton(QStringLiteral("Cofnij zmiany"), baner_);
    cofnij->setObjectName(QStringLiteral("cofnijZmianyPunktow"));
    // "Cofnij zmiany" closes the edit with `anuluj` true; "Gotowe" below closes it with false.
    connect(cofnij, &QPushButton::clicked, this, [this] { kreskaEdycjaZamknij(true); });
    h->addWidget(cofnij);
    auto* gotowe = new QPushButton(QStringLiteral("Gotowe"), baner_);
    gotowe->setObjectName(QStringLiteral("gotowePunkty"));
    connect(gotowe, &QPushButton::clicked, this, [this] { kreskaEdycjaZamknij(false); });
    h->addWidget(gotowe);
    baner_->hide();
    // Watching `cialo` lets a resize re-centre the banner; the destructor removes the filter
    // again.
    if (cialo)
        cialo->installEventFilter(this);
}

PisakEkranu::~PisakEkranu()
{
    // `cialo_` is a `QPointer`, so if the body widget is destroyed first this is skipped.
    if (cialo_)
        cialo_->removeEventFilter(this);
}

// ---- the plan ----

const QList<Stroke>& PisakEkranu::kreski() const
{
    // With no plan open, the reference is to the empty member `brakPlanu_`, so callers always get
    // a valid, empty list.
    const OtwartyPlan* p = stan_.plan();
    return p ? p->dane.strokes : brakPlanu_;
}

int64_t PisakEkranu::licznikKresek() const
{
    const OtwartyPlan* p = stan_.plan();
    return p ? p->dane.licznikRysunkow : 0;
}

std::optional<double> PisakEkranu::skala() const
{
    const OtwartyPlan* p = stan_.plan();
    return p ? p->dane.skalaPtNaMetr : std::nullopt;
}

// Without a plan, the command is dropped with a message and nothing is emitted. A session error is
// only reported, and `zmieniono` is still emitted after it.
void PisakEkranu::wykonaj(std::unique_ptr<KomendaPlanu> komenda)
{
    if (!stan_.plan()) {
        komunikat(QStringLiteral("Nie wczytałem rysunków planu - zmiana nie zapisana"));
        return;
    }
    try {
        stan_.sesja().wykonaj(std::move(komenda));
    } catch (const std::exception& e) {
        komunikat(QStringLiteral("Błąd zapisu: ") + QString::fromUtf8(e.what()));
    }
    emit zmieniono();
}

void PisakEkranu::komunikat(const QString& tekst)
{
    if (ekran_)
        ::komunikat(ekran_, tekst);
}

void PisakEkranu::odswiezWszystko()
{
    odswiez();
    ulozBaner();
    emit zmieniono();
}

void PisakEkranu::pozniej(std::function<void()> f)
{
    // A zero-delay single shot with this object as context: `f` runs after the current event
    // handler returns, and not at all if this object is destroyed first.
    QTimer::singleShot(0, this, std::move(f));
}

// ---- input ----

bool PisakEkranu::pozwalaPrzesuwac() const
{
    // Dragging the view is allowed only while the pen mode is off.
    return !stan_.tryby.pisak;
}

// Precondition: `czekajace_` holds at least the press point, as set by the press. The first
// pending point starts the drag in the active mode, and the rest are replayed as moves. For
// example, pending [p0, p1, p2] gives start at p0, then moves to p1 and p2, so the stroke keeps
// what was drawn before the threshold.
void PisakEkranu::rozpocznijCiagniecie()
{
    const TrybyWidoku& t = stan_.tryby;
    gest_ = Gest::Ciagnie;
    const QPointF start = czekajace_.front();
    if (pisak_.edytowana())
        pisak_.kreskaPunktStart(stronaGestu_, start, skalaGestu_);
    else if (t.punktowo)
        pisak_.punktowoStart(stronaGestu_, start);
    else
        pisak_.inkStart(stronaGestu_, start, shift_);
    for (size_t i = 1; i < czekajace_.size(); ++i) {
        if (pisak_.edytowana())
            pisak_.kreskaPunktRuch(czekajace_[i]);
        else if (t.punktowo)
            pisak_.punktowoRuch(czekajace_[i]);
        else
            pisak_.inkUpdate(czekajace_[i]);
    }
    czekajace_.clear();
}

// Returns true when the event is consumed here and the view must not act on it.
bool PisakEkranu::zdarzenie(const ZdarzenieStrony& z)
{
    const TrybyWidoku& t = stan_.tryby;
    using R = RodzajZdarzenia;
    // The scale points take precedence over every pen mode, even when the pen is off.
    if (t.skalowanie && skala_.trwa()) {
        // The scale's two points: taps only, not snapped; presses are left to the view.
        if (z.rodzaj != R::Stukniecie || z.przycisk != Qt::LeftButton || z.strona <= 0 || !z.naStronie)
            return false;
        skalaDotknij(z.strona, z.punkt);
        return true;
    }
    if (!t.pisak)
        return false;
    switch (z.rodzaj) {
    case R::Wcisniecie:
        // Only left presses landing on a page are taken; any other press is left to the view.
        if (z.przycisk != Qt::LeftButton || z.strona <= 0 || !z.naStronie)
            return false;
        stronaGestu_ = z.strona;
        startWidoku_ = z.punktWidoku;
        skalaGestu_ = z.uklad.skala;
        // Shift is taken from the event or read live from the keyboard, whichever reports it.
        shift_ = (z.modyfikatory & Qt::ShiftModifier) || (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
        czekajace_.assign(1, z.punkt);
        gest_ = Gest::Czeka;
        // The eraser does not wait for a drag: it erases at the press point at once. Later moves
        // in the `Gumka` state are consumed without erasing.
        if (!pisak_.edytowana() && t.gumka) {
            gest_ = Gest::Gumka;
            if (pisak_.inkEraseAt(z.strona, z.punkt, z.uklad.skala))
                odswiezWszystko();
        }
        return true;
    case R::Ruch:
        if (gest_ == Gest::Czeka) {
            czekajace_.push_back(z.punkt);
            // Manhattan distance in view pixels. A press at (100,100) and a move to (103,102)
            // gives 3+2 = 5 > 4, so the drag starts.
            if ((z.punktWidoku - startWidoku_).manhattanLength() > 4) {
                rozpocznijCiagniecie();
                odswiez();
            }
        } else if (gest_ == Gest::Ciagnie) {
            // The view is repainted only when the model reports a change; a point-by-point move
            // always counts as one.
            bool zmiana = false;
            if (pisak_.edytowana())
                zmiana = pisak_.kreskaPunktRuch(z.punkt);
            else if (t.punktowo) {
                pisak_.punktowoRuch(z.punkt);
                zmiana = true;
            } else
                zmiana = pisak_.inkUpdate(z.punkt);
            if (zmiana)
                odswiez();
        }
        // Moves are consumed for any active gesture, including the eraser and a finished long
        // press.
        return gest_ != Gest::Brak;
    case R::Puszczenie: {
        // The state is reset before anything else, so every release ends the gesture whatever
        // follows.
        const Gest g = gest_;
        gest_ = Gest::Brak;
        czekajace_.clear();
        // A release without a press of ours is left to the view.
        if (g == Gest::Brak)
            return false;
        if (g == Gest::Ciagnie) {
            if (pisak_.edytowana())
                pisak_.kreskaPunktKoniec();
            else if (t.punktowo)
                pisak_.punktowoPuszczono(z.punkt);
            else {
                // The last segment is shown before the stroke is stored: storing it writes the
                // plan's JSON, which would hold that frame back.
                if (pisak_.inkUpdate(z.punkt))
                    widok_.viewport()->repaint();
                pisak_.inkEnd();
            }
        } else if (g == Gest::Czeka && !pisak_.edytowana()) {
            // A tap: a vertex or a dot.
            if (t.punktowo)
                pisak_.punktowoTap(stronaGestu_, czekajace_.empty() ? z.punkt : z.punkt, zegar_.elapsed());
            else
                pisak_.inkKropka(stronaGestu_, z.punkt);
        }
        odswiezWszystko();
        return true;
    }
    // A cancelled drag keeps free-hand ink (`inkEnd`), while a point-by-point drag is cancelled. A
    // cancel with no gesture is not consumed.
    case R::Anulowanie: {
        const Gest g = gest_;
        gest_ = Gest::Brak;
        czekajace_.clear();
        if (g == Gest::Ciagnie) {
            if (pisak_.edytowana())
                pisak_.kreskaPunktKoniec();
            else if (t.punktowo)
                pisak_.punktowoAnulowano();
            else
                pisak_.inkEnd();
            odswiezWszystko();
        }
        return g != Gest::Brak;
    }
    // During a vertex edit both events are consumed and ignored. Off the pages (page ≤ 0) they are
    // not consumed.
    case R::DlugieNacisniecie:
    case R::KlikWtorny:
        if (z.strona <= 0 || pisak_.edytowana())
            return pisak_.edytowana().has_value();
        // A long press during a drag does nothing more. Otherwise the state becomes `Skonczony`,
        // so the following release draws no dot.
        if (z.rodzaj == R::DlugieNacisniecie) {
            if (gest_ == Gest::Ciagnie)
                return true;
            gest_ = Gest::Skonczony;
        }
        dlugiDotykPlan(z);
        return true;
    // Hover is never consumed, so the view sees it too. Off the pages, only the pen's hover mark
    // is cleared.
    case R::Najechanie:
        if (z.strona <= 0) {
            if (pisak_.wyczyscHover())
                odswiez();
            return false;
        }
        if (pisak_.inkKursorRuch(z.strona, z.punkt, z.uklad, t.gumka))
            odswiez();
        return false;
    // Taps are handled through the press and release pair, so the tap event itself is passed on.
    case R::Stukniecie:
        return false;
    }
    return false;
}

// One cancel undoes one thing, in this order: an active free-hand drag (its ink kept), then an
// open vertex edit (closed with its changes kept), then a polyline under construction. Returns
// false when there is nothing to cancel.
bool PisakEkranu::anuluj()
{
    if (gest_ == Gest::Ciagnie && !pisak_.edytowana() && !stan_.tryby.punktowo) {
        gest_ = Gest::Brak;
        pisak_.inkEnd();
        odswiezWszystko();
        return true;
    }
    if (pisak_.edytowana()) {
        kreskaEdycjaZamknij(false);
        return true;
    }
    if (pisak_.lamanaWBudowie()) {
        pisak_.punktowoZakoncz(false);
        odswiezWszystko();
        return true;
    }
    return false;
}

// With a polyline under construction, a long press finishes it instead of opening the line menu.
void PisakEkranu::dlugiDotykPlan(const ZdarzenieStrony& z)
{
    if (stan_.tryby.punktowo && pisak_.lamanaWBudowie()) {
        pisak_.punktowoZakoncz(false);
        odswiezWszystko();
        return;
    }
    kreskaMenu(z);
}

// The line's id, not its index, is kept for the deferred menu, because the strokes list can change
// before it runs.
void PisakEkranu::kreskaMenu(const ZdarzenieStrony& z)
{
    if (pisak_.edytowana())
        return;
    const auto i = kreskaPodKursorem(kreski(), z.strona, z.uklad, z.punkt);
    if (!i) {
        komunikat(QStringLiteral("Menu kreski: prawy przycisk na linii — Usuń, Punktowo, Edytuj"));
        return;
    }
    const int64_t id = kreski()[*i].id;
    const QPoint g = z.globalny;
    pozniej([this, id, g] { kreskaMenuDla(id, g); });
}

// The same single ink layer serves every page; the painter itself picks the page's strokes.
QVector<WarstwaNarzedzia> PisakEkranu::warstwy(int)
{
    return {{MiejsceWarstwy::Tusz, &painter_}};
}

QVector<Skutek> PisakEkranu::obslugiwaneSkutki() const
{
    return {Skutek::KoniecEdycjiLinii, Skutek::WyczyscHover, Skutek::ZakonczLamanaCicho};
}

// Effects other than the three listed in `obslugiwaneSkutki` are ignored.
void PisakEkranu::skutek(Skutek s, const SkutkiPrzelaczenia&)
{
    switch (s) {
    case Skutek::KoniecEdycjiLinii:
        pisak_.koniecEdycji();
        break;
    case Skutek::WyczyscHover:
        pisak_.wyczyscHover();
        break;
    case Skutek::ZakonczLamanaCicho:
        pisak_.punktowoZakoncz(true);
        break;
    default:
        break;
    }
}

void PisakEkranu::trybyZmienione(const TrybyWidoku& t)
{
    // Another mode took over from the scale, so its points go quietly.
    if (!t.skalowanie && skala_.trwa())
        skala_.skalaAnuluj();  // another mode took over: the points go quietly
    if (!t.pisak && gest_ != Gest::Brak) {
        // The pen went off in the middle of a gesture: what was drawn stays.
        if (gest_ == Gest::Ciagnie && !t.punktowo && !pisak_.edytowana())
            pisak_.inkEnd();
        gest_ = Gest::Brak;
    }
    odswiez();
    ulozBaner();
}

// ---- the banner of the point edit ----

void PisakEkranu::ulozBaner()
{
    if (!baner_ || !cialo_)
        return;
    const bool pokaz = stan_.tryby.pisak && pisak_.edytowana().has_value();
    if (pokaz) {
        const QRect r = cialo_->rect();
        const int szer = std::min(r.width() - 24, 760);
        baner_->setGeometry((r.width() - szer) / 2, 12, szer, baner_->sizeHint().height());
        baner_->raise();
    }
    baner_->setVisible(pokaz);
}

bool PisakEkranu::eventFilter(QObject* o, QEvent* e)
{
    if (o == cialo_ && e->type() == QEvent::Resize)
        ulozBaner();
    // The event is never swallowed; the body still resizes normally.
    return QObject::eventFilter(o, e);
}

// ---- menus and dialogs ----

void PisakEkranu::pickInkColor()
{
    // A closed dialog changes nothing. `przelacz` is called only when the screen has set it.
    const auto k = pickInkColorDialog(ekran_, pisak_.kolor(), kAkcent);
    if (!k)
        return;
    pisak_.ustawKolor(*k);
    if (przelacz)
        przelacz(Przelaczenie::KolorPisaka);
    komunikat(QStringLiteral("Kolor pisaka: ") + inkColorName(*k));
    odswiezWszystko();
}

void PisakEkranu::pickInkWidth()
{
    const auto w = pickInkWidthDialog(ekran_, pisak_.grubosc(), pisak_.kolor());
    if (!w)
        return;
    pisak_.ustawGrubosc(*w);
    if (przelacz)
        przelacz(Przelaczenie::GruboscPisaka);
    komunikat(QStringLiteral("Grubość pisaka: ") + gruboscEtykieta(*w));
    odswiezWszystko();
}

void PisakEkranu::inkUndo()
{
    pisak_.inkUndo();
    odswiezWszystko();
}

// A page is offered only when the view is ready and shows page 1 or later. The dialog gets that
// page's count and the total. When strokes were removed, the session's drawing history is dropped.
void PisakEkranu::confirmClearStrokes()
{
    if (kreski().isEmpty()) {
        komunikat(QStringLiteral("Brak rysunków do usunięcia"));
        return;
    }
    std::optional<int> strona;
    if (widok_.gotowy() && widok_.biezacaStrona() >= 1)
        strona = widok_.biezacaStrona();
    const auto wybor = clearStrokesDialog(ekran_, strona, strona ? pisak_.liczbaKresek(strona) : 0, pisak_.liczbaKresek(std::nullopt));
    if (!wybor)
        return;
    if (pisak_.clearStrokes(*wybor) > 0)
        stan_.sesja().zapomnijHistorie(czesc::rysunki);
    odswiezWszystko();
}

void PisakEkranu::punktowoZakoncz()
{
    pisak_.punktowoZakoncz(false);
    odswiezWszystko();
}

// Each entry carries a key that the callback dispatches on. The `QPointer` makes a choice made
// after this object is gone do nothing.
void PisakEkranu::kreskaMenuDla(int64_t id, QPoint globalny)
{
    const Stroke* s = pisak_.kreska(id);
    if (!s || !ekran_)
        return;
    const QString nazwa = s->nazwa.trimmed();
    auto wpis = [](const QString& tytul, const QString& druga, const QString& wartosc) {
        WpisMenuPlanu w;
        w.tytul = tytul;
        w.drugaLinia = druga;
        w.wartosc = wartosc;
        return w;
    };
    const WpisMenuPlanu usun = wpis(QStringLiteral("Usuń"), {}, QStringLiteral("usun"));
    // The second line shows the current name in quotes, or an invitation when the name is blank
    // after trimming.
    const WpisMenuPlanu nazwij = wpis(QStringLiteral("Nazwij…"),
                                      nazwa.isEmpty() ? QStringLiteral("nadaj nazwę linii") : QStringLiteral("„") + nazwa + QStringLiteral("”"),
                                      QStringLiteral("nazwij"));
    const WpisMenuPlanu punktowo = wpis(QStringLiteral("Punktowo"), QStringLiteral("łamaną z prostych odcinków"), QStringLiteral("punktowo"));
    const WpisMenuPlanu edytuj = wpis(QStringLiteral("Edytuj"), QStringLiteral("przeciągaj punkty kreski"), QStringLiteral("edytuj"));
    QPointer<PisakEkranu> self(this);
    zbudujMenuPlanu(ekran_, {usun, nazwij, punktowo, edytuj}, [self, id](const QString& w) {
        if (!self)
            return;
        if (w == QLatin1String("usun"))
            self->kreskaUsun(id);
        else if (w == QLatin1String("nazwij"))
            self->kreskaNazwij(id);
        else if (w == QLatin1String("punktowo"))
            self->kreskaPunktowo(id);
        else if (w == QLatin1String("edytuj"))
            self->kreskaEdycjaStart(id);
    })->popup(globalny);
}

// The removed stroke is captured by value into the message's "Cofnij" action, which puts it back
// if this object still exists.
void PisakEkranu::kreskaUsun(int64_t id)
{
    const auto usunieta = pisak_.kreskaUsun(id);
    if (!usunieta)
        return;
    odswiezWszystko();
    QPointer<PisakEkranu> self(this);
    AkcjaKomunikatu cofnij{QStringLiteral("Cofnij"), [self, s = *usunieta] {
                               if (!self)
                                   return;
                               self->pisak_.kreskaPrzywroc(s);
                               self->odswiezWszystko();
                           }};
    if (ekran_)
        ::komunikat(ekran_, QStringLiteral("Kreskę usunięto"), std::nullopt, cofnij);
}

void PisakEkranu::kreskaNazwij(int64_t id)
{
    const Stroke* s = pisak_.kreska(id);
    if (!s)
        return;
    // The dialog is given the current name, the page and the length text computed with the plan's
    // scale.
    const auto nazwa = kreskaNazwijDialog(ekran_, s->nazwa, s->page, kreskaDlugoscTekst(*s, skala()));
    if (!nazwa)
        return;
    pisak_.kreskaNazwij(id, *nazwa);
    odswiezWszystko();
}

void PisakEkranu::kreskaPunktowo(int64_t id)
{
    pisak_.kreskaPunktowo(id);
    odswiezWszystko();
}

void PisakEkranu::kreskaEdycjaStart(int64_t id)
{
    // Only when the eraser is on and the screen has supplied the switch.
    if (stan_.tryby.gumka && przelacz)
        przelacz(Przelaczenie::Gumka);  // the eraser goes off
    pisak_.kreskaEdycjaStart(id);
    // The edited id is mirrored into the view modes, narrowed to `int`; it is none when the pen
    // did not start the edit.
    stan_.tryby.edytowanaKreska = pisak_.edytowana() ? std::optional<int>(static_cast<int>(*pisak_.edytowana())) : std::nullopt;
    odswiezWszystko();
}

void PisakEkranu::kreskaEdycjaZamknij(bool anuluj)
{
    pisak_.kreskaEdycjaZamknij(anuluj);
    stan_.tryby.edytowanaKreska.reset();
    odswiezWszystko();
}

// ---- the lines list ----

void PisakEkranu::showKreski()
{
    ZrodloKresek z;
    z.kreski = [this] { return kreski(); };
    z.skala = [this] { return skala(); };
    z.podswietlona = [this] { return pisak_.podswietlona; };
    z.podswietl = [this](int64_t id) {
        pisak_.podswietlona = id;
        odswiez();
    };
    z.nazwij = [this](int64_t id) { kreskaNazwij(id); };
    z.menu = [this](int64_t id, QPoint g) { kreskaMenuDla(id, g); };
    z.pokaz = [this](int64_t id) { pozniej([this, id] { skokDoKreski(id); }); };
    KreskiDialog d(ekran_, std::move(z));
    // A line deleted or renamed from the list's menu shows at once.
    auto polaczenie = connect(this, &PisakEkranu::zmieniono, &d, &KreskiDialog::odswiez);
    d.exec();
    disconnect(polaczenie);
}

// The checks run in order: the line exists, the view is ready, the points give a centre, and the
// page exists in the plan. Each failure is reported with the line's description.
void PisakEkranu::skokDoKreski(int64_t id)
{
    const Stroke* s = pisak_.kreska(id);
    if (!s)
        return;
    const QString opis = kreskaOpis(*s);
    if (!widok_.gotowy()) {
        komunikat(QStringLiteral("Plan jeszcze się wczytuje - spróbuj za chwilę"));
        return;
    }
    const auto cel = punktyPoprawne(s->pts) ? srodekLamanej(s->pts) : std::nullopt;
    if (!cel) {
        komunikat(opis + QStringLiteral(": kreska bez punktów"));
        return;
    }
    if (s->page < 1 || s->page > widok_.liczbaStron()) {
        komunikat(opis + QStringLiteral(": brak strony ") + QString::number(s->page) + QStringLiteral(" w planie"));
        return;
    }
    try {
        const int strona = s->page;
        // Twice the zoom that fits the page's width.
        const double zoom = 2 * widok_.zoomDoSzerokosci(strona);
        // The layout moves with the zoom: take the zoom first, then centre on the target at it.
        widok_.przejdzDo(widok_.pozycja(), zoom);
        // The screen point is the page rectangle's top-left plus the target mapped by the page
        // layout. The view then moves so that point lands mid-viewport: a target at (1500,2300)
        // with an 800×600 viewport puts the position at (1100,2000).
        const QPointF l = widok_.prostokatyStron().at(strona - 1).topLeft() + widok_.ukladStrony(strona).naEkran(*cel);
        const QSizeF v = widok_.viewport()->size();
        widok_.przejdzDo(l - QPointF(v.width() / 2, v.height() / 2), widok_.zoom());
        pisak_.podswietlona = id;
        odswiez();
        komunikat(opis + QStringLiteral(" — strona ") + QString::number(strona));
    } catch (const std::exception& e) {
        komunikat(QStringLiteral("Nie udało się przejść do ") + opis + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// ---- the scale ----

void PisakEkranu::skalaStart()
{
    if (przelacz)
        przelacz(Przelaczenie::Skalowanie);
    const QString tekst = skala_.skalaStart();
    odswiez();
    if (!ekran_)
        return;
    QPointer<PisakEkranu> self(this);
    ::komunikat(ekran_, tekst, 8000, AkcjaKomunikatu{QStringLiteral("Anuluj"), [self] {
                    if (self)
                        self->skalaAnuluj();
                }});
}

void PisakEkranu::skalaAnuluj()
{
    // The mode flag is cleared here directly, not through `przelacz`.
    stan_.tryby.skalowanie = false;
    komunikat(skala_.skalaAnuluj());
    odswiez();
}

void PisakEkranu::skalaDotknij(int strona, QPointF p)
{
    QString tekst;
    const bool pelny = skala_.skalaDotknij(strona, p, &tekst);
    odswiez();
    if (!pelny) {
        komunikat(tekst);
        return;
    }
    // After the second point, the measurement is deferred so the tap event finishes before the
    // modal length dialog opens.
    pozniej([this] { skalaZmierz(); });
}

// No distance means no dialog: any message is shown and the points are redrawn. Otherwise the
// metres entered, or none, are turned into a new scale. It is stored as a plan command, so it can
// be undone like other edits.
void PisakEkranu::skalaZmierz()
{
    QString tekst;
    const auto d = skala_.skalaZmierz(&tekst);
    if (!d) {
        if (!tekst.isEmpty())
            komunikat(tekst);
        odswiez();
        return;
    }
    const std::optional<double> m = skalaDialog(ekran_, *d);
    const std::optional<double> nowa = skala_.skalaWynik(m, &tekst);
    stan_.tryby.skalowanie = false;
    if (nowa)
        wykonaj(ustawSkale(*nowa));
    komunikat(tekst);
    odswiezWszystko();
}
