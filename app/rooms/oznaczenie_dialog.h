#pragma once
// The dialogs of one room: its designation when an outline closes, its name and colour later,
// and the question before it is deleted.

#include <QDialog>
#include <QLayout>

#include <optional>

class QLineEdit;
class QAbstractButton;

// Buttons laid out left to right, wrapping onto new rows (the chips of the dialogs).
class UkladChipow : public QLayout {
public:
    explicit UkladChipow(QWidget* rodzic = nullptr, int odstep = 6);
    ~UkladChipow() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(elementy_.size()); }
    QLayoutItem* itemAt(int i) const override;
    QLayoutItem* takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int szer) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;

private:
    int uloz(const QRect& r, bool naprawde) const;
    QList<QLayoutItem*> elementy_;
    int odstep_;
};

// The 23 standard room names offered as chips.
const QStringList& nazwyPomieszczen();

class OznaczenieDialog : public QDialog {
    Q_OBJECT
public:
    OznaczenieDialog(const QStringList& ostatnie, int kolorObrysu, QWidget* rodzic = nullptr);
    QString tekst() const;
    QLineEdit* pole() const { return pole_; }

private:
    QLineEdit* pole_;
};

// Asks for the designation; none when cancelled.
std::optional<QString> zapytajOOznaczenie(QWidget* rodzic, const QStringList& ostatnie, int kolorObrysu);

// The six colours offered for a room, in order.
const QList<int>& koloryPomieszczen();

class PomieszczenieDialog : public QDialog {
    Q_OBJECT
public:
    enum class Wybor { Anuluj, Usun, Zapisz };
    // `info` is the "strona … · … wierzchołków · pole … pt²" line.
    PomieszczenieDialog(const QString& opis, const QString& oznaczenie, const QString& info, int notatek, int kolor,
                        QWidget* rodzic = nullptr);
    Wybor wybor() const { return wybor_; }
    QString oznaczenie() const;
    int kolor() const { return kolor_; }
    QLineEdit* pole() const { return pole_; }
    QAbstractButton* probka(int i) const;

private:
    void odswiezProbki();
    QLineEdit* pole_;
    QList<QAbstractButton*> probki_;
    Wybor wybor_ = Wybor::Anuluj;
    int kolor_;
};

// "„opis” ze strony p.\n\nNotatek w środku: n — pozostaną na planie, …"; true when "Usuń".
bool potwierdzUsuniecie(QWidget* rodzic, const QString& opis, int strona, int notatek);
QString tekstPotwierdzeniaUsuniecia(const QString& opis, int strona, int notatek);
