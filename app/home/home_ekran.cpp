/*
 * Builds the plan-list screen: a title bar with buttons and a menu, over a stacked area that shows
 * either the plan list or a label for an empty list. All state lives in `stan_` (a StanHome); its
 * signals drive pokazTytul, pokazPlany, the progress bar and the update button, so the widgets
 * only mirror that state. Opening a plan runs open, then either a check that the local file exists
 * or otworzZChmury, then lockFor, then otworzRamke, which pushes a ViewerPage that owns the lock.
 * The list is read again once that page's state object is destroyed. The cloud client comes from
 * the given services, else from a SafKanal over the engine, else from an absent provider.
 */
#include "app/home/home_ekran.h"

#include "app/diag/dziennik.h"
#include "app/diag/dziennik_ekran.h"
#include "app/diag/komunikaty.h"
#include "app/help/instrukcja_ekran.h"
#include "app/home/aktualizacja_dialog.h"
#include "app/home/home_dialog.h"
#include "app/viewer/glify.h"
#include "app/plan/saf.h"
#include "app/plan/kopia_chmury.h"
#include "app/reports/pisarz_skoroszytu.h"
#include "app/home/version.h"
#include "app/home/wersja_etykieta.h"
#include "app/viewer/blokada_planu.h"
#include "app/viewer/notatki/notatki_ekran.h"
#include "app/viewer/viewer_page.h"
#include "engine/engine.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStackedLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QKeyEvent>

#include <functional>

namespace {

// Calls `otworz` for Return and Enter pressed on the widget it filters, and keeps the key.
class KlawiszOtwarcia : public QObject {
public:
    // Parented to the filtered object, so the filter is deleted with the list it watches.
    KlawiszOtwarcia(QObject* rodzic, std::function<void()> otworz) : QObject(rodzic), otworz_(std::move(otworz)) {}

protected:
    // Returns true only for a plain Return or Enter, so the list's own key handling never sees
    // that key; every other event goes on to the default handling. For example, Shift+Return still
    // has the Shift bit left after masking, so it passes through untouched.
    bool eventFilter(QObject* obiekt, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            // The keypad bit is masked off because the numeric keypad's Enter carries
            // KeypadModifier and must count as a plain press.
            if ((k == Qt::Key_Return || k == Qt::Key_Enter) && (static_cast<QKeyEvent*>(e)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                otworz_();
                return true;
            }
        }
        return QObject::eventFilter(obiekt, e);
    }

private:
    std::function<void()> otworz_;
};

} // namespace

namespace {

// Item roles of the plan rows: the muted second line, which the delegate paints, and the icon kind
// ("blokada", "chmura" or "pdf"), which pokazPlany sets but the delegate does not read.
constexpr int kRolaDrugaLinia = Qt::UserRole + 1;
constexpr int kRolaIkona = Qt::UserRole + 2;

// One plan row: icon, the name, and a muted second line when there is one.
class WierszPlanu : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes: the style draws background, selection and focus from a copy of the
    // option whose text and icon are cleared, then the icon and text are drawn by hand. The icon
    // sits 12 px in from the left, 28 px square and vertically centred, and the text starts 40 px
    // to its right. With a second line, the title fills the upper half aligned to its bottom and
    // the second line fills the lower half aligned to its top.
    void paint(QPainter* g, const QStyleOptionViewItem& opcja, const QModelIndex& idx) const override
    {
        QStyleOptionViewItem o = opcja;
        initStyleOption(&o, idx);
        const QString druga = idx.data(kRolaDrugaLinia).toString();
        // Without clearing these, the style would draw the name and icon a second time under the
        // hand-drawn ones.
        o.text.clear();
        o.icon = QIcon();
        QStyle* s = o.widget ? o.widget->style() : QApplication::style();
        s->drawControl(QStyle::CE_ItemViewItem, &o, g, o.widget);
        // Inner margins of 12 px on each side and 6 px top and bottom; on a 44 px row this leaves
        // 32 px of height for the 28 px icon.
        const QRect r = o.rect.adjusted(12, 6, -12, -6);
        const QIcon ikona = qvariant_cast<QIcon>(idx.data(Qt::DecorationRole));
        ikona.paint(g, QRect(r.left(), r.center().y() - 14, 28, 28));
        QRect tekst = r.adjusted(40, 0, 0, 0);
        // Pen and font change below; save and restore hand the painter back unchanged for the next
        // row.
        g->save();
        const QFontMetrics fm(o.font);
        g->setPen(o.palette.color(QPalette::Text));
        // Middle elision keeps both the start and the end of a long file name visible.
        const QString tytul = fm.elidedText(idx.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, tekst.width());
        if (druga.isEmpty()) {
            g->drawText(tekst, Qt::AlignVCenter | Qt::AlignLeft, tytul);
        } else {
            g->drawText(tekst.adjusted(0, 0, 0, -tekst.height() / 2), Qt::AlignBottom | Qt::AlignLeft, tytul);
            QFont maly = o.font;
            // The second line uses 85% of the row font, so a 10 pt font gives 8.5 pt.
            maly.setPointSizeF(maly.pointSizeF() * 0.85);
            g->setFont(maly);
            g->setPen(o.palette.color(QPalette::PlaceholderText));
            g->drawText(tekst.adjusted(0, tekst.height() / 2, 0, 0), Qt::AlignTop | Qt::AlignLeft,
                        QFontMetrics(maly).elidedText(druga, Qt::ElideRight, tekst.width()));
        }
        g->restore();
    }

    // The height is two text lines plus 16 px, and never less than 44; a font height of 17 gives
    // 50. It depends only on the font, never on the row, which matches setUniformItemSizes on the
    // list.
    QSize sizeHint(const QStyleOptionViewItem& opcja, const QModelIndex& idx) const override
    {
        const QFontMetrics fm(opcja.font);
        return QSize(QStyledItemDelegate::sizeHint(opcja, idx).width(), std::max(44, fm.height() * 2 + 16));
    }
};

// The plan list's view of the cloud folder client; opening a plan also adopts the cloud copy
// of its notes.
KlientChmury klientZSaf(std::shared_ptr<SafKlient> saf)
{
    // Turns the synchronous SafKlient calls into the callback shape of KlientChmury. listSafPdfs
    // and safFolderInfo call `gotowe` before they return, while the other operations are handed on
    // to the SAF client with their callbacks.
    KlientChmury k;
    k.saf = saf;
    k.listSafPdfs = [saf](const QString& drzewo, std::function<void(std::optional<QList<PlikWChmurze>>, QString)> gotowe) {
        // Each entry of the listing is copied field by field into a PlikWChmurze, and `gotowe`
        // gets the filled list with an empty error text.
        QList<PlikWChmurze> lista;
        for (const SafPdf& p : saf->listSafPdfs(SafFolder{drzewo, drzewo}))
            lista.append(PlikWChmurze{p.ref, p.rel, p.size, p.mtime});
        gotowe(lista, {});
    };
    k.safFolderInfo = [saf](const QString& drzewo, std::function<void(std::optional<SafFolderInfo>)> gotowe) {
        const SafInfo i = saf->safFolderInfo(SafFolder{drzewo, drzewo});
        gotowe(SafFolderInfo{i.pdfow, i.folderow, i.plikow});
    };
    k.openDriveApp = [saf](const QString& drzewo, std::function<void(bool)> gotowe) {
        saf->openDriveApp(drzewo, std::move(gotowe));
    };
    k.recoverSafFolder = [saf](const QString& hint,
                               std::function<void(std::optional<std::pair<QString, QString>>)> gotowe) {
        // Converts the recovered SafFolder into a (ref, nazwa) pair, or passes nullopt on when
        // nothing was recovered.
        saf->recoverSafFolder(hint, [gotowe](std::optional<SafFolder> f) {
            gotowe(f ? std::optional<std::pair<QString, QString>>({f->ref, f->nazwa}) : std::nullopt);
        });
    };
    k.safTreePath = [saf](const QString& drzewo, std::function<void(std::optional<QString>)> gotowe) {
        saf->safTreePath(drzewo, std::move(gotowe));
    };
    k.safMaterialize = [saf](const QString& drzewo, const PlikWChmurze& plik, std::function<void(QString, QString)> gotowe) {
        const SafPdf pdf{plik.uri, plik.relPath, plik.rozmiar, plik.mtime};
        // The relative path is captured by value, because `plik` is a reference that the
        // asynchronous callback may outlive.
        safMaterialize(*saf, drzewo, pdf, [saf, drzewo, rel = plik.relPath, gotowe](std::optional<QString> sciezka, QString blad) {
            // On failure, `gotowe` gets an empty path together with the error text.
            if (!sciezka) {
                gotowe({}, blad);
                return;
            }
            // The cloud copy of the notes is adopted before `gotowe` sees the local path, so the
            // plan opens with those notes already in place.
            adoptCloudNotes(*saf, drzewo, rel, *sciezka, [gotowe, p = *sciezka] { gotowe(p, {}); });
        });
    };
    // The client reads lock texts only asynchronously; the lock store reads at once, so a
    // cloud lock is written and deleted through the client and read as absent.
    k.lockIo.czytaj = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
    k.lockIo.zapisz = [saf](const QString& drzewo, const QString& nazwa, const QString& tekst) {
        saf->safWriteText(drzewo, nazwa, tekst);
    };
    k.lockIo.usun = [saf](const QString& drzewo, const QString& nazwa) { saf->safDeleteText(drzewo, nazwa); };
    return k;
}

// Order of choice: a client given in the services, else a SAF channel over the engine's app, else
// a client with no provider.
KlientChmury klientDla(engine::Engine* engine, const UslugiHome& uslugi)
{
    if (uslugi.klient)
        return *uslugi.klient;
    if (engine)
        return klientZSaf(std::make_shared<SafKanal>(engine->app()));
    return klientChmuryBezDostawcy();
}

} // namespace

// The default folder picker is the system directory dialog, which returns an empty text on cancel,
// as UslugiHome requires of any picker.
Home::Home(engine::Engine* engine, UslugiHome uslugi, QWidget* parent)
    : QWidget(parent), engine_(engine), stan_(klientDla(engine, uslugi)),
      wyborFolderu_(uslugi.wyborFolderu ? std::move(uslugi.wyborFolderu) : [](QWidget* rodzic) {
          return QFileDialog::getExistingDirectory(rodzic, QStringLiteral("Wybierz folder z planami"));
      })
{
    setObjectName(QStringLiteral("Home"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* pasek = new QWidget(this);
    pasek->setObjectName(QStringLiteral("pasek"));
    zbudujPasek(pasek);
    v->addWidget(pasek);

    auto* tresc = new QWidget(this);
    auto* stos = new QStackedLayout(tresc);
    lista_ = new QListWidget(tresc);
    lista_->setObjectName(QStringLiteral("lista"));
    // The delegate is parented to the list, so it is deleted together with it.
    lista_->setItemDelegate(new WierszPlanu(lista_));
    lista_->setUniformItemSizes(true);
    lista_->setIconSize(QSize(28, 28));
    // Row numbers match stan_.plany() because pokazPlany adds exactly one item per plan, in the
    // same order; the bounds check skips rows without a plan.
    connect(lista_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        const int i = lista_->row(it);
        if (i >= 0 && i < stan_.plany().size())
            open(stan_.plany().at(i));
    });
    // Return on the current row opens it, as a click does. Taken from the list's own key presses:
    // a shortcut on the list never fires under a real window system, where the list's key
    // handling gets Return first.
    lista_->installEventFilter(new KlawiszOtwarcia(lista_, [this] {
        const int i = lista_->currentRow();
        if (i >= 0 && i < stan_.plany().size())
            open(stan_.plany().at(i));
    }));
    pusty_ = new QLabel(tresc);
    pusty_->setObjectName(QStringLiteral("pusty"));
    pusty_->setAlignment(Qt::AlignCenter);
    pusty_->setWordWrap(true);
    // The empty-list label is added first; pokazPlany switches between it and the list.
    stos->addWidget(pusty_);
    stos->addWidget(lista_);
    v->addWidget(tresc, 1);

    // In the list's corner, above the message area below the list.
    new WersjaEtykieta(tresc, WersjaEtykieta::Styl::ListaPlanow, wersjaDoPokazania());

    // Refresh on return from the cloud provider's app.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            stan_.poPowrocie();
    });
    connect(&stan_, &StanHome::tytulZmieniony, this, &Home::pokazTytul);
    connect(&stan_, &StanHome::planyZmienione, this, &Home::pokazPlany);
    // The progress bar is shown exactly while the state reports busy.
    connect(&stan_, &StanHome::zajetyZmieniony, this, [this] { postep_->setVisible(stan_.zajety()); });
    // While a check runs, the button shows that it is checking; afterwards it shows the newer
    // version, or an empty text when there is none.
    connect(&stan_, &StanHome::sprawdzanieZmienione, this, [this] {
        aktualizuj_->ustawSprawdzanie(stan_.sprawdzanie());
        if (!stan_.sprawdzanie())
            aktualizuj_->ustawNowsza(stan_.nowszeWydanie() ? stan_.nowszeWydanie()->wersja : QString());
    });
    connect(&stan_, &StanHome::komunikat, this, [this](const QString& t, int czasMs) {
        // A duration of zero or less becomes nullopt, so the message uses komunikat's default
        // duration.
        pokaz(t, czasMs > 0 ? std::optional<int>(czasMs) : std::nullopt);
    });

    if (engine_)
        zapytajONazweUrzadzenia(engine_->app());

    // The remembered folder; the update check runs silently once the list is on its way.
    const QPointer<Home> ja(this);
    stan_.start([ja] {
        if (ja)
            ja->sprawdzWersje(true);
    });
}

Home::~Home() = default;

// Fills the bar from left to right: the title box stretching over the free space, then the
// progress bar, the Drive button, refresh, help, folder choice, the update button and the menu.
void Home::zbudujPasek(QWidget* pasek)
{
    auto* h = new QHBoxLayout(pasek);
    h->setContentsMargins(8, 4, 4, 4);

    tytulBox_ = new QWidget(pasek);
    tytulBox_->setObjectName(QStringLiteral("tytulBox"));
    auto* tv = new QVBoxLayout(tytulBox_);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    tytul_ = new QLabel(tytulBox_);
    tytul_->setObjectName(QStringLiteral("tytul"));
    tytul_->setAlignment(Qt::AlignHCenter);
    QFont f = tytul_->font();
    f.setBold(true);
    tytul_->setFont(f);
    tytul_->setMinimumWidth(40);
    // An ignored horizontal policy lets the label shrink below the width of its text; pokazTytul
    // elides the text itself.
    tytul_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    podtytul_ = new QLabel(tytulBox_);
    podtytul_->setObjectName(QStringLiteral("podtytul"));
    podtytul_->setAlignment(Qt::AlignHCenter);
    QFont mala = podtytul_->font();
    mala.setPointSizeF(mala.pointSizeF() * 0.8);
    podtytul_->setFont(mala);
    podtytul_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    podtytul_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tv->addWidget(tytul_);
    tv->addWidget(podtytul_);
    h->addWidget(tytulBox_, 1);

    auto przycisk = [pasek, h](const QString& nazwa, const QIcon& ikona, const QString& podpowiedz) {
        auto* b = new QToolButton(pasek);
        b->setObjectName(nazwa);
        b->setIcon(ikona);
        b->setToolTip(podpowiedz);
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        h->addWidget(b);
        return b;
    };

    postep_ = new QProgressBar(pasek);
    postep_->setObjectName(QStringLiteral("postep"));
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    postep_->setRange(0, 0);
    postep_->setFixedWidth(48);
    postep_->setTextVisible(false);
    postep_->setVisible(false);
    h->addWidget(postep_);

    dysk_ = przycisk(QStringLiteral("dysk"), ikonaDysku(), QStringLiteral("Otwórz Dysk Google (odświeży listę plików)"));
    // Hidden until pokazTytul finds a cloud folder on Drive.
    dysk_->setVisible(false);
    connect(dysk_, &QToolButton::clicked, &stan_, &StanHome::otworzDysk);

    auto* odswiez = przycisk(QStringLiteral("odswiez"), style()->standardIcon(QStyle::SP_BrowserReload),
                             QStringLiteral("Odśwież listę"));
    connect(odswiez, &QToolButton::clicked, this, [this] { refresh(true); });

    auto* pomoc = przycisk(QStringLiteral("pomoc"), style()->standardIcon(QStyle::SP_DialogHelpButton),
                           QStringLiteral("Co robi program"));
    connect(pomoc, &QToolButton::clicked, this, [this] {
        if (auto* nav = engine::Navigator::of(this))
            nav->push(new EkranInstrukcji);
    });

    auto* folder = przycisk(QStringLiteral("folder"), style()->standardIcon(QStyle::SP_DirOpenIcon),
                            QStringLiteral("Wybierz folder"));
    connect(folder, &QToolButton::clicked, this, &Home::pickFolder);

    aktualizuj_ = new PrzyciskAktualizacji(pasek);
    h->addWidget(aktualizuj_);
    connect(aktualizuj_, &QToolButton::clicked, this, [this] { sprawdzWersje(false); });

    auto* menu = przycisk(QStringLiteral("menu"), QIcon(), QStringLiteral("Menu: dane projektu, wersja programu"));
    menu->setText(QStringLiteral("⋮"));
    menu->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(menu);
    m->setObjectName(QStringLiteral("menuHome"));
    // Entries of two lines; what they open comes once the menu has gone.
    const auto wpis = [this, m](const QString& nazwa, const QString& tytul, const QString& druga, auto otworz) {
        auto* a = new QWidgetAction(m);
        a->setObjectName(nazwa);
        a->setText(tytul);
        auto* w = new QPushButton(tytul + u'\n' + druga, m);
        w->setFlat(true);
        w->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 12px;"));
        w->setAccessibleName(tytul);
        w->setAccessibleDescription(druga);
        a->setDefaultWidget(w);
        connect(w, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::triggered, this, [this, m, otworz] {
            m->close();
            QTimer::singleShot(0, this, otworz);
        });
        m->addAction(a);
    };
    wpis(QStringLiteral("daneProjektu"), QStringLiteral("Dane projektu"), QStringLiteral("nazwa, numer, wykonawca, mierniki"),
         [this] { edytujUstawienia(); });
    wpis(QStringLiteral("dziennik"), QStringLiteral("Dziennik"), QStringLiteral("co robił program — do zgłoszenia błędu"),
         [this] {
             if (auto* nav = engine::Navigator::of(this))
                 nav->push(new DziennikPage);
         });
    m->addSeparator();
    // A disabled entry that only shows the program's version.
    auto* wersja = m->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                                wersjaMenuTekst(wersjaDoPokazania()));
    wersja->setObjectName(QStringLiteral("wersjaProgramu"));
    wersja->setEnabled(false);
    menu->setMenu(m);
}

// Both lines are elided to the label's width but never to less than 200 px, so a label with no
// width yet, say 0 or 120 px, still gets 200 px of text. The full texts are kept in the property
// "pelny".
void Home::pokazTytul()
{
    const auto& ustawienia = stan_.ustawienia();
    const QString glowny = tytulGlowny(ustawienia ? ustawienia->naglowek() : QString(), stan_.nazwaFolderu(),
                                       rozpoznajFolder(stan_.folder()).wartosc);
    const QString drugi = tytulDrugi(stan_.sciezkaFolderu(), stan_.folder(), stan_.nazwaFolderu());
    tytul_->setText(tytul_->fontMetrics().elidedText(glowny, Qt::ElideRight, std::max(tytul_->width(), 200)));
    tytul_->setProperty("pelny", glowny);
    podtytul_->setText(podtytul_->fontMetrics().elidedText(drugi, Qt::ElideMiddle, std::max(podtytul_->width(), 200)));
    podtytul_->setProperty("pelny", drugi);
    tytulBox_->setToolTip(tytulPodpowiedz(stan_.sciezkaFolderu(), stan_.nazwaFolderu()));
    // The Drive button only appears when the plans come from the cloud and the folder is a Drive
    // folder.
    dysk_->setVisible(stan_.wChmurze() && czyFolderDysku(stan_.folder()));
}

// Rebuilds every row from the state. The icon follows one priority: held by another device, then
// in the cloud, then a local PDF. The previous current row is found again by its exact name; when
// several rows share a name, the first one wins.
void Home::pokazPlany()
{
    // The row the user was on stays current when the list is read anew.
    const QString biezacy = lista_->currentItem() ? lista_->currentItem()->text() : QString();
    const bool mialFokus = lista_->hasFocus();
    lista_->clear();
    const auto& trzymane = stan_.trzymane();
    for (const WpisPlanu& w : stan_.plany()) {
        const auto it = trzymane.constFind(w.nazwa);
        const std::optional<LockOwner> trzyma = it == trzymane.cend() ? std::nullopt : std::optional<LockOwner>(*it);
        auto* item = new QListWidgetItem(w.nazwa, lista_);
        QString rodzaj;
        if (trzyma) {
            item->setIcon(ikonaBlokadyZZegarem());
            rodzaj = QStringLiteral("blokada");
        } else if (w.wChmurze()) {
            item->setIcon(ikonaChmuryPobierz());
            rodzaj = QStringLiteral("chmura");
        } else {
            item->setIcon(ikonaPdf());
            rodzaj = QStringLiteral("pdf");
        }
        item->setData(kRolaIkona, rodzaj);
        const QString druga = drugaLiniaWpisu(w, trzyma);
        item->setData(kRolaDrugaLinia, druga);
        // The row is painted; screen readers get both of its lines.
        item->setData(Qt::AccessibleTextRole, druga.isEmpty() ? w.nazwa : w.nazwa + QStringLiteral(", ") + druga);
    }
    pusty_->setText(tekstPustejListy(stan_.wChmurze()));
    // This cast relies on the list's parent being the content widget whose layout is the
    // QStackedLayout built in the constructor.
    auto* stos = static_cast<QStackedLayout*>(lista_->parentWidget()->layout());
    stos->setCurrentWidget(stan_.plany().isEmpty() ? static_cast<QWidget*>(pusty_) : lista_);
    if (lista_->count() > 0) {
        const auto znalezione = biezacy.isEmpty() ? QList<QListWidgetItem*>{} : lista_->findItems(biezacy, Qt::MatchExactly);
        // Current for the keys, without painting it as picked.
        lista_->setCurrentRow(znalezione.isEmpty() ? 0 : lista_->row(znalezione.first()), QItemSelectionModel::NoUpdate);
    }
    // Unless the user has put the keys elsewhere on this screen.
    const QWidget* f = window()->focusWidget();
    // Focus goes back to the list when it had focus before, when the window has no focus widget,
    // when focus is outside this screen, or when it sits on the empty-list label.
    if (mialFokus || !f || !isAncestorOf(f) || f == pusty_)
        if (!lista_->isHidden())
            lista_->setFocus(Qt::OtherFocusReason);
}

// Messages sent while this screen is hidden are dropped rather than queued.
void Home::pokaz(const QString& tekst, std::optional<int> czasMs)
{
    // Messages of this screen only while it is the one shown.
    if (!isVisible())
        return;
    komunikat(this, tekst, czasMs);
}

// The title is elided again on every show, because the label widths are only known once the screen
// is on screen.
void Home::showEvent(QShowEvent* ev)
{
    QWidget::showEvent(ev);
    pokazTytul();
    // The keys go to the plan list whenever it comes on screen.
    if (!lista_->isHidden())
        lista_->setFocus(Qt::OtherFocusReason);
    if (pokazany_)
        return;
    pokazany_ = true;
    // The crash notice is shown once per screen, and deferred until the show has finished so that
    // pokaz's visibility check passes.
    QTimer::singleShot(0, this, [this] {
        if (Dziennik::nieczystyKoniec())
            pokaz(QStringLiteral("Poprzednie uruchomienie zakończyło się awarią — szczegóły: ⋮ → Dziennik"));
    });
}

void Home::refresh(bool user)
{
    stan_.refresh(user);
}

void Home::loadLocks()
{
    stan_.loadLocks();
}

// Calls `gotowe` immediately when the lock is free; otherwise it calls it later, from the dialog's
// answer. The store is captured by the dialog's callback, so it stays alive until the user
// answers. Choosing to force takes the lock with the force flag; closing the dialog passes null.
void Home::lockFor(std::shared_ptr<LockStore> store, std::function<void(std::unique_ptr<PlanLock>)> gotowe)
{
    AcquireResult wynik = PlanLock::acquire(store);
    if (wynik.lock) {
        gotowe(std::move(wynik.lock));
        return;
    }
    pokazDialogBlokady(this, *wynik.owner, [store, gotowe](bool wymus) {
        gotowe(wymus ? PlanLock::acquire(store, true).lock : nullptr);
    });
}

void Home::open(const WpisPlanu& wpis)
{
    Dziennik::info(QStringLiteral("klik w plan: ") + wpis.nazwa + QStringLiteral(" plik=") +
                   (wpis.wChmurze() ? QStringLiteral("(w chmurze)") : wpis.sciezka));
    if (wpis.wChmurze()) {
        otworzZChmury(wpis);
        return;
    }
    const QString sciezka = wpis.sciezka;
    // The list can be out of date, so the file is checked again before locking; when it is gone,
    // the list is reread.
    if (!QFileInfo(sciezka).isFile()) {
        // Gone since the list was read (a share that dropped, a file moved away).
        pokaz(QStringLiteral("Nie mogę otworzyć planu: ") + QStringLiteral("nie ma już pliku ") + sciezka);
        refresh();
        return;
    }
    const QPointer<Home> ja(this);
    lockFor(PlanLock::forFile(sciezka), [ja, sciezka](std::unique_ptr<PlanLock> blokada) {
        // The screen may be gone by the time the dialog is answered, and a null lock means the
        // user declined, so nothing opens.
        if (!ja || !blokada)
            return;
        ja->otworzRamke(sciezka, std::move(blokada), {}, {});
    });
}

// Busy is set before locking and cleared on each later exit while the screen still exists. The
// entry is copied, because the callbacks run after the caller's reference may be gone.
void Home::otworzZChmury(const WpisPlanu& wpis)
{
    stan_.ustawZajety(true);
    const QPointer<Home> ja(this);
    const WpisPlanu w = wpis;
    lockFor(PlanLock::forCloud(w.drzewo, w.nazwa, stan_.klient().lockIo), [ja, w](std::unique_ptr<PlanLock> blokada) {
        if (!ja)
            return;
        if (!blokada) {
            ja->stan_.ustawZajety(false);
            return;
        }
        // A std::function must be copyable and a unique_ptr is not, so the lock travels to the
        // next callback inside a shared_ptr.
        auto trzymana = std::make_shared<std::unique_ptr<PlanLock>>(std::move(blokada));
        ja->stan_.klient().safMaterialize(w.drzewo, *w.chmura, [ja, w, trzymana](QString lokalny, QString blad) {
            if (!ja)
                return;
            ja->stan_.ustawZajety(false);
            if (lokalny.isEmpty()) {
                (*trzymana)->release();
                ja->pokaz(QStringLiteral("Nie mogę otworzyć planu: ") + blad);
                return;
            }
            // The plan name is passed as the relative path of the cloud copy.
            ja->otworzRamke(lokalny, std::move(*trzymana), w.drzewo, w.nazwa);
        });
    });
}

void Home::otworzRamke(const QString& sciezkaPdf, std::unique_ptr<PlanLock> blokada, const QString& drzewo,
                       const QString& relPath)
{
    // Looks for a navigator up the widget tree, then falls back to the engine's view; with
    // neither, nothing opens.
    engine::Navigator* nav = engine::Navigator::of(this);
    if (!nav && engine_)
        nav = engine_->view();
    if (!nav)
        return;
    // Everything the plan screen needs from outside, given once: the note editor's file chooser,
    // recorder and GPS through the engine's plug-ins, the cloud copy, and the notes workbook.
    UslugiPlanu uslugi;
    if (engine_) {
        uslugi.edytor = uslugiEdytora(engine_->app(), sciezkaPdf);
        uslugi.miernik = engine_->app();
    }
    // An empty tree means a local file, so the plan gets no cloud copy.
    if (!drzewo.isEmpty())
        uslugi.chmura = ChmuraPlanu{stan_.klient().saf, drzewo, relPath};
    uslugi.pisarze.push_back(std::make_shared<PisarzSkoroszytu>());
    auto* ekran = new ViewerPage(sciezkaPdf, std::make_unique<BlokadaZPlanLock>(std::move(blokada)), std::move(uslugi));
    // The screen's state outlives it until its last write and the lock's release: the list is
    // read again only then.
    connect(&ekran->stan(), &QObject::destroyed, this, [this] { refresh(); });
    nav->push(ekran);
}

// First the source dialog, then the folder picker, which runs only after that dialog has closed.
void Home::pickFolder()
{
    const QPointer<Home> ja(this);
    pokazWyborZrodla(this, [ja] {
        if (!ja)
            return;
        const QString wybrany = ja->wyborFolderu_(ja);
        // The modal picker runs its own event loop, so the screen is checked again after it
        // returns; an empty text means the user cancelled.
        if (!ja || wybrany.isEmpty())
            return;
        ja->stan_.ustawFolderLokalny(wybrany);
    });
}

// When zacznijSprawdzanie returns false, no check starts. A silent check only updates the state; a
// check the user asked for also opens the update dialog with the result, even when no release was
// found.
void Home::sprawdzWersje(bool cicho)
{
    if (!stan_.zacznijSprawdzanie())
        return;
    const QPointer<Home> ja(this);
    pobierzWydanie(this, [ja, cicho](std::optional<Wydanie> wydanie) {
        if (!ja)
            return;
        const QString wlasna = wersjaDoPokazania();
        ja->stan_.poSprawdzeniu(wydanie, wlasna);
        if (!cicho)
            pokazDialogAktualizacji(ja, wydanie, wlasna, programZInstalatora());
    });
}
