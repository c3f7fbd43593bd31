/*
 * Shows the plan's rooms in a searchable list dialog whose data and actions all come through the
 * ZrodloPanelu callbacks held in z_. odswiez rebuilds wiersze_ from the room list and re-reads
 * every switch; filtruj then narrows wiersze_ by the search into ModelPomieszczen, which holds
 * only pointers into wiersze_. Because of this, wiersze_ must never be replaced without calling
 * filtruj afterwards. RysownikWiersza paints each row and asks podswietlone which room to mark.
 * Mouse input on the list viewport goes through eventFilter: a click highlights, a click on the
 * trailing button closes the dialog and then runs pokaz, a double-click opens the edit dialog, and
 * a long press or right-click opens the room menu.
 */
#include "app/rooms/panel_pomieszczen_dialog.h"

#include "app/viewer/glify.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Row height returned by sizeHint for every row, which is what makes setUniformItemSizes on the
// list valid.
constexpr int kWysokoscWiersza = 48;
constexpr int kPrzycisk = 32;
// Interval of the single-shot long-press timer. A left release before it fires counts as a click.
constexpr int kDlugieNacisniecieMs = 500;

// The stored value has only RGB bits, so alpha is forced to full: 0x336699 becomes 0xFF336699 and
// the square is painted opaque.
QColor kolor(int rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xFF000000u); }

// The trailing "show on the plan" button of a row.
QRect prostokatPokaz(const QRect& wiersz)
{
    // Placed 6 px in from the right edge and centred vertically. For a row spanning x 0..399 with
    // top 0 and height 48, the button is at x 361 and y 8, 32 px square. Painting, the tooltip,
    // the click test and przyciskPokaz all use this function, so they always agree.
    return QRect(wiersz.right() - kPrzycisk - 6, wiersz.top() + (wiersz.height() - kPrzycisk) / 2, kPrzycisk, kPrzycisk);
}

} // namespace

// Non-owning view of the matching rows. The pointed-to rows live in the dialog's wiersze_.
class ModelPomieszczen : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A full reset, because a new search can drop or add any row.
    void ustaw(std::vector<const WierszPomieszczenia*> w)
    {
        beginResetModel();
        wiersze_ = std::move(w);
        endResetModel();
    }
    // A flat list: any valid parent index has no children.
    int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : static_cast<int>(wiersze_.size()); }
    QVariant data(const QModelIndex& i, int rola) const override
    {
        if (!i.isValid() || i.row() >= static_cast<int>(wiersze_.size()))
            return {};
        const WierszPomieszczenia* w = wiersze_[static_cast<size_t>(i.row())];
        if (rola == Qt::DisplayRole)
            return w->pokoj->opis();
        // The room id is exposed as a qlonglong under UserRole. Every other role gives an empty
        // QVariant.
        if (rola == Qt::UserRole)
            return QVariant::fromValue<qlonglong>(w->pokoj->id);
        return {};
    }
    // Returns nullptr for an out-of-range row. Both the delegate and idWiersza rely on this
    // instead of checking bounds themselves.
    const WierszPomieszczenia* wiersz(int r) const
    {
        return r >= 0 && r < static_cast<int>(wiersze_.size()) ? wiersze_[static_cast<size_t>(r)] : nullptr;
    }

private:
    std::vector<const WierszPomieszczenia*> wiersze_;
};

namespace {

// A row: the colour square, the description over its second line, and the trailing button.
class RysownikWiersza : public QStyledItemDelegate {
public:
    // podswietlone may be empty, in which case no row is ever drawn highlighted.
    RysownikWiersza(const ModelPomieszczen* model, std::function<std::optional<int64_t>()> podswietlone, QObject* rodzic)
        : QStyledItemDelegate(rodzic), model_(model), podswietlone_(std::move(podswietlone))
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override
    {
        return QSize(o.rect.width(), kWysokoscWiersza);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        const WierszPomieszczenia* w = model_->wiersz(i.row());
        if (!w)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = o.rect;
        // An empty optional never equals an id, so with no highlighted room nothing gets the
        // highlight fill.
        const bool zaznaczony = podswietlone_ && podswietlone_() == w->pokoj->id;
        // The highlight wins over hover. Hover state only arrives because mouse tracking is on for
        // the list.
        if (zaznaczony)
            p->fillRect(r, QColor(0xD7, 0xE9, 0xFF));
        else if (o.state & QStyle::State_MouseOver)
            p->fillRect(r, QColor(0xF5, 0xF5, 0xF5));
        const QRect kwadrat(r.left() + 10, r.top() + (r.height() - 18) / 2, 18, 18);
        p->setPen(Qt::NoPen);
        p->setBrush(kolor(w->pokoj->rgb));
        p->drawRoundedRect(kwadrat, 4, 4);
        // The text box runs from 12 px after the colour square up to just before the button. For a
        // 400 px row the square ends at x 27 and the button starts at 361, giving a text box from
        // x 39 with width 316.
        const QRect tekst(kwadrat.right() + 12, r.top() + 4, prostokatPokaz(r).left() - kwadrat.right() - 18, r.height() - 8);
        QFont f = o.font;
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(o.palette.color(QPalette::Text));
        const QFontMetrics fm(f);
        // The top half holds the description in demi-bold, elided to the box width.
        p->drawText(QRect(tekst.left(), tekst.top(), tekst.width(), tekst.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(w->pokoj->opis(), Qt::ElideRight, tekst.width()));
        p->setFont(o.font);
        p->setPen(QColor(0x61, 0x61, 0x61));
        // The bottom half, starting at the box centre, holds the second line in the normal font.
        p->drawText(QRect(tekst.left(), tekst.center().y(), tekst.width(), tekst.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(o.font).elidedText(w->drugaLinia, Qt::ElideRight, tekst.width()));
        const QRect b = prostokatPokaz(r);
        rysujGlif(*p, QRectF(b).adjusted(6, 6, -6, -6), GlifRamki::Lamana, QColor(0x15, 0x65, 0xC0));
        p->restore();
    }
    // A tooltip only over the trailing button. Elsewhere the default handling applies.
    bool helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o, const QModelIndex& i) override
    {
        if (e->type() == QEvent::ToolTip && prostokatPokaz(o.rect).contains(e->pos())) {
            QToolTip::showText(e->globalPos(), QStringLiteral("Pokaż na planie"), v);
            return true;
        }
        return QStyledItemDelegate::helpEvent(e, v, o, i);
    }

private:
    const ModelPomieszczen* model_;
    std::function<std::optional<int64_t>()> podswietlone_;
};

// A switch with its title and the subtitle under it.
QCheckBox* przelacznik(const QString& tytul, QLabel** podtytul, QWidget* rodzic, QVBoxLayout* v)
{
    // podtytul is an out-parameter, so the caller keeps the subtitle label and odswiez can rewrite
    // its text.
    auto* rzad = new QHBoxLayout;
    auto* teksty = new QVBoxLayout;
    teksty->setSpacing(0);
    teksty->addWidget(new QLabel(tytul, rodzic));
    *podtytul = new QLabel(rodzic);
    (*podtytul)->setStyleSheet(QStringLiteral("color: #757575;"));
    teksty->addWidget(*podtytul);
    rzad->addLayout(teksty, 1);
    auto* c = new QCheckBox(rodzic);
    // The checkbox has no text of its own (the title is a separate label), so the title is given
    // as its accessible name.
    c->setAccessibleName(tytul);
    rzad->addWidget(c);
    v->addLayout(rzad);
    return c;
}

} // namespace

PanelPomieszczen::PanelPomieszczen(ZrodloPanelu zrodlo, QWidget* rodzic) : QDialog(rodzic), z_(std::move(zrodlo))
{
    setObjectName(QStringLiteral("panelPomieszczen"));
    resize(620, 520);
    auto* v = new QVBoxLayout(this);

    auto* gora = new QHBoxLayout;
    auto* ikona = new QLabel(this);
    ikona->setPixmap(ikonaGlifu(GlifRamki::Lamana, QColor(0x15, 0x65, 0xC0), 24).pixmap(24, 24));
    gora->addWidget(ikona);
    tytul_ = new QLabel(this);
    tytul_->setObjectName(QStringLiteral("tytul"));
    tytul_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    gora->addWidget(tytul_, 1);
    v->addLayout(gora);

    auto* przyciski = new QHBoxLayout;
    // A button whose action is empty is created disabled. Clicks go through poWyborze, so the
    // dialog closes before the action runs.
    const auto przycisk = [&](const QString& t, const QString& nazwa, const std::function<void()>& akcja) {
        auto* b = new QPushButton(t, this);
        b->setObjectName(nazwa);
        // Not auto-default, so Enter in the search field does not press one of these buttons.
        b->setAutoDefault(false);
        b->setEnabled(static_cast<bool>(akcja));
        connect(b, &QPushButton::clicked, this, [this, akcja] { poWyborze(akcja); });
        przyciski->addWidget(b);
    };
    przycisk(QStringLiteral("Import z PDF-a"), QStringLiteral("importPdf"), z_.importPdf);
    przycisk(QStringLiteral("Wczytaj JSON"), QStringLiteral("wczytajJson"), z_.wczytajJson);
    przycisk(QStringLiteral("Zapisz JSON"), QStringLiteral("zapiszJson"), z_.zapiszJson);
    przycisk(QStringLiteral("Skaluj"), QStringLiteral("skaluj"), z_.skaluj);
    v->addLayout(przyciski);

    skala_ = new QLabel(this);
    skala_->setObjectName(QStringLiteral("skalaTekst"));
    skala_->setWordWrap(true);
    // The scale label looks disabled when no text source is given.
    skala_->setEnabled(static_cast<bool>(z_.skalaTekst));
    v->addWidget(skala_);

    szukaj_ = new QLineEdit(this);
    szukaj_->setObjectName(QStringLiteral("szukaj"));
    szukaj_->setPlaceholderText(QStringLiteral("szukaj po oznaczeniu lub numerze strony"));
    szukaj_->setClearButtonEnabled(true);
    // Typing only re-filters the existing rows; it never re-reads the rooms.
    connect(szukaj_, &QLineEdit::textChanged, this, [this] { filtruj(); });
    v->addWidget(szukaj_);
    auto* pomoc = new QLabel(QStringLiteral("Klik zaznacza obrys na planie · dwuklik otwiera edycję · prawy przycisk (lub "
                                            "przytrzymanie) daje menu z usuwaniem"),
                             this);
    pomoc->setWordWrap(true);
    pomoc->setStyleSheet(QStringLiteral("color: #757575;"));
    v->addWidget(pomoc);

    stos_ = new QStackedWidget(this);
    model_ = new ModelPomieszczen(this);
    lista_ = new QListView(this);
    lista_->setObjectName(QStringLiteral("listaPomieszczen"));
    lista_->setModel(model_);
    lista_->setUniformItemSizes(true);
    lista_->setMouseTracking(true);
    // No view selection: the highlight comes only from the podswietlone callback.
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setItemDelegate(new RysownikWiersza(model_, z_.podswietlone, lista_));
    lista_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events for list items arrive at the viewport, not the list, which is why the filter is
    // installed there.
    lista_->viewport()->installEventFilter(this);
    stos_->addWidget(lista_);
    pusto_ = new QLabel(this);
    pusto_->setObjectName(QStringLiteral("pusto"));
    pusto_->setAlignment(Qt::AlignCenter);
    pusto_->setWordWrap(true);
    stos_->addWidget(pusto_);
    v->addWidget(stos_, 1);

    // Right-click menu. The after-change callback holds a QPointer because the dialog may be gone
    // by the time a menu entry runs.
    connect(lista_, &QListView::customContextMenuRequested, this, [this](QPoint p) {
        const QModelIndex i = lista_->indexAt(p);
        if (i.isValid() && z_.menu)
            z_.menu(idWiersza(i.row()), lista_->viewport()->mapToGlobal(p), [self = QPointer<PanelPomieszczen>(this)] {
                if (self)
                    self->odswiez();
            });
    });
    // Started on a left press. It is stopped by a move of more than 8 px, by a release, or by a
    // double-click.
    dlugie_ = new QTimer(this);
    dlugie_->setSingleShot(true);
    dlugie_->setInterval(kDlugieNacisniecieMs);
    connect(dlugie_, &QTimer::timeout, this, [this] {
        const QModelIndex i = lista_->indexAt(wcisniety_);
        if (!i.isValid() || !z_.menu)
            return;
        // The menu opens at the row's centre, not at the press point, which may lie under the
        // finger.
        const QPoint srodek = lista_->visualRect(i).center();
        z_.menu(idWiersza(i.row()), lista_->viewport()->mapToGlobal(srodek), [self = QPointer<PanelPomieszczen>(this)] {
            if (self)
                self->odswiez();
        });
    });

    wPdf_ = przelacznik(QStringLiteral("Obrysy w pliku PDF"), &wPdfPod_, this, v);
    wPdf_->setObjectName(QStringLiteral("obrysyWPdf"));
    wPdf_->setEnabled(static_cast<bool>(z_.przelaczWPdf));
    // Connected to clicked, which Qt emits only on user action, so the setChecked calls in odswiez
    // do not loop back here.
    connect(wPdf_, &QCheckBox::clicked, this, [this] {
        // The new check state is not passed on. The callback toggles, and odswiez then shows the
        // result read back from wPdf.
        if (z_.przelaczWPdf)
            z_.przelaczWPdf();
        odswiez();
    });
    obrysy_ = przelacznik(QStringLiteral("Pokaż obrysy na planie"), &obrysyPod_, this, v);
    obrysy_->setObjectName(QStringLiteral("pokazObrysy"));
    obrysy_->setEnabled(static_cast<bool>(z_.obrysyPrzelacz));
    connect(obrysy_, &QCheckBox::clicked, this, [this](bool w) {
        if (z_.obrysyPrzelacz)
            z_.obrysyPrzelacz(w);
        odswiez();
    });
    siatka_ = przelacznik(QStringLiteral("Pokaż siatkę oświetlenia"), &siatkaPod_, this, v);
    siatka_->setObjectName(QStringLiteral("pokazSiatke"));
    siatka_->setEnabled(static_cast<bool>(z_.siatkaPrzelacz));
    // The subtitle is greyed together with the switch.
    siatkaPod_->setEnabled(siatka_->isEnabled());
    connect(siatka_, &QCheckBox::clicked, this, [this](bool w) {
        if (z_.siatkaPrzelacz)
            z_.siatkaPrzelacz(w);
        odswiez();
    });

    auto* dol = new QHBoxLayout;
    dol->addStretch();
    auto* zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    zamknij->setObjectName(QStringLiteral("zamknij"));
    zamknij->setAutoDefault(false);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    dol->addWidget(zamknij);
    v->addLayout(dol);
    // The first fill of the list, title and switches.
    odswiez();
}

// The filter is removed first so the viewport's events during child teardown no longer reach
// eventFilter on a half-destroyed dialog.
PanelPomieszczen::~PanelPomieszczen() { lista_->viewport()->removeEventFilter(this); }

void PanelPomieszczen::odswiez()
{
    const QList<Pomieszczenie>& lista = z_.pomieszczenia();
    // Without a scale callback the rows are built as if there were no scale.
    const std::optional<double> skala = z_.skala ? z_.skala() : std::nullopt;
    wiersze_ = wierszePomieszczen(lista, skala);
    tytul_->setText(tytulPanelu(static_cast<int>(lista.size())));
    setWindowTitle(tytul_->text());
    skala_->setText(z_.skalaTekst ? z_.skalaTekst() : QString());
    const bool pdf = z_.wPdf && z_.wPdf();
    wPdf_->setChecked(pdf);
    wPdfPod_->setText(podtytulObrysowWPdf(pdf));
    // Without a callback the outlines count as visible, while the PDF and grid switches default to
    // off.
    const bool widoczne = !z_.obrysyWidoczne || z_.obrysyWidoczne();
    obrysy_->setChecked(widoczne);
    obrysyPod_->setText(podtytulPokazObrysy(widoczne));
    const bool siatka = z_.siatka && z_.siatka();
    siatka_->setChecked(siatka);
    // The grid subtitle is told a scale exists only when it is present and positive.
    siatkaPod_->setText(podtytulSiatki(siatka, skala && *skala > 0, z_.podsumowanieSiatki ? z_.podsumowanieSiatki() : QString()));
    filtruj();
}

void PanelPomieszczen::filtruj()
{
    // The normalised search is kept, but pustaListaTekst gets the raw text so it can tell an empty
    // search from one that matched nothing.
    szukane_ = szukanePomieszczenie(szukaj_->text());
    auto pasujace = pasujaceWiersze(wiersze_, szukane_);
    const int n = static_cast<int>(pasujace.size());
    model_->ustaw(std::move(pasujace));
    const QString pusty = pustaListaTekst(static_cast<int>(wiersze_.size()), szukaj_->text(), n);
    pusto_->setText(pusty);
    // An empty text means there are rows, so the list is shown. Otherwise the label with the
    // message is shown.
    stos_->setCurrentWidget(pusty.isEmpty() ? static_cast<QWidget*>(lista_) : pusto_);
}

// accept closes the dialog. The zero-delay timer queues the action to the event loop. An empty
// action only closes the panel.
void PanelPomieszczen::poWyborze(std::function<void()> akcja)
{
    // The panel closes first; the action runs once it is gone.
    accept();
    if (akcja)
        QTimer::singleShot(0, std::move(akcja));
}

// Counts the rows left after filtering, not all rooms.
int PanelPomieszczen::wierszy() const { return model_->rowCount({}); }

int64_t PanelPomieszczen::idWiersza(int wiersz) const
{
    const WierszPomieszczenia* w = model_->wiersz(wiersz);
    // Gives 0 for a row out of range.
    return w ? w->pokoj->id : 0;
}

// The rectangle is in viewport coordinates, like the events the filter receives.
QRect PanelPomieszczen::przyciskPokaz(int wiersz) const { return prostokatPokaz(lista_->visualRect(model_->index(wiersz))); }

bool PanelPomieszczen::eventFilter(QObject* o, QEvent* e)
{
    if (o != lista_->viewport())
        return QDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // The press point serves both the long-press lookup and the move threshold.
        wcisniety_ = m->position().toPoint();
        if (m->button() == Qt::LeftButton)
            dlugie_->start();
        break;
    }
    case QEvent::MouseMove:
        // Manhattan distance: a press moved 5 px right and 4 px down (9) cancels the long press.
        if ((static_cast<QMouseEvent*>(e)->position().toPoint() - wcisniety_).manhattanLength() > 8)
            dlugie_->stop();
        break;
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A press held long enough has opened the menu already; one that moved is no click.
        const bool bezKliku = !dlugie_->isActive();
        dlugie_->stop();
        if (m->button() != Qt::LeftButton || bezKliku)
            break;
        const QModelIndex i = lista_->indexAt(m->position().toPoint());
        if (!i.isValid())
            break;
        const int64_t id = idWiersza(i.row());
        // A hit on the trailing button closes the panel and then jumps to the room.
        if (prostokatPokaz(lista_->visualRect(i)).contains(m->position().toPoint())) {
            poWyborze(z_.pokaz ? [f = z_.pokaz, id] { f(id); } : std::function<void()>());
            return true;
        }
        // A plain click highlights the room. odswiez then re-reads everything so the delegate
        // paints the new highlight.
        if (z_.podswietl)
            z_.podswietl(id);
        odswiez();
        return true;
    }
    // Qt delivers press, release, double-click, release. The first release was already a click.
    // The second release sees the timer inactive and adds no further click.
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        dlugie_->stop();
        const QModelIndex i = lista_->indexAt(m->position().toPoint());
        if (!i.isValid() || m->button() != Qt::LeftButton)
            break;
        const int64_t id = idWiersza(i.row());
        if (z_.podswietl)
            z_.podswietl(id);
        if (z_.otworzDialog)
            z_.otworzDialog(id);
        odswiez();
        return true;
    }
    // Unhandled events, and those broken out of above, go on to the viewport as usual.
    default:
        break;
    }
    return QDialog::eventFilter(o, e);
}
