#pragma once
// The message bar every screen shows its short messages in: one message at a time, the newest
// replacing the one shown, in a strip at the screen's bottom that nothing else covers.

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

struct AkcjaKomunikatu {
    QString etykieta;
    std::function<void()> wykonaj;
};

// The compact close button at the end of the bar.
class ZamknijKomunikat : public QToolButton {
    Q_OBJECT
public:
    explicit ZamknijKomunikat(QWidget* parent = nullptr);
};

class PasekKomunikatu : public QFrame {
    Q_OBJECT
public:
    explicit PasekKomunikatu(QWidget* ekran);

    void pokaz(const QString& tekst, int czasMs, std::optional<AkcjaKomunikatu> akcja);
    void ukryj();
    QString tekst() const;
    bool widoczny() const { return isVisible(); }
    // True when the bar has its own place in the screen's layout rather than lying over it.
    bool wUkladzie() const { return wUkladzie_; }

    static constexpr int kDomyslnyCzasMs = 6000;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void ulozNaDole();

    QLabel* etykieta_;
    QPushButton* akcja_;
    QTimer* zegar_;
    std::function<void()> wykonaj_;
    bool wUkladzie_ = false;
};

// Shows the message on the screen that holds `widget`. Without `czasMs` the bar stays 6 s;
// with an action it stays until closed or the action is used.
void komunikat(QWidget* widget, const QString& tekst, std::optional<int> czasMs = std::nullopt,
               std::optional<AkcjaKomunikatu> akcja = std::nullopt);
// The bar of the screen that holds `widget`, if it has shown one.
PasekKomunikatu* pasekKomunikatu(QWidget* widget);
