#pragma once
// The confirmation of a measurement point: with A+ a plain "Dodaj A+", otherwise the entry in an
// editable field titled with the point's code and number.

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;

class PunktPomiaruDialog : public QDialog {
    Q_OBJECT
public:
    PunktPomiaruDialog(bool aPlus, const QString& kod, int numer, const QString& proponowany, QWidget* parent = nullptr);
    ~PunktPomiaruDialog() override;

    // The text to write: the field's content trimmed (A+: the proposal).
    QString tekst() const;
    QPlainTextEdit* pole() const { return pole_; }
    QPushButton* dodaj() const { return dodaj_; }
    QPushButton* anuluj() const { return anuluj_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString proponowany_;
    QPlainTextEdit* pole_ = nullptr;
    QPushButton* dodaj_ = nullptr;
    QPushButton* anuluj_ = nullptr;
};

// Opens the dialog over `rodzic` (window-modal); `potwierdzono` gets the final text only when the
// user confirmed and the text is not empty.
PunktPomiaruDialog* pytajOPunktPomiaru(QWidget* rodzic, bool aPlus, const QString& kod, int numer,
                                       const QString& proponowany, std::function<void(const QString&)> potwierdzono);
