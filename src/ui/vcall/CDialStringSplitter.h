#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brivex {

// SEND turns the typed number into what the modem dials and the tone strings
// sent later, one per pause: "123p12p3" dials "123" and keeps "12" and "3".
class CDialStringSplitter {
public:
    static constexpr char kPause = 'p';

    struct Parts {
        std::string dial;                 // everything before the first pause
        std::vector<std::string> tones;   // each part after a pause, the last included
    };

    static Parts Split(std::string_view number);
};

}  // namespace brivex
