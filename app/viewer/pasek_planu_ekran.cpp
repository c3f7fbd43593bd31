/*
 * Builds the plan screen's top bar and its popup menus. zbudujMenuPlanu turns each entry into a
 * QWidgetAction whose row widget paints the entry and triggers that action on a left release;
 * triggering closes the menu and hands the value over on a later event-loop turn. PrzyciskPaska is
 * a tool button whose style sheet shows its on or off state, and it emits dlugieNacisniecie after
 * a 500 ms hold or on a context-menu request. PasekPlanu lays out the back button, the title and
 * the action buttons in one row.
 */
#include "app/viewer/pasek_planu_ekran.h"

#include "app/viewer/ikona_pdf.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class WidzetWpisu : public QWidget {
public:
    WidzetWpisu(const WpisMenuPlanu& w, QWidgetAction* akcja) : wpis_(w), akcja_(akcja)
    {
        setMouseTracking(true);
        setEnabled(w.wlaczony);
        // 34 px fits a title alone; 48 px also fits the second line, which is drawn at y 24.
        setMinimumSize(300, w.drugaLinia.isEmpty() ? 34 : 48);
        setObjectName(w.wartosc);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (wpis_.zaznaczony)
            p.fillRect(rect(), QColor(0xE3, 0xF2, 0xFD));
        // Under the pointer or reached with the arrow keys: the menu's active entry.
        const auto* menu = qobject_cast<const QMenu*>(parentWidget());
        // Painted over the selection tint, so an active, selected row shows both layers; disabled
        // rows get no hover tint.
        if ((nad_ || (menu && menu->activeAction() == akcja_)) && isEnabled())
            p.fillRect(rect(), QColor(0, 0, 0, 20));
        const QColor tekst = isEnabled() ? palette().color(QPalette::WindowText) : QColor(0x9E, 0x9E, 0x9E);
        // Text starts at 12 px, or at 40 when a 20 px glyph or swatch and an 8 px gap come first.
        int x = 12;
        if (wpis_.glif) {
            rysujGlif(p, QRectF(x, (height() - 20) / 2.0, 20, 20), *wpis_.glif, tekst);
            x += 28;
        } else if (wpis_.probka) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(*wpis_.probka);
            p.setPen(QPen(QColor(0, 0, 0, 60), 1));
            p.drawEllipse(QRectF(x, (height() - 20) / 2.0, 20, 20));
            x += 28;
        }
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(tekst);
        // With a second line, the title takes y 6 to 26 and the second line y 24 to 44; alone, the
        // title is centred in the full height.
        const int gora = wpis_.drugaLinia.isEmpty() ? 0 : 6;
        // The 36 px kept free on the right is where the check mark goes.
        p.drawText(QRect(x, gora, width() - x - 36, wpis_.drugaLinia.isEmpty() ? height() : 20),
                   Qt::AlignVCenter | Qt::AlignLeft, wpis_.tytul);
        if (!wpis_.drugaLinia.isEmpty()) {
            QFont m = font();
            m.setPointSizeF(m.pointSizeF() * 0.85);
            p.setFont(m);
            p.setPen(isEnabled() ? QColor(0x61, 0x61, 0x61) : QColor(0xBD, 0xBD, 0xBD));
            p.drawText(QRect(x, 24, width() - x - 36, 20), Qt::AlignVCenter | Qt::AlignLeft, wpis_.drugaLinia);
        }
        if (wpis_.zaznaczony) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0x15, 0x65, 0xC0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The check mark sits 26 px from the right edge: a short stroke down to the right,
            // then a longer one up.
            const double cx = width() - 26, cy = height() / 2.0;
            p.drawPolyline(QPolygonF({QPointF(cx, cy), QPointF(cx + 4, cy + 4), QPointF(cx + 12, cy - 5)}));
        }
    }
    void enterEvent(QEnterEvent*) override { nad_ = true; update(); }
    void leaveEvent(QEvent*) override { nad_ = false; update(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Only a release still inside the row triggers, so dragging off a row cancels the choice.
        if (e->button() == Qt::LeftButton && isEnabled() && rect().contains(e->position().toPoint()))
            akcja_->trigger();
    }

private:
    WpisMenuPlanu wpis_;
    QWidgetAction* akcja_;
    bool nad_ = false;
};

} // namespace

QMenu* zbudujMenuPlanu(QWidget* rodzic, const QVector<WpisMenuPlanu>& wpisy, std::function<void(QString)> wybor,
                       const QString& stopka)
{
    // WA_DeleteOnClose makes the menu delete itself once closed, so a caller must not keep the
    // returned pointer past that.
    auto* menu = new QMenu(rodzic);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const WpisMenuPlanu& w : wpisy) {
        if (w.odstepPrzed)
            menu->addSeparator();
        auto* a = new QWidgetAction(menu);
        a->setData(w.wartosc);
        a->setText(w.tytul);
        a->setEnabled(w.wlaczony);
        a->setDefaultWidget(new WidzetWpisu(w, a));
        QObject::connect(a, &QAction::triggered, menu, [menu, wybor, wartosc = w.wartosc] {
            menu->close();
            // The choice is handled once the menu is gone.
            QTimer::singleShot(0, [wybor, wartosc] { wybor(wartosc); });
        });
        menu->addAction(a);
    }
    // The entry chosen by the keyboard changes without an enter or leave event on the rows.
    QObject::connect(menu, &QMenu::hovered, menu, [menu] {
        // Every row is repainted so each one checks again, in paintEvent, whether it is now the
        // menu's active action.
        for (QWidget* w : menu->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->update();
    });
    // The footer is a plain, disabled action tagged "version", set off by a separator after all
    // entries.
    if (!stopka.isEmpty()) {
        menu->addSeparator();
        auto* a = menu->addAction(stopka);
        a->setData(QStringLiteral("version"));
        a->setEnabled(false);
    }
    return menu;
}

PrzyciskPaska::PrzyciskPaska(const QString& nazwa, QWidget* parent) : QToolButton(parent)
{
    setObjectName(nazwa);
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setFocusPolicy(Qt::NoFocus);
    dlugie_ = new QTimer(this);
    dlugie_->setSingleShot(true);
    dlugie_->setInterval(500);
    connect(dlugie_, &QTimer::timeout, this, [this] {
        // The flag is set before the signal so that the release that follows swallows the click.
        dlugieWyslane_ = true;
        // Lifts the pressed look while whatever the signal opens appears.
        setDown(false);
        emit dlugieNacisniecie(mapToGlobal(wcisniety_));
    });
    odswiezStyl();
}

void PrzyciskPaska::ustawKolory(QColor przod, QColor tlo)
{
    przod_ = przod;
    tlo_ = tlo;
    odswiezStyl();
}

void PrzyciskPaska::ustawWlaczony(bool on)
{
    wlaczony_ = on;
    odswiezStyl();
}

void PrzyciskPaska::odswiezStyl()
{
    setStyleSheet(wlaczony_ ? QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 6px; }")
                                  .arg(tlo_.name(QColor::HexArgb), przod_.name(QColor::HexArgb))
                            : QStringLiteral("QToolButton { border-radius: 6px; }"));
}

void PrzyciskPaska::mousePressEvent(QMouseEvent* e)
{
    // Cleared on every press, so an earlier long press never suppresses this click.
    dlugieWyslane_ = false;
    wcisniety_ = e->position().toPoint();
    // The hold timer starts only for the left button and only when something is connected to
    // dlugieNacisniecie; otherwise a hold stays an ordinary click.
    if (e->button() == Qt::LeftButton && receivers(SIGNAL(dlugieNacisniecie(QPoint))) > 0)
        dlugie_->start();
    QToolButton::mousePressEvent(e);
}

void PrzyciskPaska::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing before the 500 ms are up cancels the pending long press.
    dlugie_->stop();
    if (dlugieWyslane_) {
        // A long press opened its menu; it is not also a tap.
        setDown(false);
        e->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(e);
}

void PrzyciskPaska::contextMenuEvent(QContextMenuEvent* e)
{
    // A right click or the menu key emits the same signal at the event's global position;
    // unconnected buttons fall back to the default handling.
    if (receivers(SIGNAL(dlugieNacisniecie(QPoint))) > 0) {
        emit dlugieNacisniecie(e->globalPos());
        e->accept();
        return;
    }
    QToolButton::contextMenuEvent(e);
}

PasekPlanu::PasekPlanu(const QString& t, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pasekPlanu"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(12, 4, 6, 4);
    l->setSpacing(2);
    wstecz = new QToolButton(this);
    wstecz->setObjectName(QStringLiteral("wstecz"));
    wstecz->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    wstecz->setToolTip(QStringLiteral("Wróć"));
    wstecz->setAutoRaise(true);
    l->addWidget(wstecz);
    tytul = new QLabel(t, this);
    tytul->setObjectName(QStringLiteral("tytulPlanu"));
    QFont f = tytul->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setBold(true);
    tytul->setFont(f);
    tytul->setMinimumWidth(80);
    // An Ignored horizontal policy with stretch 1 lets the title take spare width and shrink down
    // to 80 px instead of pushing the buttons out.
    tytul->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(tytul, 1);

    // Each button goes to the end of the row, so the order of these calls is the order on the bar.
    auto dodaj = [&](const char* nazwa) {
        auto* b = new PrzyciskPaska(QString::fromLatin1(nazwa), this);
        l->addWidget(b);
        return b;
    };
    notatki = dodaj("notatki");
    notatki->ustawKolory(QColor(0xF5, 0x7F, 0x17), QColor(0xFF, 0xF9, 0xC4));
    filtr = dodaj("filtr");
    filtr->ustawKolory(QColor(0x1B, 0x5E, 0x20), QColor(0xE8, 0xF5, 0xE9));
    zaznaczanie = dodaj("zaznaczanie");
    zaznaczanie->ustawKolory(QColor(0x01, 0x57, 0x9B), QColor(0xE1, 0xF5, 0xFE));
    pisak = dodaj("pisak");
    pisak->ustawKolory(QColor(0xB7, 0x1C, 0x1C), QColor(0xFF, 0xCD, 0xD2));
    zakonczLamana = dodaj("zakonczLamana");
    zakonczLamana->ustawKolory(QColor(0x1B, 0x5E, 0x20), QColor(0xC8, 0xE6, 0xC9));
    // Always drawn as on, and hidden at the start.
    zakonczLamana->ustawWlaczony(true);
    zakonczLamana->setIcon(ikonaGlifu(GlifRamki::PodwojnyHaczyk, QColor(0x1B, 0x5E, 0x20)));
    zakonczLamana->hide();
    pomieszczenia = dodaj("pomieszczenia");
    pomieszczenia->ustawKolory(QColor(0x0D, 0x47, 0xA1), QColor(0xD7, 0xE9, 0xFF));
    wymiana = dodaj("wymiana");
    wymiana->setIcon(ikonaGlifu(GlifRamki::Wymiana, QColor(0x42, 0x42, 0x42)));
    wymiana->setToolTip(QStringLiteral("Pomieszczenia: import z warstw PDF-a, wymiana (JSON)"));
    chmura = dodaj("chmura");
    chmura->setIcon(ikonaGlifu(GlifRamki::Chmura, QColor(0x42, 0x42, 0x42)));
    udostepnij = dodaj("udostepnij");
    udostepnij->setIcon(ikonaGlifu(GlifRamki::Udostepnij, QColor(0x42, 0x42, 0x42)));
    udostepnij->setToolTip(QStringLiteral("Udostępnij plik (ZIP): plan + załączniki"));
    udostepnijPdf = dodaj("udostepnijPdf");
    udostepnijPdf->setIcon(IkonaPdfSpinacz::ikona(24));
    udostepnijPdf->setToolTip(QStringLiteral("Udostępnij PDF z załącznikami w środku pliku (spinacze na stronach)"));
    menu = dodaj("menu");
    menu->setIcon(ikonaGlifu(GlifRamki::TrzyKropki, QColor(0x42, 0x42, 0x42)));
    menu->setToolTip(QStringLiteral("Menu: grubość, kolor, gumka, usuń wszystkie, zdjęcia w PDF, strona producenta, wersja"));
}

QList<PrzyciskPaska*> PasekPlanu::akcje() const
{
    // Same order as the constructor adds them; the back button is not one of the actions.
    return {notatki, filtr, zaznaczanie, pisak, zakonczLamana, pomieszczenia, wymiana, chmura, udostepnij, udostepnijPdf, menu};
}
