/*
 * Builds the plan screen: a top bar, a body area where the page view sits under the loading, error
 * and version-warning overlays, and a pen-mode strip at the bottom, all over a ViewerPageState
 * that holds the plan, its session and its modes. The constructor creates the tools (rooms, notes,
 * measurement, pen, export, rooms exchange and import), registers four of them with the page
 * view's tool list and connects their change signals to odswiez. odswiez rebuilds the mode
 * buttons, overlays and text-selection settings from the state each time. Mode changes go through
 * przelaczTryb, and event filters on the body, the bottom strip and the viewport keep the overlays
 * fitted, turn the pen off and follow the stylus button. On destruction the state finishes closing
 * on its own and deletes itself later.
 */
#include "app/viewer/viewer_page.h"

#include "app/rooms/pomieszczenia_ekran.h"
#include "app/rooms/wymiana_pomieszczen_ekran.h"

#include "app/drawing/import_ekran.h"

#include "app/diag/dziennik_ekran.h"
#include "app/diag/komunikaty.h"
#include "app/export/eksport_ekran.h"
#include "app/help/instrukcja_ekran.h"
#include "app/help/licencje_ekran.h"
#include "app/home/link.h"
#include "app/home/version.h"
#include "app/home/wersja_etykieta.h"
#include "app/model/kody.h"
#include "app/plan/plan_sha.h"
#include "app/viewer/glify.h"
#include "app/viewer/notatki/notatki_ekran.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/pomiary_ekran.h"
#include "app/measure/typy_instalacji_dialog.h"
#include "app/viewer/pisak/pisak_ekran.h"
#include "app/viewer/teksty_ramki.h"
#include "app/viewer/widok_stron_ekran.h"
#include "engine/navigator.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabletEvent>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Builds one menu entry. wartosc is the string the menu hands back to its selection callback, and
// wybierzZMenu, wybierzZMenuPisaka and the exchange menu dispatch on it. Entries are enabled and
// unchecked unless the caller says otherwise.
WpisMenuPlanu wpis(const QString& tytul, const QString& druga, const QString& wartosc, bool wlaczony = true,
                   bool zaznaczony = false)
{
    WpisMenuPlanu w;
    w.tytul = tytul;
    w.drugaLinia = druga;
    w.wartosc = wartosc;
    w.wlaczony = wlaczony;
    w.zaznaczony = zaznaczony;
    return w;
}

// The label is parented to rodzic, which owns it. It shows the glyph as a square pixmap of rozmiar
// pixels, for example 48×48 for the error panel's icon.
QLabel* etykietaGlifu(GlifRamki g, QColor kolor, int rozmiar, QWidget* rodzic)
{
    auto* l = new QLabel(rodzic);
    l->setPixmap(ikonaGlifu(g, kolor, rozmiar).pixmap(rozmiar, rozmiar));
    return l;
}
} // namespace

// The state object is built first from the path and the lock, because every tool created below
// takes a reference to it. Its constructor is given no parent widget, so the destructor can hand
// its deletion to the state's own closing.
ViewerPage::ViewerPage(const QString& pdfPath, std::unique_ptr<BlokadaPlanu> blokada, UslugiPlanu uslugi,
                       QWidget* parent)
    : QWidget(parent), stan_(new ViewerPageState(pdfPath, std::move(blokada)))
{
    setObjectName(QStringLiteral("ViewerPage"));
    // The title comes from the cloud relPath when there is one, otherwise from pdfPath; fileName
    // keeps the last component, so "budowa/plan A.pdf" shows as "plan A.pdf". The error panel
    // below still names the file from pdfPath.
    QString nazwa = pdfPath;
    if (uslugi.chmura) {
        folderChmury_ = uslugi.chmura->drzewo;
        if (!uslugi.chmura->relPath.isEmpty())
            nazwa = uslugi.chmura->relPath;
    }
    // The writers are moved into the session, so the entries left in uslugi.pisarze must not be
    // used afterwards.
    for (auto& pisarz : uslugi.pisarze)
        stan_->sesja().dolaczPisarza(std::move(pisarz));
    const QString tytul = QFileInfo(nazwa).fileName();
    // The top bar comes first, then the body with stretch factor 1, so the body takes all spare
    // height; the bottom strip is appended last and sits under it.
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    pasek_ = new PasekPlanu(tytul, this);
    l->addWidget(pasek_);

    cialo_ = new QWidget(this);
    // The body has no layout of its own. Its children are placed by hand in dopasujNakladki, and
    // this filter triggers that on every resize.
    cialo_->installEventFilter(this);
    l->addWidget(cialo_, 1);
    widok_ = new WidokStron(cialo_);
    widok_->setObjectName(QStringLiteral("widokStron"));
    // Focusing the page passes focus to the page view, so keyboard input reaches the plan.
    setFocusProxy(widok_);

    // Loading indicator and the error panel cover the page area while they apply.
    wczytywanie_ = new QWidget(cialo_);
    {
        auto* v = new QVBoxLayout(wczytywanie_);
        v->addStretch();
        auto* pasekPostepu = new QProgressBar(wczytywanie_);
        // A range of 0 to 0 makes the bar an endless busy indicator instead of a percentage.
        pasekPostepu->setRange(0, 0);
        pasekPostepu->setMaximumWidth(240);
        v->addWidget(pasekPostepu, 0, Qt::AlignHCenter);
        v->addWidget(new QLabel(QStringLiteral("Wczytywanie planu…"), wczytywanie_), 0, Qt::AlignHCenter);
        v->addStretch();
    }
    panelBledu_ = new QWidget(cialo_);
    panelBledu_->setObjectName(QStringLiteral("panelBledu"));
    // The panel fills its own background, so it hides the page view under it while it is shown.
    panelBledu_->setAutoFillBackground(true);
    {
        auto* v = new QVBoxLayout(panelBledu_);
        v->addStretch();
        v->addWidget(etykietaGlifu(GlifRamki::Blad, QColor(0xC6, 0x28, 0x28), 48, panelBledu_), 0, Qt::AlignHCenter);
        v->addWidget(new QLabel(QStringLiteral("Nie udało się wczytać planu"), panelBledu_), 0, Qt::AlignHCenter);
        v->addWidget(new QLabel(QFileInfo(pdfPath).fileName(), panelBledu_), 0, Qt::AlignHCenter);
        powodBledu_ = new QLabel(panelBledu_);
        powodBledu_->setObjectName(QStringLiteral("powodBledu"));
        powodBledu_->setWordWrap(true);
        powodBledu_->setAlignment(Qt::AlignCenter);
        powodBledu_->setMaximumWidth(560);
        v->addWidget(powodBledu_, 0, Qt::AlignHCenter);
        probaBledu_ = new QLabel(panelBledu_);
        probaBledu_->setObjectName(QStringLiteral("probaWczytania"));
        probaBledu_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
        v->addWidget(probaBledu_, 0, Qt::AlignHCenter);
        auto* ponow = new QPushButton(QStringLiteral("Wczytaj ponownie"), panelBledu_);
        ponow->setObjectName(QStringLiteral("wczytajPonownie"));
        // ponawianie_ makes odswiez treat the screen as loading rather than failed. After
        // kPokazPonowieniaMs (600 ms) the timer clears the flag and refreshes, and the QPointer
        // stops the callback from touching a page that has already been destroyed.
        connect(ponow, &QPushButton::clicked, this, [this] {
            // The loading indicator stays a moment even when the file fails again at once, so
            // the retry is seen to happen.
            ponawianie_ = true;
            QTimer::singleShot(kPokazPonowieniaMs, this, [self = QPointer<ViewerPage>(this)] {
                if (!self)
                    return;
                self->ponawianie_ = false;
                self->odswiez();
            });
            // retryLoad runs after the flag and the timer are set. If it fails at once and the
            // state asks for a refresh, odswiez still sees ponawianie_ and keeps the error panel
            // hidden until the timer fires.
            stan_->retryLoad();
        });
        v->addWidget(ponow, 0, Qt::AlignHCenter);
        v->addStretch();
    }
    panelBledu_->hide();

    // The version warning is shown and hidden only by odswiez, from
    // stan_->pokazOstrzezenieWersji(). Its two buttons only call the state: one accepts the
    // current file version, the other hides the warning.
    ostrzezenie_ = new QFrame(cialo_);
    ostrzezenie_->setObjectName(QStringLiteral("ostrzezenieWersji"));
    ostrzezenie_->setStyleSheet(QStringLiteral("#ostrzezenieWersji { background: #FFF8E1; border-radius: 8px; }"));
    {
        auto* h = new QHBoxLayout(ostrzezenie_);
        h->addWidget(etykietaGlifu(GlifRamki::Ostrzezenie, QColor(0xE6, 0x51, 0x00), 24, ostrzezenie_));
        auto* v = new QVBoxLayout;
        auto* t = new QLabel(QStringLiteral("Inna wersja pliku PDF niż ta, na której zrobiono notatki — pozycje mogą być przesunięte."),
                             ostrzezenie_);
        t->setWordWrap(true);
        v->addWidget(t);
        sumyOstrzezenia_ = new QLabel(ostrzezenie_);
        v->addWidget(sumyOstrzezenia_);
        h->addLayout(v, 1);
        auto* przyjmij = new QPushButton(QStringLiteral("Przyjmij"), ostrzezenie_);
        przyjmij->setObjectName(QStringLiteral("przyjmijWersje"));
        connect(przyjmij, &QPushButton::clicked, this, [this] { stan_->planWersjaPrzyjmij(); });
        h->addWidget(przyjmij);
        auto* ukryj = new QToolButton(ostrzezenie_);
        ukryj->setObjectName(QStringLiteral("ukryjOstrzezenie"));
        ukryj->setIcon(ikonaGlifu(GlifRamki::Zamknij, QColor(0x42, 0x42, 0x42)));
        ukryj->setToolTip(QStringLiteral("Ukryj ostrzeżenie"));
        connect(ukryj, &QToolButton::clicked, this, [this] { stan_->ukryjOstrzezenieWersji(); });
        h->addWidget(ukryj);
    }
    ostrzezenie_->hide();
    // The version label lives in the body like the overlays, and dopasujNakladki raises it above
    // all of them.
    wersja_ = new WersjaEtykieta(cialo_, WersjaEtykieta::Styl::EkranPlanu, wersjaProgramu());

    // The strip is visible exactly while the pen is on (set in odswiez). The close glyph on it is
    // only a picture: the event filter turns a release anywhere on the strip into the pen-off
    // switch.
    dolnyPasek_ = new QFrame(this);
    dolnyPasek_->setObjectName(QStringLiteral("dolnyPasekPisaka"));
    dolnyPasek_->setStyleSheet(QStringLiteral("#dolnyPasekPisaka { background: #FFF3E0; }"));
    {
        auto* h = new QHBoxLayout(dolnyPasek_);
        h->addWidget(etykietaGlifu(GlifRamki::Edycja, QColor(0xB7, 0x1C, 0x1C), 20, dolnyPasek_));
        auto* t = new QLabel(QStringLiteral("Tryb pisaka WŁĄCZONY - plansza nie przesuwa się. Dotknij tutaj, aby wyłączyć i wrócić do przesuwania."),
                             dolnyPasek_);
        t->setWordWrap(true);
        h->addWidget(t, 1);
        h->addWidget(etykietaGlifu(GlifRamki::Zamknij, QColor(0x42, 0x42, 0x42), 20, dolnyPasek_));
    }
    dolnyPasek_->installEventFilter(this);
    dolnyPasek_->hide();
    l->addWidget(dolnyPasek_);

    // Top bar actions.
    PasekPlanu* p = pasek_;
    // Going back does nothing if the page is not inside a Navigator.
    connect(p->wstecz, &QToolButton::clicked, this, [this] {
        if (auto* nav = engine::Navigator::of(this))
            nav->pop();
    });
    // Each mode button passes its own key to tapGuard, so a repeated tap on one button can be
    // refused without blocking the others.
    connect(p->notatki, &QToolButton::clicked, this, [this] {
        if (stan_->tapGuard.allow(QStringLiteral("note")))
            przelaczTryb(static_cast<int>(Przelaczenie::Notatki));
    });
    connect(p->zaznaczanie, &QToolButton::clicked, this, [this] {
        if (stan_->tapGuard.allow(QStringLiteral("sel")))
            przelaczTryb(static_cast<int>(Przelaczenie::Zaznaczanie));
    });
    connect(p->pisak, &QToolButton::clicked, this, [this] {
        if (stan_->tapGuard.allow(QStringLiteral("ink")))
            przelaczTryb(static_cast<int>(Przelaczenie::Pisak));
    });
    // A long press opens the pen menu at the global point where the press happened. The menu
    // callback holds a QPointer because the menu can outlive the page.
    connect(p->pisak, &PrzyciskPaska::dlugieNacisniecie, this, [this](QPoint g) {
        zbudujMenuPlanu(this, wpisyMenuPisaka(), [self = QPointer<ViewerPage>(this)](const QString& w) {
            if (self)
                self->wybierzZMenuPisaka(w);
        })->popup(g);
    });
    connect(p->pomieszczenia, &QToolButton::clicked, this, [this] {
        if (stan_->tapGuard.allow(QStringLiteral("pomieszczenie")))
            przelaczTryb(static_cast<int>(Przelaczenie::Pomieszczenia));
    });
    // The entries are built anew on each click, so counts, checks and enabled states match the
    // state at that moment. The menu opens under the button's bottom-left corner.
    connect(p->menu, &QToolButton::clicked, this, [this] {
        zbudujMenuPlanu(this, wpisyMenu(), [self = QPointer<ViewerPage>(this)](const QString& w) {
            if (self)
                self->wybierzZMenu(w);
        }, liniaWersji(wersjaProgramu()))->popup(pasek_->menu->mapToGlobal(QPoint(0, pasek_->menu->height())));
    });
    // Rooms exchange: the take-over is one undoable edit of the plan.
    WymianaPomieszczen::Plan planWymiany;
    // The exchange reads the plan through these callbacks when it needs it: no document while no
    // plan is open, and 0 pages while the view is not ready.
    planWymiany.dokument = [this]() -> const PlanDokument* { return stan_->plan() ? &stan_->plan()->dane : nullptr; };
    planWymiany.pdfPath = [this] { return stan_->pdfPath(); };
    planWymiany.liczbaStron = [this] { return widok_->gotowy() ? widok_->liczbaStron() : 0; };
    // A change set from the exchange goes through the session as a single zastapWiele edit, so one
    // undo removes all of it.
    planWymiany.dopisz = [this](ZestawZmian z) { stan_->sesja().wykonaj(zastapWiele(std::move(z))); };
    wymiana_ = new WymianaPomieszczen(this, stan_->tapGuard, std::move(planWymiany), this);
    // Rooms from the drawing's layers: what the user imports is one undoable edit as well.
    kelvaro::drawing::KontekstImportu ki;
    ki.pdfPath = stan_->pdfPath();
    ki.pomieszczenia = [this] { return stan_->plan() ? stan_->plan()->dane.pomieszczenia : QList<Pomieszczenie>{}; };
    ki.licznik = [this] { return stan_->plan() ? stan_->plan()->dane.licznikPomieszczen : int64_t{0}; };
    ki.skala = [this] { return stan_->plan() ? stan_->plan()->dane.skalaPtNaMetr : std::nullopt; };
    // Imported rooms replace as one edit. The scale is set only when the import brings one and it
    // differs from the plan's: a plan at 2.5 and an import at 2.5 leaves z.skala empty, while an
    // import at 3.0 sets it. With no plan open, any given scale is set.
    ki.dodaj = [this](std::vector<Pomieszczenie> nowe, std::optional<double> skala) {
        ZestawZmian z;
        z.opis = QStringLiteral("import pomieszczeń");
        z.pomieszczenia = QList<Pomieszczenie>(nowe.begin(), nowe.end());
        if (skala && (!stan_->plan() || stan_->plan()->dane.skalaPtNaMetr != skala))
            z.skala = skala;
        stan_->sesja().wykonaj(zastapWiele(std::move(z)));
    };
    // The dialog starts in the folder of the open PDF. Cancelling returns an empty name, which
    // becomes nullopt.
    ki.wybierzPlik = [this](QWidget* rodzic) -> std::optional<QString> {
        const QString f = QFileDialog::getOpenFileName(rodzic, kelvaro::drawing::ImportPomieszczenEkran::tytulWyboruPliku(),
                                                       QFileInfo(stan_->pdfPath()).absolutePath(),
                                                       QStringLiteral("PDF (*.pdf *.PDF)"));
        return f.isEmpty() ? std::nullopt : std::optional<QString>(f);
    };
    ki.komunikat = [this](const QString& t) { komunikat(this, t); };
    importPomieszczen_ = new kelvaro::drawing::ImportPomieszczenEkran(this, std::move(ki));
    // The exchange menu's three values go to the import tool or the exchange; any other value is
    // ignored.
    connect(p->wymiana, &QToolButton::clicked, this, [this] {
        zbudujMenuPlanu(this, wpisyWymiany(), [self = QPointer<ViewerPage>(this)](const QString& w) {
            if (!self)
                return;
            if (w == QLatin1String("pom_pdf"))
                self->importPomieszczen_->pomieszczenieImport();
            else if (w == QLatin1String("pom_json_wczytaj"))
                self->wymiana_->pomieszczeniaImport();
            else if (w == QLatin1String("pom_json_zapisz"))
                self->wymiana_->pomieszczeniaEksport();
        })->popup(pasek_->wymiana->mapToGlobal(QPoint(0, pasek_->wymiana->height())));
    });
    // Rooms: a tool of the page view with its bars over the top of the page and its panel.
    pomieszczenia_ = new PomieszczeniaEkranu(this, *stan_, *widok_, this);
    // The rooms tool does not call the other tools directly. Its mode switches and its JSON and
    // PDF actions come back through these callbacks into the page.
    pomieszczenia_->przelacz = [this](Przelaczenie t) { przelaczTryb(static_cast<int>(t)); };
    pomieszczenia_->wczytajJson = [this] { wymiana_->pomieszczeniaImport(); };
    pomieszczenia_->zapiszJson = [this] { wymiana_->pomieszczeniaEksport(); };
    pomieszczenia_->importPdf = [this] { importPomieszczen_->pomieszczenieImport(); };
    // Each tool registered with the page view's tool list is told of mode switches by przelaczTryb
    // and offered Esc through anuluj.
    widok_->narzedzia().dodaj(pomieszczenia_);
    connect(pomieszczenia_, &PomieszczeniaEkranu::zmieniono, this, &ViewerPage::odswiez);
    // The installation-type filter: hidden types leave the plan, the list and the export.
    connect(p->filtr, &QToolButton::clicked, this, [this] {
        const OtwartyPlan* plan = stan_->plan();
        if (!plan)
            return;
        QPointer<ViewerPage> ja(this);
        typyInstalacjiOkno(this, plan->dane.notes, stan_->preferencje().typyOff, [ja](const QSet<QString>& ukryte) {
            if (!ja)
                return;
            ja->stan_->ustawTypyOff(ukryte);
            ja->widok_->viewport()->update();
        });
    });
    // folderChmury_ has been filled from uslugi at the top of the constructor, before the export
    // screen receives it here.
    eksport_ = new EksportEkranu(this, *stan_, *pasek_, folderChmury_);

    // Page view ↔ lifecycle.
    stan_->ustawRenderer(widok_);
    // These connections exist before stan_->otworz() runs below, so the view's first load result
    // or load error reaches the state.
    connect(widok_, &WidokStron::wczytano, stan_, &ViewerPageState::poWczytaniu);
    connect(widok_, &WidokStron::bladWczytania, stan_, [this](const QString& b) { stan_->poBledzieWczytania(b); });
    connect(widok_, &WidokStron::linkAktywowany, stan_, &ViewerPageState::otworzLinkPlanu);
    // Notes: a tool of the page view (marks, pins from long presses and middle clicks).
    notatki_ = new NotatkiEkranu(this, *stan_, *widok_, this);
    // The editor services are moved out of uslugi and are only used if present.
    if (uslugi.edytor)
        notatki_->ustawUslugi(std::move(*uslugi.edytor));
    widok_->narzedzia().dodaj(notatki_);
    connect(widok_, &WidokStron::puszczenie, notatki_, &NotatkiEkranu::poPuszczeniu);
    // Notes from a text selection: "Notatka" in its menu, or the release timer of the two modes.
    ZaznaczanieTekstu* zaznaczanie = &widok_->zaznaczanie();
    // The signal's order (page, point, text) is rearranged into the notes tool's order (text,
    // page, point).
    connect(zaznaczanie, &ZaznaczanieTekstu::notatkaZZaznaczenia, notatki_,
            [this](int s, QPointF punkt, const QString& tekst) { notatki_->notatkaZZaznaczenia(tekst, s, punkt); });
    // There are three outcomes. A selection still in progress is asked to hand itself to a note
    // later, and nullopt is returned now. No selection gives nullopt. Otherwise the trimmed text,
    // its page and the note point are returned and the selection is cleared, so the same text
    // cannot make a second note.
    notatki_->pobierzZaznaczenie = [zaznaczanie]() -> std::optional<NotatkiEkranu::Zaznaczenie> {
        // A selection still being answered comes through notatkaZZaznaczenia with its answer.
        if (zaznaczanie->trwa()) {
            zaznaczanie->doNotatki();
            return std::nullopt;
        }
        const auto z = zaznaczanie->zaznaczenie();
        if (!z)
            return std::nullopt;
        NotatkiEkranu::Zaznaczenie w{z->tekst.trimmed(), z->strona, zaznaczanie->punktNotatki(*z)};
        zaznaczanie->wyczysc();
        return w;
    };
    connect(notatki_, &NotatkiEkranu::zmieniono, this, &ViewerPage::odswiez);
    // Light measurement: the bar (or the USB-off button), points by tap, the light grid.
    pomiary_ = new PomiaryEkranu(this, *stan_, this);
    pomiary_->przelaczTryb = [this](Przelaczenie t) { przelaczTryb(static_cast<int>(t)); };
    if (uslugi.miernik)
        pomiary_->ustawKanaly(*uslugi.miernik);
    widok_->narzedzia().dodaj(pomiary_);
    // Saving a note refreshes the measurement bar, whose content depends on the notes.
    notatki_->poZapisieNotatki = [this] { pomiary_->odswiezPasek(); };
    // The measurement bar is placed once here. ulozPasekPomiarow returns early while pomiary_ is
    // null, so this call has to come after the tool is created.
    ulozPasekPomiarow();
    // The pen: ink strokes and measured lines.
    pisak_ = new PisakEkranu(this, cialo_, *stan_, *widok_, this);
    pisak_->przelacz = [this](Przelaczenie pp) { przelaczTryb(static_cast<int>(pp)); };
    widok_->narzedzia().dodaj(pisak_);
    connect(pisak_, &PisakEkranu::zmieniono, this, &ViewerPage::odswiez);
    // The rooms panel's light-grid row is the measurement tool's; its "Skaluj" is the pen's scale
    // from two points, picked in the rooms mode.
    pomieszczenia_->uzupelnijPanel = [this](ZrodloPanelu& z) {
        pomiary_->dolaczDoPanelu(z);
        z.skaluj = [self = QPointer<ViewerPage>(this)] {
            if (!self)
                return;
            self->pomieszczenia_->anuluj();
            self->pisak_->skalaStart();
        };
        z.skalaTekst = [this] { return skalaTekst(stan_->plan() ? stan_->plan()->dane.skalaPtNaMetr : std::nullopt); };
    };
    // The top bar's finish button closes the polyline under construction; odswiez shows it only
    // while one is being built.
    connect(p->zakonczLamana, &QToolButton::clicked, this, [this] {
        if (stan_->tapGuard.allow(QStringLiteral("zakoncz")))
            pisak_->punktowoZakoncz();
    });
    // Without a supplied opener the file goes to the system's default application. On failure the
    // reason is written through powod, so callers must pass a non-null pointer.
    stan_->otworzPlik = uslugi.otworzPlik ? std::move(uslugi.otworzPlik) : [](const QString& plik, QString* powod) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(plik)))
            return true;
        *powod = QStringLiteral("system nie otworzył pliku");
        return false;
    };
    connect(stan_, &ViewerPageState::komunikat, this, [this](const QString& t) { komunikat(this, t); });
    // Any state change re-derives the whole screen through odswiez.
    connect(stan_, &ViewerPageState::zmiana, this, &ViewerPage::odswiez);
    // Undo and redo of the plan's edits since the screen opened; each tool's own undo is one of them.
    auto* cofnij = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    // With WidgetWithChildrenShortcut the keys act only while focus is on this page or its
    // children, so other screens are not affected.
    cofnij->setContext(Qt::WidgetWithChildrenShortcut);
    connect(cofnij, &QShortcut::activated, stan_, &ViewerPageState::cofnij);
    auto* ponow = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    ponow->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ponow, &QShortcut::activated, stan_, &ViewerPageState::ponow);
    // A plan edit, undo or redo changes what is drawn, so the viewport is repainted as well as the
    // bars refreshed.
    connect(stan_, &ViewerPageState::planZmieniony, this, [this] {
        widok_->viewport()->update();
        odswiez();
    });
    // The viewport filter sees tablet events before the view handles them. WA_TabletTracking also
    // delivers TabletMove while the stylus hovers, so a barrel-button change is seen without
    // touching the screen.
    widok_->viewport()->installEventFilter(this);
    widok_->viewport()->setAttribute(Qt::WA_TabletTracking);

    // Opening comes after every tool and connection is in place.
    stan_->otworz();
    // Uploads follow the saves made from here on; the opening's own save stays local.
    if (uslugi.chmura)
        stan_->ustawChmure(uslugi.chmura->klient, uslugi.chmura->drzewo, uslugi.chmura->relPath);
    // The first refresh shows the loading indicator or the result of the opening, and sets the
    // initial button and overlay states.
    odswiez();
}

// The filters are removed first, so events from children torn down with the page no longer reach
// it. Detaching the renderer keeps the state away from the view being destroyed.
ViewerPage::~ViewerPage()
{
    cialo_->removeEventFilter(this);
    dolnyPasek_->removeEventFilter(this);
    widok_->viewport()->removeEventFilter(this);
    stan_->ustawRenderer(nullptr);
    // The state finishes its closing writes on its own and releases the lock at the end.
    ViewerPageState* s = stan_;
    // The callback captures the state pointer, not this, because it can run after the page is
    // gone; only then is the state deleted, and the lock goes with it.
    s->zamknij([s] { s->deleteLater(); });
}

// Counts are 0 while no plan is open. "Usuń wszystkie rysunki" is disabled while the cloud export
// is busy. The colour entry also carries a swatch of the pen's colour. Each value here has a
// branch in wybierzZMenu.
QVector<WpisMenuPlanu> ViewerPage::wpisyMenu() const
{
    const OtwartyPlan* plan = stan_->plan();
    const int pomieszczen = plan ? static_cast<int>(plan->dane.pomieszczenia.size()) : 0;
    const int rysunkow = plan ? static_cast<int>(plan->dane.strokes.size()) : 0;
    const int notatek = plan ? static_cast<int>(plan->dane.notes.size()) : 0;
    const bool gumka = stan_->tryby.gumka;
    const Pisak& pis = pisak_->pisak();
    WpisMenuPlanu kolor = wpis(QStringLiteral("Kolor pisaka"), inkColorName(pis.kolor()), QStringLiteral("color"));
    kolor.probka = kolorArgb(pis.kolor());
    return {
        wpis(QStringLiteral("Grubość pisaka"), gruboscEtykieta(pis.grubosc()), QStringLiteral("width")),
        kolor,
        wpis(QStringLiteral("Cofnij ostatnią kreskę"), {}, QStringLiteral("undo")),
        wpis(QStringLiteral("Gumka"), drugaLiniaGumki(gumka), QStringLiteral("erase"), true, gumka),
        wpis(QStringLiteral("Usuń wszystkie rysunki"), QStringLiteral("bieżąca strona lub cały plan"), QStringLiteral("clear"),
             !eksport_->zajety(EksportEkranu::Akcja::chmura)),
        wpis(QStringLiteral("Pomieszczenia"), drugaLiniaPomieszczen(pomieszczen), QStringLiteral("pomieszczenia")),
        wpis(QStringLiteral("Rysunki pisakiem"), drugaLiniaRysunkow(rysunkow), QStringLiteral("kreski")),
        wpis(QStringLiteral("Notatki"), drugaLiniaNotatek(notatek), QStringLiteral("attach")),
        wpis(QStringLiteral("Obróć stronę o 90°"), QStringLiteral("ta strona, w prawo - zapis w pliku PDF"), QStringLiteral("rot1")),
        wpis(QStringLiteral("Obróć wszystkie strony o 90°"), QStringLiteral("cały dokument - zapis w pliku PDF"), QStringLiteral("rotall")),
        wpis(QStringLiteral("Licencje"), QStringLiteral("prawa autorskie i biblioteki"), QStringLiteral("lic")),
        wpis(QStringLiteral("Dziennik"), QStringLiteral("co robił program — do zgłoszenia błędu"), QStringLiteral("log")),
        wpis(QStringLiteral("Co robi program"), QStringLiteral("instrukcja obsługi (plik instrukcja.md)"), QStringLiteral("help")),
        wpis(QStringLiteral("Strona producenta"), stronaProducenta() + QStringLiteral(" - otwórz w przeglądarce"), QStringLiteral("link")),
    };
}

QVector<WpisMenuPlanu> ViewerPage::wpisyWymiany() const
{
    return {
        wpis(QStringLiteral("Import obrysów z PDF-a"), QStringLiteral("wybór warstwy obrysu i warstwy opisu"),
             QStringLiteral("pom_pdf")),
        wpis(QStringLiteral("Wczytaj pomieszczenia (JSON)"), QStringLiteral("dopisuje obrysy zapisane wcześniej"),
             QStringLiteral("pom_json_wczytaj")),
        wpis(QStringLiteral("Zapisz pomieszczenia (JSON)"), QStringLiteral("obrysy, oznaczenia, kolory, skala"),
             QStringLiteral("pom_json_zapisz")),
    };
}

// The checked entry follows tryby.punktowo. "Zakończ łamaną" is added only from 2 vertices up:
// with 1 vertex the menu has two entries, and with 3 a third one reads "domyka rysunek z 3
// punktów".
QVector<WpisMenuPlanu> ViewerPage::wpisyMenuPisaka() const
{
    const bool p = stan_->tryby.punktowo;
    WpisMenuPlanu odr = wpis(QStringLiteral("Odręczny"), QStringLiteral("ślad ręki — domyślny"), QStringLiteral("odreczny"), true, !p);
    WpisMenuPlanu pkt = wpis(QStringLiteral("Punktowo"), QStringLiteral("dotknięcia stawiają wierzchołki łamanej"),
                             QStringLiteral("punktowo"), true, p);
    pkt.glif = GlifRamki::OlowekKropka;
    const int n = pisak_->pisak().wierzcholkiLamanej();
    if (n < 2)
        return {odr, pkt};
    return {odr, pkt,
            wpis(QStringLiteral("Zakończ łamaną"), QStringLiteral("domyka rysunek z ") + QString::number(n) + QStringLiteral(" punktów"),
                 QStringLiteral("zakoncz"))};
}

// The value is compared with each known string; an unknown value does nothing. Rotating one page
// uses the current page, or page 0 while the view is not ready; nullopt asks the state to rotate
// every page. The log, help and licence screens are pushed as new pages and only when a Navigator
// is found.
void ViewerPage::wybierzZMenu(const QString& w)
{
    if (w == QLatin1String("width")) {
        pisak_->pickInkWidth();
    } else if (w == QLatin1String("color")) {
        pisak_->pickInkColor();
    } else if (w == QLatin1String("undo")) {
        pisak_->inkUndo();
    } else if (w == QLatin1String("clear")) {
        pisak_->confirmClearStrokes();
    } else if (w == QLatin1String("kreski")) {
        pisak_->showKreski();
    } else if (w == QLatin1String("erase")) {
        przelaczTryb(static_cast<int>(Przelaczenie::Gumka));
    } else if (w == QLatin1String("rot1")) {
        const int s = widok_->gotowy() ? widok_->biezacaStrona() : 0;
        stan_->obrocPdf(s);
    } else if (w == QLatin1String("rotall")) {
        stan_->obrocPdf(std::nullopt);
    } else if (w == QLatin1String("pomieszczenia")) {
        pomieszczenia_->pokazPanel();
    } else if (w == QLatin1String("attach")) {
        notatki_->showNotes();
    } else if (w == QLatin1String("link")) {
        const QString adres = stronaProducenta();
        if (!otworzStrone(adres))
            komunikat(this, QStringLiteral("Nie udało się otworzyć przeglądarki - wpisz adres: ") + adres);
    } else if (w == QLatin1String("log")) {
        if (auto* nav = engine::Navigator::of(this))
            nav->push(new DziennikPage);
    } else if (w == QLatin1String("help")) {
        if (auto* nav = engine::Navigator::of(this))
            nav->push(new EkranInstrukcji);
    } else if (w == QLatin1String("lic")) {
        if (auto* nav = engine::Navigator::of(this))
            nav->push(new LicencjePage);
    }
}

// Both drawing styles go through the same InkTryb switch, and punktowo is true only for
// "punktowo".
void ViewerPage::wybierzZMenuPisaka(const QString& w)
{
    if (w == QLatin1String("odreczny") || w == QLatin1String("punktowo"))
        przelaczTryb(static_cast<int>(Przelaczenie::InkTryb), w == QLatin1String("punktowo"));
    else if (w == QLatin1String("zakoncz"))
        pisak_->punktowoZakoncz();
}

// The switch is taken as an int and cast back to Przelaczenie. przelacz works on stan_->tryby and
// returns its effects. The tools hear of them before the preferences are saved, a message is shown
// only if one came back, and the screen is then refreshed.
void ViewerPage::przelaczTryb(int przelaczenie, bool punktowo)
{
    const SkutkiPrzelaczenia s = przelacz(stan_->tryby, static_cast<Przelaczenie>(przelaczenie), punktowo);
    widok_->narzedzia().przelaczono(s, stan_->tryby);
    stan_->zapiszPreferencje(s);
    if (!s.komunikat.isEmpty())
        komunikat(this, s.komunikat);
    odswiez();
}

// The screen is rebuilt from the state alone and can be called any number of times. The pen icon
// shows the point style whenever punktowo is set, otherwise a full or empty pen. With no pen tool
// the vertex count is 0 and the finish button stays hidden.
void ViewerPage::odswiez()
{
    const TrybyWidoku& t = stan_->tryby;
    PasekPlanu* p = pasek_;
    const QColor szary(0x42, 0x42, 0x42);
    p->notatki->ustawWlaczony(t.trybNotatek);
    p->notatki->setIcon(ikonaGlifu(t.trybNotatek ? GlifRamki::NotatkaPelna : GlifRamki::Notatka,
                                   t.trybNotatek ? QColor(0xF5, 0x7F, 0x17) : szary));
    p->notatki->setToolTip(podpowiedzNotatek(t.trybNotatek));
    const QStringList ukryte(stan_->preferencje().typyOff.cbegin(), stan_->preferencje().typyOff.cend());
    p->filtr->ustawWlaczony(!ukryte.isEmpty());
    p->filtr->setIcon(ikonaGlifu(ukryte.isEmpty() ? GlifRamki::Lejek : GlifRamki::LejekPelny, QColor(0x1B, 0x5E, 0x20)));
    p->filtr->setToolTip(podpowiedzFiltra(ukryte, odmianaNotatek(notatki_->ukryteNotatki())));
    p->zaznaczanie->ustawWlaczony(t.trybZaznaczania);
    p->zaznaczanie->setIcon(ikonaGlifu(GlifRamki::Zaznaczanie, t.trybZaznaczania ? QColor(0x01, 0x57, 0x9B) : szary));
    p->zaznaczanie->setToolTip(podpowiedzZaznaczania(t.trybZaznaczania));
    p->pisak->ustawWlaczony(t.pisak);
    p->pisak->setIcon(ikonaGlifu(t.punktowo ? GlifRamki::OlowekKropka : (t.pisak ? GlifRamki::PioroPelne : GlifRamki::Pioro),
                                 QColor(0xB7, 0x1C, 0x1C)));
    p->pisak->setToolTip(podpowiedzPisaka(t.pisak, t.punktowo));
    const int wierzcholki = pisak_ ? pisak_->pisak().wierzcholkiLamanej() : 0;
    const bool zakoncz = t.pisak && t.punktowo && pisak_ && pisak_->pisak().lamanaWBudowie();
    p->zakonczLamana->setVisible(zakoncz);
    if (zakoncz)
        p->zakonczLamana->setToolTip(QStringLiteral("Zakończ łamaną (") + QString::number(wierzcholki) +
                                     QStringLiteral(" pkt) — domyka rysunek"));
    p->pomieszczenia->ustawWlaczony(t.trybPomieszczen);
    p->pomieszczenia->setIcon(ikonaGlifu(GlifRamki::Lamana, t.trybPomieszczen ? QColor(0x0D, 0x47, 0xA1) : szary));
    p->pomieszczenia->setToolTip(podpowiedzPomieszczen(t.trybPomieszczen));
    // Pen mode shows the bottom strip and stops the view from panning, so strokes are not read as
    // drags.
    dolnyPasek_->setVisible(t.pisak);
    widok_->ustawPrzesuwanie(!t.pisak);
    // In the notes mode a long press is a pin even on text; drawing modes own the pointer.
    UstawieniaZaznaczania uz;
    // In selection mode with no other mode on, for example, a long press selects, dragging
    // selects, and the automatic menu is off. In pen mode a long press does not select.
    uz.dlugimNacisnieciem = !t.trybNotatek && !t.pisak && !t.trybPomieszczen;
    uz.przeciagnieciem = t.trybZaznaczania;
    uz.menuSamoczynne = !t.trybNotatek && !t.trybZaznaczania;
    widok_->zaznaczanie().ustaw(uz);

    // The error panel is hidden during the retry window. The attempt line appears only from the
    // second attempt, as "Próba 3 — " followed by the current time as HH:mm:ss.
    const bool blad = stan_->nieudany() && !ponawianie_;
    if (blad) {
        powodBledu_->setText(stan_->powodBledu());
        const int proba = stan_->probaWczytania();
        probaBledu_->setText(proba > 1 ? QStringLiteral("Próba %1 — %2").arg(proba).arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")))
                                       : QString());
        probaBledu_->setVisible(proba > 1);
    }
    panelBledu_->setVisible(blad);
    // Loading shows whenever there is no error to show and the plan is not loaded, which includes
    // the retry window.
    wczytywanie_->setVisible(!blad && !stan_->wczytany());
    const bool ostrz = stan_->pokazOstrzezenieWersji();
    if (ostrz)
        sumyOstrzezenia_->setText(QStringLiteral("zapisane: ") + krotkaSuma(stan_->sumaZapisana()) +
                                  QStringLiteral(" · teraz: ") + krotkaSuma(stan_->sumaPliku()));
    ostrzezenie_->setVisible(ostrz);
    dopasujNakladki();
}

// A window at least 900 wide puts the measurement bar into the top bar right after the title;
// anything narrower puts it into the screen layout right under the top bar, fixed at 54 high. If
// the bar is already where it should be, nothing changes, so repeated resizes are cheap.
void ViewerPage::ulozPasekPomiarow()
{
    // On a wide window the measurement bar is the first of the top bar's actions, else a strip
    // under the bar.
    auto* wPasku = qobject_cast<QBoxLayout*>(pasek_->layout());
    auto* ekran = qobject_cast<QBoxLayout*>(layout());
    if (!wPasku || !ekran || !pomiary_)
        return;
    PasekPomiarow* b = pomiary_->pasek();
    const bool szeroko = width() >= 900;
    QBoxLayout* cel = szeroko ? wPasku : ekran;
    if (cel->indexOf(b) >= 0)
        return;
    // The bar is taken out of its old layout before being reparented and inserted, so it is never
    // in both layouts.
    if (QBoxLayout* byl = szeroko ? ekran : wPasku; byl->indexOf(b) >= 0)
        byl->removeWidget(b);
    b->setParent(szeroko ? static_cast<QWidget*>(pasek_) : this);
    b->setMinimumHeight(szeroko ? 0 : 54);
    b->setMaximumHeight(szeroko ? QWIDGETSIZE_MAX : 54);
    cel->insertWidget(szeroko ? wPasku->indexOf(pasek_->tytul) + 1 : ekran->indexOf(pasek_) + 1, b);
    b->show();
}

// The view and the loading and error overlays fill the body. The warning is at most 640 wide and
// keeps 12 px on each side: a 1000×700 body with a 60-high warning puts it at x 180, y 628, width
// 640, and a 500-wide body gives width 476 at x 12. The error panel is raised above the warning.
void ViewerPage::dopasujNakladki()
{
    ulozPasekPomiarow();
    const QRect r = cialo_->rect();
    widok_->setGeometry(r);
    wczytywanie_->setGeometry(r);
    panelBledu_->setGeometry(r);
    const int szer = std::min(r.width() - 24, 640);
    const int wys = ostrzezenie_->sizeHint().height();
    ostrzezenie_->setGeometry((r.width() - szer) / 2, r.height() - wys - 12, szer, wys);
    ostrzezenie_->raise();
    panelBledu_->raise();
    // The version label stays on top of every overlay of the page area.
    wersja_->raise();
}

// A body resize refits the overlays. A release on the bottom strip is consumed. Tablet events on
// the viewport are only observed: a right or middle button counts as the barrel button, the notes
// tool hears only changes of it, and the event still goes on to the view.
bool ViewerPage::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == cialo_ && ev->type() == QEvent::Resize && widok_)
        dopasujNakladki();
    if (obj == dolnyPasek_ && ev->type() == QEvent::MouseButtonRelease) {
        // Pen off and nothing else: a polyline under construction stays.
        przelaczTryb(static_cast<int>(Przelaczenie::PisakZPaska));
        return true;
    }
    if ((ev->type() == QEvent::TabletPress || ev->type() == QEvent::TabletRelease || ev->type() == QEvent::TabletMove) &&
        widok_ && obj == widok_->viewport()) {
        // The stylus barrel button, seen before the view handles the pointer.
        auto* t = static_cast<QTabletEvent*>(ev);
        const bool wcisniety = t->buttons() & (Qt::RightButton | Qt::MiddleButton);
        if (wcisniety != barrelWcisniety_) {
            barrelWcisniety_ = wcisniety;
            notatki_->przyciskRysika(wcisniety);
        }
    }
    return QWidget::eventFilter(obj, ev);
}

// The state is told the page is visible before focus moves to the view.
void ViewerPage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    stan_->ustawWidoczny(true);
    // The keyboard works on the plan at once, not on the list row the plan was opened from.
    widok_->setFocus(Qt::OtherFocusReason);
}

// Only plain Esc and Alt+Left are handled here; every other key, and these keys with other
// modifiers, go to QWidget. Alt+Left always goes back, while Esc goes back only when no tool had
// anything to cancel.
void ViewerPage::keyPressEvent(QKeyEvent* e)
{
    const bool esc = e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier;
    const bool altLewo = e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier;
    if (!esc && !altLewo) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Esc first drops what a tool is doing (the text selection too); with nothing in
    // progress both keys go back.
    if (esc && widok_->narzedzia().anuluj())
        return;
    if (auto* nav = engine::Navigator::of(this))
        nav->pop();
}

// The state is told the page is hidden, matching showEvent.
void ViewerPage::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    stan_->ustawWidoczny(false);
}
