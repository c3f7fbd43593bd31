#include "app/home/home_ekran.h"

#include "app/diag/dziennik.h"
#include "app/diag/komunikaty.h"
#include "app/home/aktualizacja_dialog.h"
#include "app/home/home_dialog.h"
#include "app/home/ikony_ekran.h"
#include "app/home/saf.h"
#include "app/plan/kopia_chmury.h"
#include "app/home/version.h"
#include "app/home/wersja_etykieta.h"
#include "app/viewer/blokada_planu.h"
#include "app/viewer/notatki/notatki_ekran.h"
#include "app/viewer/pomiary_ekran.h"
#include "app/viewer/viewer_page.h"
#include "engine/engine.h"

#include <QApplication>
#include <QElapsedTimer>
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
#include <QStackedLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

QSettings preferencje() { return QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro")); }

constexpr int kRolaDrugaLinia = Qt::UserRole + 1;
constexpr int kRolaIkona = Qt::UserRole + 2;

// One plan row: icon, the name, and a muted second line when there is one.
class WierszPlanu : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* g, const QStyleOptionViewItem& opcja, const QModelIndex& idx) const override
    {
        QStyleOptionViewItem o = opcja;
        initStyleOption(&o, idx);
        const QString druga = idx.data(kRolaDrugaLinia).toString();
        o.text.clear();
        o.icon = QIcon();
        QStyle* s = o.widget ? o.widget->style() : QApplication::style();
        s->drawControl(QStyle::CE_ItemViewItem, &o, g, o.widget);
        const QRect r = o.rect.adjusted(12, 6, -12, -6);
        const QIcon ikona = qvariant_cast<QIcon>(idx.data(Qt::DecorationRole));
        ikona.paint(g, QRect(r.left(), r.center().y() - 14, 28, 28));
        QRect tekst = r.adjusted(40, 0, 0, 0);
        g->save();
        const QFontMetrics fm(o.font);
        g->setPen(o.palette.color(QPalette::Text));
        const QString tytul = fm.elidedText(idx.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, tekst.width());
        if (druga.isEmpty()) {
            g->drawText(tekst, Qt::AlignVCenter | Qt::AlignLeft, tytul);
        } else {
            g->drawText(tekst.adjusted(0, 0, 0, -tekst.height() / 2), Qt::AlignBottom | Qt::AlignLeft, tytul);
            QFont maly = o.font;
            maly.setPointSizeF(maly.pointSizeF() * 0.85);
            g->setFont(maly);
            g->setPen(o.palette.color(QPalette::PlaceholderText));
            g->drawText(tekst.adjusted(0, tekst.height() / 2, 0, 0), Qt::AlignTop | Qt::AlignLeft,
                        QFontMetrics(maly).elidedText(druga, Qt::ElideRight, tekst.width()));
        }
        g->restore();
    }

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
    KlientChmury k;
    k.saf = saf;
    k.listSafPdfs = [saf](const QString& drzewo, std::function<void(std::optional<QList<PlikWChmurze>>, QString)> gotowe) {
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
        saf->recoverSafFolder(hint, [gotowe](std::optional<SafFolder> f) {
            gotowe(f ? std::optional<std::pair<QString, QString>>({f->ref, f->nazwa}) : std::nullopt);
        });
    };
    k.safTreePath = [saf](const QString& drzewo, std::function<void(std::optional<QString>)> gotowe) {
        saf->safTreePath(drzewo, std::move(gotowe));
    };
    k.safMaterialize = [saf](const QString& drzewo, const PlikWChmurze& plik, std::function<void(QString, QString)> gotowe) {
        const SafPdf pdf{plik.uri, plik.relPath, plik.rozmiar, plik.mtime};
        safMaterialize(*saf, drzewo, pdf, [saf, drzewo, rel = plik.relPath, gotowe](std::optional<QString> sciezka, QString blad) {
            if (!sciezka) {
                gotowe({}, blad);
                return;
            }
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

} // namespace

std::function<QString(QWidget*)>& Home::wyborFolderu()
{
    static std::function<QString(QWidget*)> wybor = [](QWidget* rodzic) {
        return QFileDialog::getExistingDirectory(rodzic, QStringLiteral("Wybierz folder z planami"));
    };
    return wybor;
}

Home::Home(engine::Engine* engine, QWidget* parent) : QWidget(parent), engine_(engine)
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
    lista_->setItemDelegate(new WierszPlanu(lista_));
    lista_->setUniformItemSizes(true);
    lista_->setIconSize(QSize(28, 28));
    connect(lista_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        const int i = lista_->row(it);
        if (i >= 0 && i < plany_.size())
            open(plany_.at(i));
    });
    pusty_ = new QLabel(tresc);
    pusty_->setObjectName(QStringLiteral("pusty"));
    pusty_->setAlignment(Qt::AlignCenter);
    pusty_->setWordWrap(true);
    stos->addWidget(pusty_);
    stos->addWidget(lista_);
    v->addWidget(tresc, 1);

    new WersjaEtykieta(this, WersjaEtykieta::Styl::ListaPlanow, wersjaDoPokazania());

    // Refresh on return from the cloud provider's app.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive && odswiezPoPowrocie_) {
            odswiezPoPowrocie_ = false;
            refresh(true);
        }
    });

    if (klientTestowy())
        klient_ = *klientTestowy();
    else if (engine_)
        klient_ = klientZSaf(std::make_shared<SafKanal>(engine_->app()));
    else
        klient_ = klientChmuryBezDostawcy();

    if (engine_)
        zapytajONazweUrzadzenia(engine_->app());

    // The remembered folder.
    QSettings p = preferencje();
    const QString zapisany = p.value(QLatin1String(kPrefFolder)).toString();
    nazwaFolderu_ = p.value(QLatin1String(kPrefFolderName)).toString();
    sciezkaFolderu_ = p.value(QLatin1String(kPrefFolderPath)).toString();
    const FolderPlanow f = rozpoznajFolder(zapisany);
    folder_ = f.chmura ? QStringLiteral("saf:") + f.wartosc : f.wartosc;
    if (!f.chmura && !folder_.isEmpty())
        sciezkaFolderu_ = folder_;
    pokazTytul();
    pokazPlany();

    const QPointer<Home> ja(this);
    auto dalej = [ja] {
        if (!ja)
            return;
        if (ja->wChmurze()) {
            ja->klient_.safTreePath(ja->drzewo(), [ja](std::optional<QString> sciezka) {
                if (!ja || !sciezka || sciezka->trimmed().isEmpty())
                    return;
                ja->sciezkaFolderu_ = sciezka->trimmed();
                preferencje().setValue(QLatin1String(kPrefFolderPath), ja->sciezkaFolderu_);
                ja->pokazTytul();
            });
        }
        // Start without waiting on any of these.
        ja->wczytajUstawienia();
        ja->refresh();
        ja->sprawdzWersje(true);
    };
    if (f.doOdzyskania) {
        ja->klient_.recoverSafFolder(f.wartosc, [ja, dalej](std::optional<std::pair<QString, QString>> nowy) {
            if (ja && nowy && !nowy->first.isEmpty()) {
                ja->folder_ = QStringLiteral("saf:") + nowy->first;
                if (ja->nazwaFolderu_.isEmpty())
                    ja->nazwaFolderu_ = nowy->second;
                preferencje().setValue(QLatin1String(kPrefFolder), ja->folder_);
                ja->pokazTytul();
            }
            QTimer::singleShot(0, ja, dalej);
        });
    } else {
        QTimer::singleShot(0, this, dalej);
    }
}

std::optional<KlientChmury>& Home::klientTestowy()
{
    static std::optional<KlientChmury> klient;
    return klient;
}

Home::~Home() = default;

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
    postep_->setRange(0, 0);
    postep_->setFixedWidth(48);
    postep_->setTextVisible(false);
    postep_->setVisible(false);
    h->addWidget(postep_);

    dysk_ = przycisk(QStringLiteral("dysk"), ikonaDysku(), QStringLiteral("Otwórz Dysk Google (odświeży listę plików)"));
    dysk_->setVisible(false);
    connect(dysk_, &QToolButton::clicked, this, &Home::otworzDysk);

    auto* odswiez = przycisk(QStringLiteral("odswiez"), style()->standardIcon(QStyle::SP_BrowserReload),
                             QStringLiteral("Odśwież listę"));
    connect(odswiez, &QToolButton::clicked, this, [this] { refresh(true); });

    // The manual screen comes with its own part of the program; until then the entry is off.
    auto* pomoc = przycisk(QStringLiteral("pomoc"), style()->standardIcon(QStyle::SP_DialogHelpButton),
                           QStringLiteral("Co robi program"));
    pomoc->setEnabled(false);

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
    auto* dane = new QWidgetAction(m);
    dane->setObjectName(QStringLiteral("daneProjektu"));
    dane->setText(QStringLiteral("Dane projektu"));
    auto* daneWidget = new QPushButton(QStringLiteral("Dane projektu\nnazwa, numer, wykonawca, mierniki"), m);
    daneWidget->setFlat(true);
    daneWidget->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 12px;"));
    dane->setDefaultWidget(daneWidget);
    connect(daneWidget, &QPushButton::clicked, dane, &QAction::trigger);
    connect(dane, &QAction::triggered, this, [this, m] {
        m->close();
        // The dialog opens once the menu has gone.
        QTimer::singleShot(0, this, &Home::edytujUstawienia);
    });
    m->addAction(dane);
    m->addSeparator();
    auto* wersja = m->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                                wersjaMenuTekst(wersjaDoPokazania()));
    wersja->setObjectName(QStringLiteral("wersjaProgramu"));
    wersja->setEnabled(false);
    menu->setMenu(m);
}

void Home::pokazTytul()
{
    const QString glowny = tytulGlowny(ustawienia_ ? ustawienia_->naglowek() : QString(), nazwaFolderu_, rozpoznajFolder(folder_).wartosc);
    const QString drugi = tytulDrugi(sciezkaFolderu_, folder_, nazwaFolderu_);
    tytul_->setText(tytul_->fontMetrics().elidedText(glowny, Qt::ElideRight, std::max(tytul_->width(), 200)));
    tytul_->setProperty("pelny", glowny);
    podtytul_->setText(podtytul_->fontMetrics().elidedText(drugi, Qt::ElideMiddle, std::max(podtytul_->width(), 200)));
    podtytul_->setProperty("pelny", drugi);
    tytulBox_->setToolTip(tytulPodpowiedz(sciezkaFolderu_, nazwaFolderu_));
    dysk_->setVisible(wChmurze() && czyFolderDysku(folder_));
}

void Home::pokazPlany()
{
    lista_->clear();
    for (const WpisPlanu& w : plany_) {
        const auto it = trzymane_.constFind(w.nazwa);
        const std::optional<LockOwner> trzyma = it == trzymane_.cend() ? std::nullopt : std::optional<LockOwner>(*it);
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
        item->setData(kRolaDrugaLinia, drugaLiniaWpisu(w, trzyma));
    }
    pusty_->setText(tekstPustejListy(wChmurze()));
    auto* stos = static_cast<QStackedLayout*>(lista_->parentWidget()->layout());
    stos->setCurrentWidget(plany_.isEmpty() ? static_cast<QWidget*>(pusty_) : lista_);
}

void Home::ustawZajety(bool z)
{
    zajety_ = std::max(0, zajety_ + (z ? 1 : -1));
    postep_->setVisible(zajety_ > 0);
}

void Home::pokaz(const QString& tekst, std::optional<int> czasMs)
{
    // Messages of this screen only while it is the one shown.
    if (!isVisible())
        return;
    komunikat(this, tekst, czasMs);
}

void Home::showEvent(QShowEvent* ev)
{
    QWidget::showEvent(ev);
    pokazTytul();
    if (pokazany_)
        return;
    pokazany_ = true;
    QTimer::singleShot(0, this, [this] {
        if (Dziennik::nieczystyKoniec())
            pokaz(QStringLiteral("Poprzednie uruchomienie zakończyło się awarią — szczegóły: ⋮ → Dziennik"));
    });
}

void Home::refresh(bool user)
{
    ++pokolenie_;
    if (wChmurze()) {
        odswiezChmure(user);
        return;
    }
    plany_ = planyLokalne(folder_);
    pokazPlany();
    loadLocks();
}

void Home::odswiezChmure(bool user)
{
    struct Stan {
        qsizetype przed = 0;
        QList<QList<PlikWChmurze>> listy;
        int proba = 0;
        QElapsedTimer zegar;
    };
    auto stan = std::make_shared<Stan>();
    stan->przed = plany_.size();
    stan->zegar.start();
    ustawZajety(true);
    const int pokolenie = pokolenie_;
    const QString drzewoTeraz = drzewo();
    const QPointer<Home> ja(this);

    // The indicator stays at least 600 ms, so that a quick answer is still seen.
    auto koniec = [ja, stan] {
        if (!ja)
            return;
        const qint64 zostalo = std::max<qint64>(0, 600 - stan->zegar.elapsed());
        QTimer::singleShot(static_cast<int>(zostalo), ja, [ja] { ja->ustawZajety(false); });
    };
    auto gotowe = [ja, stan, user, pokolenie, drzewoTeraz, koniec] {
        if (!ja || ja->pokolenie_ != pokolenie) {
            koniec();
            return;
        }
        ja->plany_ = scalListyChmury(stan->listy, drzewoTeraz);
        ja->pokazPlany();
        ja->loadLocks();
        if (ja->plany_.isEmpty()) {
            ja->klient_.safFolderInfo(drzewoTeraz, [ja, koniec](std::optional<SafFolderInfo> info) {
                if (ja)
                    ja->pokaz(info ? QStringLiteral("Ten folder jest pusty (dostawca nie zwrócił żadnych pozycji).")
                                   : QStringLiteral("Nie widzę plików w tym folderze. Wybierz folder ponownie "
                                                    "(ikona folderu) i wskaż ten z planami."));
                koniec();
            });
            return;
        }
        if (user) {
            const qsizetype m = ja->plany_.size();
            const bool bezZmian = m == stan->przed;
            ja->pokaz(podsumowanieOdswiezenia(m, stan->przed, QTime::currentTime()), bezZmian ? 6000 : 3000);
        }
        koniec();
    };
    // Up to three listings, 0, 800 and 1800 ms apart: a provider still syncing may answer short.
    auto krok = std::make_shared<std::function<void()>>();
    *krok = [ja, stan, pokolenie, drzewoTeraz, gotowe, koniec, krok] {
        static constexpr int kPrzerwy[] = {0, 800, 1800};
        const int przerwa = kPrzerwy[stan->proba];
        QTimer::singleShot(przerwa, ja, [ja, stan, pokolenie, drzewoTeraz, gotowe, koniec, krok] {
            if (!ja) {
                *krok = nullptr;
                return;
            }
            ja->klient_.listSafPdfs(
                drzewoTeraz, [ja, stan, pokolenie, gotowe, koniec, krok](std::optional<QList<PlikWChmurze>> lista,
                                                                         QString blad) {
                    if (!ja) {
                        *krok = nullptr;
                        return;
                    }
                    if (!lista) {
                        if (ja->pokolenie_ == pokolenie) {
                            ja->plany_.clear();
                            ja->trzymane_.clear();
                            ja->pokazPlany();
                            ja->pokaz(QStringLiteral("Nie mogę odczytać folderu z chmury: ") + blad);
                        }
                        koniec();
                        *krok = nullptr;
                        return;
                    }
                    stan->listy.append(*lista);
                    ++stan->proba;
                    if ((stan->przed >= 1 && lista->size() > stan->przed) || stan->proba >= 3) {
                        gotowe();
                        *krok = nullptr;
                        return;
                    }
                    (*krok)();
                });
        });
    };
    (*krok)();
}

void Home::otworzDysk()
{
    const QPointer<Home> ja(this);
    ja->klient_.openDriveApp(drzewo(), [ja](bool otwarty) {
        if (!ja)
            return;
        if (!otwarty) {
            ja->pokaz(QStringLiteral("Nie widzę aplikacji Dysk Google na tym urządzeniu"));
            return;
        }
        ja->odswiezPoPowrocie_ = true;
        ja->pokaz(ja->nazwaFolderu_.isEmpty()
                      ? QStringLiteral("Dysk otwarty na Twoim folderze — po powrocie lista odświeży się sama")
                      : QStringLiteral("Dysk: wpisane „") + ja->nazwaFolderu_ +
                            QStringLiteral("” — dotknij folderu, po powrocie lista odświeży się sama"));
    });
}

void Home::loadLocks()
{
    QHash<QString, LockOwner> wynik;
    for (const WpisPlanu& w : std::as_const(plany_)) {
        const auto store = w.wChmurze() ? PlanLock::forCloud(w.drzewo, w.nazwa, klient_.lockIo)
                                        : PlanLock::forFile(w.sciezka);
        if (auto owner = PlanLock::otherHolder(*store))
            wynik.insert(w.nazwa, *owner);
    }
    trzymane_ = wynik;
    pokazPlany();
}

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
    if (!QFileInfo(sciezka).isFile()) {
        // Gone since the list was read (a share that dropped, a file moved away).
        pokaz(QStringLiteral("Nie mogę otworzyć planu: ") + QStringLiteral("nie ma już pliku ") + sciezka);
        refresh();
        return;
    }
    const QPointer<Home> ja(this);
    lockFor(PlanLock::forFile(sciezka), [ja, sciezka](std::unique_ptr<PlanLock> blokada) {
        if (!ja || !blokada)
            return;
        ja->otworzRamke(sciezka, std::move(blokada), {}, {});
    });
}

void Home::otworzZChmury(const WpisPlanu& wpis)
{
    ustawZajety(true);
    const QPointer<Home> ja(this);
    const WpisPlanu w = wpis;
    lockFor(PlanLock::forCloud(w.drzewo, w.nazwa, klient_.lockIo), [ja, w](std::unique_ptr<PlanLock> blokada) {
        if (!ja)
            return;
        if (!blokada) {
            ja->ustawZajety(false);
            return;
        }
        auto trzymana = std::make_shared<std::unique_ptr<PlanLock>>(std::move(blokada));
        ja->klient_.safMaterialize(w.drzewo, *w.chmura, [ja, w, trzymana](QString lokalny, QString blad) {
            if (!ja)
                return;
            ja->ustawZajety(false);
            if (lokalny.isEmpty()) {
                (*trzymana)->release();
                ja->pokaz(QStringLiteral("Nie mogę otworzyć planu: ") + blad);
                return;
            }
            ja->otworzRamke(lokalny, std::move(*trzymana), w.drzewo, w.nazwa);
        });
    });
}

void Home::otworzRamke(const QString& sciezkaPdf, std::unique_ptr<PlanLock> blokada, const QString& drzewo,
                       const QString& relPath)
{
    engine::Navigator* nav = engine::Navigator::of(this);
    if (!nav && engine_)
        nav = engine_->view();
    if (!nav)
        return;
    auto* ekran = new ViewerPage(sciezkaPdf, std::make_unique<BlokadaZPlanLock>(std::move(blokada)),
                                 relPath.isEmpty() ? std::nullopt : std::optional<QString>(relPath),
                                 drzewo.isEmpty() ? std::nullopt : std::optional<QString>(drzewo));
    if (!drzewo.isEmpty())
        ekran->stan().ustawChmure(klient_.saf, drzewo, relPath);
    // The note editor reaches the file chooser, the recorder and GPS through the engine's plug-ins.
    if (engine_) {
        ekran->notatki().ustawUslugi(uslugiEdytora(engine_->app(), sciezkaPdf));
        ekran->pomiary().ustawKanaly(engine_->app());
    }
    // The screen's state outlives it until its last write and the lock's release: the list is
    // read again only then.
    connect(&ekran->stan(), &QObject::destroyed, this, [this] { refresh(); });
    nav->push(ekran);
}

void Home::pickFolder()
{
    const QPointer<Home> ja(this);
    pokazWyborZrodla(this, [ja] {
        if (!ja)
            return;
        const QString wybrany = wyborFolderu()(ja);
        if (!ja || wybrany.isEmpty())
            return;
        const QString sciezka = QDir::cleanPath(wybrany);
        ja->folder_ = sciezka;
        ja->nazwaFolderu_ = ostatniCzlon(sciezka);
        ja->sciezkaFolderu_ = sciezka;
        QSettings p = preferencje();
        p.setValue(QLatin1String(kPrefFolder), ja->folder_);
        p.setValue(QLatin1String(kPrefFolderName), ja->nazwaFolderu_);
        p.setValue(QLatin1String(kPrefFolderPath), ja->sciezkaFolderu_);
        ja->pokazTytul();
        ja->wczytajUstawienia();
        ja->refresh();
    });
}

void Home::sprawdzWersje(bool cicho)
{
    if (sprawdzanie_)
        return;
    sprawdzanie_ = true;
    aktualizuj_->ustawSprawdzanie(true);
    pobierzWydanie(this, [this, cicho](std::optional<Wydanie> wydanie) {
        sprawdzanie_ = false;
        aktualizuj_->ustawSprawdzanie(false);
        const QString wlasna = wersjaDoPokazania();
        nowsze_ = wydanie && czyNowsza(wydanie->wersja, wlasna) ? wydanie : std::nullopt;
        aktualizuj_->ustawNowsza(nowsze_ ? nowsze_->wersja : QString());
        if (!cicho)
            pokazDialogAktualizacji(this, wydanie, wlasna, programZInstalatora());
    });
}
