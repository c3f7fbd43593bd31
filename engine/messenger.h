#pragma once
// The binary messenger: named channels between the application and the platform side.
// Both sides live on the UI thread; every message is delivered on a later turn of the event
// loop, never inside send().

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace engine {

enum class Side { App, Platform };

class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    // An absent reply means the receiving side has no handler for the channel.
    using Reply = std::function<void(const std::optional<QByteArray>&)>;
    using Handler = std::function<void(const QByteArray& message, Reply reply)>;

    explicit BinaryMessenger(QObject* parent = nullptr);

    // Handler for messages that arrive at `side` on `channel`; an empty handler removes it.
    void setHandler(Side side, const QString& channel, Handler handler);
    bool hasHandler(Side side, const QString& channel) const;
    // Sends from `from` to the other side.
    void send(Side from, const QString& channel, const QByteArray& message, Reply reply = {});

private:
    QHash<QString, Handler> handlers_[2];
};

// One side's view of the messenger, as channels use it.
class Endpoint {
public:
    Endpoint(BinaryMessenger* m, Side s) : messenger_(m), side_(s) {}
    void setHandler(const QString& channel, BinaryMessenger::Handler h) const
    {
        messenger_->setHandler(side_, channel, std::move(h));
    }
    void send(const QString& channel, const QByteArray& msg, BinaryMessenger::Reply reply = {}) const
    {
        messenger_->send(side_, channel, msg, std::move(reply));
    }
    BinaryMessenger* messenger() const { return messenger_; }
    Side side() const { return side_; }

private:
    BinaryMessenger* messenger_;
    Side side_;
};

} // namespace engine
