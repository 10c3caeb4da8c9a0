// brivexctl's command line and its two ways of printing, without a bus.
#include "ctl/CCtlCommand.h"
#include "ctl/CMessagePrinter.h"
#include "ctl/CStatusPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace brivex::ctl {
namespace {

using Kind = CCtlCommand::Kind;

// A case with ok false only checks that an error text came back; its kind and json fields are
// never compared.
TEST(CtlCommandLine, CommandsAndTheirOptions)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        Kind kind;
        bool json;
    };
    // The rejected cases keep the parser strict: exact lowercase command names, --json only after
    // status or messages and only once, and no extra word before or after.
    const Case cases[] = {
        {{"status"}, true, Kind::Status, false},
        {{"status", "--json"}, true, Kind::Status, true},
        {{"connect"}, true, Kind::Connect, false},
        {{"disconnect"}, true, Kind::Disconnect, false},
        {{"messages"}, true, Kind::Messages, false},
        {{"messages", "--json"}, true, Kind::Messages, true},
        {{"--help"}, true, Kind::Help, false},
        {{"-h"}, true, Kind::Help, false},
        {{"--version"}, true, Kind::Version, false},
        {{}, false, Kind::Status, false},
        {{"stat"}, false, Kind::Status, false},
        {{"Status"}, false, Kind::Status, false},
        {{"connect", "--json"}, false, Kind::Status, false},
        {{"status", "--json", "--json"}, false, Kind::Status, false},
        {{"status", "extra"}, false, Kind::Status, false},
        {{"--json", "status"}, false, Kind::Status, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        const CCtlCommand parsed = CCtlCommand::Parse(c.args);
        EXPECT_EQ(parsed.error.empty(), c.ok) << joined << parsed.error;
        if (c.ok) {
            EXPECT_EQ(parsed.kind, c.kind) << joined;
            EXPECT_EQ(parsed.json, c.json) << joined;
        }
    }
}

// One field of each value kind: a signed -1, a string, a bool, the largest uint64, an empty string
// and a monostate holding no value.
std::vector<CStatusPrinter::Field> SomeFields()
{
    return {
        {"Signal1x", "signal_1x", std::int64_t{-1}},
        {"Service", "service", std::string("1x+EV-DO")},
        {"Roaming", "roaming", false},
        {"SessionBytesReceived", "session_bytes_received", std::uint64_t{18446744073709551615ull}},
        {"OwnNumber", "own_number", std::string()},
        {"Missing", "missing", std::monostate{}},
    };
}

TEST(CtlPrinting, TextAlignsTheValuesInOneColumn)
{
    // The value column starts two spaces past the longest label, which is SessionBytesReceived at
    // 20 characters, so values begin at column 22. An empty string leaves the label alone with no
    // trailing spaces, false prints as no, and monostate prints as ?.
    EXPECT_EQ(CStatusPrinter::Text(SomeFields()),
              "Signal1x              -1\n"
              "Service               1x+EV-DO\n"
              "Roaming               no\n"
              "SessionBytesReceived  18446744073709551615\n"
              "OwnNumber\n"
              "Missing               ?\n");
    // A text with a line break stays on its own line.
    EXPECT_EQ(CStatusPrinter::Text({{"A", "a", std::string("two\nlines")}}), "A  two lines\n");
}

TEST(CtlPrinting, JsonIsOneObjectWithTheSnakeCaseKeys)
{
    const std::string json = CStatusPrinter::Json(SomeFields());
    // Keys follow the fields' order rather than being sorted, the uint64 maximum keeps all twenty
    // digits, and monostate becomes null.
    EXPECT_EQ(json,
              "{\"signal_1x\":-1,\"service\":\"1x+EV-DO\",\"roaming\":false,"
              "\"session_bytes_received\":18446744073709551615,\"own_number\":\"\",\"missing\":null}\n");
}

TEST(CtlPrinting, JsonStringsSurviveAnyText)
{
    struct Case {
        std::string text;
        std::string literal;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"a\nb\tc\r", "\"a\\nb\\tc\\r\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // Broken UTF-8: a lone continuation, a cut sequence, an overlong form, a surrogate.
        {"\x80", "\"\xEF\xBF\xBD\""},
        {"ab\xE2\x82", "\"ab\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    // In the broken cases each invalid byte becomes one replacement character: the cut two-byte
    // tail gives two, the overlong pair two and the encoded surrogate three.
    for (const Case& c : cases) {
        const std::string literal = CStatusPrinter::JsonString(c.text);
        EXPECT_EQ(literal, c.literal);
        // And a JSON parser reads it back as one string.
        const std::string object = "{\"k\":" + literal + "}";
        QJsonParseError error;
        // Parsing the wrapped literal shows the escapes are valid JSON and not only equal to the
        // expected text.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(object), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << literal;
        EXPECT_TRUE(doc.object().value("k").isString()) << literal;
    }
}

TEST(CtlPrinting, MessagesOneLineEachOrOneJsonArray)
{
    const std::vector<CMessagePrinter::Row> rows = {
        {7, "5550123", "2026-12-13 09:05:00", "Two\nlines\tand \"quotes\"", 1797152700},
        {3, "51230", "2026-12-01 18:00:59", "", 1796148059},
    };
    // The columns are time, number and text. The number is padded to the widest one, 7 characters,
    // plus two spaces, so the 5-character number gets four spaces and an empty text leaves them
    // trailing. The newline and tab each become one space, and quotes stay as they are.
    EXPECT_EQ(CMessagePrinter::Text(rows),
              "2026-12-13 09:05:00  5550123  Two lines and \"quotes\"\n"
              "2026-12-01 18:00:59  51230    \n");
    // An empty list prints nothing at all, not even a newline.
    EXPECT_EQ(CMessagePrinter::Text({}), "");

    const std::string json = CMessagePrinter::Json(rows);
    QJsonParseError error;
    // The JSON is checked by parsing, not by exact text, so only the values must round-trip, with
    // the raw newline, tab and quotes restored.
    const QJsonArray array = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    ASSERT_EQ(array.size(), 2);
    const QJsonObject first = array[0].toObject();
    EXPECT_EQ(first.value("id").toInteger(), 7);
    EXPECT_EQ(first.value("number").toString(), "5550123");
    EXPECT_EQ(first.value("time").toString(), "2026-12-13 09:05:00");
    EXPECT_EQ(first.value("text").toString(), "Two\nlines\tand \"quotes\"");
    EXPECT_EQ(first.value("stored_at").toInteger(), 1797152700);
    // An empty list still prints a valid array followed by a newline.
    EXPECT_EQ(CMessagePrinter::Json({}), "[]\n");
}

}  // namespace
}  // namespace brivex::ctl
