// brivexctl: reads and drives the running Brivex over the session bus.
#include "ctl/CBrivexClient.h"
#include "ctl/CCtlCommand.h"
#include "ctl/CMessagePrinter.h"
#include "ctl/CStatusPrinter.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using brivex::ctl::CBrivexClient;
using brivex::ctl::CCtlCommand;
using brivex::ctl::CMessagePrinter;
using brivex::ctl::CStatusPrinter;

// How long a disconnect may take to read as "disconnected" before brivexctl reports failure.
constexpr int kDisconnectWaitMs = 30000;

// Prints the outcome's text to standard error only when it is not a success; the outcome's status
// becomes the exit status.
int Finish(const CBrivexClient::Outcome& outcome)
{
    if (outcome.status != CCtlCommand::kOk)
        std::fprintf(stderr, "%s\n", outcome.text.c_str());
    return outcome.status;
}

// Output is written only after a successful read, so a failure leaves standard output empty.
int Run(const CCtlCommand& command)
{
    CBrivexClient client;
    switch (command.kind) {
    case CCtlCommand::Kind::Status: {
        std::vector<CStatusPrinter::Field> fields;
        const auto outcome = client.Status(fields);
        if (outcome.status == CCtlCommand::kOk)
            std::fputs((command.json ? CStatusPrinter::Json(fields) : CStatusPrinter::Text(fields)).c_str(), stdout);
        return Finish(outcome);
    }
    case CCtlCommand::Kind::Connect:
        return Finish(client.Call("Connect", CBrivexClient::kConnectTimeoutMs));
    case CCtlCommand::Kind::Disconnect: {
        // The Disconnect call returns before the line is down, so success is confirmed by polling
        // ConnectionState; a failed call skips the wait.
        const auto outcome = client.Call("Disconnect", CBrivexClient::kCallTimeoutMs);
        if (outcome.status != CCtlCommand::kOk)
            return Finish(outcome);
        return Finish(client.WaitForState("disconnected", kDisconnectWaitMs));
    }
    case CCtlCommand::Kind::Messages: {
        std::vector<CMessagePrinter::Row> rows;
        const auto outcome = client.Messages(rows);
        if (outcome.status == CCtlCommand::kOk)
            std::fputs((command.json ? CMessagePrinter::Json(rows) : CMessagePrinter::Text(rows)).c_str(), stdout);
        return Finish(outcome);
    }
    case CCtlCommand::Kind::Help:
        std::fputs(CCtlCommand::Usage().c_str(), stdout);
        return CCtlCommand::kOk;
    case CCtlCommand::Kind::Version:
        // BRIVEX_VERSION must be defined at build time, or this line does not compile.
        std::printf("brivexctl %s\n", BRIVEX_VERSION);
        return CCtlCommand::kOk;
    }
    // Reached only when kind holds a value outside the enum.
    return CCtlCommand::kUsage;
}

// brivexctl's standard error carries its own texts only, which scripts read;
// the toolkit's diagnostics (a bus going away under a call, ...) are dropped.
void DropToolkitMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv)
{
    // Installed before the application object, so messages during its set-up are dropped as well.
    qInstallMessageHandler(DropToolkitMessages);
    QCoreApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const CCtlCommand command = CCtlCommand::Parse(args);
    if (!command.error.empty()) {
        // A wrong command line prints the reason and the usage text to standard error and exits
        // with status 2.
        std::fprintf(stderr, "brivexctl: %s\n%s", command.error.c_str(), CCtlCommand::Usage().c_str());
        return CCtlCommand::kUsage;
    }
    return Run(command);
}
