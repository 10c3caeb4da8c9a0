/*
 * Splits a dial string at each pause into the dialled part and its tone strings.
 */
#include "ui/vcall/CDialStringSplitter.h"

namespace brivex {

CDialStringSplitter::Parts CDialStringSplitter::Split(std::string_view number)
{
    Parts parts;
    std::size_t pause = number.find(kPause);
    parts.dial = std::string(number.substr(0, pause));
    // A trailing pause adds an empty tone: "12p" keeps one "".
    while (pause != std::string_view::npos) {
        const std::size_t begin = pause + 1;
        pause = number.find(kPause, begin);
        const std::size_t end = pause == std::string_view::npos ? number.size() : pause;
        parts.tones.emplace_back(number.substr(begin, end - begin));
    }
    return parts;
}

}  // namespace brivex
