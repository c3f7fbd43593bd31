#pragma once
// The plan screen's three hand-over buttons (cloud send, ZIP, PDF with attachments): each asks
// the plan session for a commit and builds its files as that commit's writer (`PisarzEksportu`),
// from its snapshot on a worker thread, while its button spins; a second press within 1.5 s or
// while it runs is ignored. A progress strip shows when it takes longer than half a second.

#include "app/export/eksport_planu.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class PasekPlanu;
class PisarzEksportu;
struct ZamowienieEksportu;
class PrzyciskPaska;
class ViewerPageState;
class QWidget;
class QFrame;

class EksportEkranu : public QObject {
    Q_OBJECT
public:
    enum class Akcja { chmura, zip, pdf };

    EksportEkranu(QWidget* ekran, ViewerPageState& stan, PasekPlanu& pasek, std::optional<QString> folderChmury);
    ~EksportEkranu() override;

    void udostepnijZip();
    void udostepnijPdfZZalacznikami();
    void wyslijDoChmury();
    bool zajety(Akcja a) const;

    // Where saved files go (empty: the Downloads subfolder), how a file is shown and how a dialog
    // is shown; replaceable for tests.
    QString folderZapisu;
    std::function<bool(const QString&)> pokazPrzezMenedzer;   // on the worker; false: not shown
    std::function<void(const QString&)> otworzFolder;          // on the UI thread, when not shown
    std::function<void(const QString& tytul, const QString& tekst, std::function<void()> dalej)> dialog;

    static constexpr int kProgPostepuMs = 500;
    static constexpr int kOdstepMs = 1500;

signals:
    void zakonczono(EksportEkranu::Akcja akcja, const QString& komunikat);

private:
    struct Stan;
    bool zacznij(Akcja a);
    void zakoncz(Akcja a, const QString& komunikat);
    PrzyciskPaska* przycisk(Akcja a) const;
    UstawieniaWypalania ustawienia() const;
    void zamow(ZamowienieEksportu z);
    // Queues `budowa` for the next commit (on a worker: the plan's data, the photo cache, how the
    // saved file is shown, the folder) and hands its result to `potem` on the UI thread.
    template <class W>
    void wTle(std::function<W(const DaneWypalania&, PamiecZdjecPdf&, const PokazywaniePliku&, const QString&)> budowa,
              std::function<void(EksportEkranu&, const W&, bool pokazany, const QString& blad)> potem);
    void poPdf(const WynikPdfPlanu& pdf, bool pokazany, const QString& blad);
    void pokazPostep();

public:
    void odswiezPrzyciski();

    QPointer<QWidget> ekran_;
    ViewerPageState& stan_;
    PasekPlanu& pasek_;
    std::optional<QString> folderChmury_;
    std::shared_ptr<PamiecZdjecPdf> pamiec_;
    std::shared_ptr<PisarzEksportu> pisarz_;
    std::unique_ptr<Stan> s_;
};
