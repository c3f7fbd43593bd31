/*
 * Builds the room dialogs: OznaczenieDialog asks for a designation when an outline closes,
 * offering recent designations and standard names as chips placed by UkladChipow;
 * PomieszczenieDialog edits an existing room's designation and colour and reports Save, Delete or
 * Cancel through wybor(); potwierdzUsuniecie asks before a deletion. Chips and colour swatches are
 * plain buttons whose lambdas write into the dialog's own state, the line edit or kolor_, which
 * the caller reads after exec() returns. UkladChipow is a flow layout in which one routine, uloz,
 * both measures the height for a width and places the items.
 */
#include "app/rooms/oznaczenie_dialog.h"

#include "app/rooms/edycja_pomieszczen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Palette ints are 0xRRGGBB with no alpha, so alpha is forced opaque, e.g. 0x1565C0 becomes
// 0xFF1565C0.
QColor kolor(int rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xFF000000u); }

// Grey, semi-bold section title above each chip area.
QLabel* podpis(const QString& t, QWidget* rodzic)
{
    auto* l = new QLabel(t, rodzic);
    l->setStyleSheet(QStringLiteral("color: #616161; font-weight: 600;"));
    return l;
}

// autoDefault is off so a focused chip never becomes the default button; Enter stays with the
// dialog's accept.
QPushButton* chip(const QString& t, QWidget* rodzic)
{
    auto* b = new QPushButton(t, rodzic);
    b->setObjectName(QStringLiteral("chip"));
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton#chip { border: 1px solid #BDBDBD; border-radius: 12px; padding: 3px 10px; "
                                    "background: #F5F5F5; } QPushButton#chip:hover { background: #E3F2FD; }"));
    return b;
}

// A filled circle of the colour, `srednica` pixels wide, with an optional ring.
QPixmap kolko(int rgb, int srednica, int obwodka, QColor kolorObwodki)
{
    QPixmap px(srednica, srednica);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kolor(rgb));
    p.setPen(obwodka > 0 ? QPen(kolorObwodki, obwodka) : Qt::NoPen);
    // The ellipse is inset by half the pen width plus half a pixel so the ring and its antialiased
    // edge stay inside the pixmap, e.g. diameter 26 with ring 3 gives m 2 and a 22-pixel ellipse.
    const double m = obwodka / 2.0 + 0.5;
    p.drawEllipse(QRectF(m, m, srednica - 2 * m, srednica - 2 * m));
    return px;
}

} // namespace

UkladChipow::UkladChipow(QWidget* rodzic, int odstep) : QLayout(rodzic), odstep_(odstep) {}

// The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
UkladChipow::~UkladChipow()
{
    while (QLayoutItem* i = takeAt(0))
        delete i;
}

void UkladChipow::addItem(QLayoutItem* item) { elementy_.append(item); }
// Out-of-range indices give null, as QLayout expects when it walks items.
QLayoutItem* UkladChipow::itemAt(int i) const { return i >= 0 && i < elementy_.size() ? elementy_[i] : nullptr; }
QLayoutItem* UkladChipow::takeAt(int i) { return i >= 0 && i < elementy_.size() ? elementy_.takeAt(i) : nullptr; }
// Runs the placement on a zero-height rectangle without moving anything, only to measure the
// wrapped height.
int UkladChipow::heightForWidth(int szer) const { return uloz(QRect(0, 0, szer, 0), false); }
// The hint is no larger than the biggest single chip; the extra height of wrapped rows comes
// through heightForWidth.
QSize UkladChipow::sizeHint() const { return minimumSize(); }

// expandedTo keeps the largest width and the largest height over all items, not their sum.
QSize UkladChipow::minimumSize() const
{
    QSize s;
    for (const QLayoutItem* i : elementy_)
        s = s.expandedTo(i->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void UkladChipow::setGeometry(const QRect& r)
{
    QLayout::setGeometry(r);
    uloz(r, true);
}

// Returns the height used from r's top to the bottom margin; with `naprawde` false nothing is
// moved.
int UkladChipow::uloz(const QRect& r, bool naprawde) const
{
    const QRect obszar = r.marginsRemoved(contentsMargins());
    int x = obszar.x(), y = obszar.y(), wiersz = 0;
    for (QLayoutItem* i : elementy_) {
        const QSize s = i->sizeHint();
        // Wraps only when the row already holds a chip, so a chip wider than the area still gets a
        // row of its own. right()+1 is the first x past the area, e.g. area 0..99 and a 50-wide
        // chip at x 60 ends at 110, past 100, so it wraps.
        if (x > obszar.x() && x + s.width() > obszar.right() + 1) {
            x = obszar.x();
            y += wiersz + odstep_;
            wiersz = 0;
        }
        if (naprawde)
            i->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + odstep_;
        wiersz = std::max(wiersz, s.height());
    }
    // Example with zero margins and 24-pixel chips in two rows, spacing 6: the second row starts
    // at y 30 and the result is 54; with no items it is just the top and bottom margins.
    return y + wiersz - r.y() + contentsMargins().bottom();
}

// Built once on first use and shared by every dialog afterwards.
const QStringList& nazwyPomieszczen()
{
    static const QStringList n{
        QStringLiteral("Kuchnia"), QStringLiteral("Łazienka"), QStringLiteral("WC"), QStringLiteral("Salon"),
        QStringLiteral("Pomieszczenie"), QStringLiteral("Sypialnia"), QStringLiteral("Przedsionek"), QStringLiteral("Korytarz"),
        QStringLiteral("Garaż"), QStringLiteral("Kotłownia"), QStringLiteral("Rozdzielnia"), QStringLiteral("Pomieszczenie techniczne"),
        QStringLiteral("Schowek"), QStringLiteral("Piwnica"), QStringLiteral("Strych"), QStringLiteral("Balkon"),
        QStringLiteral("Taras"), QStringLiteral("Hala"), QStringLiteral("Magazyn"), QStringLiteral("Biuro"),
        QStringLiteral("Salka konferencyjna"), QStringLiteral("Komunikacja"), QStringLiteral("Szatnia")};
    return n;
}

OznaczenieDialog::OznaczenieDialog(const QStringList& ostatnie, int kolorObrysu, QWidget* rodzic) : QDialog(rodzic)
{
    setObjectName(QStringLiteral("oznaczenieDialog"));
    setWindowTitle(QStringLiteral("Oznaczenie pomieszczenia"));
    setFixedWidth(420);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Oznaczenie"), this));
    pole_ = new QLineEdit(this);
    pole_->setObjectName(QStringLiteral("oznaczenie"));
    pole_->setPlaceholderText(QStringLiteral("np. 0.05 Kuchnia"));
    v->addWidget(pole_);
    auto* pomoc = new QLabel(QStringLiteral("Dowolny tekst — numer, nazwa albo jedno i drugie"), this);
    pomoc->setStyleSheet(QStringLiteral("color: #757575;"));
    v->addWidget(pomoc);
    // Each call adds a title plus a named widget whose chips wrap inside it.
    const auto chipy = [this, v](const QString& tytul, const QStringList& teksty, const QString& nazwa) {
        v->addWidget(podpis(tytul, this));
        auto* obszar = new QWidget(this);
        obszar->setObjectName(nazwa);
        auto* u = new UkladChipow(obszar);
        u->setContentsMargins(0, 0, 0, 0);
        for (const QString& t : teksty) {
            QPushButton* b = chip(t, obszar);
            // A chip replaces what was typed; the dialog stays open.
            connect(b, &QPushButton::clicked, this, [this, t] {
                pole_->setText(t);
                pole_->setFocus();
            });
            u->addWidget(b);
        }
        v->addWidget(obszar);
    };
    // The stored list is cut on the way in as well: it may hold more, or repeats, from elsewhere.
    const QStringList pokazane = ostatnieOznaczenia(ostatnie);
    // The recent section appears only when something is left after cutting; the standard names are
    // always shown.
    if (!pokazane.isEmpty())
        chipy(QStringLiteral("Ostatnio użyte"), pokazane, QStringLiteral("ostatnie"));
    chipy(QStringLiteral("Nazwy pomieszczeń"), nazwyPomieszczen(), QStringLiteral("nazwy"));

    auto* dol = new QHBoxLayout;
    auto* probka = new QLabel(this);
    probka->setObjectName(QStringLiteral("kolorObrysu"));
    // The colour sample has no ring.
    probka->setPixmap(kolko(kolorObrysu, 20, 0, Qt::transparent));
    dol->addWidget(probka);
    dol->addWidget(new QLabel(QStringLiteral("kolor obrysu"), this));
    dol->addStretch();
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    anuluj->setAutoDefault(false);
    auto* zapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    // Both Zapisz and Enter in the field accept; Anuluj has autoDefault off so Enter never reaches
    // it.
    zapisz->setDefault(true);
    connect(anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(zapisz, &QPushButton::clicked, this, &QDialog::accept);
    connect(pole_, &QLineEdit::returnPressed, this, &QDialog::accept);
    dol->addWidget(anuluj);
    dol->addWidget(zapisz);
    v->addLayout(dol);
    pole_->setFocus();
}

// Returned untrimmed, unlike PomieszczenieDialog::oznaczenie.
QString OznaczenieDialog::tekst() const { return pole_->text(); }

// nullopt on cancel or close; an accepted text may still be empty.
std::optional<QString> zapytajOOznaczenie(QWidget* rodzic, const QStringList& ostatnie, int kolorObrysu)
{
    OznaczenieDialog d(ostatnie, kolorObrysu, rodzic);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.tekst();
}

const QList<int>& koloryPomieszczen()
{
    static const QList<int> k{0xD32F2F, 0x1565C0, 0x212121, 0x2E7D32, 0xF9A825, 0x6A1B9A};
    return k;
}

// kolor_ starts as the room's colour; if it is not one of the palette's, no swatch is drawn as
// chosen.
PomieszczenieDialog::PomieszczenieDialog(const QString& opis, const QString& oznaczenie, const QString& info, int notatek,
                                         int kolorPokoju, QWidget* rodzic)
    : QDialog(rodzic), kolor_(kolorPokoju)
{
    setObjectName(QStringLiteral("pomieszczenieDialog"));
    setWindowTitle(QStringLiteral("Pomieszczenie: ") + opis);
    setFixedWidth(420);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Oznaczenie"), this));
    pole_ = new QLineEdit(oznaczenie, this);
    pole_->setObjectName(QStringLiteral("oznaczenie"));
    v->addWidget(pole_);
    auto* i = new QLabel(info, this);
    i->setObjectName(QStringLiteral("info"));
    v->addWidget(i);
    auto* n = new QLabel(QStringLiteral("Notatek w środku: ") + QString::number(notatek), this);
    n->setObjectName(QStringLiteral("notatek"));
    v->addWidget(n);
    auto* rzad = new QHBoxLayout;
    rzad->addWidget(new QLabel(QStringLiteral("Kolor"), this));
    for (int k : koloryPomieszczen()) {
        auto* b = new QToolButton(this);
        // One name per colour with six hex digits, e.g. 0x212121 gives "kolor_212121".
        b->setObjectName(QStringLiteral("kolor_%1").arg(k, 6, 16, QLatin1Char('0')));
        b->setAutoRaise(true);
        b->setIconSize(QSize(26, 26));
        b->setFixedSize(32, 32);
        // The stored rgb lets odswiezProbki read back each button's colour.
        b->setProperty("rgb", k);
        // A click only changes kolor_ and redraws; nothing reaches the room until the caller reads
        // kolor() after accept.
        connect(b, &QToolButton::clicked, this, [this, k] {
            kolor_ = k;
            odswiezProbki();
        });
        probki_.append(b);
        rzad->addWidget(b);
    }
    rzad->addStretch();
    v->addLayout(rzad);
    odswiezProbki();

    auto* dol = new QHBoxLayout;
    auto* usun = new QPushButton(QStringLiteral("Usuń"), this);
    usun->setObjectName(QStringLiteral("usun"));
    usun->setAutoDefault(false);
    usun->setStyleSheet(QStringLiteral("color: #C62828;"));
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    anuluj->setAutoDefault(false);
    auto* zapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    zapisz->setObjectName(QStringLiteral("zapisz"));
    zapisz->setDefault(true);
    // Both Usuń and Zapisz accept the dialog, so callers must check wybor(); a rejection leaves it
    // at Anuluj.
    connect(usun, &QPushButton::clicked, this, [this] {
        wybor_ = Wybor::Usun;
        accept();
    });
    connect(anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(zapisz, &QPushButton::clicked, this, [this] {
        wybor_ = Wybor::Zapisz;
        accept();
    });
    dol->addWidget(usun);
    dol->addStretch();
    dol->addWidget(anuluj);
    dol->addWidget(zapisz);
    v->addLayout(dol);
    pole_->setFocus();
}

// Surrounding spaces are dropped here.
QString PomieszczenieDialog::oznaczenie() const { return pole_->text().trimmed(); }

// Null for an index outside the swatches.
QAbstractButton* PomieszczenieDialog::probka(int i) const { return i >= 0 && i < probki_.size() ? probki_[i] : nullptr; }

// The chosen swatch gets a black 3-pixel ring, the others a faint 1-pixel ring of alpha 40.
void PomieszczenieDialog::odswiezProbki()
{
    for (QAbstractButton* b : probki_) {
        const int k = b->property("rgb").toInt();
        const bool wybrany = k == kolor_;
        b->setIcon(QIcon(kolko(k, 26, wybrany ? 3 : 1, wybrany ? QColor(Qt::black) : QColor(0, 0, 0, 40))));
        b->setChecked(wybrany);
    }
}

QString tekstPotwierdzeniaUsuniecia(const QString& opis, int strona, int notatek)
{
    return QStringLiteral("„") + opis + QStringLiteral("” ze strony ") + QString::number(strona) +
           QStringLiteral(".\n\nNotatek w środku: ") + QString::number(notatek) +
           QStringLiteral(" — pozostaną na planie, tylko bez przypisania do pomieszczenia.");
}

// Anuluj is the default button, so Enter cancels; true only when Usuń is clicked.
bool potwierdzUsuniecie(QWidget* rodzic, const QString& opis, int strona, int notatek)
{
    QDialog d(rodzic);
    d.setObjectName(QStringLiteral("usunPomieszczenieDialog"));
    d.setWindowTitle(QStringLiteral("Usunąć pomieszczenie?"));
    auto* v = new QVBoxLayout(&d);
    auto* t = new QLabel(tekstPotwierdzeniaUsuniecia(opis, strona, notatek), &d);
    t->setWordWrap(true);
    v->addWidget(t);
    auto* dol = new QHBoxLayout;
    dol->addStretch();
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), &d);
    auto* usun = new QPushButton(QStringLiteral("Usuń"), &d);
    usun->setObjectName(QStringLiteral("usun"));
    QObject::connect(anuluj, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(usun, &QPushButton::clicked, &d, &QDialog::accept);
    dol->addWidget(anuluj);
    dol->addWidget(usun);
    v->addLayout(dol);
    anuluj->setDefault(true);
    return d.exec() == QDialog::Accepted;
}
