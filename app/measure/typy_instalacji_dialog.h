#pragma once
// "Typy instalacji": which installation types' notes the plan shows. Unchecking a type hides
// its notes on the plan and in the list, and leaves its annotations out of the PDF export.

#include "app/model/rekordy.h"

#include <QDialog>
#include <QSet>

#include <functional>

class QCheckBox;
class QPushButton;

class TypyInstalacjiDialog : public QDialog {
    Q_OBJECT
public:
    // `zmiana` gets the hidden set after every change, at once.
    TypyInstalacjiDialog(const QList<Note>& notatki, QSet<QString> ukryte,
                         std::function<void(const QSet<QString>&)> zmiana, QWidget* parent = nullptr);

    const QSet<QString>& ukryte() const { return ukryte_; }
    QCheckBox* przelacznik(const QString& typ) const;
    QPushButton* wszystkie() const { return wszystkie_; }

private:
    void ustaw(const QString& typ, bool widoczny);
    void odswiez();

    QSet<QString> ukryte_;
    std::function<void(const QSet<QString>&)> zmiana_;
    QList<QPair<QString, QCheckBox*>> przelaczniki_;
    QPushButton* wszystkie_ = nullptr;
};

// The filter dialog over `rodzic` (window-modal, deleted on close), or the message that there is
// nothing to filter; none then.
TypyInstalacjiDialog* typyInstalacjiOkno(QWidget* rodzic, const QList<Note>& notatki, const QSet<QString>& ukryte,
                                         std::function<void(const QSet<QString>&)> zmiana);
