#pragma once

#include <array>

namespace brivex {

// The three preferred-mode choices of the settings window and how each maps
// to the [pref_mode] and [hybrid] values the modem worker writes to the modem.
class CPrefModeChoice {
public:
    // List positions, in the order the list shows them.
    enum Entry : int { kHybrid = 0, kBroadBandOnly = 1, kOneXOnly = 2 };
    static constexpr std::array<const char*, 3> kEntryTexts = {"Hybrid", "BroadBand Only", "1X Only"};

    struct SStored {
        const char* prefMode;
        const char* hybrid;
    };

    // The entry the stored values stand for. Anything that is neither
    // 1 nor 9 (a missing key included) reads as "BroadBand Only".
    static Entry FromProfile(int prefMode, int hybrid);
    // The two values written for an entry.
    static SStored ToProfile(Entry entry);
    // The modem was set to 1x without hybrid by someone else: the list is
    // shown but may not be changed.
    static bool Locked(int prefMode, int hybrid);
};

}  // namespace brivex
