#pragma once

#include "ctl/CCtlValue.h"

#include <string>
#include <vector>

namespace brivex::ctl {

// brivexctl's output: named values as aligned text (one "Name  value" line
// each, the values in one column) or as one JSON object.
class CStatusPrinter {
public:
    struct Field {
        std::string name;  // the text label (the D-Bus property name)
        std::string key;   // the JSON key (snake_case)
        CCtlValue value;
    };

    static std::string Text(const std::vector<Field>& fields);
    static std::string Json(const std::vector<Field>& fields);
    // A JSON string literal: quotes, backslashes and control characters
    // escaped; invalid UTF-8 bytes become U+FFFD, so the output always parses.
    static std::string JsonString(const std::string& text);
    static std::string JsonValue(const CCtlValue& value);
    static std::string TextValue(const CCtlValue& value);
};

}  // namespace brivex::ctl
