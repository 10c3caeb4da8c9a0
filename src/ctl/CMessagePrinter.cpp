/*
 * Formats message rows for brivexctl as aligned lines or as one JSON array, using CStatusPrinter's
 * string escaping for the JSON texts.
 */
#include "ctl/CMessagePrinter.h"

#include "ctl/CStatusPrinter.h"

#include <algorithm>

namespace brivex::ctl {

namespace {

// One message a line: its own line breaks and tabs become blanks.
std::string OneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

}  // namespace

std::string CMessagePrinter::Text(const std::vector<Row>& rows)
{
    // The column width is the longest flattened number in bytes; each number is padded to it plus
    // two blanks, so numbers of 5 and 12 bytes get 9 and 2 trailing blanks.
    std::size_t width = 0;
    for (const Row& r : rows)
        width = std::max(width, OneLine(r.number).size());
    std::string out;
    for (const Row& r : rows) {
        const std::string number = OneLine(r.number);
        out += OneLine(r.time) + "  " + number + std::string(width - number.size() + 2, ' ') + OneLine(r.text) + '\n';
    }
    return out;
}

std::string CMessagePrinter::Json(const std::vector<Row>& rows)
{
    std::string out = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (i > 0)
            out += ',';
        // Ids and storage times are written as bare numbers; every text goes through JsonString.
        out += "{\"id\":" + std::to_string(r.id) + ",\"number\":" + CStatusPrinter::JsonString(r.number) +
               ",\"time\":" + CStatusPrinter::JsonString(r.time) + ",\"text\":" + CStatusPrinter::JsonString(r.text) +
               ",\"stored_at\":" + std::to_string(r.storedAt) + '}';
    }
    return out + "]\n";
}

}  // namespace brivex::ctl
