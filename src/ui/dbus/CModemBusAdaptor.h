#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace brivex {

class CModemBus;

// The interface org.brivex.Brivex.Modem on the object /org/brivex/Brivex:
// read-only properties from the published snapshot, and Connect and
// Disconnect, which CModemBus answers (Connect only once the attempt has
// ended), and the kept messages.
class CModemBusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brivex.Brivex.Modem")
    Q_PROPERTY(int Signal1x READ Signal1x)
    Q_PROPERTY(int SignalEvdo READ SignalEvdo)
    Q_PROPERTY(QString Service READ Service)
    Q_PROPERTY(bool Roaming READ Roaming)
    Q_PROPERTY(int BatteryLevel READ BatteryLevel)
    Q_PROPERTY(bool Charging READ Charging)
    Q_PROPERTY(QString ConnectionState READ ConnectionState)
    Q_PROPERTY(qulonglong SessionBytesReceived READ SessionBytesReceived)
    Q_PROPERTY(qulonglong SessionBytesSent READ SessionBytesSent)
    Q_PROPERTY(uint SessionSeconds READ SessionSeconds)
    Q_PROPERTY(qulonglong MonthBytesReceived READ MonthBytesReceived)
    Q_PROPERTY(qulonglong MonthBytesSent READ MonthBytesSent)
    Q_PROPERTY(QString OwnNumber READ OwnNumber)
    Q_PROPERTY(uint UnreadMessages READ UnreadMessages)
public:
    explicit CModemBusAdaptor(CModemBus& bus);

    int Signal1x() const;
    int SignalEvdo() const;
    QString Service() const;
    bool Roaming() const;
    int BatteryLevel() const;
    bool Charging() const;
    QString ConnectionState() const;
    qulonglong SessionBytesReceived() const;
    qulonglong SessionBytesSent() const;
    uint SessionSeconds() const;
    qulonglong MonthBytesReceived() const;
    qulonglong MonthBytesSent() const;
    QString OwnNumber() const;
    uint UnreadMessages() const;

public slots:
    void Connect(const QDBusMessage& call);
    void Disconnect(const QDBusMessage& call);
    // The kept messages, newest first, one dictionary each (aa{sv}).
    QList<QVariantMap> Messages(const QDBusMessage& call);

private:
    CModemBus& m_bus;
};

}  // namespace brivex
