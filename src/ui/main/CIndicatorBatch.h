#pragma once

#include "ui/board/CIndicatorBoard.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brivex {

// What the engine changed on the indicators and the status lines since the
// user-interface thread last drew them. A poll pass makes several changes in
// a row; they gather here and reach the UI thread in one hand-off, and a
// value that changes nothing makes none, so an idle window is not woken.
// Changes keep their order; of several texts for one status line the last
// one is drawn.
class CIndicatorBatch {
public:
    struct SContent {
        std::vector<IndicatorChange> changes;
        std::array<std::optional<std::string>, 4> status;  // [1..3]
        bool beep = false;
    };

    // Each returns true when the caller must hand the batch to the UI thread:
    // it held nothing and no hand-off is on its way.
    bool AddChanges(const std::vector<IndicatorChange>& changes, bool beep);
    bool SetStatus(int line, const std::string& text);
    // On the UI thread: everything gathered so far; the next change asks for
    // a new hand-off.
    SContent Take();

private:
    bool NeedsHandOff();

    std::mutex m_mutex;
    SContent m_content;
    bool m_handedOff = false;
};

}  // namespace brivex
