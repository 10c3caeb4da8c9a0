#pragma once

#include "audio/CCallQueue.h"
#include "ui/dbus/CModemSnapshot.h"

#include <QDBusMessage>
#include <QList>
#include <QVariantMap>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace brivex {

class CDialdeckDlg;

// The running program on the session bus: the name org.brivex.Brivex, the
// object /org/brivex/Brivex with the interface org.brivex.Brivex.Modem. It
// samples the engine's shared state on the UI thread (the worker already
// polls the modem; nothing here adds a request), publishes it as read-only
// properties and signals PropertiesChanged for the ones that changed.
// Connect and Disconnect do what the buttons do; a refusal is a D-Bus error
// with the program's text, and a call from the bus never opens a box.
class CModemBus : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "org.brivex.Brivex";
    static constexpr const char* kPath = "/org/brivex/Brivex";
    static constexpr const char* kInterface = "org.brivex.Brivex.Modem";
    // Errors: the program refused (its own text), the button cannot be
    // pressed now, the attempt ended without a connection.
    static constexpr const char* kRefused = "org.brivex.Brivex.Error.Refused";
    static constexpr const char* kNotAvailable = "org.brivex.Brivex.Error.NotAvailable";
    static constexpr const char* kFailed = "org.brivex.Brivex.Error.Failed";
    static constexpr int kSampleMs = 500;
    static constexpr int kMonthRereadSeconds = 60;

    explicit CModemBus(CDialdeckDlg& dlg, QObject* parent = nullptr);
    ~CModemBus() override;

    // Registers the object and the name on the session bus; false (logged)
    // when there is no session bus or the name has another owner. The
    // program runs on either way.
    bool Publish();
    const CModemSnapshot& Snapshot() const { return m_snapshot; }

    // The adaptor's methods.
    void Connect(const QDBusMessage& call);
    void Disconnect(const QDBusMessage& call);
    // Each kept message as {"Id": x, "Number": s, "Time": s, "Text": s, "StoredAt": x}:
    // Time is the modem's time stamp as "YYYY-MM-DD HH:MM:SS", StoredAt when
    // the program kept it (seconds since 1970). A store that cannot be read
    // answers with an error instead.
    QList<QVariantMap> Messages(const QDBusMessage& call);
    // The modem's time stamp as the bus carries it.
    static QString MessageTime(std::uint32_t modemTime);

    // The properties as the bus carries them, by name.
    static QVariantMap Properties(const CModemSnapshot& snapshot);

private:
    void Sample();
    void ReadMonth(std::time_t now);
    void AnswerAttempt(bool connected, const QString& failure);
    // Why the button cannot be pressed now, or empty when it can.
    std::string Unavailable(int buttonId, const char* what) const;
    void Reply(const QDBusMessage& call, const char* error, const std::string& text);

    CDialdeckDlg& m_dlg;
    CModemSnapshot m_snapshot;
    QTimer m_timer;
    CCallQueue m_calls;  // the connection thread's outcome of a bus Connect
    bool m_published = false;
    std::optional<QDBusMessage> m_pendingConnect;
    std::time_t m_monthStart = 0;
    std::time_t m_monthRead = 0;
    std::uint64_t m_monthReceived = 0;
    std::uint64_t m_monthSent = 0;
};

}  // namespace brivex
