#pragma once
// Text selection on the page view, the view's own tool: the gestures that make it (a long press
// on a word, a drag over text), its highlight, its menu and the hand-over to a note. The text
// itself is read on the render worker (tekst_strony).

#include "app/viewer/narzedzia/narzedzie_planu.h"
#include "app/viewer/tekst_strony.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

class QMenu;
class RendererKafli;
class WidokStron;

// When the pointer selects PDF text; the screen sets these from its tool modes.
struct UstawieniaZaznaczania {
    bool dlugimNacisnieciem = true;  // a long press on text selects the word under it
    bool przeciagnieciem = false;    // a drag that starts on text selects instead of panning
    bool menuSamoczynne = true;      // the selection's menu opens by itself when the gesture ends
};

class ZaznaczanieTekstu : public QObject, public NarzedziePlanu, private WarstwaStrony {
    Q_OBJECT
public:
    ZaznaczanieTekstu(WidokStron& widok, RendererKafli& renderer);
    ~ZaznaczanieTekstu() override;

    void ustaw(const UstawieniaZaznaczania& u) { ustawienia_ = u; }
    const UstawieniaZaznaczania& ustawienia() const { return ustawienia_; }
    // The selection as last answered by the worker; never an empty one.
    const std::optional<ZaznaczenieTekstu>& zaznaczenie() const { return zaznaczenie_; }
    // True while the last question about the text has not been answered yet.
    bool trwa() const { return numerOdpowiedzi_ != numerPytania_; }
    // Asks for a selection (its number is assigned here); the answer replaces the selection.
    void zaznacz(ZapytanieTekstu z);
    void wyczysc();
    void kopiuj() const;
    // Turns the selection into a note: takes it, clears it and emits notatkaZZaznaczenia with the
    // trimmed text. While the last question is still out, this happens when its answer comes.
    // False when there is nothing to take.
    bool doNotatki();
    // Opens the selection's menu at a global position (not blocking); null without a selection.
    QMenu* pokazMenu(QPoint globalny);
    // Where a note made from `z` is pinned: the top-left corner of its bounding box as the page is shown.
    QPointF punktNotatki(const ZaznaczenieTekstu& z) const;
    // Whether the text lines of a page (1-based) are known, so that hit tests can tell text.
    bool mapaTekstuZnana(int strona) const { return mapyTekstu_.contains(strona); }
    // On PDF text of the page that is not selected (stored coordinates).
    bool naNiezaznaczonymTekscie(int strona, QPointF punkt) const;

    // The view's hooks: a new document forgets all text; visible pages get their text lines.
    void nowyDokument();
    void zamowMapy(const QVector<int>& strony);

    // NarzedziePlanu: below every other tool, so that a drag on text selects only when no
    // tool of the screen wants it.
    int priorytet() const override { return PriorytetNarzedzia::Zaznaczenie; }
    bool zdarzenie(const ZdarzenieStrony& z) override;
    bool klawisz(const QKeyEvent& e) override;
    bool anuluj() override;
    QVector<WarstwaNarzedzia> warstwy(int strona) override;

signals:
    void zmienione();
    // A selection gesture ended and its final selection (possibly none) is known.
    void zakonczone();
    // "Notatka" on a selection: the page, the pin point in stored coordinates and the text.
    void notatkaZZaznaczenia(int strona, QPointF punktPdf, QString tekst);

private:
    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;
    void poTekscie(quint64 klucz, const ZapytanieTekstu& z, const ZaznaczenieTekstu& wynik);
    void zakonczGest();
    bool wcisniete(const ZdarzenieStrony& z);
    bool dlugie(const ZdarzenieStrony& z);
    bool puszczone(const ZdarzenieStrony& z);

    WidokStron& widok_;
    RendererKafli& renderer_;
    UstawieniaZaznaczania ustawienia_;
    std::optional<ZaznaczenieTekstu> zaznaczenie_;
    QHash<int, QVector<QRectF>> mapyTekstu_;  // 1-based page -> text lines
    QSet<int> mapyZamowione_;
    quint64 numerPytania_ = 0;
    quint64 numerOdpowiedzi_ = 0;
    // The selection gesture under way: page and anchor in stored coordinates.
    std::optional<std::pair<int, QPointF>> kotwica_;
    // The pointer gesture seen from its press: where, whether it travelled or was held.
    QPointF wcisniecie_;
    bool przesunieto_ = false;
    bool przytrzymano_ = false;
    bool gestKonczySie_ = false;  // released, waiting for the last answer
    QPoint puszczenieGlobalne_;
    bool notatkaPoOdpowiedzi_ = false;
};
