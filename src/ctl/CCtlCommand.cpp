/*
 * Turns brivexctl's arguments into one CCtlCommand: the first argument picks a word from kWords,
 * and the rest may only be a single --json where that word allows it. Any other input gives a
 * command whose error says why; the caller prints it with Usage.
 */
#include "ctl/CCtlCommand.h"

#include <array>
#include <utility>

namespace brivex::ctl {

namespace {

struct Word {
    const char* text;
    CCtlCommand::Kind kind;
    bool takesJson;
};

// takesJson marks the commands whose output has a JSON form.
constexpr std::array<Word, 6> kWords{{
    {"status", CCtlCommand::Kind::Status, true},
    {"connect", CCtlCommand::Kind::Connect, false},
    {"disconnect", CCtlCommand::Kind::Disconnect, false},
    {"messages", CCtlCommand::Kind::Messages, true},
    {"--help", CCtlCommand::Kind::Help, false},
    {"--version", CCtlCommand::Kind::Version, false},
}};

CCtlCommand Wrong(std::string why)
{
    CCtlCommand c;
    c.error = std::move(why);
    return c;
}

}  // namespace

CCtlCommand CCtlCommand::Parse(const std::vector<std::string>& args)
{
    if (args.empty())
        return Wrong("a command is missing");
    const std::string& first = args.front();
    const Word* word = nullptr;
    for (const Word& w : kWords) {
        // Scans the whole table; "-h" is accepted for the help word besides the exact texts.
        if (first == w.text || (first == "-h" && w.kind == Kind::Help))
            word = &w;
    }
    if (word == nullptr)
        return Wrong("unknown command '" + first + "'");
    CCtlCommand c;
    c.kind = word->kind;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A second --json, or any argument after a command without JSON output, is rejected;
        // "connect --json", for example, fails naming '--json'.
        if (args[i] == "--json" && word->takesJson && !c.json)
            c.json = true;
        else
            return Wrong("'" + first + "' does not take '" + args[i] + "'");
    }
    return c;
}

std::string CCtlCommand::Usage()
{
    return "Usage: brivexctl COMMAND\n"
           "Reads and drives the running Brivex over the session bus.\n"
           "\n"
           "  status [--json]     the modem's and the connection's state\n"
           "  connect             connects as the Connect button does; waits for the outcome\n"
           "  disconnect          disconnects as the Disconnect button does; waits until it has ended\n"
           "  messages [--json]   the kept short messages, newest first\n"
           "  --help, --version\n"
           "\n"
           "Exit status: 0 done, 1 refused or failed (the program's text on standard error),\n"
           "2 wrong command line, 3 Brivex is not running.\n";
}

}  // namespace brivex::ctl
