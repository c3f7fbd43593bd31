/*
 * Routes byte messages between the two sides of one messenger, each side with its own table of
 * channel handlers. send() looks the channel up on the opposite side, and the look-up itself waits
 * for a later event-loop turn. A guarded pointer drops the work if the messenger is destroyed
 * first. A missing handler gives an empty reply, and a handler's answer is queued once more before
 * it reaches the caller.
 */
#include "engine/messenger.h"

#include <QPointer>
#include <QTimer>

namespace engine {

namespace {
int index(Side s) { return s == Side::App ? 0 : 1; }
Side other(Side s) { return s == Side::App ? Side::Platform : Side::App; }
}

BinaryMessenger::BinaryMessenger(QObject* parent) : QObject(parent) {}

void BinaryMessenger::setHandler(Side side, const QString& channel, Handler handler)
{
    // An empty handler removes the channel, so passing {} unregisters it; a second non-empty
    // handler replaces the first.
    if (handler)
        handlers_[index(side)].insert(channel, std::move(handler));
    else
        handlers_[index(side)].remove(channel);
}

bool BinaryMessenger::hasHandler(Side side, const QString& channel) const
{
    return handlers_[index(side)].contains(channel);
}

void BinaryMessenger::send(Side from, const QString& channel, const QByteArray& message, Reply reply)
{
    const Side to = other(from);
    QPointer<BinaryMessenger> self(this);
    // Channel and message are captured by value because the caller's references may be gone when
    // the timer fires.
    QTimer::singleShot(0, this, [self, to, channel, message, reply = std::move(reply)]() {
        if (!self)
            return;
        auto it = self->handlers_[index(to)].constFind(channel);
        if (it == self->handlers_[index(to)].constEnd()) {
            if (reply)
                reply(std::nullopt);
            return;
        }
        // Copy: the handler may replace itself while running.
        Handler h = it.value();
        // The reply is delivered on a later turn too, as it would come back across threads.
        h(message, [self, reply](const std::optional<QByteArray>& answer) {
            if (!reply || !self)
                return;
            QTimer::singleShot(0, self.data(), [reply, answer]() { reply(answer); });
        });
    });
}

} // namespace engine
