/*
 * Links the room-editing state machine edycja_ to the page view. zdarzenie turns page events into
 * edycja_ calls, each of which returns an OdpowiedzEdycji. wykonajOdpowiedz carries that answer
 * out: it switches mode, writes outlines through the session, jumps, defers dialogs and menus,
 * shows messages and redraws. Rooms are always read from stan_'s open plan, changes go through
 * stan_.sesja().wykonaj, and planZmieniony brings them back through poZmianiePlanu. The object
 * also owns the bars drawn over the page view, the room menu and dialogs, and builds
 * PanelPomieszczen with callbacks into itself. dialogOtwarty_ keeps a second modal dialog from
 * opening while one runs.
 */
#include "app/rooms/pomieszczenia_ekran.h"

#include "app/diag/komunikaty.h"
#include "app/rooms/oznaczenie_dialog.h"
#include "app/model/pomieszczenia_w_punkcie.h"
#include "app/rooms/skok_pomieszczenia.h"
#include "app/viewer/glify.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/viewer_page_state.h"
#include "app/viewer/widok_stron_ekran.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Passed to QColor as a QRgb, whose alpha byte Qt ignores, so the icon colour is opaque.
constexpr QRgb kZielony = 0x2E7D32;

// Wraps a room description in Polish quotation marks for messages and bar texts.
QString cudzyslow(const QString& t) { return QStringLiteral("„") + t + QStringLiteral("”"); }

// One line of a bar: cut with an ellipsis when the bar is narrower than the text.
class TekstPaska : public QLabel {
public:
    // Ignored horizontal policy: a long text never widens the bar, and the bar's width decides
    // what fits.
    explicit TekstPaska(QWidget* rodzic) : QLabel(rodzic)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
    }

protected:
    // Drawn by hand because QLabel itself does not elide, so a narrow bar would otherwise cut the
    // text without an ellipsis.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

// The background is set through an object-name selector so it does not cascade to the buttons
// inside. The icon and text labels are returned through the reference parameters.
QFrame* pasek(QWidget* rodzic, const QString& nazwa, const QString& tlo, QLabel*& ikona, QLabel*& tekst)
{
    auto* f = new QFrame(rodzic);
    f->setObjectName(nazwa);
    f->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(nazwa, tlo));
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(10, 4, 10, 4);
    ikona = new QLabel(f);
    h->addWidget(ikona);
    tekst = new TekstPaska(f);
    tekst->setObjectName(nazwa + QStringLiteral("Tekst"));
    h->addWidget(tekst, 1);
    return f;
}

// No focus and not auto-default: pressing a bar button leaves keyboard focus where it was, and
// Enter never triggers it.
QPushButton* przycisk(QFrame* pasek, const QString& t, const QString& nazwa)
{
    auto* b = new QPushButton(t, pasek);
    b->setObjectName(nazwa);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    pasek->layout()->addWidget(b);
    return b;
}

} // namespace

// edycja_ gets a getter rather than a list, so it always sees the current plan's rooms, or the
// empty list when no plan is open.
PomieszczeniaEkranu::PomieszczeniaEkranu(QWidget* ekran, ViewerPageState& stan, WidokStron& widok, QObject* parent)
    : QObject(parent),
      ekran_(ekran),
      stan_(stan),
      widok_(widok),
      edycja_([this]() -> const QList<Pomieszczenie>& { return pomieszczenia(); })
{
    warstwa_.obraz = [this]() -> const ObrazPomieszczen* { return &obraz(); };
    warstwa_.odswiez = [this] { odswiez(); };
    // widocznoscZPreferencji_ holds the last preference value acted on, so the zmiana handler
    // reacts only when that preference actually changes.
    edycja_.ustawWidoczne(stan_.preferencje().obrysyPokaz);
    widocznoscZPreferencji_ = stan_.preferencje().obrysyPokaz;
    connect(&stan_, &ViewerPageState::planZmieniony, this, &PomieszczeniaEkranu::poZmianiePlanu);
    // The screen's preferences arrive after the first picture: the outlines follow them once.
    connect(&stan_, &ViewerPageState::zmiana, this, [this] {
        const bool w = stan_.preferencje().obrysyPokaz;
        // Any other state change is ignored here, so visibility set by hand is not reset on each
        // zmiana.
        if (w == widocznoscZPreferencji_)
            return;
        widocznoscZPreferencji_ = w;
        if (w)
            edycja_.ustawWidoczne(true);
        else
            edycja_.ukryj();
        przerysuj();
    });

    // Over the top of the page view, not above it: the plan must not move under the pointer
    // when a bar comes or goes.
    QWidget* nad = widok_.parentWidget() ? widok_.parentWidget() : ekran;
    paski_ = new QFrame(nad);
    // Resizes of the parent are watched so the bars keep its full width.
    nad->installEventFilter(this);
    paski_->setObjectName(QStringLiteral("paskiPomieszczen"));
    auto* v = new QVBoxLayout(paski_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The edit bar's icon never changes, so only the outline bar's icon is kept as a member, since
    // that one follows the colour for a new room.
    QLabel* ikonaEdycji = nullptr;
    pasekObrysu_ = pasek(paski_, QStringLiteral("pasekObrysu"), QStringLiteral("#E3F2FD"), ikonaObrysu_, tekstObrysu_);
    connect(przycisk(pasekObrysu_, QStringLiteral("Cofnij punkt"), QStringLiteral("cofnijPunkt")), &QPushButton::clicked,
            this, [this] { wykonajOdpowiedz(edycja_.cofnijPunkt()); });
    // Kept so odswiezPaski can enable it only once there are at least three points.
    zamknijObrys_ = przycisk(pasekObrysu_, QStringLiteral("Zamknij"), QStringLiteral("zamknijObrys"));
    connect(zamknijObrys_, &QPushButton::clicked, this, [this] { wykonajOdpowiedz(edycja_.zamknij()); });
    connect(przycisk(pasekObrysu_, QStringLiteral("Anuluj"), QStringLiteral("anulujObrys")), &QPushButton::clicked, this,
            [this] { wykonajOdpowiedz(edycja_.anuluj()); });
    pasekEdycji_ = pasek(paski_, QStringLiteral("pasekWierzcholkow"), QStringLiteral("#E8F5E9"), ikonaEdycji, tekstEdycji_);
    ikonaEdycji->setPixmap(ikonaGlifu(GlifRamki::Lamana, QColor(kZielony), 20).pixmap(20, 20));
    przelaczDodawanie_ = przycisk(pasekEdycji_, QStringLiteral("Dodaj wierzchołek"), QStringLiteral("przelaczDodawanie"));
    connect(przelaczDodawanie_, &QPushButton::clicked, this, [this] { wykonajOdpowiedz(edycja_.przelaczDodawanie()); });
    connect(przycisk(pasekEdycji_, QStringLiteral("Cofnij zmiany"), QStringLiteral("cofnijZmiany")), &QPushButton::clicked,
            this, [this] { wykonajOdpowiedz(edycja_.zakonczEdycje(true)); });
    connect(przycisk(pasekEdycji_, QStringLiteral("Gotowe"), QStringLiteral("gotowe")), &QPushButton::clicked, this,
            [this] { wykonajOdpowiedz(edycja_.zakonczEdycje(false)); });
    v->addWidget(pasekObrysu_);
    v->addWidget(pasekEdycji_);
    // No outline or edit exists yet, so this hides the bars.
    odswiezPaski();
}

PomieszczeniaEkranu::~PomieszczeniaEkranu() = default;

QWidget* PomieszczeniaEkranu::paski() const { return paski_; }

const QList<Pomieszczenie>& PomieszczeniaEkranu::pomieszczenia() const
{
    const OtwartyPlan* p = stan_.plan();
    // brakPlanu_ is an empty member list, so the returned reference stays valid even with no plan.
    return p ? p->dane.pomieszczenia : brakPlanu_;
}

int PomieszczeniaEkranu::kolorNowego() const { return static_cast<int>(stan_.preferencje().pomieszczenieKolor); }

const ObrazPomieszczen& PomieszczeniaEkranu::obraz()
{
    // Taken anew for every paint: the lists are shared, so this copies only the small state.
    obraz_ = obrazPomieszczen(edycja_, pomieszczenia());
    // The colour and scale are added after building, so they reflect the current preferences and
    // plan on every paint.
    obraz_.kolorNowego = kolorNowego();
    const OtwartyPlan* p = stan_.plan();
    obraz_.skalaPtNaMetr = p ? p->dane.skalaPtNaMetr : std::nullopt;
    return obraz_;
}

// ---- input ----

bool PomieszczeniaEkranu::zdarzenie(const ZdarzenieStrony& z)
{
    // The input layer exists while the room mode is on; the scale pick takes its own taps.
    if (!tryb_ || skalowanie_)
        return false;
    // The event point is converted to a PDF point. It is passed, together with the page's zoom, to
    // each edycja_ call.
    const PunktPdf q{z.punkt.x(), z.punkt.y()};
    const double zoom = z.uklad.skala;
    switch (z.rodzaj) {
    case RodzajZdarzenia::Stukniecie:
        // Taps without any button count as well as left taps. Other buttons are left to the view.
        if (z.przycisk != Qt::LeftButton && z.przycisk != Qt::NoButton)
            return false;
        wykonajOdpowiedz(edycja_.stukniecie(z.strona, q, zoom));
        return true;
    case RodzajZdarzenia::Wcisniecie:
        // Only a grabbed corner keeps the drag; elsewhere the plan pans as usual.
        if (z.przycisk != Qt::LeftButton || !edycja_.edytowane() || edycja_.dodawanie())
            return false;
        wykonajOdpowiedz(edycja_.chwyc(z.strona, q, zoom));
        return edycja_.aktywnyWierzcholek() >= 0;
    case RodzajZdarzenia::Ruch:
        wykonajOdpowiedz(edycja_.przeciagnij(z.strona, q, zoom));
        return true;
    case RodzajZdarzenia::Puszczenie:
        // The release is consumed only while a vertex is held. The last drag moves it to the
        // release point before it is let go.
        if (edycja_.aktywnyWierzcholek() < 0)
            return false;
        wykonajOdpowiedz(edycja_.przeciagnij(z.strona, q, zoom));
        wykonajOdpowiedz(edycja_.pusc());
        return true;
    // A cancelled gesture lets the vertex go without moving it to the final point.
    case RodzajZdarzenia::Anulowanie:
        if (edycja_.aktywnyWierzcholek() < 0)
            return false;
        wykonajOdpowiedz(edycja_.pusc());
        return true;
    case RodzajZdarzenia::DlugieNacisniecie:
    case RodzajZdarzenia::KlikWtorny: {
        // A page below 1 means the point lies on no page.
        if (z.strona < 1)
            return false;
        // A corner held still is a drag, not a request for the menu.
        if (edycja_.aktywnyWierzcholek() >= 0)
            return true;
        const OdpowiedzEdycji o = edycja_.kontekst(z.strona, q, zoom);
        wykonajOdpowiedz(o);
        if (o.menuPomieszczenia)
            pozniej([this, id = *o.menuPomieszczenia, g = z.globalny] { otworzMenu(id, g); });
        return true;
    }
    case RodzajZdarzenia::Najechanie:
        // Hover is passed to edycja_ but never consumed, so the view still gets it.
        if (z.strona > 0)
            wykonajOdpowiedz(edycja_.ruchMyszy(z.strona, q, zoom));
        return false;
    }
    return false;
}

// Returns true only when an outline was in progress and has been cancelled.
bool PomieszczeniaEkranu::anuluj()
{
    if (edycja_.obrys().empty())
        return false;
    wykonajOdpowiedz(edycja_.anuluj());
    return true;
}

// Panning is blocked only while a vertex is being dragged.
bool PomieszczeniaEkranu::pozwalaPrzesuwac() const { return edycja_.aktywnyWierzcholek() < 0; }

QVector<WarstwaNarzedzia> PomieszczeniaEkranu::warstwy(int)
{
    // No layer is offered when the picture has nothing to draw.
    if (!obraz().potrzebny())
        return {};
    return {{MiejsceWarstwy::Pomieszczenia, &warstwa_}};
}

QVector<Skutek> PomieszczeniaEkranu::obslugiwaneSkutki() const
{
    return {Skutek::ResetEdycjiWierzcholkow, Skutek::PokazObrysy, Skutek::ZamknijEdytowanePomieszczenie};
}

void PomieszczeniaEkranu::skutek(Skutek k, const SkutkiPrzelaczenia&)
{
    switch (k) {
    case Skutek::PokazObrysy:
        // The remembered preference is set to true without being saved, so a later zmiana carrying
        // a false preference hides the outlines again.
        if (!edycja_.obrysyWidoczne()) {
            edycja_.ustawWidoczne(true);
            widocznoscZPreferencji_ = true;
            przerysuj();
        }
        break;
    case Skutek::ResetEdycjiWierzcholkow:
    case Skutek::ZamknijEdytowanePomieszczenie:
        // Edits stay: another tool or the mode's end is "Gotowe", never "Cofnij zmiany".
        wykonajOdpowiedz(edycja_.zakonczEdycje(false));
        break;
    default:
        break;
    }
}

void PomieszczeniaEkranu::trybyZmienione(const TrybyWidoku& t)
{
    tryb_ = t.trybPomieszczen;
    skalowanie_ = t.skalowanie;
    // The bars depend on the mode, so they are refreshed on every mode change.
    odswiezPaski();
}

// ---- answers of the state machine ----

void PomieszczeniaEkranu::wykonajOdpowiedz(const OdpowiedzEdycji& o)
{
    // Enters room mode only when the answer asks for it, the mode is off and a przelacz callback
    // is set.
    if (o.trybPomieszczen && !stan_.tryby.trybPomieszczen && przelacz)
        przelacz(Przelaczenie::Pomieszczenia);
    // A changed outline is written through the session. The ink save is queued only when there is
    // no change and a plan is open.
    if (o.zmiana)
        zmienObrys(*o.zmiana);
    else if (o.zapisz && stan_.plan())
        stan_.queueInkSave();
    if (o.skokDo)
        skokDoPomieszczenia(*o.skokDo, true);
    if (o.dialogPomieszczenia)
        pozniej([this, id = *o.dialogPomieszczenia] { otworzDialog(id); });
    if (o.pytajOOznaczenie)
        pozniej([this] { zamknijObrys(); });
    if (!o.komunikat.isEmpty())
        komunikat(o.komunikat);
    // A redraw also refreshes an open panel, because its rows show outline data.
    if (o.przerysuj || o.pokazObrysy || o.zmiana || o.zapisz) {
        przerysuj();
        if (panel_)
            panel_->odswiez();
    }
}

void PomieszczeniaEkranu::zmienObrys(const ZmianaObrysu& z)
{
    // The room is looked up again by id. An unknown id writes nothing.
    const Pomieszczenie* p = edycja_.pokoj(z.id);
    if (!p)
        return;
    Pomieszczenie nowy = *p;
    nowy.pts = z.po;
    try {
        // A failed write only shows a message with the exception text.
        stan_.sesja().wykonaj(zastapPomieszczenie(std::move(nowy)));
    } catch (const std::exception& e) {
        komunikat(QStringLiteral("Nie udało się zapisać obrysu: ") + QString::fromUtf8(e.what()));
    }
}

void PomieszczeniaEkranu::zamknijObrys()
{
    // Not reentrant: a second call while the label dialog runs returns at once.
    if (!ekran_ || dialogOtwarty_)
        return;
    const QStringList ostatnie = stan_.preferencje().pomieszczenieOznaczenia;
    QPointer<PomieszczeniaEkranu> self(this);
    dialogOtwarty_ = true;
    // Passes a copy of the recent labels taken before the dialog, because the dialog runs its own
    // event loop.
    const std::optional<QString> odp = zapytajOOznaczenie(ekran_, ostatnie, kolorNowego());
    // The nested loop may delete this object. The flag is then neither touched nor cleared.
    if (!self)
        return;
    dialogOtwarty_ = false;
    // Cancelled: the outline stays with all its corners.
    if (!odp)
        return;
    const OtwartyPlan* plan = stan_.plan();
    if (!plan) {
        komunikat(QStringLiteral("Nie wczytałem notatek planu - pomieszczenia nie można dodać"));
        return;
    }
    QString tekst;
    const std::optional<Pomieszczenie> p =
        edycja_.utworz(*odp, plan->dane.licznikPomieszczen + 1, kolorNowego(), QDateTime::currentMSecsSinceEpoch(), &tekst);
    if (!p)
        return;
    QSettings q;
    // The recent labels are saved before the session write, so a label is remembered even when
    // adding the room fails.
    stan_.preferencje().ustawPomieszczenieOznaczenia(q, ostatnieOznaczenia(ostatnie, *odp));
    try {
        stan_.sesja().wykonaj(dodajPomieszczenie(*p));
    } catch (const std::exception& e) {
        komunikat(QStringLiteral("Nie udało się zapisać pomieszczenia: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The message text is the one utworz wrote into tekst.
    komunikat(tekst);
    przerysuj();
}

// ---- the room's menu and dialogs ----

QVector<WpisMenuPlanu> PomieszczeniaEkranu::wpisyMenu(int64_t id) const
{
    const Pomieszczenie* p = edycja_.pokoj(id);
    // For an unknown id the menu is still built and shows page 0.
    const int strona = p ? p->page : 0;
    const auto wpis = [](const QString& t, const QString& druga, const QString& w) {
        WpisMenuPlanu x;
        x.tytul = t;
        x.drugaLinia = druga;
        x.wartosc = w;
        return x;
    };
    WpisMenuPlanu usun = wpis(QStringLiteral("Usuń pomieszczenie"), {}, QStringLiteral("usun"));
    // The delete entry is set apart from the others by a gap.
    usun.odstepPrzed = true;
    return {
        wpis(QStringLiteral("Edytuj nazwę i kolor"), {}, QStringLiteral("edytuj")),
        wpis(QStringLiteral("Edytuj wierzchołki"), QStringLiteral("przeciągaj narożniki — łapią ściany"), QStringLiteral("wierz")),
        wpis(QStringLiteral("Dodaj wierzchołek"), QStringLiteral("dotknij ściany — narożnik stanie na linii"), QStringLiteral("dodaj")),
        wpis(QStringLiteral("Pokaż na planie (str. ") + QString::number(strona) + QStringLiteral(")"), {}, QStringLiteral("pokaz")),
        usun,
    };
}

void PomieszczeniaEkranu::wybierzZMenu(int64_t id, const QString& w, std::function<void()> poZmianie)
{
    // The chosen action may open a modal dialog during which this object is destroyed, so
    // poZmianie is guarded.
    QPointer<PomieszczeniaEkranu> self(this);
    if (w == QLatin1String("edytuj"))
        otworzDialog(id);
    else if (w == QLatin1String("wierz") || w == QLatin1String("dodaj"))
        wykonajOdpowiedz(edycja_.otworzEdycje(id, w == QLatin1String("dodaj")));
    else if (w == QLatin1String("pokaz"))
        skokDoPomieszczenia(id);
    else if (w == QLatin1String("usun"))
        usunZPytaniem(id);
    else
        return;
    // "pokaz" moves the view and changes no data, so it does not trigger the caller's refresh. An
    // unknown value returned earlier.
    if (self && poZmianie && w != QLatin1String("pokaz"))
        poZmianie();
}

void PomieszczeniaEkranu::otworzMenu(int64_t id, QPoint globalny, std::function<void()> poZmianie)
{
    if (!ekran_ || !edycja_.pokoj(id))
        return;
    // The room the menu belongs to is highlighted before the menu appears.
    edycja_.podswietl(id);
    przerysuj();
    QPointer<PomieszczeniaEkranu> self(this);
    // popup returns at once. The choice arrives later through the callback, which checks that this
    // object still exists.
    zbudujMenuPlanu(ekran_, wpisyMenu(id), [self, id, poZmianie](const QString& w) {
        if (self)
            self->wybierzZMenu(id, w, poZmianie);
    })->popup(globalny);
}

// Counts notes on the room's page whose point pomieszczenieWPunkcie resolves to this room. A note
// inside two overlapping rooms is counted only for the one that call returns. With no plan open
// the count is 0.
int PomieszczeniaEkranu::notatekWSrodku(const Pomieszczenie& p) const
{
    const OtwartyPlan* plan = stan_.plan();
    if (!plan)
        return 0;
    int n = 0;
    for (const Note& note : plan->dane.notes)
        if (note.page == p.page)
            if (const Pomieszczenie* w = pomieszczenieWPunkcie(plan->dane.pomieszczenia, p.page, note.x, note.y); w && w->id == p.id)
                ++n;
    return n;
}

void PomieszczeniaEkranu::otworzDialog(int64_t id)
{
    const Pomieszczenie* p = edycja_.pokoj(id);
    if (!p || !ekran_ || dialogOtwarty_)
        return;
    // The area is in PDF points squared, rounded to whole units, e.g. "pole 1234 pt²".
    const QString info = QStringLiteral("strona ") + QString::number(p->page) + QStringLiteral(" · ") +
                         QString::number(p->liczbaWierzcholkow()) + QStringLiteral(" wierzchołków · pole ") +
                         QString::number(poleWielokata(p->pts), 'f', 0) + QStringLiteral(" pt²");
    PomieszczenieDialog d(p->opis(), p->oznaczenie, info, notatekWSrodku(*p), p->rgb, ekran_);
    QPointer<PomieszczeniaEkranu> self(this);
    dialogOtwarty_ = true;
    // Modal: exec returns only after the dialog closes, and this object may be gone by then.
    d.exec();
    if (!self)
        return;
    dialogOtwarty_ = false;
    // Deletion from the dialog skips the confirmation that usunZPytaniem asks for.
    if (d.wybor() == PomieszczenieDialog::Wybor::Usun) {
        usun(id);
        return;
    }
    if (d.wybor() != PomieszczenieDialog::Wybor::Zapisz)
        return;
    // Found again: the plan may have changed while the dialog was open.
    const Pomieszczenie* teraz = edycja_.pokoj(id);
    if (!teraz)
        return;
    Pomieszczenie nowy = *teraz;
    nowy.oznaczenie = d.oznaczenie();
    nowy.rgb = d.kolor();
    try {
        stan_.sesja().wykonaj(zastapPomieszczenie(nowy));
    } catch (const std::exception& e) {
        komunikat(QStringLiteral("Nie udało się zapisać pomieszczenia: ") + QString::fromUtf8(e.what()));
        return;
    }
    // Reports the description built from the new label.
    komunikat(QStringLiteral("Pomieszczenie zapisane jako ") + cudzyslow(nowy.opis()));
}

void PomieszczeniaEkranu::usunZPytaniem(int64_t id)
{
    const Pomieszczenie* p = edycja_.pokoj(id);
    if (!p || !ekran_ || dialogOtwarty_)
        return;
    QPointer<PomieszczeniaEkranu> self(this);
    dialogOtwarty_ = true;
    // Confirmation runs modally with the description, page and count of notes inside.
    const bool tak = potwierdzUsuniecie(ekran_, p->opis(), p->page, notatekWSrodku(*p));
    if (!self)
        return;
    dialogOtwarty_ = false;
    if (tak)
        usun(id);
}

void PomieszczeniaEkranu::usun(int64_t id)
{
    const Pomieszczenie* p = edycja_.pokoj(id);
    if (!p)
        return;
    // The description is copied before the write, because the room's pointer is not used after the
    // session changes the list.
    const QString opis = p->opis();
    try {
        stan_.sesja().wykonaj(usunPomieszczenie(id));
    } catch (const std::exception& e) {
        komunikat(QStringLiteral("Nie udało się usunąć pomieszczenia: ") + QString::fromUtf8(e.what()));
        return;
    }
    // edycja_ learns of the deletion only after it succeeded.
    edycja_.usunieto(id);
    komunikat(QStringLiteral("Pomieszczenie ") + cudzyslow(opis) + QStringLiteral(" usunięte"));
    przerysuj();
}

// ---- the jump, the switches and the panel ----

void PomieszczeniaEkranu::skokDoPomieszczenia(int64_t id, bool zachowajZoom)
{
    const Pomieszczenie* p = edycja_.pokoj(id);
    if (!p)
        return;
    const QString opis = cudzyslow(p->opis());
    // Hidden outlines are turned on even when the jump below fails.
    if (!edycja_.obrysyWidoczne()) {
        edycja_.ustawWidoczne(true);
        przerysuj();
    }
    if (!widok_.gotowy() || !stan_.plan()) {
        komunikat(QStringLiteral("Plan jeszcze się wczytuje - spróbuj za chwilę"));
        return;
    }
    // An outline with fewer than two points has no extent to frame.
    if (p->pts.size() < 2) {
        komunikat(QStringLiteral("Obrys ") + opis + QStringLiteral(" nie ma punktów"));
        return;
    }
    // Only page numbers from 1 up to the view's page count are accepted.
    if (p->page < 1 || p->page > widok_.liczbaStron()) {
        komunikat(QStringLiteral("Obrys ") + opis + QStringLiteral(": brak strony ") + QString::number(p->page) +
                  QStringLiteral(" w planie"));
        return;
    }
    try {
        WidokDoSkoku w;
        // celSkoku gets all page sizes, the room's page layout, the position, viewport size and
        // zoom. It returns no target when there is nothing to move to, in which case the view
        // stays put without a message.
        for (int s = 1; s <= widok_.liczbaStron(); ++s)
            w.rozmiaryStron.push_back(widok_.strona(s)->rozmiar());
        w.ukladStrony = widok_.ukladStrony(p->page);
        w.pozycja = widok_.pozycja();
        w.rozmiar = widok_.viewport()->size();
        w.zoom = widok_.zoom();
        const std::optional<CelSkoku> cel = celSkoku(p->pts, p->page, w, zachowajZoom);
        if (!cel)
            return;
        widok_.przejdzDo(cel->lewyGorny, cel->zoom);
        komunikat(QStringLiteral("Pomieszczenie ") + opis + QStringLiteral(" — strona ") + QString::number(p->page));
    } catch (const std::exception& e) {
        komunikat(QStringLiteral("Nie udało się przejść do ") + opis + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

void PomieszczeniaEkranu::obrysyPrzelacz(bool widoczne)
{
    // Asking for the current state does nothing: no preference write, no message.
    if (widoczne == edycja_.obrysyWidoczne())
        return;
    // Hiding goes through ukryj, whose answer is applied. Showing only flips the state.
    if (widoczne)
        edycja_.ustawWidoczne(true);
    else
        wykonajOdpowiedz(edycja_.ukryj());
    QSettings q;
    // The choice is saved and remembered, so the zmiana handler does not undo it.
    stan_.preferencje().ustawObrysyPokaz(q, widoczne);
    widocznoscZPreferencji_ = widoczne;
    komunikat(widoczne ? QStringLiteral("Obrysy widoczne na planie")
                       : QStringLiteral("Obrysy ukryte — dane i eksport PDF bez zmian"));
    przerysuj();
}

void PomieszczeniaEkranu::togglePomieszczeniaWPdf()
{
    // Flips the saved preference. The plan is committed only when one is open.
    const bool w = !stan_.preferencje().pomieszczeniaWPdf;
    QSettings q;
    stan_.preferencje().ustawPomieszczeniaWPdf(q, w);
    komunikat(w ? QStringLiteral("Obrysy pomieszczeń w PDF: WŁĄCZONE")
                : QStringLiteral("Obrysy pomieszczeń w PDF: wyłączone (zostają tylko w aplikacji)"));
    if (stan_.plan())
        stan_.commit();
}

void PomieszczeniaEkranu::pokazPanel()
{
    // A visible panel is only raised, keeping its search and scroll.
    if (panel_ && panel_->isVisible()) {
        panel_->raise();
        return;
    }
    // A hidden panel left over is deleted, and a fresh one is built.
    if (panel_)
        panel_->deleteLater();
    ZrodloPanelu z;
    z.pomieszczenia = [this]() -> const QList<Pomieszczenie>& { return pomieszczenia(); };
    z.skala = [this]() -> std::optional<double> { return stan_.plan() ? stan_.plan()->dane.skalaPtNaMetr : std::nullopt; };
    z.podswietlone = [this] { return edycja_.podswietlone(); };
    z.podswietl = [this](int64_t id) {
        edycja_.podswietl(id);
        przerysuj();
    };
    z.otworzDialog = [this](int64_t id) {
        edycja_.podswietl(id);
        przerysuj();
        otworzDialog(id);
    };
    z.menu = [this](int64_t id, QPoint g, std::function<void()> poZmianie) { otworzMenu(id, g, std::move(poZmianie)); };
    z.pokaz = [this](int64_t id) { skokDoPomieszczenia(id); };
    // These three are copied as they are; an empty one shows its button disabled.
    z.importPdf = importPdf;
    z.wczytajJson = wczytajJson;
    z.zapiszJson = zapiszJson;
    z.obrysyWidoczne = [this] { return edycja_.obrysyWidoczne(); };
    z.obrysyPrzelacz = [this](bool w) { obrysyPrzelacz(w); };
    z.wPdf = [this] { return stan_.preferencje().pomieszczeniaWPdf; };
    z.przelaczWPdf = [this] { togglePomieszczeniaWPdf(); };
    // Fields not set here (scale, grid, skaluj and so on) stay empty unless uzupelnijPanel fills
    // them. Empty ones show disabled controls.
    if (uzupelnijPanel)
        uzupelnijPanel(z);
    panel_ = new PanelPomieszczen(std::move(z), ekran_);
    // Gone once closed, whichever way: a later opening builds it anew.
    connect(panel_, &QDialog::finished, panel_, &QObject::deleteLater);
    // open() shows the dialog window-modal and returns at once, unlike exec.
    panel_->open();
}

// ---- what is shown ----

void PomieszczeniaEkranu::poZmianiePlanu(unsigned czesci)
{
    // Only changes to rooms, scale or notes matter here. Others are ignored.
    if (!(czesci & (czesc::pomieszczenia | czesc::skala | czesc::notatki)))
        return;
    edycja_.pomieszczeniaZmienione();
    przerysuj();
    if (panel_)
        panel_->odswiez();
    emit zmieniono();
}

void PomieszczeniaEkranu::przerysuj()
{
    // The bars first, then the page picture.
    odswiezPaski();
    odswiez();
}

void PomieszczeniaEkranu::odswiezPaski()
{
    const size_t n = edycja_.obrys().size();
    pasekObrysu_->setVisible(n > 0);
    if (n > 0) {
        ikonaObrysu_->setPixmap(ikonaGlifu(GlifRamki::Lamana, QColor::fromRgb(static_cast<QRgb>(kolorNowego())), 20).pixmap(20, 20));
        // "punkt" only for exactly one point, "punkty" for any other count.
        tekstObrysu_->setText(QStringLiteral("Obrys: ") + QString::number(n) +
                              (n == 1 ? QStringLiteral(" punkt") : QStringLiteral(" punkty")) + QStringLiteral(" · strona ") +
                              QString::number(edycja_.stronaObrysu()) +
                              QStringLiteral(" · dotknij pierwszego punktu, aby zamknąć"));
        // Closing needs at least three points.
        zamknijObrys_->setEnabled(n >= 3);
    }
    // The edit bar shows only when the edited id still names a room.
    const Pomieszczenie* e = edycja_.edytowane() ? edycja_.pokoj(*edycja_.edytowane()) : nullptr;
    pasekEdycji_->setVisible(e != nullptr);
    if (e) {
        const QString opis = cudzyslow(e->opis());
        tekstEdycji_->setText(edycja_.dodawanie()
                                  ? QStringLiteral("Dodaj wierzchołek w ") + opis +
                                        QStringLiteral(": dotknij zielonej ściany — narożnik stanie na linii")
                                  : QStringLiteral("Wierzchołki ") + opis +
                                        QStringLiteral(": przeciągaj narożniki — łapią rogi i ściany sąsiednich obrysów"));
        przelaczDodawanie_->setText(edycja_.dodawanie() ? QStringLiteral("Przeciągaj") : QStringLiteral("Dodaj wierzchołek"));
    }
    // The container is shown when either bar is.
    paski_->setVisible(n > 0 || e);
    if (paski_->isVisible()) {
        // Spans the parent's full width at the top, with its preferred height, and is raised so it
        // lies over the page view instead of pushing it down.
        paski_->setGeometry(0, 0, paski_->parentWidget()->width(), paski_->sizeHint().height());
        paski_->raise();
    }
}

bool PomieszczeniaEkranu::eventFilter(QObject* o, QEvent* e)
{
    // Re-lays the bars on every resize of their parent. The event is still passed on.
    if (paski_ && o == paski_->parentWidget() && e->type() == QEvent::Resize)
        odswiezPaski();
    return QObject::eventFilter(o, e);
}

void PomieszczeniaEkranu::komunikat(const QString& tekst)
{
    // Without a screen widget, messages are dropped.
    if (ekran_)
        ::komunikat(ekran_, tekst);
}

void PomieszczeniaEkranu::pozniej(std::function<void()> f)
{
    // Dialogs and menus run their own loops: never inside a gesture handler of the view.
    QTimer::singleShot(0, this, std::move(f));
}
