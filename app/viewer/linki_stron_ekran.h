#pragma once
// The PDF's own links on the page view, a tool below all others: a tap on a link that no other
// tool took opens it, and the pointer shows a hand over it.

#include "app/viewer/narzedzia/narzedzie_planu.h"

#include <QObject>

struct LinkPdf;
class WidokStron;

class LinkiStron : public QObject, public NarzedziePlanu {
    Q_OBJECT
public:
    explicit LinkiStron(WidokStron& widok);
    ~LinkiStron() override;

    // The link at a stored point of a page, if any.
    const LinkPdf* link(int strona, QPointF punkt) const;

    int priorytet() const override { return kPriorytet; }
    bool zdarzenie(const ZdarzenieStrony& z) override;

    static constexpr int kPriorytet = PriorytetNarzedzia::Zaznaczenie - 10;

signals:
    void aktywowany(const QString& uri);

private:
    WidokStron& widok_;
};
