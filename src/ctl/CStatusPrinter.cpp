/*
 * Renders brivexctl's fields as aligned text or as one JSON object. JsonString walks the text one
 * UTF-8 sequence at a time: valid multi-byte sequences are copied as they are, quote, backslash
 * and control bytes are escaped, and each invalid byte is replaced by the replacement character.
 * JsonValue and TextValue map each CCtlValue alternative to its JSON or text form; a missing value
 * becomes null or "?".
 */
#include "ctl/CStatusPrinter.h"

#include <algorithm>
#include <cstdio>

namespace brivex::ctl {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence starting at i, or 0 when it is not valid
// (bad lead byte, missing continuation, overlong, surrogate, past U+10FFFF).
std::size_t Utf8Length(const std::string& s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    std::size_t n = 0;
    unsigned cp = 0;
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out as leads because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        cp = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string counts as invalid.
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0u) != 0x80u)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3Fu);
    }
    // E0 80 80 decodes to 0 and is rejected as overlong, ED A0 80 decodes to D800 and is rejected
    // as a surrogate, and F4 90 80 80 decodes to 110000 and is rejected as too large.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

std::string CStatusPrinter::JsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Length(text, i);
        // Only the offending byte is replaced and the scan goes on at the next one, so a broken
        // three-byte sequence can yield up to three replacement characters.
        if (n == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

std::string CStatusPrinter::JsonValue(const CCtlValue& value)
{
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(std::uint64_t v) const { return std::to_string(v); }
        // Booleans become the JSON literals, not strings.
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return JsonString(v); }
    };
    return std::visit(Visitor{}, value);
}

std::string CStatusPrinter::TextValue(const CCtlValue& value)
{
    struct Visitor {
        // A value the program did not send prints as a question mark.
        std::string operator()(std::monostate) const { return "?"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(std::uint64_t v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "yes" : "no"; }
        std::string operator()(const std::string& v) const
        {
            // One line per field: a line break in a text would start a false field.
            std::string flat = v;
            std::replace_if(flat.begin(), flat.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            return flat;
        }
    };
    return std::visit(Visitor{}, value);
}

// Names are padded to the longest name plus two blanks; a field whose text value is empty prints
// its name alone, with no trailing blanks.
std::string CStatusPrinter::Text(const std::vector<Field>& fields)
{
    std::size_t width = 0;
    for (const Field& f : fields)
        width = std::max(width, f.name.size());
    std::string out;
    for (const Field& f : fields) {
        const std::string value = TextValue(f.value);
        out += f.name;
        if (!value.empty())
            out += std::string(width - f.name.size() + 2, ' ') + value;
        out += '\n';
    }
    return out;
}

std::string CStatusPrinter::Json(const std::vector<Field>& fields)
{
    std::string out = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        // Keys are written in the order of fields, and nothing removes duplicates.
        out += JsonString(fields[i].key) + ':' + JsonValue(fields[i].value);
    }
    return out + "}\n";
}

}  // namespace brivex::ctl
