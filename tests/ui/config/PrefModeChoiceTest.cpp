/*
 * Checks the mapping between the stored pref_mode and hybrid numbers and the three list entries.
 * FromProfile reads a stored pair as an entry, and Locked says whether the list is disabled.
 * ToProfile gives the strings to store for an entry, and these must read back as the same entry.
 */
#include "ui/config/CPrefModeChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace brivex {
namespace {

TEST(PrefModeChoiceTest, StoredValuesReadAsTheirEntry) {
    struct Case {
        int prefMode;
        int hybrid;
        CPrefModeChoice::Entry entry;
        bool locked;
    };
    // Only pref_mode 1 with hybrid 1 reads as Hybrid. pref_mode 1 with any other hybrid, a missing
    // one included, reads as 1X Only and locked. 9 reads as 1X Only whatever hybrid holds, and
    // every other value reads as BroadBand Only.
    const Case cases[] = {
        {1, 1, CPrefModeChoice::kHybrid, false},
        {1, 0, CPrefModeChoice::kOneXOnly, true},
        {1, -1, CPrefModeChoice::kOneXOnly, true},     // hybrid never learned
        {9, 0, CPrefModeChoice::kOneXOnly, false},
        {9, 1, CPrefModeChoice::kOneXOnly, false},
        {10, 0, CPrefModeChoice::kBroadBandOnly, false},
        {-1, -1, CPrefModeChoice::kBroadBandOnly, false},  // missing key
        {0, 0, CPrefModeChoice::kBroadBandOnly, false},
        {4, 1, CPrefModeChoice::kBroadBandOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.prefMode) + "/" + std::to_string(c.hybrid));
        EXPECT_EQ(CPrefModeChoice::FromProfile(c.prefMode, c.hybrid), c.entry);
        EXPECT_EQ(CPrefModeChoice::Locked(c.prefMode, c.hybrid), c.locked);
    }
}

TEST(PrefModeChoiceTest, EveryEntryIsWrittenAsValuesThatReadBackAsItself) {
    struct Case {
        CPrefModeChoice::Entry entry;
        std::string prefMode;
        std::string hybrid;
        std::string text;
    };
    const Case cases[] = {
        {CPrefModeChoice::kHybrid, "1", "1", "Hybrid"},
        {CPrefModeChoice::kBroadBandOnly, "10", "0", "BroadBand Only"},
        {CPrefModeChoice::kOneXOnly, "9", "0", "1X Only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Through the stoi round trip, the stored strings 1/1, 10/0 and 9/0 must each give back
        // the entry they came from.
        const CPrefModeChoice::SStored stored = CPrefModeChoice::ToProfile(c.entry);
        EXPECT_EQ(stored.prefMode, c.prefMode);
        EXPECT_EQ(stored.hybrid, c.hybrid);
        EXPECT_EQ(CPrefModeChoice::kEntryTexts[c.entry], c.text);
        EXPECT_EQ(CPrefModeChoice::FromProfile(std::stoi(c.prefMode), std::stoi(c.hybrid)), c.entry);
    }
}

}  // namespace
}  // namespace brivex
