/*
 * Shows the plan's notes as a filterable list dialog and picks the photo size for the PDF.
 * ModelNotatek takes the list state from the plan's notes and hidden types and keeps `wiersze_`,
 * the indices of the shown notes that match the chosen content chip and the search text.
 * RysowanieWiersza paints each row from the model, and the dialog's event filter maps clicks and
 * hints back to the same geometry. Actions that leave the dialog are stored by zamknijIDalej, and
 * showNotes runs them after exec returns, on the next event-loop turn. The PDF section changes the
 * thumbnail settings in `ekran_` and refreshes both its texts and the list.
 */
#include "app/viewer/notatki/notatki_lista_dialog.h"

#include "app/diag/komunikaty.h"
#include "app/model/kody.h"
#include "app/viewer/notatki/note_style.h"
#include "app/viewer/notatki/plan_notatek.h"
#include "app/viewer/notatki/zalaczniki.h"
#include "app/viewer/notatki/znaczniki.h"
#include "app/viewer/glify.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Every row has this fixed height, since sizeHint returns it. The circle, tile and button below
// are centred vertically on it.
constexpr int kWysokoscWiersza = 72;
constexpr int kKolo = 30;
constexpr int kKafel = 48;
constexpr int kPrzycisk = 32;

// These three rectangles serve both painting and hit testing (miejsce), so changing one moves
// both. For a row at (0,0) that is 300×72, center().y() is 35, so the circle is (8,20,30,30), the
// tile is (48,11,48,48) and the button is (259,19,32,32), because right() is 299.
QRect kolo(const QRect& w) { return QRect(w.left() + 8, w.center().y() - kKolo / 2, kKolo, kKolo); }
QRect kafel(const QRect& w) { return QRect(w.left() + 8 + kKolo + 10, w.center().y() - kKafel / 2, kKafel, kKafel); }
QRect przycisk(const QRect& w) { return QRect(w.right() - 8 - kPrzycisk, w.center().y() - kPrzycisk / 2, kPrzycisk, kPrzycisk); }

// This is false for an absent or empty name, when sciezkaZalacznika yields no path, or when the
// path is not a regular file.
bool plikJest(const QString& folder, const std::optional<QString>& nazwa)
{
    if (!nazwa || nazwa->isEmpty())
        return false;
    const auto s = sciezkaZalacznika(folder, *nazwa);
    return s && QFileInfo(*s).isFile();
}

// A piece of a row's line: a glyph, a text after it, and their colour.
struct KawalekLinii {
    std::optional<GlifRamki> glif;
    QString tekst;
    QColor kolor;
};

// The pieces left to right with two spaces between them; what does not fit is cut with "…".
void rysujLinie(QPainter& p, const QRect& pole, const QVector<KawalekLinii>& kawalki)
{
    // Each glyph is a square one font-height wide. x moves right past every piece drawn, and
    // drawing stops as soon as a glyph or a text no longer fits.
    const QFontMetrics fm(p.font());
    const int odstep = fm.horizontalAdvance(QStringLiteral("  "));
    const int glif = fm.height();
    int x = pole.left();
    for (const KawalekLinii& k : kawalki) {
        // The gap goes only after something was drawn, so a first piece never gets a leading gap.
        if (x > pole.left())
            x += odstep;
        if (k.glif) {
            if (x + glif > pole.right())
                return;
            rysujGlif(p, QRectF(x, pole.top(), glif, glif), *k.glif, k.kolor);
            // The glyph is followed by one space only when a text comes after it.
            x += glif + (k.tekst.isEmpty() ? 0 : fm.horizontalAdvance(u' '));
        }
        if (k.tekst.isEmpty())
            continue;
        // max(0, …) keeps the elision width from going negative once x has passed the right edge.
        const QString t = fm.elidedText(k.tekst, Qt::ElideRight, std::max(0, pole.right() - x));
        p.setPen(k.kolor);
        p.drawText(QRect(x, pole.top(), pole.right() - x, pole.height()), Qt::AlignLeft | Qt::AlignVCenter, t);
        x += fm.horizontalAdvance(t);
        // An elided text filled the line, so the later pieces are dropped.
        if (t != k.tekst)
            return;
    }
}

// Rows are painted, not built from widgets, so that 2,000 notes open at once.
class RysowanieWiersza : public QStyledItemDelegate {
public:
    RysowanieWiersza(const ModelNotatek* model, MiniaturyZdjec* cache, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), cache_(cache)
    {
    }
    // The size is constant, which lets the list use uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(300, kWysokoscWiersza); }

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& i) const override
    {
        // A row outside the model's filtered rows paints nothing.
        const Note* n = model_->notatka(i.row());
        if (!n)
            return;
        // The pen, font, render hint and clipping all change below, and restore() puts them back
        // for the view.
        p->save();
        const QRect r = opt.rect;
        if (opt.state & QStyle::State_MouseOver)
            p->fillRect(r, opt.palette.alternateBase());
        p->setPen(opt.palette.color(QPalette::Mid));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        const QString folder = model_->plan().folderZalacznikow();
        rysujZnacznik(*p, QRectF(kolo(r)).center(), n->nr, noteColorFor(*n), false, false, kKolo);
        const QRect k = kafel(r);
        // With no tile the text starts where the tile would be, so that space is reused.
        int lewo = k.left();
        const bool zdjecie = plikJest(folder, n->photo);
        // A recording gets a tile even when its file is missing. The tile then shows a warning
        // glyph instead of the sound wave.
        if (zdjecie || maNagranie(*n)) {
            lewo = k.right() + 10;
            QPainterPath zaokr;
            zaokr.addRoundedRect(k, 8, 8);
            p->setRenderHint(QPainter::Antialiasing);
            if (zdjecie) {
                // If the thumbnail is not cached yet, a placeholder is filled and a background
                // load is asked for. The dialog repaints the viewport when the cache signals
                // gotowa.
                const Thumb* t = cache_ ? cache_->thumb(*n->photo) : nullptr;
                if (t) {
                    // Cropped to the square tile.
                    const QImage& img = t->obraz;
                    // This is a centre crop to a square. For a 400×300 image, bok is 300 and the
                    // source rectangle is (50,0,300,300).
                    const int bok = std::min(img.width(), img.height());
                    const QRect zrodlo((img.width() - bok) / 2, (img.height() - bok) / 2, bok, bok);
                    p->setClipPath(zaokr);
                    p->drawImage(k, img, zrodlo);
                    p->setClipping(false);
                } else {
                    p->fillPath(zaokr, opt.palette.midlight());
                    if (cache_)
                        cache_->przygotujWTle({*n->photo});
                }
                // An 18 px badge sits in the tile's bottom-right corner, holding a diagonal arrow
                // drawn from three lines.
                const QRect badge(k.right() - 18, k.bottom() - 18, 18, 18);
                QPainterPath b;
                b.addRoundedRect(badge, 6, 6);
                p->fillPath(b, QColor(0, 0, 0, 138));
                p->setPen(QPen(Qt::white, 1.5));
                p->drawLine(badge.left() + 5, badge.bottom() - 5, badge.right() - 5, badge.top() + 5);
                p->drawLine(badge.right() - 9, badge.top() + 5, badge.right() - 5, badge.top() + 5);
                p->drawLine(badge.right() - 5, badge.top() + 5, badge.right() - 5, badge.top() + 9);
            } else {
                p->fillPath(zaokr, opt.palette.midlight());
                rysujGlif(*p, QRectF(k.center().x() - 12, k.center().y() - 12, 24, 24),
                          plikJest(folder, n->audio) ? GlifRamki::FalaDzwieku : GlifRamki::Ostrzezenie,
                          opt.palette.color(QPalette::Text));
            }
        }
        // The text column runs from `lewo` to 8 px left of the show button.
        const QRect tekst(lewo, r.top() + 6, przycisk(r).left() - 8 - lewo, r.height() - 12);
        QFont maly = opt.font;
        // The info line uses a font at 90 % of the row font.
        maly.setPointSizeF(opt.font.pointSizeF() * 0.9);
        p->setFont(maly);
        const QFontMetrics fm(maly);
        const QColor szary = opt.palette.color(QPalette::PlaceholderText);
        // The info line is built from the page, then the room at the note's point if there is one,
        // then camera, microphone (with the recording's length) and film (with its file size) when
        // present.
        QVector<KawalekLinii> linia{{std::nullopt, QStringLiteral("str. %1").arg(n->page), szary}};
        if (const auto pom = model_->plan().pomieszczenieW(n->page, n->x, n->y))
            linia.push_back({GlifRamki::Pomieszczenie, pom->opis(), opt.palette.color(QPalette::Highlight)});
        if (maZdjecie(*n))
            linia.push_back({GlifRamki::Aparat, {}, szary});
        if (maNagranie(*n))
            linia.push_back({GlifRamki::Mikrofon, n->audioMs ? sekundyNagrania(*n->audioMs) : QString(), szary});
        if (maFilm(*n))
            linia.push_back({GlifRamki::Film, rozmiarZalacznikaPliku(folder, *n->wideo), szary});
        rysujLinie(*p, QRect(tekst.left(), tekst.top(), tekst.width(), fm.height()), linia);
        p->setFont(opt.font);
        p->setPen(opt.palette.color(QPalette::Text));
        const QFontMetrics fm2(opt.font);
        // Below the info line, after a 2 px gap, there is room for two lines of the row font.
        const QRect dwieLinie(tekst.left(), tekst.top() + fm.height() + 2, tekst.width(), fm2.lineSpacing() * 2);
        QString widok = widokNotatki(n->text);
        // Newlines are flattened so that word wrapping alone splits the text into the two lines.
        widok.replace(u'\n', u' ');
        p->drawText(dwieLinie, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    fm2.elidedText(widok, Qt::ElideRight, tekst.width() * 2 - fm2.averageCharWidth() * 4));
        const QRect b = przycisk(r);
        p->setPen(opt.palette.color(QPalette::Highlight));
        // The show button is drawn as a ring with a dot in the middle.
        p->drawEllipse(b.adjusted(4, 4, -4, -4));
        p->drawEllipse(b.center(), 3, 3);
        p->restore();
    }

private:
    // Neither pointer is owned. `cache_` may be null, and every use checks it.
    const ModelNotatek* model_;
    MiniaturyZdjec* cache_;
};

} // namespace

// The state starts from the plan's notes and hidden types, with the default filter and an empty
// search.
ModelNotatek::ModelNotatek(PlanNotatek& plan, QObject* parent) : QAbstractListModel(parent), plan_(plan)
{
    stan_ = stanListy(plan_.notatki(), plan_.ukryteTypy());
    wiersze_ = pasujace(stan_.pokazane, filtr_, szukaj_);
}

int ModelNotatek::rowCount(const QModelIndex& rodzic) const
{
    // The list is flat: only the invisible root has rows.
    return rodzic.isValid() ? 0 : int(wiersze_.size());
}

QVariant ModelNotatek::data(const QModelIndex& i, int rola) const
{
    const Note* n = notatka(i.row());
    if (!n)
        return {};
    if (rola == Qt::DisplayRole)
        return QStringLiteral("#%1 %2").arg(n->nr).arg(widokNotatki(n->text));
    if (rola == Qt::AccessibleTextRole)
        return opisDostepny(*n);
    // UserRole carries the note id as a qlonglong.
    if (rola == Qt::UserRole)
        return QVariant::fromValue<qlonglong>(n->id);
    return {};
}

QString ModelNotatek::opisDostepny(const Note& n) const
{
    // Everything the painted row shows, in words.
    QStringList czesci{QStringLiteral("#%1").arg(n.nr), QStringLiteral("str. %1").arg(n.page)};
    if (const auto pom = plan_.pomieszczenieW(n.page, n.x, n.y))
        czesci << QStringLiteral("pomieszczenie ") + pom->opis();
    if (maZdjecie(n))
        czesci << QStringLiteral("zdjęcie");
    if (maNagranie(n))
        czesci << QStringLiteral("notatka głosowa") + (n.audioMs ? QStringLiteral(" ") + sekundyNagrania(*n.audioMs) : QString());
    if (maFilm(n)) {
        const QString rozmiar = rozmiarZalacznikaPliku(plan_.folderZalacznikow(), *n.wideo);
        czesci << (rozmiar.isEmpty() ? QStringLiteral("film") : QStringLiteral("film ") + rozmiar);
    }
    QString tekst = widokNotatki(n.text);
    tekst.replace(u'\n', u' ');
    if (!tekst.isEmpty())
        czesci << tekst;
    return czesci.join(QStringLiteral(", "));
}

// A visible row is mapped through `wiersze_` to an index into `stan_.pokazane`. The pointer stays
// valid only until the next reset by filtruj or usun.
const Note* ModelNotatek::notatka(int wiersz) const
{
    if (wiersz < 0 || wiersz >= wiersze_.size())
        return nullptr;
    return &stan_.pokazane[wiersze_[wiersz]];
}

// The model is reset in full because the set of rows can change in any way.
void ModelNotatek::filtruj(FiltrTresci filtr, const QString& szukaj)
{
    beginResetModel();
    filtr_ = filtr;
    szukaj_ = szukaj;
    wiersze_ = pasujace(stan_.pokazane, filtr_, szukaj_);
    endResetModel();
}

// This removes the note only from the listed notes; the plan itself is changed by the caller's
// delete action. The total count drops by one, so `id` is expected to be among the listed notes,
// as menuNotatki ensures.
void ModelNotatek::usun(int64_t id)
{
    beginResetModel();
    stan_.pokazane.removeIf([id](const Note& n) { return n.id == id; });
    --stan_.wszystkich;
    wiersze_ = pasujace(stan_.pokazane, filtr_, szukaj_);
    endResetModel();
}

NotatkiListaDialog::NotatkiListaDialog(PlanNotatek& plan, EkranMiniatur ekran, AkcjeListy akcje, QSize rozmiarEkranu,
                                       QWidget* parent)
    : QDialog(parent), plan_(plan), ekran_(std::move(ekran)), akcje_(std::move(akcje))
{
    // The dialog is at most 760×600 and leaves 120 and 180 px of the screen free. A 800×700 window
    // gives 680×520.
    resize(std::min(760, rozmiarEkranu.width() - 120), std::min(600, rozmiarEkranu.height() - 180));
    model_ = new ModelNotatek(plan_, this);
    auto* uklad = new QVBoxLayout(this);
    szukaj_ = new QLineEdit(this);
    szukaj_->setPlaceholderText(QStringLiteral("Szukaj: numer, tekst, strona"));
    const QColor szary = palette().color(QPalette::PlaceholderText);
    szukaj_->addAction(new QAction(ikonaGlifu(GlifRamki::Lupa, szary, 18), QString(), szukaj_), QLineEdit::LeadingPosition);
    auto* wyczysc = new QAction(ikonaGlifu(GlifRamki::Zamknij, szary, 18), QString(), szukaj_);
    wyczysc->setObjectName(QStringLiteral("wyczysc"));
    wyczysc->setToolTip(QStringLiteral("Wyczyść"));
    szukaj_->addAction(wyczysc, QLineEdit::TrailingPosition);
    // Hidden once it is on the field: the field shows its buttons as they are when added.
    wyczysc->setVisible(false);
    connect(wyczysc, &QAction::triggered, szukaj_, &QLineEdit::clear);
    // Every change to the text refilters the list and shows the clear button only while there is
    // text.
    connect(szukaj_, &QLineEdit::textChanged, this, [this, wyczysc](const QString& t) {
        wyczysc->setVisible(!t.isEmpty());
        odswiez();
    });
    uklad->addWidget(szukaj_);

    // Button ids are the FiltrTresci values, so odswiez turns checkedId back into the filter.
    auto* wiersz = new QHBoxLayout;
    chipy_ = new QButtonGroup(this);
    const std::pair<FiltrTresci, QString> chipy[] = {{FiltrTresci::wszystkie, QStringLiteral("Wszystkie")},
                                                      {FiltrTresci::zdjecie, QStringLiteral("Ze zdjęciem")},
                                                      {FiltrTresci::nagranie, QStringLiteral("Z nagraniem")},
                                                      {FiltrTresci::bezPlikow, QStringLiteral("Bez plików")}};
    for (const auto& [f, t] : chipy) {
        auto* b = new QToolButton(this);
        b->setText(t);
        b->setCheckable(true);
        chipy_->addButton(b, int(f));
        wiersz->addWidget(b);
    }
    chipy_->setExclusive(true);
    // odswiez reads checkedId, which is -1 while no chip is checked, so one chip must be checked
    // before the first refresh.
    chipy_->button(int(FiltrTresci::wszystkie))->setChecked(true);
    connect(chipy_, &QButtonGroup::idClicked, this, [this] { odswiez(); });
    wiersz->addStretch();
    uklad->addLayout(wiersz);

    lista_ = new QListView(this);
    lista_->setModel(model_);
    // The delegate shares the model and the thumbnail cache, and the dialog owns it.
    lista_->setItemDelegate(new RysowanieWiersza(model_, ekran_.cache, this));
    lista_->setUniformItemSizes(true);
    // Tracking the mouse gives the delegate State_MouseOver for the hover fill.
    lista_->setMouseTracking(true);
    lista_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport's clicks, long presses and tooltips are handled in eventFilter.
    lista_->viewport()->installEventFilter(this);
    connect(lista_, &QListView::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = lista_->indexAt(p);
        if (i.isValid())
            menuNotatki(i.row(), lista_->viewport()->mapToGlobal(p));
    });
    // A thumbnail finished in the background repaints the visible rows.
    if (ekran_.cache)
        connect(ekran_.cache, &MiniaturyZdjec::gotowa, lista_->viewport(), qOverload<>(&QWidget::update));
    uklad->addWidget(lista_, 1);
    // This label replaces the list whenever the filter leaves no rows.
    pusto_ = new QLabel(QStringLiteral("Brak notatek dla tego filtra.\nNotatkę dodaje się długim przyciskiem na planie."), this);
    pusto_->setAlignment(Qt::AlignCenter);
    uklad->addWidget(pusto_, 1);

    // This is the checkable header that folds the PDF settings frame in and out.
    sekcja_ = new QToolButton(this);
    sekcja_->setCheckable(true);
    sekcja_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sekcja_->setArrowType(Qt::RightArrow);
    sekcja_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    uklad->addWidget(sekcja_);
    pdf_ = new QFrame(this);
    pdf_->setVisible(false);
    auto* p = new QVBoxLayout(pdf_);
    auto* wierszPdf = new QHBoxLayout;
    auto* tytulPdf = new QLabel(QStringLiteral("Miniatury zdjęć w PDF"), pdf_);
    QFont pogrubiony = tytulPdf->font();
    pogrubiony.setBold(true);
    tytulPdf->setFont(pogrubiony);
    opisPdf_ = new QLabel(pdf_);
    opisPdf_->setWordWrap(true);
    auto* opisy = new QVBoxLayout;
    opisy->addWidget(tytulPdf);
    opisy->addWidget(opisPdf_);
    wierszPdf->addLayout(opisy, 1);
    przelacznik_ = new QCheckBox(pdf_);
    wierszPdf->addWidget(przelacznik_);
    p->addLayout(wierszPdf);
    auto* przyciskiPdf = new QHBoxLayout;
    rozmiar_ = new QPushButton(QStringLiteral("Rozmiar"), pdf_);
    usunMiniatury_ = new QPushButton(QStringLiteral("Usuń miniatury"), pdf_);
    przyciskiPdf->addWidget(rozmiar_);
    przyciskiPdf->addWidget(usunMiniatury_);
    przyciskiPdf->addStretch();
    p->addLayout(przyciskiPdf);
    uklad->addWidget(pdf_);
    connect(sekcja_, &QToolButton::toggled, this, [this](bool on) {
        pdf_->setVisible(on);
        sekcja_->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });
    // The toggle's message is shown, then the settings texts and the painted rows are brought up
    // to date.
    connect(przelacznik_, &QCheckBox::clicked, this, [this] {
        komunikat(this, togglePhotoInPdf(ekran_));
        odswiezPdf();
        lista_->viewport()->update();
    });
    // Closing the picker without a choice gives nullopt and changes nothing, but the section is
    // still refreshed.
    connect(rozmiar_, &QPushButton::clicked, this, [this] {
        if (const auto pt = pickPhotoThumbSize(this, ekran_.ustawienia->rozmiarPt))
            komunikat(this, ustawRozmiarMiniatur(ekran_, *pt));
        odswiezPdf();
    });
    connect(usunMiniatury_, &QPushButton::clicked, this, [this] {
        komunikat(this, removePhotoThumbs(ekran_));
        odswiezPdf();
    });

    auto* zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::reject);
    uklad->addWidget(zamknij, 0, Qt::AlignRight);
    // odswiezPdf calls odswiez again, so the list is filled twice on opening.
    odswiez();
    odswiezPdf();
}

QAbstractButton* NotatkiListaDialog::chip(FiltrTresci f) const
{
    return chipy_->button(int(f));
}

void NotatkiListaDialog::odswiez()
{
    model_->filtruj(FiltrTresci(chipy_->checkedId()), szukaj_->text());
    // The title comes from the model's list state, which is not changed by filtering.
    setWindowTitle(tytulListy(model_->stan()));
    const bool pusta = model_->rowCount() == 0;
    lista_->setVisible(!pusta);
    pusto_->setVisible(pusta);
}

// These texts and the checkbox are read from the current settings. "Usuń miniatury" is enabled
// only while thumbnails are on.
void NotatkiListaDialog::odswiezPdf()
{
    const UstawieniaMiniatur& u = *ekran_.ustawienia;
    sekcja_->setText(QStringLiteral("Ustawienia PDF\n") + opisSekcjiPdf(u));
    opisPdf_->setText(opisMiniaturPdf(u));
    przelacznik_->setChecked(u.wlaczone);
    usunMiniatury_->setEnabled(u.wlaczone);
    odswiez();
}

// The button is tested first. The tile counts only for notes with a photo or a recording; anything
// else in the row is the row itself.
NotatkiListaDialog::Miejsce NotatkiListaDialog::miejsce(int wiersz, const QPoint& wWidoku) const
{
    const QRect r = lista_->visualRect(model_->index(wiersz));
    const Note* n = model_->notatka(wiersz);
    if (przycisk(r).contains(wWidoku))
        return Miejsce::przycisk;
    if (n && (maZdjecie(*n) || maNagranie(*n)) && kafel(r).contains(wWidoku))
        return Miejsce::kafel;
    return Miejsce::wiersz;
}

// The tile's hint follows the same order as klik: a photo file, then a recording file, then a note
// about the missing recording.
QString NotatkiListaDialog::podpowiedz(int wiersz, const QPoint& wWidoku) const
{
    const Note* n = model_->notatka(wiersz);
    if (!n)
        return {};
    switch (miejsce(wiersz, wWidoku)) {
    case Miejsce::przycisk:
        return QStringLiteral("Pokaż na planie (2x)");
    case Miejsce::kafel: {
        const QString folder = plan_.folderZalacznikow();
        if (plikJest(folder, n->photo))
            return QStringLiteral("Powiększ zdjęcie");
        if (plikJest(folder, n->audio))
            return QStringLiteral("Otwórz nagranie");
        return maNagranie(*n) ? QStringLiteral("Brak pliku nagrania") : QString();
    }
    case Miejsce::wiersz:
        break;
    }
    return {};
}

// On the tile, an existing photo or recording runs its action and the dialog stays open. A missing
// recording does nothing. Every other click, including a tile whose photo file is gone and which
// has no recording, closes the dialog and shows the note on the plan.
void NotatkiListaDialog::klik(int wiersz, const QPoint& wWidoku)
{
    const Note* n = model_->notatka(wiersz);
    if (!n)
        return;
    const int64_t id = n->id;
    const QString folder = plan_.folderZalacznikow();
    if (miejsce(wiersz, wWidoku) == Miejsce::kafel) {
        if (plikJest(folder, n->photo)) {
            if (akcje_.zdjecie)
                akcje_.zdjecie(id);
            return;
        }
        // A missing recording has a tile without an action.
        if (plikJest(folder, n->audio)) {
            if (akcje_.nagranie)
                akcje_.nagranie(id);
            return;
        }
        if (maNagranie(*n))
            return;
    }
    // The action outlives the dialog: it takes its own copy of what it calls.
    zamknijIDalej([pokaz = akcje_.pokaz, id] {
        if (pokaz)
            pokaz(id);
    });
}

// "Pokaż" and "Edytuj" close the dialog first. Delete keeps it open and drops the row only when
// the delete action reports success.
void NotatkiListaDialog::menuNotatki(int wiersz, const QPoint& globalnie)
{
    const Note* n = model_->notatka(wiersz);
    if (!n)
        return;
    const int64_t id = n->id;
    QMenu menu(this);
    QAction* pokaz = menu.addAction(QStringLiteral("Pokaż na planie"));
    QAction* edytuj = menu.addAction(QStringLiteral("Edytuj"));
    menu.addSeparator();
    QAction* usun = menu.addAction(QStringLiteral("Usuń notatkę"));
    // exec blocks until the menu closes and returns null when it is dismissed without a choice.
    QAction* wybrana = menu.exec(globalnie);
    if (wybrana == pokaz) {
        zamknijIDalej([pokaz = akcje_.pokaz, id] {
            if (pokaz)
                pokaz(id);
        });
    } else if (wybrana == edytuj) {
        zamknijIDalej([edytuj = akcje_.edytuj, id] {
            if (edytuj)
                edytuj(id);
        });
    } else if (wybrana == usun && akcje_.usun && akcje_.usun(id)) {
        model_->usun(id);
        odswiez();
    }
}

// The stored action is handed out by poZamknieciu after exec returns; accept() ends that exec.
void NotatkiListaDialog::zamknijIDalej(std::function<void()> akcja)
{
    dalej_ = std::move(akcja);
    accept();
}

bool NotatkiListaDialog::eventFilter(QObject* o, QEvent* e)
{
    if (o == lista_->viewport()) {
        if (e->type() == QEvent::ToolTip) {
            // Each part of a painted row has its own hint.
            auto* h = static_cast<QHelpEvent*>(e);
            const QModelIndex i = lista_->indexAt(h->pos());
            const QString t = i.isValid() ? podpowiedz(i.row(), h->pos()) : QString();
            if (t.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(h->globalPos(), t, lista_->viewport());
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The press position and time are kept so that the release can tell a long press from
            // a click.
            wcisniety_ = m->position().toPoint();
            wcisnietyKiedy_ = QDateTime::currentMSecsSinceEpoch();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Only a left-button release is handled here; any other button goes on to the view.
            if (m->button() != Qt::LeftButton)
                return false;
            const QModelIndex i = lista_->indexAt(m->position().toPoint());
            if (!i.isValid())
                return false;
            // A long press opens the note menu at the row's centre.
            if (QDateTime::currentMSecsSinceEpoch() - wcisnietyKiedy_ >= 500 &&
                (m->position().toPoint() - wcisniety_).manhattanLength() < 8) {
                menuNotatki(i.row(), lista_->viewport()->mapToGlobal(lista_->visualRect(i).center()));
                return true;
            }
            // Returning true keeps the view from acting on the release itself.
            klik(i.row(), m->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void showNotes(QWidget* ekran, PlanNotatek& plan, EkranMiniatur miniatury, AkcjeListy akcje)
{
    // Without a screen window the dialog is sized as if for a 1280×800 window.
    const QSize rozmiar = ekran && ekran->window() ? ekran->window()->size() : QSize(1280, 800);
    NotatkiListaDialog d(plan, std::move(miniatury), std::move(akcje), rozmiar, ekran);
    d.exec();
    if (auto dalej = d.poZamknieciu()) {
        QPointer<QWidget> e(ekran);
        // A zero timer runs the action only after the dialog and its loop are gone. The QPointer
        // skips it if the screen widget was destroyed in the meantime.
        QTimer::singleShot(0, ekran, [e, dalej] {
            if (e)
                dalej();
        });
    }
}

// This modal list of sizes returns the chosen size in points, or nullopt if it is closed without a
// choice.
std::optional<double> pickPhotoThumbSize(QWidget* rodzic, double obecny)
{
    QDialog d(rodzic);
    d.setWindowTitle(QStringLiteral("Rozmiar zdjęcia w PDF"));
    auto* uklad = new QVBoxLayout(&d);
    std::optional<double> wybor;
    for (const RozmiarMiniatury& r : rozmiaryMiniatur()) {
        auto* b = new QPushButton(&d);
        // The icon grows with the size. For 120 pt it is 120/12 + 20 = 30 px.
        const int px = int(r.pt / 12 + 20);
        QPixmap pm(px, px);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor akcent = d.palette().color(QPalette::Highlight);
            p.setPen(QPen(akcent, std::max(1.0, px / 14.0)));
            p.drawRoundedRect(QRectF(1, 1, px - 2, px - 2), px / 8.0, px / 8.0);
            QPainterPath gory;
            // The filled path is a simple mountain outline drawn inside the rounded frame.
            gory.moveTo(px * 0.15, px * 0.8);
            gory.lineTo(px * 0.4, px * 0.45);
            gory.lineTo(px * 0.6, px * 0.7);
            gory.lineTo(px * 0.72, px * 0.55);
            gory.lineTo(px * 0.87, px * 0.8);
            gory.closeSubpath();
            p.fillPath(gory, akcent);
        }
        b->setIcon(pm);
        b->setIconSize(QSize(px, px));
        // The current size gets a check mark. Both values come from the same list, so an exact
        // comparison is used.
        b->setText(r.etykieta + (r.pt == obecny ? QStringLiteral("  ✓") : QString()));
        b->setFlat(true);
        const double pt = r.pt;
        // Capturing `d` and `wybor` by reference is sound because exec() blocks inside this
        // function.
        QObject::connect(b, &QPushButton::clicked, &d, [&d, &wybor, pt] {
            wybor = pt;
            d.accept();
        });
        uklad->addWidget(b);
    }
    d.exec();
    return wybor;
}
