/*
 * Exposes CModemBus on the bus. Qt maps the properties and slots declared on this adaptor onto the
 * interface. Each getter reads the last sampled snapshot, and each method call is handed to
 * CModemBus together with its message, so replies can be delayed or turned into errors.
 */
#include "ui/dbus/CModemBusAdaptor.h"

#include "ui/dbus/CModemBus.h"

namespace brivex {

// It is parented to the CModemBus object, so it is exported with that object and deleted with it.
CModemBusAdaptor::CModemBusAdaptor(CModemBus& bus) : QDBusAbstractAdaptor(&bus), m_bus(bus) {}

// A property read returns the value from the last Sample, which can be up to 500 ms old, not a
// fresh reading.
int CModemBusAdaptor::Signal1x() const { return m_bus.Snapshot().signal1x; }
int CModemBusAdaptor::SignalEvdo() const { return m_bus.Snapshot().signalEvdo; }
QString CModemBusAdaptor::Service() const { return QString::fromStdString(m_bus.Snapshot().service); }
bool CModemBusAdaptor::Roaming() const { return m_bus.Snapshot().roaming; }
int CModemBusAdaptor::BatteryLevel() const { return m_bus.Snapshot().batteryLevel; }
bool CModemBusAdaptor::Charging() const { return m_bus.Snapshot().charging; }
QString CModemBusAdaptor::ConnectionState() const { return QString::fromStdString(m_bus.Snapshot().connectionState); }
qulonglong CModemBusAdaptor::SessionBytesReceived() const { return m_bus.Snapshot().sessionBytesReceived; }
qulonglong CModemBusAdaptor::SessionBytesSent() const { return m_bus.Snapshot().sessionBytesSent; }
uint CModemBusAdaptor::SessionSeconds() const { return m_bus.Snapshot().sessionSeconds; }
qulonglong CModemBusAdaptor::MonthBytesReceived() const { return m_bus.Snapshot().monthBytesReceived; }
qulonglong CModemBusAdaptor::MonthBytesSent() const { return m_bus.Snapshot().monthBytesSent; }
QString CModemBusAdaptor::OwnNumber() const { return QString::fromStdString(m_bus.Snapshot().ownNumber); }
uint CModemBusAdaptor::UnreadMessages() const { return m_bus.Snapshot().unreadMessages; }

void CModemBusAdaptor::Connect(const QDBusMessage& call) { m_bus.Connect(call); }
void CModemBusAdaptor::Disconnect(const QDBusMessage& call) { m_bus.Disconnect(call); }
QList<QVariantMap> CModemBusAdaptor::Messages(const QDBusMessage& call) { return m_bus.Messages(call); }

}  // namespace brivex
