#pragma once
// The application's view of the Sonel lux meter served by the program over "kelvaro/sonel_info"
// (requests) and "kelvaro/sonel" (events): is a meter visible, is reading active, the last
// reading and one status text for the user.

#include "engine/codec.h"
#include "engine/messenger.h"
#include "engine/value.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

struct OdczytSonel {
    double lux = 0;
    QString zakres;
    bool ol = false;

    // "OL" under overload, else the lux text.
    QString podglad() const;
    // The value to write into a note; none under overload.
    std::optional<QString> wpis() const;
    // From a "pomiar" event; throws std::invalid_argument when a key holds the wrong type.
    static OdczytSonel zMapy(const engine::Value& mapa);
};

class SonelMiernik : public QObject {
    Q_OBJECT
public:
    static constexpr int kOkresStanuMs = 2000;

    explicit SonelMiernik(engine::Endpoint app, QObject* parent = nullptr);
    ~SonelMiernik() override;

    // Subscribes to the events and starts the 2-second state poll.
    void nasluch();
    // The answers come on later turns of the event loop; each callback is optional.
    void sprawdz(std::function<void(bool)> gotowe = {});
    void start(std::function<void(bool)> gotowe = {});
    void stop(std::function<void()> gotowe = {});
    void porty(std::function<void(const QStringList&)> gotowe);
    // Ends the poll and the subscription (which stops the meter), then stops.
    void dispose();

    bool podlaczony() const { return podlaczony_; }
    bool aktywny() const { return aktywny_; }
    const std::optional<OdczytSonel>& odczyt() const { return odczyt_; }
    // Null when all is well.
    const QString& tekst() const { return tekst_; }
    int brakiZRzedu() const { return brakiZRzedu_; }
    bool kanalNiedostepny() const { return kanalNiedostepny_; }
    bool nasluchuje() const { return subskrypcja_; }
    bool odpytuje() const { return timer_ != nullptr; }

    // One tick of the state poll (the timer's; tests call it directly).
    void tykniecie();
    // One event of "kelvaro/sonel" as the subscription delivers it.
    void zdarzenie(const engine::Value& v);

signals:
    void zmieniono();

private:
    void subskrybuj();
    void wywolaj(const QString& metoda, std::function<void(const engine::MethodResponse&)> odpowiedz);
    void bladStrumienia(const engine::MethodResponse& r);

    engine::Endpoint endpoint_;
    bool podlaczony_ = false;
    bool aktywny_ = false;
    std::optional<OdczytSonel> odczyt_;
    QString tekst_;
    int brakiZRzedu_ = 0;
    bool kanalNiedostepny_ = false;
    bool subskrypcja_ = false;
    QTimer* timer_ = nullptr;
};

// A method call's failure as one text: the error's message (or its code), or the missing handler.
QString tekstBleduKanalu(const engine::MethodResponse& r, const QString& kanal, const QString& metoda);

// The lines of the meter's diagnostics dialog.
QStringList linieDiagnostykiMiernika(bool kanalNiedostepny, const QStringList& porty, bool podlaczony,
                                     const QString& tekst);
