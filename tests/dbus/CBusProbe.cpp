/*
 * Drives the program's D-Bus object from a test over the session bus. It checks whether the
 * well-known name has an owner, reads one or all properties of the Modem interface through
 * org.freedesktop.DBus.Properties, and makes blocking method calls. The constructor subscribes to
 * PropertiesChanged on the object, so each change signal the event loop delivers is appended to a
 * list, which Changes then filters by property name. WaitFor and WaitForProperty poll while
 * pumping events, and that pumping is what lets those signals arrive between reads.
 */
#include "CBusProbe.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

namespace brivex::test {

namespace {

constexpr const char* kName = "org.brivex.Brivex";
constexpr const char* kPath = "/org/brivex/Brivex";
constexpr const char* kInterface = "org.brivex.Brivex.Modem";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

}  // namespace

CBusProbe::CBusProbe()
{
    QDBusConnection::sessionBus().connect(kName, kPath, kProperties, "PropertiesChanged", this,
                                          SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
}

bool CBusProbe::NameOwned() const
{
    // A failed query, such as an error reply, counts as not owned instead of raising anything.
    const QDBusReply<bool> owned = QDBusConnection::sessionBus().interface()->isServiceRegistered(kName);
    return owned.isValid() && owned.value();
}

QVariant CBusProbe::Property(const QString& name) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kProperties, "Get");
    call << QString(kInterface) << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // An error reply or a reply without arguments gives an invalid QVariant, so a caller comparing
    // it with an expected value sees a mismatch.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps its value in a D-Bus variant; it is unwrapped here so callers compare plain
    // values.
    return reply.arguments().front().value<QDBusVariant>().variant();
}

QVariantMap CBusProbe::All() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kProperties, "GetAll");
    call << QString(kInterface);
    const QDBusReply<QVariantMap> reply = QDBusConnection::sessionBus().call(call);
    return reply.isValid() ? reply.value() : QVariantMap();
}

QDBusMessage CBusProbe::Call(const QString& method, int timeoutMs) const
{
    return QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(kName, kPath, kInterface, method),
                                              QDBus::Block, timeoutMs);
}

bool CBusProbe::WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so a condition already true returns true even
    // with a zero timeout.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Each pass processes events for up to 50 ms and then sleeps 20 ms, so queued change
        // signals reach OnPropertiesChanged without the loop spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

bool CBusProbe::WaitForProperty(const QString& name, const QVariant& value, int timeoutMs)
{
    return WaitFor([&] { return Property(name) == value; }, timeoutMs);
}

std::vector<QVariant> CBusProbe::Changes(const QString& name) const
{
    std::vector<QVariant> values;
    for (const QVariantMap& changed : m_changes) {
        if (changed.contains(name))
            values.push_back(changed.value(name));
    }
    return values;
}

void CBusProbe::OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated)
{
    // An odd signal is still recorded below, so its values also show up in Changes.
    if (interface != QLatin1String(kInterface) || !invalidated.isEmpty())
        ++m_odd;
    m_changes.push_back(changed);
}

}  // namespace brivex::test
