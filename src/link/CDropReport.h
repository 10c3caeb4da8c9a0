#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace brivex {

// Keeps the input queue's drops from filling the debug log: the first drop is
// reported at once, the drops after it are counted and reported together at
// most once an interval (with the next drop after it, or when the reader
// flushes the count), so every dropped byte is still accounted for.
class CDropReport {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kInterval{5};

    struct Line {
        bool first = false;      // the first drop since the last quiet spell
        std::size_t bytes = 0;   // bytes dropped in the drops this line reports
        std::size_t drops = 0;   // drops this line reports
    };

    // One drop of bytes; a line when it is to be logged now.
    std::optional<Line> Note(std::size_t bytes, Clock::time_point now);
    // What was counted and not yet reported (the port closes, the drops stopped).
    std::optional<Line> Flush();
    bool Pending() const { return m_drops != 0; }

private:
    std::optional<Clock::time_point> m_lastReport;
    std::size_t m_bytes = 0;
    std::size_t m_drops = 0;
};

}  // namespace brivex
