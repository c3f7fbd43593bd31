#pragma once
// The code-entry row of the note editor: the installation type, the number and "+" write an
// entry "#KOD_nnn=" into the note; for the light-measurement types also the live reading of the
// Sonel meter (LXP) or of the device's light sensor (LX) with the sun button.

#include "app/measure/lux.h"
#include "app/measure/sonel.h"
#include "app/model/kody.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

struct UslugiKodow {
    KodStan* kody = nullptr;               // the plan's numbering state
    std::function<void()> zapiszPlan;      // saves the plan JSON
    engine::Endpoint kanaly{nullptr, engine::Side::App};   // the meter's and the sensor's channels
};

class KodWpis : public QWidget {
    Q_OBJECT
public:
    // `wstaw` appends the entry to the editor's text (code, number, optional value).
    KodWpis(UslugiKodow uslugi, std::function<void(const QString&, int, const std::optional<QString>&)> wstaw,
            QWidget* parent = nullptr);
    ~KodWpis() override;

    QComboBox* typ() const { return typ_; }
    QLineEdit* numer() const { return numer_; }
    QToolButton* plus() const { return plus_; }
    QToolButton* lx() const { return lx_; }
    QToolButton* lxp() const { return lxp_; }
    QToolButton* slonce() const { return slonce_; }
    QLabel* statusLinia() const { return status_; }
    QToolButton* kalibracja() const { return kalibracja_; }
    SonelMiernik* miernik() const { return miernik_.get(); }

    // The code the combo box shows, trimmed and upper-cased.
    QString kod() const;
    // The number of the Nr field, 1 when empty.
    int biezacyNumer() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void zmienionyKod(const QString& tekst);
    void zapamietaj();
    void dodaj(const std::optional<QString>& wartosc);
    void wlaczLxp(bool wl);
    void wlaczLx(bool wl);
    void zwolnijCzujnik();
    std::optional<QString> wartoscDoWpisu() const;
    void odswiez();

    UslugiKodow uslugi_;
    std::function<void(const QString&, int, const std::optional<QString>&)> wstaw_;
    QComboBox* typ_ = nullptr;
    QLineEdit* numer_ = nullptr;
    QToolButton* plus_ = nullptr;
    QToolButton* lx_ = nullptr;
    QToolButton* lxp_ = nullptr;
    QToolButton* slonce_ = nullptr;
    QLabel* status_ = nullptr;
    QToolButton* kalibracja_ = nullptr;
    QWidget* swiatlo_ = nullptr;
    std::unique_ptr<SonelMiernik> miernik_;
    std::unique_ptr<LuxCzujnik> czujnik_;
};
