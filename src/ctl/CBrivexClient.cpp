/*
 * Talks to the running program over the session bus for brivexctl, and every request goes through
 * Send. Send turns a bus reply into an Outcome: done, failed with the reply's error message, or
 * not running. Status reads all properties with one GetAll and lays them out in the fixed
 * kProperties order. Messages unpacks a list of maps into rows, and WaitForState reads one
 * property until it matches or the time runs out. When no session bus can exist, the client holds
 * a connection that was never opened, so every call reports not running without touching the bus.
 */
#include "ctl/CBrivexClient.h"

#include "ctl/CCtlCommand.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusVariant>
#include <QFileInfo>
#include <QThread>
#include <QVariantMap>

#include <array>
#include <chrono>

namespace brivex::ctl {

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// The pause between two ConnectionState reads in WaitForState.
constexpr int kStatePollMs = 200;

struct Property {
    const char* name;
    const char* key;
};

// Each property's bus name, used as the text label and the lookup key, paired with its JSON key;
// this order is the printed order.
constexpr std::array<Property, 14> kProperties{{
    {"Signal1x", "signal_1x"},
    {"SignalEvdo", "signal_evdo"},
    {"Service", "service"},
    {"Roaming", "roaming"},
    {"BatteryLevel", "battery_level"},
    {"Charging", "charging"},
    {"ConnectionState", "connection_state"},
    {"SessionBytesReceived", "session_bytes_received"},
    {"SessionBytesSent", "session_bytes_sent"},
    {"SessionSeconds", "session_seconds"},
    {"MonthBytesReceived", "month_bytes_received"},
    {"MonthBytesSent", "month_bytes_sent"},
    {"OwnNumber", "own_number"},
    {"UnreadMessages", "unread_messages"},
}};

// A bus value as printed; a type the program does not send here stays unknown.
CCtlValue ToValue(const QVariant& v)
{
    // Signed integer types become int64 and unsigned ones uint64, so the sign survives; doubles,
    // lists and other types print as unknown.
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: return static_cast<std::int64_t>(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: return static_cast<std::uint64_t>(v.toULongLong());
    case QMetaType::QString: return v.toString().toStdString();
    default: return std::monostate{};
    }
}

// Without an address or the user bus socket there is no bus the program
// could be on; asking would only start a stray daemon on the X display.
bool SessionHasBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The socket is only checked for existence; whether anything listens on it is not tried.
    return !runtime.isEmpty() && QFileInfo(runtime + "/bus").exists();
}

// Both errors mean nothing owns the well-known name, which is reported as not running rather than
// as a failure.
bool NobodyOwnsTheName(const QString& error)
{
    return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

// A named connection that was never opened stays unconnected, which Send reports as not running.
CBrivexClient::CBrivexClient()
    : m_bus(SessionHasBus() ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("none")))
{
}

CBrivexClient::Outcome CBrivexClient::Send(const QDBusMessage& call, int timeoutMs, QDBusMessage& reply)
{
    // Without a session bus the program cannot be on it either.
    if (!m_bus.isConnected())
        return {CCtlCommand::kNotRunning, kNotRunning};
    // Blocks for at most timeoutMs; a timeout comes back as an error reply and so counts as a
    // failure.
    reply = m_bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {};
    if (NobodyOwnsTheName(reply.errorName()))
        return {CCtlCommand::kNotRunning, kNotRunning};
    // The program's own text as it sent it; for the bus's errors their message.
    return {CCtlCommand::kFailed, reply.errorMessage().toStdString()};
}

// On success fields holds one entry per kProperties row, with monostate where the reply lacked the
// property; on failure fields is left as it was.
CBrivexClient::Outcome CBrivexClient::Status(std::vector<CStatusPrinter::Field>& fields)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kPropertiesInterface, "GetAll");
    call << QString(kInterface);
    QDBusMessage reply;
    Outcome outcome = Send(call, kCallTimeoutMs, reply);
    if (outcome.status != 0)
        return outcome;
    QVariantMap values;
    // A reply without arguments leaves values empty, so every field prints as unknown.
    if (!reply.arguments().isEmpty())
        reply.arguments().front().value<QDBusArgument>() >> values;
    fields.clear();
    for (const Property& p : kProperties)
        fields.push_back({p.name, p.key, values.contains(p.name) ? ToValue(values.value(p.name)) : CCtlValue{}});
    return {};
}

CBrivexClient::Outcome CBrivexClient::Call(const QString& method, int timeoutMs)
{
    QDBusMessage reply;
    // The reply's content is dropped; only whether it was an error matters.
    return Send(QDBusMessage::createMethodCall(kName, kPath, kInterface, method), timeoutMs, reply);
}

// A key missing from a map defaults to zero or empty text; the rows keep the order in which the
// program sent them.
CBrivexClient::Outcome CBrivexClient::Messages(std::vector<CMessagePrinter::Row>& rows)
{
    QDBusMessage reply;
    Outcome outcome = Send(QDBusMessage::createMethodCall(kName, kPath, kInterface, "Messages"), kCallTimeoutMs, reply);
    if (outcome.status != 0)
        return outcome;
    QList<QVariantMap> list;
    if (!reply.arguments().isEmpty())
        reply.arguments().front().value<QDBusArgument>() >> list;
    rows.clear();
    for (const QVariantMap& m : list) {
        rows.push_back({m.value("Id").toLongLong(), m.value("Number").toString().toStdString(),
                        m.value("Time").toString().toStdString(), m.value("Text").toString().toStdString(),
                        m.value("StoredAt").toLongLong()});
    }
    return {};
}

// The deadline is checked only after a read, so even a timeoutMs of 0 reads once, and the wait can
// run over by one call and one pause. A bus failure ends the wait at once with its own outcome.
CBrivexClient::Outcome CBrivexClient::WaitForState(const QString& state, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kPropertiesInterface, "Get");
        call << QString(kInterface) << QString("ConnectionState");
        QDBusMessage reply;
        Outcome outcome = Send(call, kCallTimeoutMs, reply);
        if (outcome.status != 0)
            return outcome;
        // Get answers with a variant wrapped in the reply; a missing argument compares as empty
        // text.
        const QString now = reply.arguments().isEmpty() ? QString()
                                                        : reply.arguments().front().value<QDBusVariant>().variant().toString();
        if (now == state)
            return {};
        if (std::chrono::steady_clock::now() >= end)
            return {CCtlCommand::kFailed, "the connection is still " + now.toStdString()};
        QThread::msleep(kStatePollMs);
    }
}

}  // namespace brivex::ctl
