/*
 * Builds what one pppd dial needs from an SInput: the argument vector, the options file text and
 * the chat script. Arguments keeps the password off the command line and leaves it to the options
 * file. OptionsText writes the account and, when privileged, the connect line, quoting values with
 * OptionWord and the chat path with ShellWord so the command survives both pppd's parsing and the
 * shell's. ChatText dials only the characters DialDigits lets through.
 */
#include "dialup/CPppdCommand.h"

#include <cctype>
#include <cstring>

namespace brivex {

// Keeps only characters from the allowed set and stops adding once 64 are kept, so "(555) 12-34"
// becomes "5551234". The '\0' test is needed because strchr also finds the string's terminating
// null.
std::string CPppdCommand::DialDigits(const std::string& number)
{
    static const char* allowed = "0123456789*#+,!@WwPpTtAaBbCcDd";
    std::string out;
    for (char c : number)
        if (c != '\0' && std::strchr(allowed, c) && out.size() < 64)
            out.push_back(c);
    return out;
}

// Control bytes and DEL are dropped rather than escaped, so a newline in a value cannot begin
// another option line; ab"c becomes "ab\"c".
std::string CPppdCommand::OptionWord(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            continue;
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(static_cast<char>(c));
    }
    out.push_back('"');
    return out;
}

// Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
// 'it'\''s'.
std::string CPppdCommand::ShellWord(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

std::vector<std::string> CPppdCommand::Arguments(const SInput& in)
{
    // The tty is followed by the serial speed as a bare number, which pppd reads as the line
    // speed.
    std::vector<std::string> argv{in.pppd, in.tty, "115200"};
    if (!in.privileged) {
        // The peer file supplies the privileged options (noauth, the link
        // name and the connect script); a normal user may give the rest.
        argv.insert(argv.end(), {"call", kPeerName});
    } else {
        // As root the link name is given directly, which ties pppd's link file to the entry name
        // that Dial's pidFile path uses.
        argv.insert(argv.end(), {"linkname", in.linkName});
    }
    // nodetach keeps pppd in the foreground, and the options file comes last on the line.
    argv.insert(argv.end(), {"nodetach", "file", in.optionsFile});
    return argv;
}

std::string CPppdCommand::OptionsText(const SInput& in)
{
    std::string text = "# One dial of the program's entry; this file holds the account (group only).\n";
    if (in.privileged) {
        text += "noauth\n";
        // The chat path is shell-quoted first and the whole command then pppd-quoted, because pppd
        // hands the connect string to a shell.
        text += "connect " + OptionWord(std::string(kChat) + " -V -f " + ShellWord(in.chatFile)) + "\n";
    }
    text += "user " + OptionWord(in.params.userName) + "\n";
    text += "password " + OptionWord(in.params.password) + "\n";
    text += "hide-password\n";
    text += "noipdefault\n";
    text += "usepeerdns\n";
    // The entry's options in pppd's words.
    text += (in.entry.options & ras::kOptRemoteDefaultGateway) ? "defaultroute\n" : "nodefaultroute\n";
    // Compression stays off unless the entry's options turn it on.
    if (!(in.entry.options & ras::kOptSwCompression))
        text += "noccp\n";
    if (!(in.entry.options & ras::kOptIpHeaderCompression))
        text += "novj\n";
    return text;
}

std::string CPppdCommand::ChatText(const std::string& phoneNumber)
{
    std::string text;
    text += "ABORT \"NO CARRIER\"\n";
    text += "ABORT \"BUSY\"\n";
    text += "ABORT \"NO DIALTONE\"\n";
    text += "ABORT \"ERROR\"\n";
    text += "TIMEOUT 45\n";
    text += "\"\" \"AT\"\n";
    // Only characters filtered by DialDigits reach the ATDT command.
    text += "OK \"ATDT" + DialDigits(phoneNumber) + "\"\n";
    text += "CONNECT \"\"\n";
    return text;
}

}  // namespace brivex
