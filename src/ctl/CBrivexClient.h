#pragma once

#include "ctl/CMessagePrinter.h"
#include "ctl/CStatusPrinter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <string>
#include <vector>

namespace brivex::ctl {

// brivexctl's side of the session bus: reads the running program's
// properties and calls its methods. Every call ends in one outcome: done, the
// program answered with an error (its text), or nobody owns the name.
class CBrivexClient {
public:
    static constexpr const char* kName = "org.brivex.Brivex";
    static constexpr const char* kPath = "/org/brivex/Brivex";
    static constexpr const char* kInterface = "org.brivex.Brivex.Modem";
    static constexpr const char* kNotRunning = "Brivex is not running";
    // Connect answers when the attempt has ended; dialling takes its time.
    static constexpr int kConnectTimeoutMs = 180000;
    static constexpr int kCallTimeoutMs = 25000;

    struct Outcome {
        int status = 0;     // CCtlCommand's exit statuses
        std::string text;   // for standard error when status is not 0
    };

    CBrivexClient();

    // The properties in the order the status lists them.
    Outcome Status(std::vector<CStatusPrinter::Field>& fields);
    Outcome Call(const QString& method, int timeoutMs);
    // The kept messages, newest first.
    Outcome Messages(std::vector<CMessagePrinter::Row>& rows);
    // Waits (bounded) until ConnectionState reads the given value.
    Outcome WaitForState(const QString& state, int timeoutMs);

private:
    Outcome Send(const QDBusMessage& call, int timeoutMs, QDBusMessage& reply);

    QDBusConnection m_bus;
};

}  // namespace brivex::ctl
