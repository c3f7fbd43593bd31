#pragma once
// The notes on the plan screen, a tool of the page view: their overlay on each page, placing a
// pin (long press, middle click, stylus barrel button, text selection), the note editor, the
// preview with edit and delete, the notes list and the jump to a note. Every change commits the
// plan.

#include "app/viewer/notatki/miniatury.h"
#include "app/viewer/notatki/notatka_dialog.h"
#include "app/viewer/notatki/plan_notatek.h"
#include "app/viewer/notatki/podswietlenie.h"
#include "app/viewer/notatki/ustawienia_miniatur.h"
#include "app/viewer/narzedzia/narzedzie_planu.h"
#include "app/viewer/notatki/warstwa_notatek.h"
#include "engine/messenger.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ViewerPageState;
class WidokStron;
class QWidget;

// The editor's platform services on the engine: file chooser, audio recorder, GPS tagging,
// and the system's default application for opening files.
UslugiEdytora uslugiEdytora(engine::Endpoint aplikacja, const QString& pdfPath);

class NotatkiEkranu : public QObject, public PlanNotatek, public NarzedziePlanu {
    Q_OBJECT
public:
    // `ekran` is the plan screen the dialogs are opened over.
    NotatkiEkranu(QWidget* ekran, ViewerPageState& stan, WidokStron& widok, QObject* parent = nullptr);
    ~NotatkiEkranu() override;

    void ustawUslugi(UslugiEdytora u) { uslugi_ = std::move(u); }

    // NarzedziePlanu: the marks lie on top of every other overlay and answer first.
    int priorytet() const override { return PriorytetNarzedzia::Notatki; }
    bool zdarzenie(const ZdarzenieStrony& z) override;
    QVector<WarstwaNarzedzia> warstwy(int strona) override;

    // Long press or middle click on a page (pinZPozycji); true when a pin was placed.
    bool pinWPunkcie(const ZdarzenieStrony& z);
    // A short tap: the pending pin opens the editor, a mark its preview, a thumbnail its photo.
    bool stuknieto(const ZdarzenieStrony& z);
    // The stylus barrel button went down or up.
    void przyciskRysika(bool wcisniety);
    // Text chosen for a note: `strona` and `lewyGorny` (stored coordinates) place the pin.
    void notatkaZZaznaczenia(const QString& tekst, int strona, QPointF lewyGorny);
    // The selection the view holds now, asked for when the release timer fires.
    struct Zaznaczenie {
        QString tekst;
        int strona = 0;
        QPointF lewyGorny;  // stored coordinates of the first range's left and top edge
    };
    std::function<std::optional<Zaznaczenie>()> pobierzZaznaczenie;
    void poPuszczeniu();
    // After a new note was saved (the measurement bar's number follows).
    std::function<void()> poZapisieNotatki;

    void openNoteEditor(const QString& cytat = {});
    void showNote(int64_t id);
    void editNote(int64_t id);
    void notatkaUsun(int64_t id);
    void showNotes();
    void skokDoNotatki(int64_t id);
    void otworzZdjecie(const QString& nazwa);

    const std::optional<Marker>& marker() const { return marker_; }
    bool edytorOtwarty() const { return edytorOtwarty_; }
    MiniaturyZdjec& miniatury() { return *miniatury_; }
    const Podswietlenie& podswietlenie() const { return podswietlenie_; }
    const UstawieniaMiniatur& ustawieniaMiniatur() const { return ustawienia_; }
    WidokNotatek widokNotatek() const;
    int ukryteNotatki() const;

    // PlanNotatek
    const QList<Note>& notatki() const override;
    int64_t licznikNotatek() const override;
    void wykonaj(std::unique_ptr<KomendaPlanu> komenda) override;
    QString folderZalacznikow() const override;
    QSet<QString> ukryteTypy() const override;
    std::optional<Pomieszczenie> pomieszczenieW(int page, double x, double y) const override;
    void zatwierdz() override;
    void komunikat(const QString& tekst) override;

    static constexpr int kZaznaczenieMs = 120;

signals:
    // The notes changed (added, edited, deleted): counts and hints on the screen are stale.
    void zmieniono();

private:
    void odswiezWidok();
    void przygotujMiniatury();
    UslugiEdytora uslugiZKodami();
    // After the current event: the dialogs run their own loops and must not start inside a
    // gesture handler of the view.
    void pozniej(std::function<void()> f);

    QPointer<QWidget> ekran_;
    ViewerPageState& stan_;
    WidokStron& widok_;
    UslugiEdytora uslugi_;
    std::unique_ptr<MiniaturyZdjec> miniatury_;
    Podswietlenie podswietlenie_;
    QSettings preferencje_;
    UstawieniaMiniatur ustawienia_;
    WarstwaNotatek warstwa_;
    std::optional<Marker> marker_;
    bool edytorOtwarty_ = false;
    QTimer zaznaczenie_;
    const QList<Note> brakPlanu_;  // stands in while the plan's notes could not be read
};
