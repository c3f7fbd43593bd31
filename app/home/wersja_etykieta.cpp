/*
 * A label that keeps itself in the host's bottom-left corner. It filters the host's resize and
 * child-added events, resizes to its text, and moves and raises itself above later children.
 */
#include "app/home/wersja_etykieta.h"

#include <QEvent>

WersjaEtykieta::WersjaEtykieta(QWidget* host, Styl styl, const QString& wersja) : QLabel(host)
{
    setObjectName(QStringLiteral("WersjaEtykieta"));
    // Mouse events pass through to the host, so the label never blocks taps in that corner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString t = tekstDla(wersja);
    setText(t);
    QFont f = font();
    f.setPointSizeF(9.5);
    setFont(f);
    setContentsMargins(6, 2, 6, 2);
    setStyleSheet(styl == Styl::ListaPlanow
                      ? QStringLiteral("color: rgba(0,0,0,0.72); background: rgba(0,0,0,0.06); border-radius: 6px;")
                      : QStringLiteral("color: rgba(255,255,255,0.92); background: rgba(0,0,0,0.5); border-radius: 6px;"));
    // An empty version gives empty text, which hides the label.
    setVisible(!t.isEmpty());
    host->installEventFilter(this);
    uloz();
}

QString WersjaEtykieta::tekstDla(const QString& wersja)
{
    if (wersja.isEmpty())
        return {};
    if (wersja.at(0).isDigit())
        return QStringLiteral("wersja ") + wersja;
    return wersja;
}

bool WersjaEtykieta::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == parentWidget() && (ev->type() == QEvent::Resize || ev->type() == QEvent::ChildAdded))
        uloz();
    return QLabel::eventFilter(obj, ev);
}

void WersjaEtykieta::uloz()
{
    QWidget* h = parentWidget();
    if (!h)
        return;
    adjustSize();
    // 8 px in from the left and bottom: a 600 px host with a 20 px label puts it at y 572.
    move(8, h->height() - height() - 8);
    raise();
}
