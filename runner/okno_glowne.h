#pragma once
// The main window: hosts the engine's view, drains the task queue on its wake-up and becomes
// visible only with its first picture.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class Engine;
class Navigator;
}

namespace runner {

class OknoGlowne : public QWidget {
    Q_OBJECT
public:
    OknoGlowne();
    ~OknoGlowne() override;

    // Engine and view, plug-ins, meter registration, then the application from `bibliotekaApp`.
    // False with the reason when the engine or the application cannot start.
    bool utworz(const QString& bibliotekaApp, const QStringList& argumenty, QString* blad);

    // Runs once when the first picture of the shown window has reached the screen.
    void poPierwszymObrazie(std::function<void()> callback) { pierwszyObraz_ = std::move(callback); }

    // The handle the task queue's wake-up is posted to.
    std::uintptr_t uchwytBudzenia();

    // Preferences: the window's size and place as the user left it, and whether it was maximised.
    static constexpr const char* kPrefGeometriaOkna = "okno_geometria";
    static constexpr const char* kPrefOknoNaCalyEkran = "okno_na_caly_ekran";

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void zniszcz();

    std::unique_ptr<engine::Engine> engine_;
    QPointer<engine::Navigator> widok_;
    std::function<void()> pierwszyObraz_;
};

} // namespace runner
