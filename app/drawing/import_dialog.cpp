/*
 * Builds the three room-import dialogs and the helpers behind them. Each dialog is created by
 * nowyDialog, so it deletes itself when closed and reports only through the callback it was given.
 * The layer dialog holds two combo boxes that wypelnij rebuilds from warstwyPoFiltrze whenever the
 * filter text changes, and wybranaZ reads the selections back. The summary dialog shows text
 * prepared by podsumowanieImportu and can offer a checkbox to use the drawing's scale.
 */
#include "app/drawing/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kelvaro::drawing {

namespace {

// Layer count above which the layer dialog gets a filter field; for example, a drawing with 18
// layers gets one and a drawing with 17 does not.
constexpr int kProgFiltra = 17;
// Item data role for a layer's content description; it is set by wypelnij and read by
// DelegatWarstwy.
constexpr int kRolaOpisu = Qt::UserRole + 1;

// Because of WA_DeleteOnClose, callers must not keep the returned pointer after the dialog closes.
// The resize uses the size hint's height while the dialog is still empty, and the layout then
// grows it.
QDialog* nowyDialog(QWidget* rodzic, const QString& tytul, int szerokosc)
{
    auto* d = new QDialog(rodzic);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(tytul);
    d->setMinimumWidth(szerokosc);
    d->resize(szerokosc, d->sizeHint().height());
    return d;
}

// Help text under a field, word-wrapped, in grey and at 90% of the widget's font size.
QLabel* pomoc(const QString& tekst, QWidget* rodzic)
{
    auto* l = new QLabel(tekst, rodzic);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    l->setPalette(p);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    return l;
}

// A small house: the mark of layers named by the room-layer convention.
QIcon ikonaDomu()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0D, 0x47, 0xA1), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xD7, 0xE9, 0xFF));
    QPainterPath dom;
    dom.moveTo(5, 15);
    dom.lineTo(16, 5);
    dom.lineTo(27, 15);
    dom.lineTo(24, 15);
    dom.lineTo(24, 27);
    dom.lineTo(8, 27);
    dom.lineTo(8, 15);
    dom.closeSubpath();
    p.drawPath(dom);
    return QIcon(pm);
}

// A name counts as a room layer when it matches either the outline-layer pattern or the data-layer
// pattern.
bool warstwaPomieszczen(const QString& nazwa)
{
    return kWzWarstwaObszar().match(nazwa).hasMatch() || kWzWarstwaDane().match(nazwa).hasMatch();
}

// Entries of a layer list: the name, and its content in small grey type after it.
class DelegatWarstwy : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& opcje, const QModelIndex& i) const override
    {
        QStyleOptionViewItem o = opcje;
        initStyleOption(&o, i);
        const QString opis = i.data(kRolaOpisu).toString();
        QStyledItemDelegate::paint(p, o, i);
        if (opis.isEmpty())
            return;
        const QFontMetrics fm(o.font);
        // The description starts after the icon, a 12 px gap and the drawn name; for example, left
        // 0, icon 16 and name advance 80 give x = 108.
        const int x = o.rect.left() + o.decorationSize.width() + 12 + fm.horizontalAdvance(o.text);
        QFont maly = o.font;
        maly.setPointSizeF(maly.pointSizeF() * 0.85);
        p->save();
        p->setFont(maly);
        p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color() : QColor(0x9E, 0x9E, 0x9E));
        // The width is clamped at zero, so a name wider than the row draws no description rather
        // than using a negative rectangle.
        p->drawText(QRect(x, o.rect.top(), std::max(0, o.rect.right() - x), o.rect.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, opis);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& opcje, const QModelIndex& i) const override
    {
        // Widens the hint by the description's advance plus 16 px, so the popup is wide enough to
        // show both the name and its description.
        QSize s = QStyledItemDelegate::sizeHint(opcje, i);
        const QString opis = i.data(kRolaOpisu).toString();
        if (!opis.isEmpty())
            s.rwidth() += QFontMetrics(opcje.font).horizontalAdvance(opis) + 16;
        return s;
    }
};

// Fills a list with "(rozpoznaj po nazwie)" and the given layers; selects `wybrana`.
void wypelnij(QComboBox* lista, const std::vector<WarstwaRysunku>& warstwy, const std::vector<QString>& widoczne,
              const std::optional<QString>& wybrana)
{
    // Built once on the first call, so a GUI application must already exist at that point.
    static const QIcon dom = ikonaDomu();
    // Clearing, adding and selecting while the box is rebuilt emit no index-change signals.
    const QSignalBlocker blokada(lista);
    lista->clear();
    // This entry has no item data, so wybranaZ returns none for it, which means the layer is
    // recognised by name.
    lista->addItem(QStringLiteral("(rozpoznaj po nazwie)"));
    for (const QString& n : widoczne) {
        QString opis;
        // With duplicate layer names, the description of the last matching layer wins.
        for (const auto& w : warstwy)
            if (w.nazwa == n)
                opis = w.opisZawartosci();
        // The layer name is both the shown text and the item data that findData and wybranaZ look
        // up.
        lista->addItem(warstwaPomieszczen(n) ? dom : QIcon(), n, n);
        lista->setItemData(lista->count() - 1, opis, kRolaOpisu);
    }
    const int i = wybrana ? lista->findData(*wybrana) : 0;
    // findData returns -1 when the chosen name is not in the list, and the list then falls back to
    // the first entry.
    lista->setCurrentIndex(i < 0 ? 0 : i);
}

std::optional<QString> wybranaZ(const QComboBox* lista)
{
    const QVariant v = lista->currentData();
    // Only the first entry lacks data, so any real layer gives its name and the first entry gives
    // none.
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

} // namespace

WyborWarstw poczatkowyWybor(const std::vector<WarstwaRysunku>& warstwy, const WyborWarstw& zapamietany)
{
    QStringList nazwy;
    for (const auto& w : warstwy)
        nazwy << w.nazwa;
    // Each remembered layer is kept separately and only when this file has a layer of that exact
    // name; otherwise the name-based default is used.
    const auto jest = [&](const std::optional<QString>& n) { return n && nazwy.contains(*n); };
    return {jest(zapamietany.first) ? zapamietany.first : domyslnaWarstwaObrysu(nazwy),
            jest(zapamietany.second) ? zapamietany.second : domyslnaWarstwaOpisu(nazwy)};
}

std::vector<QString> warstwyPoFiltrze(const std::vector<WarstwaRysunku>& warstwy, const QString& filtr,
                                      const std::optional<QString>& wybrana)
{
    // An empty or blank filter is contained in every name, so all layers pass. For example, "
    // Obszar " becomes "obszar" and matches "el__arch_pomieszczenia_obszar".
    const QString f = filtr.trimmed().toLower();
    std::vector<QString> wynik;
    for (const auto& w : warstwy)
        if (w.nazwa.toLower().contains(f) || (wybrana && w.nazwa == *wybrana))
            wynik.push_back(w.nazwa);
    return wynik;
}

QDialog* pokazBrakPomieszczen(QWidget* rodzic, const QString& nazwaPliku, const QStringList& komunikaty,
                              std::function<void()> wybierzPlik)
{
    QDialog* d = nowyDialog(rodzic, QStringLiteral("Brak pomieszczeń w tym PDF-ie"), 420);
    QStringList punkty;
    // At most the first three messages are shown; with none, a default line about the missing
    // layer is shown.
    for (const QString& k : komunikaty.mid(0, 3))
        punkty << QStringLiteral("• ") + k;
    if (punkty.isEmpty())
        punkty << QStringLiteral("• ten PDF nie ma warstwy „pomieszczenia_obszar”");
    auto* l = new QVBoxLayout(d);
    auto* tekst = new QLabel(nazwaPliku + QStringLiteral(":\n") + punkty.join(QLatin1Char('\n'))
                                 + QStringLiteral("\n\nWybrać inny plik PDF z warstwami pomieszczeń?"),
                             d);
    tekst->setObjectName(QStringLiteral("tekstBraku"));
    tekst->setWordWrap(true);
    l->addWidget(tekst);
    auto* przyciski = new QDialogButtonBox(d);
    przyciski->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    QPushButton* wybierz = przyciski->addButton(QStringLiteral("Wybierz plik"), QDialogButtonBox::AcceptRole);
    wybierz->setDefault(true);
    l->addWidget(przyciski);
    QObject::connect(przyciski, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // The dialog is accepted before wybierzPlik runs, so it is already closing when the callback
    // opens its file dialog.
    QObject::connect(przyciski, &QDialogButtonBox::accepted, d, [d, wybierzPlik] {
        d->accept();
        wybierzPlik();
    });
    d->open();
    return d;
}

QDialog* pokazWyborWarstw(QWidget* rodzic, const std::vector<WarstwaRysunku>& warstwy, const QString& nazwaPliku,
                          const WyborWarstw& poczatkowy, std::function<void(WyborWarstw)> wybrano)
{
    QDialog* d = nowyDialog(rodzic, QStringLiteral("Warstwy w „") + nazwaPliku + QStringLiteral("”"), 560);
    auto* l = new QVBoxLayout(d);
    QLineEdit* filtr = nullptr;
    // Without a filter field, filtr stays null and odswiez treats the filter as empty.
    if (warstwy.size() > kProgFiltra) {
        filtr = new QLineEdit(d);
        filtr->setObjectName(QStringLiteral("filtrWarstw"));
        filtr->setPlaceholderText(QStringLiteral("Filtruj warstwy (fragment nazwy)"));
        filtr->setClearButtonEnabled(true);
        l->addWidget(filtr);
    }
    // A single delegate, parented to the dialog, serves both combo boxes.
    auto* delegat = new DelegatWarstwy(d);
    const auto lista = [&](const char* nazwa, const QString& etykieta, const QString& opis) {
        l->addWidget(new QLabel(etykieta, d));
        auto* c = new QComboBox(d);
        c->setObjectName(QString::fromLatin1(nazwa));
        c->setItemDelegate(delegat);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        l->addWidget(c);
        l->addWidget(pomoc(opis, d));
        return c;
    };
    QComboBox* obrys = lista("warstwaObrysu", QStringLiteral("Warstwa obrysu pomieszczeń"),
                             QStringLiteral("Obrysy bierzemy wyłącznie z tej warstwy (np. el__arch_pomieszczenia_obszar)."));
    QComboBox* opis = lista("warstwaOpisu", QStringLiteral("Warstwa opisu (numer i nazwa)"),
                            QStringLiteral("Z rodziny warstw bierzemy numer i nazwę; inne dane (IP, lux, wysokości) są pomijane."));
    auto* licznik = new QLabel(d);
    licznik->setObjectName(QStringLiteral("liczbaWarstw"));
    l->addWidget(licznik);
    const auto n = static_cast<long long>(warstwy.size());
    // The word follows the count: 1 gives "warstwa", and any other count, including 0, gives
    // "warstw".
    const QString ile = QStringLiteral("W PDF-ie jest ") + QString::number(n) + QLatin1Char(' ')
        + (n == 1 ? QStringLiteral("warstwa") : QStringLiteral("warstw"));
    // Captures by copy, including the layer vector, so the lambda keeps working after this
    // function returns and the caller's vector is gone.
    const auto odswiez = [=](const WyborWarstw& wybor) {
        const QString f = filtr ? filtr->text() : QString();
        wypelnij(obrys, warstwy, warstwyPoFiltrze(warstwy, f, wybor.first), wybor.first);
        wypelnij(opis, warstwy, warstwyPoFiltrze(warstwy, f, wybor.second), wybor.second);
        // The count excludes the "(rozpoznaj po nazwie)" entry but includes a selected layer kept
        // despite the filter; for example, 4 matches plus a kept selection show 5.
        licznik->setText(f.trimmed().isEmpty() ? ile
                                               : ile + QStringLiteral(", po filtrze ") + QString::number(obrys->count() - 1));
    };
    odswiez(poczatkowy);
    if (filtr)
        QObject::connect(filtr, &QLineEdit::textChanged, d,
                         [=] { odswiez({wybranaZ(obrys), wybranaZ(opis)}); });
    auto* przyciski = new QDialogButtonBox(d);
    przyciski->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    przyciski->addButton(QStringLiteral("Czytaj obrysy"), QDialogButtonBox::AcceptRole)->setDefault(true);
    l->addWidget(przyciski);
    QObject::connect(przyciski, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // The choice is read first, then the dialog is accepted, then wybrano receives the stored
    // pair.
    QObject::connect(przyciski, &QDialogButtonBox::accepted, d, [=] {
        const WyborWarstw w{wybranaZ(obrys), wybranaZ(opis)};
        d->accept();
        wybrano(w);
    });
    d->open();
    return d;
}

QDialog* pokazPodsumowanieImportu(QWidget* rodzic, const ImportPomieszczen& wynik, const QString& nazwaPliku,
                                  int juzNaStronach, std::optional<double> skalaPlanu,
                                  std::function<void(bool uzyjSkaliRysunku)> importuj)
{
    const PodsumowanieImportu p = podsumowanieImportu(wynik, juzNaStronach);
    QDialog* d = nowyDialog(rodzic, QStringLiteral("Import pomieszczeń — ") + nazwaPliku, 480);
    // Fixing the width at 480 px makes long summary lines wrap instead of widening the dialog.
    d->setMaximumWidth(480);
    auto* l = new QVBoxLayout(d);
    for (const QString& t : {p.skala, p.warstwy, p.obrysy}) {
        auto* e = new QLabel(t, d);
        e->setWordWrap(true);
        l->addWidget(e);
    }
    auto* lista = new QListWidget(d);
    lista->setObjectName(QStringLiteral("listaImportu"));
    lista->addItems(p.lista);
    lista->setFocusPolicy(Qt::NoFocus);
    lista->setSelectionMode(QAbstractItemView::NoSelection);
    l->addWidget(lista, 1);
    // Only the first three warnings are shown, each with a "! " prefix.
    for (const QString& k : p.ostrzezenia.mid(0, 3)) {
        auto* e = new QLabel(QStringLiteral("! ") + k, d);
        e->setWordWrap(true);
        QPalette pal = e->palette();
        pal.setColor(QPalette::WindowText, QColor(0x8D, 0x6E, 0x63));
        e->setPalette(pal);
        l->addWidget(e);
    }
    QCheckBox* zamiana = nullptr;
    if (skalaRozna(skalaPlanu, wynik.skala)) {
        // Both optionals are dereferenced here, which relies on skalaRozna being true only when
        // both scales are present. The checkbox starts unchecked, so by default the plan keeps its
        // own scale.
        zamiana = new QCheckBox(tekstZamianySkali(*skalaPlanu, *wynik.skala), d);
        zamiana->setObjectName(QStringLiteral("skalaRysunku"));
        zamiana->setChecked(false);
        l->addWidget(zamiana);
    }
    auto* przyciski = new QDialogButtonBox(d);
    przyciski->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    QPushButton* ok = przyciski->addButton(p.przycisk, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("importuj"));
    ok->setDefault(true);
    // With an empty result, the dialog can only be cancelled.
    ok->setEnabled(!wynik.pusty());
    l->addWidget(przyciski);
    QObject::connect(przyciski, &QDialogButtonBox::rejected, d, &QDialog::reject);
    QObject::connect(przyciski, &QDialogButtonBox::accepted, d, [=] {
        // With no checkbox, the drawing's scale is not used.
        const bool uzyj = zamiana && zamiana->isChecked();
        d->accept();
        importuj(uzyj);
    });
    // Sets the final size after all widgets are added, so the list gets the extra height through
    // its stretch of 1.
    d->resize(480, 460);
    d->open();
    return d;
}

} // namespace kelvaro::drawing
