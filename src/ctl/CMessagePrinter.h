#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brivex::ctl {

// brivexctl messages: the kept messages, newest first, as text (one line
// each: time, sender, text) or as one JSON array of objects.
class CMessagePrinter {
public:
    struct Row {
        std::int64_t id = 0;
        std::string number;
        std::string time;       // the modem's time stamp, "YYYY-MM-DD HH:MM:SS"
        std::string text;
        std::int64_t storedAt = 0;
    };

    static std::string Text(const std::vector<Row>& rows);
    static std::string Json(const std::vector<Row>& rows);
};

}  // namespace brivex::ctl
