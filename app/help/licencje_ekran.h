#pragma once
// The about page: the program's name, version and legal notice, then every library and font it
// links or ships with the full text of its licence.

#include <QWidget>

class QListWidget;
class QPlainTextEdit;

class LicencjePage : public QWidget {
    Q_OBJECT
public:
    explicit LicencjePage(QWidget* parent = nullptr);

    QListWidget* lista() const { return lista_; }
    QPlainTextEdit* tekst() const { return tekst_; }

private:
    void pokaz(int wiersz);
    void wroc();

    QListWidget* lista_;
    QPlainTextEdit* tekst_;
};
