#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace brivex::test {

// The test's own client on the session bus: reads the program's properties,
// calls its methods and records every PropertiesChanged it signals.
class CBusProbe : public QObject {
    Q_OBJECT
public:
    CBusProbe();

    bool NameOwned() const;
    QVariant Property(const QString& name) const;
    QVariantMap All() const;
    // The reply (or error) of a method of org.brivex.Brivex.Modem.
    QDBusMessage Call(const QString& method, int timeoutMs = 60000) const;

    // Runs the event loop until the condition holds or the time passes.
    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs);
    bool WaitForProperty(const QString& name, const QVariant& value, int timeoutMs);
    // Every value a property took in the recorded change signals, in order.
    std::vector<QVariant> Changes(const QString& name) const;
    // Change signals whose interface was not the program's, or that invalidated names.
    int OddSignals() const { return m_odd; }

private slots:
    void OnPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    std::vector<QVariantMap> m_changes;
    int m_odd = 0;
};

}  // namespace brivex::test
