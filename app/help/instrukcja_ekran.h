#pragma once
// The "Co robi program" screen: the manual shipped with the program, read off the UI thread.

#include <QFutureWatcher>
#include <QWidget>

class QLabel;
class QStackedLayout;
class WidokInstrukcji;
struct WczytanaInstrukcja;

class EkranInstrukcji : public QWidget {
    Q_OBJECT
public:
    // The asset key of the manual.
    static QString kluczInstrukcji() { return QStringLiteral("doc/instrukcja.md"); }

    // `zasoby` is the folder the asset key is found in: the program's compiled-in assets by
    // default. `wersja` is the version shown under the manual.
    explicit EkranInstrukcji(QWidget* rodzic = nullptr, const QString& zasoby = QStringLiteral(":/"),
                             const QString& wersja = QString());
    ~EkranInstrukcji() override;

    bool wczytana() const { return strona_ != nullptr; }
    WidokInstrukcji* strona() const { return strona_; }
    // The text shown instead of the manual when it could not be read; empty otherwise.
    QString tekstBledu() const;

signals:
    // Loading has ended, with the page or with the missing-file text.
    void gotowe();

protected:
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void wczytano();
    void wroc();

    QString wersja_;
    QStackedLayout* tresc_;
    QWidget* wczytywanie_;
    QLabel* blad_;
    WidokInstrukcji* strona_ = nullptr;
    QFutureWatcher<WczytanaInstrukcja>* obserwator_;
};
