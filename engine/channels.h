#pragma once
// Method channels (request and reply) and event channels (a stream of values) over the
// messenger, encoded with the method codec.

#include "engine/codec.h"
#include "engine/messenger.h"

#include <functional>
#include <memory>

namespace engine {

// The answer object a method handler receives; exactly one answer is sent. A handler that
// drops it without answering still answers "not implemented", so no caller waits forever.
class MethodResult {
public:
    explicit MethodResult(BinaryMessenger::Reply reply) : reply_(std::move(reply)) {}
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const Value& v = {});
    void error(const QString& code, const QString& message = {}, const Value& details = {});
    void notImplemented();
    bool answered() const { return !reply_; }

private:
    void send(const std::optional<QByteArray>& bytes);
    BinaryMessenger::Reply reply_;
};

class MethodChannel {
public:
    using Callback = std::function<void(const MethodResponse&)>;
    using Handler = std::function<void(const MethodCall&, std::shared_ptr<MethodResult>)>;

    MethodChannel(Endpoint endpoint, QString name) : endpoint_(endpoint), name_(std::move(name)) {}

    const QString& name() const { return name_; }
    // A reply that cannot be decoded is reported as an error with code "codec".
    void invokeMethod(const QString& method, const Value& arguments, Callback callback) const;
    // A handler that throws answers with an error whose code is "exception".
    void setMethodCallHandler(Handler handler) const;

private:
    Endpoint endpoint_;
    QString name_;
};

// Producer side of an event channel.
class EventSink {
public:
    EventSink(Endpoint endpoint, QString name) : endpoint_(endpoint), name_(std::move(name)) {}
    void success(const Value& v) const;
    void error(const QString& code, const QString& message = {}, const Value& details = {}) const;
    void endOfStream() const;

private:
    Endpoint endpoint_;
    QString name_;
};

class EventChannel {
public:
    struct StreamHandler {
        // Returns an error response to refuse the subscription; a success otherwise.
        std::function<MethodResponse(const Value& arguments, std::shared_ptr<EventSink>)> onListen;
        std::function<MethodResponse(const Value& arguments)> onCancel;
    };
    struct Listener {
        std::function<void(const Value&)> onEvent;
        std::function<void(const MethodResponse&)> onError;
        std::function<void()> onDone;
    };

    EventChannel(Endpoint endpoint, QString name) : endpoint_(endpoint), name_(std::move(name)) {}

    // Producer side.
    void setStreamHandler(StreamHandler handler) const;
    // Listener side: subscribes with "listen"; the answer to "listen" reaches `subscribed`.
    void listen(const Value& arguments, Listener listener,
                std::function<void(const MethodResponse&)> subscribed = {}) const;
    void cancel(const Value& arguments = {}) const;

private:
    Endpoint endpoint_;
    QString name_;
};

} // namespace engine
