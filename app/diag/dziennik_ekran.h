#pragma once
// The log screen: the latest log lines, to be copied into an error report.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

class DziennikPage : public QWidget {
    Q_OBJECT
public:
    explicit DziennikPage(QWidget* parent = nullptr);

    void odswiez();
    // The text "Kopiuj całość" puts on the clipboard.
    QString tekstDoSchowka() const;
    void kopiujCalosc();
    void otworzFolder();

private:
    QWidget* baner_;
    QLabel* sciezka_;
    QPlainTextEdit* linie_;
    QLabel* pusty_;
    QStackedLayout* tresc_;
    QStringList pokazane_;
};
