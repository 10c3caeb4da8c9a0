/*
 * Interprets one text command line for the simulated modem and answers with a line beginning "ok"
 * or "error". Execute splits the line into words with Args, finds the row in one static table
 * whose name equals the first word, and runs its handler. Handlers read their arguments with
 * Number, Byte and HexBytes, then change the modem's state through WithState or its fault settings
 * through WithFaults. Parse failures are thrown, and Execute turns them into an error quoting the
 * command's usage; each executed line is noted with its answer in the modem's hex log, and Help
 * builds its text from the same table.
 */
#include "CSimControl.h"

#include "CSimAnswerEncoder.h"
#include "CSimDiagHandler.h"
#include "CSimHexLog.h"
#include "CSimModem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace brivex::sim {

namespace {

using S = CSimModemState;

// One command line cut into words; Rest(i) is the text from word i on, as typed.
class Args {
public:
    // Each word is stored with its offset in the original line, which Rest needs to return the
    // remainder with its spacing intact. For "banner  hi  there" the words are banner, hi and
    // there, and Rest(1) is "hi  there" with both double spaces kept.
    explicit Args(const std::string& line) : m_line(line)
    {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            // Trailing whitespace ends the scan here without adding an empty word, so a blank line
            // has Size() 0.
            if (i >= line.size())
                break;
            const std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            m_words.push_back(line.substr(start, i - start));
            m_starts.push_back(start);
        }
    }
    std::size_t Size() const { return m_words.size(); }
    const std::string& operator[](std::size_t i) const
    {
        // A missing word throws instead of yielding an empty string; Execute catches it and adds
        // the command's usage to the error.
        if (i >= m_words.size())
            throw std::invalid_argument("missing argument");
        return m_words[i];
    }
    // Unlike operator[], asking past the last word gives an empty string, so optional trailing
    // text such as a banner may be left out.
    std::string Rest(std::size_t i) const { return i < m_words.size() ? m_line.substr(m_starts[i]) : std::string(); }

private:
    std::string m_line;
    std::vector<std::string> m_words;
    std::vector<std::size_t> m_starts;
};

// A number in decimal or 0x hex, within the bounds.
unsigned long Number(const std::string& text, unsigned long max)
{
    std::size_t used = 0;
    // Base 0 lets std::stoul choose the base from the prefix: "0x1F" reads as 31, and a leading 0
    // means octal, so "010" is 8. It throws std::invalid_argument when no digits lead and
    // std::out_of_range beyond unsigned long.
    const unsigned long value = std::stoul(text, &used, 0);
    // used must cover the whole word, so "12x" is refused even though std::stoul read 12.
    if (used != text.size() || value > max)
        throw std::invalid_argument("bad number: " + text);
    return value;
}

std::uint8_t Byte(const std::string& text)
{
    // The 0xFF bound makes the narrowing cast lossless: "256" throws instead of wrapping to 0.
    return static_cast<std::uint8_t>(Number(text, 0xFF));
}

std::vector<std::uint8_t> HexBytes(const std::string& text)
{
    // Whitespace is dropped first, so "de ad" and "dead" give the same bytes; the 8192-digit bound
    // caps the result at 4096 bytes.
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits.push_back(c);
    if (digits.size() % 2 != 0 || digits.size() > 8192)
        throw std::invalid_argument("hex needs pairs of digits");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(Number("0x" + digits.substr(i, 2), 0xFF)));
    return out;
}

std::uint8_t PbStorage(const std::string& text)
{
    // Words and digits are accepted alike. The only results are kPbCard and kPbMemory, so the
    // phonebook handler always indexes one of those two storages.
    if (text == "card" || text == "1")
        return S::kPbCard;
    if (text == "memory" || text == "9")
        return S::kPbMemory;
    throw std::invalid_argument("phonebook storage is card (1) or memory (9)");
}

// Text as UTF-16 little-endian (the SMS Unicode encoding); ASCII and two-byte UTF-8 only.
std::vector<std::uint8_t> Utf16Le(const std::string& text)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned c = static_cast<unsigned char>(text[i]);
        // A lead byte of the form 110xxxxx takes its five low bits and the next byte's six: "é" as
        // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, emitted as E9 00. A lead byte at the very end of
        // the text is emitted on its own.
        if ((c & 0xE0) == 0xC0 && i + 1 < text.size())
            c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
        // Low byte first, then high byte: 'A' becomes 41 00.
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

std::string Ok(const std::string& what = {})
{
    return what.empty() ? "ok" : "ok " + what;
}

using Handler = std::function<std::string(CSimModem&, const Args&)>;

// One row of the command table. name is compared with the first word, and usage is listed by Help
// and appended to any error thrown by run.
struct Command {
    const char* name;
    const char* usage;
    Handler run;
};

std::string Sms(CSimModem& modem, const Args& a)
{
    S::SmsMessage m;
    // Slots go up to 0xFFFFFFFE; the full 32-bit value is refused.
    m.slot = static_cast<std::uint32_t>(Number(a[1], 0xFFFFFFFE));
    // The stamp is the current time less a fixed 315964800 seconds, truncated to 32 bits;
    // VoiceMail stamps the messages it creates the same way.
    m.timeStamp = static_cast<std::uint32_t>(std::time(nullptr) - 315964800);
    m.address = "5550100";
    std::uint32_t storage = S::kSmsMemory;
    std::size_t i = 2;
    // Leading key=value words are options, and the first word with no '=' or with an unknown key
    // ends them and starts the text. "sms 3 tag=1 hi there" gives slot 3, tag 1 and text "hi
    // there", while "sms 3 x=1 hi" keeps "x=1 hi" as its text.
    for (; i < a.Size(); ++i) {
        const std::string& w = a[i];
        const auto eq = w.find('=');
        if (eq == std::string::npos)
            break;
        const std::string key = w.substr(0, eq);
        const std::string value = w.substr(eq + 1);
        // Numeric values are range-checked by Number, so a bad value throws and the whole command
        // fails. from and callback keep at most 36 characters, and hex fills the text bytes
        // directly.
        if (key == "tag")
            m.tag = static_cast<std::uint32_t>(Number(value, 0xFFFFFFFF));
        else if (key == "enc")
            m.encoding = Byte(value);
        else if (key == "storage")
            storage = static_cast<std::uint32_t>(Number(value, 0xFFFFFFFF));
        else if (key == "from")
            m.address = value.substr(0, 36);
        else if (key == "callback")
            m.callback = value.substr(0, 36);
        else if (key == "vm")
            m.voiceMailCount = Byte(value);
        else if (key == "tele")
            m.teleservice = static_cast<std::uint32_t>(Number(value, 0xFFFFFFFF));
        else if (key == "hex")
            m.text = HexBytes(value);
        else
            break;
    }
    // The text runs from the word that ended the options to the end of the line, as typed; with no
    // such word it is empty.
    const std::string text = a.Rest(i);
    // Text from hex= takes precedence, because the typed text is used only when hex gave no bytes.
    // Encoding 4 turns the text into UTF-16LE; any other encoding keeps its bytes as they are.
    if (m.text.empty())
        m.text = m.encoding == 4 ? Utf16Le(text) : std::vector<std::uint8_t>(text.begin(), text.end());
    // Text longer than the encoder's kSmsTextBytes is cut, not refused.
    if (m.text.size() > CSimAnswerEncoder::kSmsTextBytes)
        m.text.resize(CSimAnswerEncoder::kSmsTextBytes);
    // All parsing is finished before this point, so a malformed command throws without storing
    // anything.
    modem.WithState([&](S& s) { s.StoreSms(storage, m); });
    return Ok("sms slot " + std::to_string(m.slot) + " storage " + std::to_string(storage));
}

std::string VoiceMail(CSimModem& modem, const Args& a)
{
    // none sets the kNoVoiceMailSlot marker, which Status prints as -1.
    if (a[1] == "none") {
        modem.WithState([](S& s) { s.sms.voiceMailSlot = S::kNoVoiceMailSlot; });
        return Ok("no voice-mail slot");
    }
    const auto slot = static_cast<std::uint32_t>(Number(a[1], 0xFFFFFFFE));
    // Slot and count are both parsed before the state is touched, so a bad count leaves the
    // earlier slot in place.
    const std::uint8_t count = Byte(a[2]);
    modem.WithState([&](S& s) {
        s.sms.voiceMailSlot = slot;
        // When memory storage has no message at that slot, one is created, marked read, and
        // stored. The pointer is then looked up again after StoreSms, so the count is written to
        // the stored message and not to the local copy.
        S::SmsMessage* m = s.FindSms(S::kSmsMemory, slot);
        S::SmsMessage fresh;
        if (!m) {
            fresh.slot = slot;
            fresh.tag = S::kTagRead;
            fresh.teleservice = 4099;  // voice-mail notification
            fresh.timeStamp = static_cast<std::uint32_t>(std::time(nullptr) - 315964800);
            s.StoreSms(S::kSmsMemory, fresh);
            m = s.FindSms(S::kSmsMemory, slot);
        }
        // An existing message keeps its text and tag; only its count is replaced.
        m->voiceMailCount = count;
    });
    return Ok("voice-mail slot " + std::to_string(slot) + " count " + std::to_string(count));
}

std::string Phonebook(CSimModem& modem, const Args& a)
{
    const std::string& what = a[1];
    // The storage word is checked before the sub-command, so "phonebook fill x 5" fails on the
    // storage even though fill is valid.
    const std::uint8_t storage = PbStorage(a[2]);
    return modem.WithState([&](S& s) -> std::string {
        S::PbStorage& book = s.phonebook[storage];
        // clear leaves capacity and the maximum name length as they were.
        if (what == "clear") {
            book.entries.clear();
            book.cursor = 0;
            return Ok();
        }
        if (what == "capacity") {
            // capacity is set on its own: it neither removes entries beyond it nor checks that the
            // current entries fit.
            book.capacity = static_cast<std::uint16_t>(Number(a[3], 0xFFFF));
            if (a.Size() > 4)
                book.maxNameLength = static_cast<std::uint16_t>(Number(a[4], 0xFFFF));
            return Ok();
        }
        // Inserts before the first entry whose index is not lower, so a list in ascending index
        // order stays that way, and an entry with the same index is replaced. With indices 1, 3
        // and 5, adding 4 inserts before 5, and adding 3 overwrites the old 3.
        auto add = [&](S::PbEntry e) {
            auto it = std::find_if(book.entries.begin(), book.entries.end(),
                                   [&](const S::PbEntry& x) { return x.index >= e.index; });
            if (it != book.entries.end() && it->index == e.index)
                *it = std::move(e);
            else
                book.entries.insert(it, std::move(e));
        };
        if (what == "add") {
            S::PbEntry e;
            e.index = static_cast<std::uint32_t>(Number(a[3], 0xFFFFFFFF));
            // Numbers keep at most 32 characters and are not checked for digits.
            e.number = a[4].substr(0, 32);
            // The name is the rest of the line, so it may contain spaces. A "hex:" prefix gives
            // raw name bytes instead, and either form is cut to 65 bytes.
            const std::string name = a.Rest(5);
            if (name.rfind("hex:", 0) == 0)
                e.name = HexBytes(name.substr(4));
            else
                e.name.assign(name.begin(), name.end());
            if (e.name.size() > 65)
                e.name.resize(65);
            add(std::move(e));
            return Ok(std::to_string(book.entries.size()) + " entries");
        }
        if (what == "fill") {
            // Entries get indices 1 to count with generated values: i = 0 gives index 1, number
            // "5551000" and name "Contact 1". Because they go through add, they overwrite those
            // indices and keep any entry above count.
            const auto count = Number(a[3], 0xFFFF);
            for (unsigned long i = 0; i < count; ++i) {
                S::PbEntry e;
                e.index = static_cast<std::uint32_t>(i + 1);
                e.number = "555" + std::to_string(1000 + i);
                const std::string name = "Contact " + std::to_string(i + 1);
                e.name.assign(name.begin(), name.end());
                add(std::move(e));
            }
            return Ok(std::to_string(book.entries.size()) + " entries");
        }
        // Reached for an unknown sub-command, after the storage word has already been checked.
        return "error phonebook add|capacity|fill|clear";
    });
}

std::string Call(CSimModem& modem, const Args& a)
{
    const std::string& what = a[1];
    if (what == "incoming") {
        S::CallerId caller;
        // A "-" stands for an empty caller number; any other number keeps at most 63 characters.
        caller.number = a[2] == "-" ? std::string() : a[2].substr(0, 63);
        bool waiting = false;
        // An unknown option returns an error before WithState, so a rejected command never starts
        // a call.
        for (std::size_t i = 3; i < a.Size(); ++i) {
            const std::string& w = a[i];
            if (w == "restricted")
                caller.presentation = 1;
            else if (w == "unavailable")
                caller.presentation = 2;
            else if (w == "waiting")
                waiting = true;
            else if (w.rfind("second=", 0) == 0)
                caller.secondNumber = w.substr(7, 31);
            else if (w.rfind("redirect=", 0) == 0) {
                // second= and redirect= keep at most 31 characters after the prefix, and redirect
                // also sets redirection to 3.
                caller.redirectingNumber = w.substr(9, 31);
                caller.redirection = 3;
            } else
                return "error unknown call option " + w;
        }
        modem.WithState([&](S& s) {
            // The waiting flags are written after IncomingCall, so they end as 1 whatever
            // IncomingCall set.
            CSimDiagHandler::IncomingCall(s, caller);
            if (waiting) {
                s.callerId.callWaiting = 1;
                s.callerId.callWaiting2 = 1;
            }
        });
        return Ok("ringing");
    }
    if (what == "giveup") {
        modem.WithState([](S& s) { CSimDiagHandler::CallerGaveUp(s); });
        return Ok();
    }
    if (what == "hangup") {
        modem.WithState([](S& s) {
            // Only an active call is released. With callState at kCallIdle or 0, hangup changes
            // nothing and still answers ok.
            if (s.status.callState != S::kCallIdle && s.status.callState != 0)
                CSimDiagHandler::ReleaseCall(s);
        });
        return Ok();
    }
    if (what == "state") {
        const std::uint8_t code = Byte(a[2]);
        modem.WithState([&](S& s) {
            // Any byte is accepted as the call-state code, and settleReads is reset to 0 at the
            // same time.
            s.status.callState = code;
            s.call.settleReads = 0;
        });
        return Ok();
    }
    return "error call incoming|giveup|hangup|state";
}

std::string Voice(CSimModem& modem, const Args& a)
{
    const std::string& what = a[1];
    if (what == "short") {
        // The length is capped at kFrameBytes - 1, so a short frame is always shorter than a full
        // one.
        modem.Voice().SendShort(Number(a[2], CSimVoice::kFrameBytes - 1));
        return Ok();
    }
    if (what == "late") {
        // Lateness is capped at half of kResyncMs.
        modem.Voice().SendLate(static_cast<int>(Number(a[2], CSimVoice::kResyncMs / 2)));
        return Ok();
    }
    if (what == "clear") {
        modem.Voice().ClearStats();
        return Ok();
    }
    if (what == "stats") {
        // The statistics are printed after "ok" as key=value pairs in a fixed order.
        const auto st = modem.Voice().GetStats();
        return Ok("sent=" + std::to_string(st.framesSent) + " short=" + std::to_string(st.shortSent) +
                  " late=" + std::to_string(st.lateSent) + " unsent=" + std::to_string(st.framesUnsent) +
                  " uplink=" + std::to_string(st.uplinkBytes) + " odd=" + std::to_string(st.oddChunks) +
                  " early=" + std::to_string(st.uplinkBeforeDownlink));
    }
    return "error voice short|late|stats|clear";
}

std::string Status(CSimModem& modem)
{
    const auto counters = modem.GetCounters();
    // Counters, faults and state are read by three separate calls. Faults are returned by value,
    // so the copy is printed after WithFaults has returned.
    const auto faults = modem.WithFaults([](const CSimModem::Faults& f) { return f; });
    return modem.WithState([&](const S& s) {
        // std::snprintf cuts output beyond 1023 characters instead of overrunning the buffer.
        char text[1024];
        std::snprintf(text, sizeof text,
                      "plugged=%d sysmode=%u hybrid=%u callstate=0x%02X indicator=%u signal1x=%u signalevdo=%u "
                      "datamode=%u roaming=%u alert=%u servicestate=%u layout=%s servicemode=0x%02X battery=%u "
                      "charge=%u newsms=%u storagefull=%u vmslot=%ld card=%u/%u lock=%u pinretries=%d "
                      "unblockretries=%d pcvoice=%d prefmode=%u nvhybrid=%u pb_card=%zu/%u pb_memory=%zu/%u "
                      "sent=%zu keys=%zu dialled=%s drop=%d corrupt=%d delay=%d requests=%llu answers=%llu "
                      "unanswered=%llu badframes=%llu",
                      modem.IsPlugged() ? 1 : 0, s.status.systemMode, s.status.hybrid, s.status.callState,
                      s.status.incomingIndicator, s.status.signal1x, s.status.signalEvdo, s.status.dataSystemMode,
                      s.status.roaming, s.status.alert, s.status.serviceState, s.LongLayout() ? "long" : "short",
                      s.service.serviceMode, s.battery.value, s.battery.chargeState, s.UnreadInMemory(),
                      s.status.storageFull,
                      s.sms.voiceMailSlot == S::kNoVoiceMailSlot ? -1L : static_cast<long>(s.sms.voiceMailSlot),
                      s.card.connected, s.card.cardState, s.card.lockState, s.card.pinRetries, s.card.unblockRetries,
                      s.pcVoice ? 1 : 0, s.nv.prefMode, s.nv.hybrid, s.phonebook.at(S::kPbCard).entries.size(),
                      s.phonebook.at(S::kPbCard).capacity, s.phonebook.at(S::kPbMemory).entries.size(),
                      s.phonebook.at(S::kPbMemory).capacity, s.sms.sent.size(), s.call.keys.size(),
                      s.call.dialled.empty() ? "-" : s.call.dialled.c_str(), faults.drop, faults.corrupt,
                      faults.delayMs, static_cast<unsigned long long>(counters.requests),
                      static_cast<unsigned long long>(counters.answers),
                      static_cast<unsigned long long>(counters.unanswered),
                      static_cast<unsigned long long>(counters.badFrames));
        return Ok(text);
    });
}

// Commands that set one field from one number.
template <class T>
Handler Field(T S::*group, std::uint8_t T::*field)
{
    // The returned handler parses one byte from the first argument and writes it through the two
    // member pointers; "sysmode 4" sets s.status.systemMode to 4. Values above 255 throw from
    // Byte.
    return [group, field](CSimModem& modem, const Args& a) {
        const std::uint8_t v = Byte(a[1]);
        modem.WithState([&](S& s) { (s.*group).*field = v; });
        return Ok();
    };
}

const std::vector<Command>& Commands()
{
    // Built once on first use as a function-local static. Its order sets the order of Help's text,
    // and lookup takes the first row whose name matches.
    static const std::vector<Command> table = {
        {"help", "help", [](CSimModem&, const Args&) { return Ok(CSimControl::Help()); }},
        {"status", "status", [](CSimModem& m, const Args&) { return Status(m); }},
        {"signal", "signal <1x> [<evdo>]",
         [](CSimModem& m, const Args& a) {
             const auto v1 = static_cast<std::uint32_t>(Number(a[1], 0xFFFFFFFF));
             // The EV-DO value is parsed before the state is touched and written only when given,
             // so "signal 3" leaves signalEvdo as it was.
             const auto v2 = a.Size() > 2 ? static_cast<std::uint32_t>(Number(a[2], 0xFFFFFFFF)) : 0u;
             m.WithState([&](S& s) {
                 s.status.signal1x = v1;
                 if (a.Size() > 2)
                     s.status.signalEvdo = v2;
             });
             return Ok();
         }},
        {"sysmode", "sysmode <0 none|2 1x|4 EV-DO|other>", Field(&S::status, &S::Status::systemMode)},
        {"datamode", "datamode <2|4>", Field(&S::status, &S::Status::dataSystemMode)},
        {"hybrid", "hybrid <0|1>", Field(&S::status, &S::Status::hybrid)},
        {"roaming", "roaming <n>", Field(&S::status, &S::Status::roaming)},
        {"alert", "alert <n>", Field(&S::status, &S::Status::alert)},
        {"servicestate", "servicestate <n>", Field(&S::status, &S::Status::serviceState)},
        {"storagefull", "storagefull <0|1>", Field(&S::status, &S::Status::storageFull)},
        {"indicator", "indicator <n> (incoming-call indicator)", Field(&S::status, &S::Status::incomingIndicator)},
        {"servicemode", "servicemode <byte> (bit 7: long status layout)", Field(&S::service, &S::Service::serviceMode)},
        {"layout", "layout short|long",
         [](CSimModem& m, const Args& a) {
             // Any word other than short or long is refused with no change.
             if (a[1] != "short" && a[1] != "long")
                 return std::string("error layout short|long");
             const bool longLayout = a[1] == "long";
             // Bit 7 of serviceMode is set or cleared and the other bits are kept: 0x05 becomes
             // 0x85 for long, and 0x85 becomes 0x05 for short.
             m.WithState([&](S& s) {
                 s.service.serviceMode = static_cast<std::uint8_t>(longLayout ? (s.service.serviceMode | 0x80)
                                                                              : (s.service.serviceMode & 0x7F));
             });
             return Ok();
         }},
        {"battery", "battery <value> [<charge state>]",
         [](CSimModem& m, const Args& a) {
             // Without a second argument, chargeState keeps its old value.
             const auto v = static_cast<std::uint16_t>(Number(a[1], 0xFFFF));
             m.WithState([&](S& s) {
                 s.battery.value = v;
                 if (a.Size() > 2)
                     s.battery.chargeState = static_cast<std::uint16_t>(Number(a[2], 0xFFFF));
             });
             return Ok();
         }},
        {"charge", "charge <charge state>",
         [](CSimModem& m, const Args& a) {
             const auto c = static_cast<std::uint16_t>(Number(a[1], 0xFFFF));
             m.WithState([&](S& s) { s.battery.chargeState = c; });
             return Ok();
         }},
        {"banner", "banner <text>",
         [](CSimModem& m, const Args& a) {
             // The banner is the whole rest of the line, cut to 255 characters; with no text it
             // becomes empty.
             const std::string text = a.Rest(1).substr(0, 255);
             m.WithState([&](S& s) { s.banner = text; });
             return Ok();
         }},
        {"sms", "sms <slot> [tag=T] [enc=2|3|4|16] [storage=6|5] [from=N] [callback=N] [vm=N] [hex=BYTES] <text>", Sms},
        {"smsdel", "smsdel <slot> [<storage>]",
         [](CSimModem& m, const Args& a) {
             const auto slot = static_cast<std::uint32_t>(Number(a[1], 0xFFFFFFFF));
             // Storage defaults to SMS memory, and a false result from DeleteSms becomes an error.
             const auto storage = a.Size() > 2 ? static_cast<std::uint32_t>(Number(a[2], 0xFFFFFFFF)) : S::kSmsMemory;
             return m.WithState([&](S& s) { return s.DeleteSms(storage, slot); }) ? Ok() : "error no such slot";
         }},
        {"smsinit", "smsinit <0|1> [<max slots>]",
         [](CSimModem& m, const Args& a) {
             // Number's bound of 1 accepts only 0 and 1.
             const bool init = Number(a[1], 1) != 0;
             m.WithState([&](S& s) {
                 s.sms.initialised = init;
                 if (a.Size() > 2)
                     s.sms.maxSlots = Byte(a[2]);
             });
             return Ok();
         }},
        {"voicemail", "voicemail <slot> <count> | voicemail none", VoiceMail},
        {"phonebook", "phonebook add <card|memory> <index> <number> <name|hex:BYTES> | capacity <storage> <n> [<max name>] | fill <storage> <n> | clear <storage>", Phonebook},
        {"card", "card connected <0|1> | card state <0..5>",
         [](CSimModem& m, const Args& a) {
             // The value is parsed before the sub-command is checked, so a missing value reports a
             // missing argument even for an unknown sub-command.
             const std::uint8_t v = Byte(a[2]);
             if (a[1] != "connected" && a[1] != "state")
                 return std::string("error card connected|state");
             // The conditional chooses which field is assigned, connected or cardState.
             m.WithState([&](S& s) { (a[1] == "connected" ? s.card.connected : s.card.cardState) = v; });
             return Ok();
         }},
        {"lock", "lock <1 disabled|2 enabled|3 verified|4 blocked|5 perm. disabled|6 not valid>", Field(&S::card, &S::Card::lockState)},
        {"retries", "retries <pin attempts> [<unblock attempts>]",
         [](CSimModem& m, const Args& a) {
             const int pin = static_cast<int>(Number(a[1], 255));
             // -1 marks an omitted unblock count, which leaves unblockRetries unchanged.
             const int puk = a.Size() > 2 ? static_cast<int>(Number(a[2], 255)) : -1;
             m.WithState([&](S& s) {
                 s.card.pinRetries = pin;
                 if (puk >= 0)
                     s.card.unblockRetries = puk;
             });
             return Ok();
         }},
        {"pin", "pin <expected PIN>",
         [](CSimModem& m, const Args& a) {
             // Only the first 8 characters of the word are kept; puk below does the same.
             const std::string pin = a[1].substr(0, 8);
             m.WithState([&](S& s) { s.card.pin = pin; });
             return Ok();
         }},
        {"puk", "puk <expected unblock code>",
         [](CSimModem& m, const Args& a) {
             const std::string code = a[1].substr(0, 8);
             m.WithState([&](S& s) { s.card.unblockCode = code; });
             return Ok();
         }},
        {"call", "call incoming <number|-> [restricted|unavailable] [waiting] [second=T] [redirect=N] | giveup | hangup | state <code>", Call},
        {"prefmode", "prefmode <NV 10 value> [<NV 562 hybrid>]",
         [](CSimModem& m, const Args& a) {
             const auto mode = static_cast<std::uint16_t>(Number(a[1], 0xFFFF));
             m.WithState([&](S& s) {
                 s.nv.prefMode = mode;
                 if (a.Size() > 2)
                     s.nv.hybrid = Byte(a[2]);
             });
             return Ok();
         }},
        {"mdn", "mdn <own number digits>",
         [](CSimModem& m, const Args& a) {
             // Keeps at most 15 characters and does not check for digits.
             const std::string digits = a[1].substr(0, 15);
             m.WithState([&](S& s) { s.identity.ownNumber = digits; });
             return Ok();
         }},
        {"min", "min <7 digits> [<3-digit area code>]",
         [](CSimModem& m, const Args& a) {
             std::uint32_t min1 = 0;
             std::uint16_t min2 = 0;
             // Both parts are encoded by CSimAnswerEncoder before the state changes. Without an
             // area code, min2 is stored as 0 and replaces any earlier value.
             if (!CSimAnswerEncoder::EncodeMin1(a[1], min1) ||
                 (a.Size() > 2 && !CSimAnswerEncoder::EncodeMin2(a[2], min2)))
                 return std::string("error min needs 7 digits and a 3-digit area code");
             m.WithState([&](S& s) {
                 s.identity.min1 = min1;
                 s.identity.min2 = min2;
             });
             return Ok();
         }},
        {"datarate", "datarate 1x <value> | datarate evdo <16 hex digits>",
         [](CSimModem& m, const Args& a) {
             if (a[1] == "1x") {
                 const auto v = static_cast<std::uint16_t>(Number(a[2], 0xFFFF));
                 m.WithState([&](S& s) { s.dataRates.rate1x = v; });
                 return Ok();
             }
             // Anything other than 1x reads the second word as hex, which must come to exactly 8
             // bytes; a value that is not hex throws before the sub-command name is checked.
             const auto bytes = HexBytes(a[2]);
             if (a[1] != "evdo" || bytes.size() != 8)
                 return std::string("error datarate 1x <value> | evdo <8 bytes in hex>");
             m.WithState([&](S& s) { std::copy(bytes.begin(), bytes.end(), s.dataRates.evdo.begin()); });
             return Ok();
         }},
        {"unplug", "unplug",
         [](CSimModem& m, const Args&) {
             m.Unplug();
             return Ok("unplugged");
         }},
        {"replug", "replug [option1|qcserial] (the usb-serial driver it comes back under)",
         [](CSimModem& m, const Args& a) {
             const std::string driver = a.Size() > 1 ? a[1] : std::string();
             // With no driver word, an empty name is passed to Replug. Names other than the two
             // listed are refused before Replug is called.
             if (!driver.empty() && driver != "option1" && driver != "qcserial")
                 return "error unknown driver " + driver;
             std::string error;
             // Replug and Reset report failure through the error string, which is returned after
             // "error ".
             return m.Replug(error, driver) ? Ok("replugged") : "error " + error;
         }},
        {"reset", "reset (the ports hang up and come back at once; the device stays listed)",
         [](CSimModem& m, const Args&) {
             std::string error;
             return m.Reset(error) ? Ok("reset") : "error " + error;
         }},
        {"drop", "drop <n> (the next n answers are not sent)",
         [](CSimModem& m, const Args& a) {
             // Counts are bounded at 1000000 and delays at 600000 ms, and each command replaces
             // the earlier value instead of adding to it.
             const int n = static_cast<int>(Number(a[1], 1000000));
             m.WithFaults([&](CSimModem::Faults& f) { f.drop = n; });
             return Ok();
         }},
        {"dropfor", "dropfor <n> <hex request head> (the next n answers to requests that begin so are not sent)",
         [](CSimModem& m, const Args& a) {
             const int n = static_cast<int>(Number(a[1], 1000000));
             // The request head is the rest of the line, so its hex may contain spaces.
             auto head = a.Size() > 2 ? HexBytes(a.Rest(2)) : std::vector<std::uint8_t>{};
             if (head.empty())
                 return std::string("error dropfor <n> <hex request head>");
             m.WithFaults([&](CSimModem::Faults& f) {
                 f.dropPrefix = std::move(head);
                 f.dropMatching = n;
             });
             return Ok();
         }},
        {"corrupt", "corrupt <n> (the next n answers get a wrong check sequence)",
         [](CSimModem& m, const Args& a) {
             const int n = static_cast<int>(Number(a[1], 1000000));
             m.WithFaults([&](CSimModem::Faults& f) { f.corrupt = n; });
             return Ok();
         }},
        {"delay", "delay <ms> (every answer waits; 0 ends it)",
         [](CSimModem& m, const Args& a) {
             const int ms = static_cast<int>(Number(a[1], 600000));
             m.WithFaults([&](CSimModem::Faults& f) { f.delayMs = ms; });
             return Ok();
         }},
        {"carddelay", "carddelay <ms> (the card-status answers wait; 0 ends it)",
         [](CSimModem& m, const Args& a) {
             const int ms = static_cast<int>(Number(a[1], 600000));
             m.WithFaults([&](CSimModem::Faults& f) { f.cardStatusDelayMs = ms; });
             return Ok();
         }},
        {"nocarrier", "nocarrier on|off (the data port answers ATD with NO CARRIER)",
         [](CSimModem& m, const Args& a) {
             // Anything but on, including no argument, turns the fault off.
             const bool on = a.Size() > 1 && a[1] == "on";
             m.WithFaults([&](CSimModem::Faults& f) { f.noCarrier = on; });
             return Ok();
         }},
        {"garbage", "garbage [<hex bytes>] (raw bytes before the next answer; default DE AD BE EF 7E 7E)",
         [](CSimModem& m, const Args& a) {
             // Without an argument a fixed six-byte sequence is set; given bytes replace any
             // garbage already set.
             auto bytes = a.Size() > 1 ? HexBytes(a.Rest(1)) : std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0x7E, 0x7E};
             m.WithFaults([&](CSimModem::Faults& f) { f.garbage = std::move(bytes); });
             return Ok();
         }},
        {"unsolicited", "unsolicited [<hex packet>] (a framed packet before the next answer; default 7B 01 02 03)",
         [](CSimModem& m, const Args& a) {
             auto bytes = a.Size() > 1 ? HexBytes(a.Rest(1)) : std::vector<std::uint8_t>{0x7B, 0x01, 0x02, 0x03};
             if (bytes.empty())
                 return std::string("error empty packet");
             m.WithFaults([&](CSimModem::Faults& f) { f.unsolicited = std::move(bytes); });
             return Ok();
         }},
        {"voice", "voice short <bytes> | late <ms> | stats | clear", Voice},
        {"clearfaults", "clearfaults",
         [](CSimModem& m, const Args&) {
             // Assigning a default-constructed Faults resets every fault setting at once, the drop
             // prefix included.
             m.WithFaults([](CSimModem::Faults& f) { f = CSimModem::Faults{}; });
             return Ok();
         }},
        {"quit", "quit",
         [](CSimModem& m, const Args&) {
             // The answer bye is still returned and logged after RequestQuit.
             m.RequestQuit();
             return Ok("bye");
         }},
    };
    return table;
}

}  // namespace

std::string CSimControl::Help()
{
    // The usages are joined with " | " in table order after "commands:"; the help command returns
    // this text after "ok ".
    std::string text = "commands:";
    for (const Command& c : Commands())
        text += " | " + std::string(c.usage);
    return text;
}

std::string CSimControl::Execute(CSimModem& modem, const std::string& line)
{
    const Args args(line);
    // A blank or all-whitespace line is refused here and, unlike every other result, is not
    // written to the hex log.
    if (args.Size() == 0)
        return "error empty command";
    std::string answer;
    // Names match the first word exactly, including case.
    const auto it = std::find_if(Commands().begin(), Commands().end(),
                                 [&](const Command& c) { return args[0] == c.name; });
    if (it == Commands().end()) {
        answer = "error unknown command " + args[0] + " (try help)";
    } else {
        // Handlers throw std::invalid_argument for missing words and bad numbers, and std::stoul
        // may throw std::out_of_range. Both derive from std::exception and become an error that
        // quotes the usage, such as "error missing argument; usage: pin <expected PIN>".
        try {
            answer = it->run(modem, args);
        } catch (const std::exception& e) {
            answer = "error " + std::string(e.what()) + "; usage: " + it->usage;
        }
    }
    // Every answer, errors included, is logged together with the line that produced it.
    modem.HexLog().Note("control: " + line + " -> " + answer);
    return answer;
}

}  // namespace brivex::sim
