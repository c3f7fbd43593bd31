#pragma once
// The room import on the plan screen: read the drawing on a worker (with a progress indicator
// when that takes over half a second), choose the layers, show the summary, and on "Importuj"
// hand the rooms and the scale to the plan as one edit.

#include "app/drawing/import_dialog.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QProgressDialog;
class QTimer;

namespace kelvaro::drawing {

// What the import needs from the plan screen.
struct KontekstImportu {
    QString pdfPath;                                   // the plan's own PDF
    int kolorNowego = kKolorPomieszczeniaDomyslny;     // colour of rooms without a height
    std::function<QList<Pomieszczenie>()> pomieszczenia;
    std::function<int64_t()> licznik;                  // the plan's room counter
    std::function<std::optional<double>()> skala;      // the plan's scale, pt/m
    // Adds the rooms and sets the scale (unchanged when equal) as one edit of the plan.
    std::function<void(std::vector<Pomieszczenie>, std::optional<double>)> dodaj;
    // The file dialog; none when nothing was chosen.
    std::function<std::optional<QString>(QWidget* rodzic)> wybierzPlik;
    std::function<void(const QString&)> komunikat;
};

class ImportPomieszczenEkran : public QObject {
    Q_OBJECT
public:
    ImportPomieszczenEkran(QWidget* rodzic, KontekstImportu kontekst);
    ~ImportPomieszczenEkran() override;

    // The whole flow, from the plan's own PDF.
    void pomieszczenieImport();
    // Reading one file: layers chosen by the user, rooms extracted; `dalej` gets none when
    // reading failed or the user cancelled.
    void importPomieszczenZPliku(const QString& plik, std::function<void(std::optional<ImportPomieszczen>)> dalej);

    const WyborWarstw& zapamietaneWarstwy() const { return zapamietane_; }
    // A flow is running (reading, a dialog open): a second start is ignored.
    bool trwa() const { return trwa_; }

    static QString tytulWyboruPliku() { return QStringLiteral("Wybierz PDF z warstwami pomieszczeń"); }

signals:
    // The flow ended (imported, cancelled or failed).
    void zakonczony();

private:
    template <typename Wynik>
    void wTle(std::function<Wynik()> praca, std::function<void(Wynik)> potem);
    void pokazPodsumowanie(const ImportPomieszczen& wynik, const QString& nazwa);
    void koniec();

    QWidget* rodzic_;
    KontekstImportu k_;
    WyborWarstw zapamietane_;
    bool trwa_ = false;
    QPointer<QProgressDialog> postep_;
};

} // namespace kelvaro::drawing
