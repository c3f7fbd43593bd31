/*
 * Carries method calls and event streams over a named endpoint. Outgoing calls are encoded with
 * MethodCodec, passed to the endpoint's send, and the reply is decoded into a MethodResponse.
 * Incoming calls wrap their reply function in a shared MethodResult, which passes on exactly one
 * answer, even if the handler drops it. An event channel reuses a method channel on the same name:
 * the producer answers "listen" and "cancel" and pushes envelopes through an EventSink, and the
 * listener installs its handler for those envelopes before it sends "listen".
 */
#include "engine/channels.h"

namespace engine {

MethodResult::~MethodResult()
{
    // A result destroyed without an answer sends an absent reply, which decodeEnvelope turns into
    // "not implemented", so the caller's callback still fires.
    if (reply_)
        send(std::nullopt);
}

void MethodResult::send(const std::optional<QByteArray>& bytes)
{
    if (!reply_)
        return;
    // The reply is moved out and explicitly nulled before it is called, because a moved-from
    // std::function has no guaranteed state. That way answered() is already true during the call,
    // and any second answer stops at the check above.
    auto r = std::move(reply_);
    reply_ = nullptr;
    r(bytes);
}

void MethodResult::success(const Value& v) { send(MethodCodec::encodeSuccessEnvelope(v)); }

void MethodResult::error(const QString& code, const QString& message, const Value& details)
{
    send(MethodCodec::encodeErrorEnvelope(code, message, details));
}

// Same wire effect as dropping the result: an absent reply.
void MethodResult::notImplemented() { send(std::nullopt); }

void MethodChannel::invokeMethod(const QString& method, const Value& arguments, Callback callback) const
{
    endpoint_.send(name_, MethodCodec::encodeMethodCall({method, arguments}),
                   [callback = std::move(callback)](const std::optional<QByteArray>& reply) {
                       // With no callback the reply is not even decoded.
                       if (!callback)
                           return;
                       MethodResponse r;
                       // A reply that cannot be decoded becomes a "codec" error, so the callback
                       // is invoked for every reply that arrives.
                       try {
                           r = MethodCodec::decodeEnvelope(reply);
                       } catch (const CodecError& e) {
                           r = MethodResponse::error("codec", QString::fromUtf8(e.what()));
                       }
                       callback(r);
                   });
}

void MethodChannel::setMethodCallHandler(Handler handler) const
{
    if (!handler) {
        endpoint_.setHandler(name_, {});
        return;
    }
    endpoint_.setHandler(name_, [handler = std::move(handler)](const QByteArray& msg, BinaryMessenger::Reply reply) {
        // Shared so the handler can keep the result and answer later; if every copy is released
        // unanswered, the destructor sends the absent reply.
        auto result = std::make_shared<MethodResult>(std::move(reply));
        MethodCall call;
        try {
            call = MethodCodec::decodeMethodCall(msg);
        } catch (const CodecError& e) {
            // A malformed call is answered at once and never reaches the handler.
            result->error("codec", QString::fromUtf8(e.what()));
            return;
        }
        try {
            handler(call, result);
        } catch (const std::exception& e) {
            // A handler that answered and then threw keeps its first answer.
            if (!result->answered())
                result->error("exception", QString::fromUtf8(e.what()));
        } catch (...) {
            if (!result->answered())
                result->error("exception", QStringLiteral("unknown exception"));
        }
    });
}

void EventSink::success(const Value& v) const
{
    endpoint_.send(name_, MethodCodec::encodeSuccessEnvelope(v));
}

void EventSink::error(const QString& code, const QString& message, const Value& details) const
{
    endpoint_.send(name_, MethodCodec::encodeErrorEnvelope(code, message, details));
}

// An empty message marks the end of the stream. An encoded envelope always starts with its kind
// byte, so it is never empty, and listen's handler can tell the two apart.
void EventSink::endOfStream() const { endpoint_.send(name_, QByteArray()); }

void EventChannel::setStreamHandler(StreamHandler handler) const
{
    MethodChannel calls(endpoint_, name_);
    if (!handler.onListen) {
        calls.setMethodCallHandler({});
        return;
    }
    // One sink, created when the stream handler is installed, is handed to every "listen" call.
    auto sink = std::make_shared<EventSink>(endpoint_, name_);
    calls.setMethodCallHandler([handler, sink](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        MethodResponse r;
        // Any other method name leaves r at its default NotImplemented kind, so it is answered
        // "not implemented".
        if (call.method == QLatin1String("listen"))
            r = handler.onListen(call.arguments, sink);
        else if (call.method == QLatin1String("cancel"))
            r = handler.onCancel ? handler.onCancel(call.arguments) : MethodResponse::success({});
        if (r.kind == MethodResponse::Kind::Success)
            result->success(r.value);
        else if (r.kind == MethodResponse::Kind::Error)
            result->error(r.code, r.message, r.details);
        else
            result->notImplemented();
    });
}

void EventChannel::listen(const Value& arguments, Listener listener,
                          std::function<void(const MethodResponse&)> subscribed) const
{
    endpoint_.setHandler(name_, [listener](const QByteArray& msg, BinaryMessenger::Reply reply) {
        // Each event is acknowledged at once with an absent reply; the producer's send passes no
        // callback.
        if (reply)
            reply(std::nullopt);
        if (msg.isEmpty()) {
            if (listener.onDone)
                listener.onDone();
            return;
        }
        try {
            const MethodResponse r = MethodCodec::decodeEnvelope(msg);
            if (r.ok()) {
                if (listener.onEvent)
                    listener.onEvent(r.value);
            } else if (listener.onError) {
                listener.onError(r);
            }
        } catch (const CodecError& e) {
            if (listener.onError)
                listener.onError(MethodResponse::error("codec", QString::fromUtf8(e.what())));
        }
    });
    // Sent only after the event handler is in place on the same name.
    MethodChannel(endpoint_, name_).invokeMethod("listen", arguments, std::move(subscribed));
}

void EventChannel::cancel(const Value& arguments) const
{
    // Clearing the handler first stops delivery of events that arrive after cancel. The empty
    // callback means the reply to "cancel" is not decoded.
    endpoint_.setHandler(name_, {});
    MethodChannel(endpoint_, name_).invokeMethod("cancel", arguments, {});
}

} // namespace engine
