#pragma once
// The update button of the plan list (with its red dot) and the three dialogs of an update
// check the user asked for.

#include "app/home/aktualizacja.h"

#include <QToolButton>

#include <optional>

class QDialog;

class PrzyciskAktualizacji : public QToolButton {
    Q_OBJECT
public:
    explicit PrzyciskAktualizacji(QWidget* parent = nullptr);

    // The newer release's version, or empty: icon, dot and tooltip follow it.
    void ustawNowsza(const QString& wersja);
    bool maKropke() const { return !nowsza_.isEmpty(); }
    // While a check runs: disabled with a small progress mark.
    void ustawSprawdzanie(bool trwa);

    static constexpr int kKropka = 8;
    static constexpr QRgb kKolorKropki = 0xD32F2F;

protected:
    void paintEvent(QPaintEvent* ev) override;

private:
    QString nowsza_;
    bool sprawdzanie_ = false;
};

// Shows the dialog for a check the user asked for: no release information, a newer release,
// or the same version. Non-modal to the event loop (the dialog deletes itself when closed).
QDialog* pokazDialogAktualizacji(QWidget* rodzic, const std::optional<Wydanie>& wydanie, const QString& wlasna,
                                 bool zInstalatora);
