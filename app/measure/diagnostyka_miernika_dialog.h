#pragma once
// "Diagnostyka miernika": what the program knows about the meter, for a technician whose
// meter is not found.

#include <QDialog>
#include <QStringList>

class SonelMiernik;
class QLabel;

class DiagnostykaMiernikaDialog : public QDialog {
    Q_OBJECT
public:
    explicit DiagnostykaMiernikaDialog(const QStringList& linie, QWidget* parent = nullptr);
    QStringList linie() const;

private:
    QList<QLabel*> etykiety_;
};

// Asks for the ports, then opens the dialog over `rodzic` (window-modal, deleted on close).
void pokazDiagnostykeMiernika(QWidget* rodzic, SonelMiernik& miernik);
