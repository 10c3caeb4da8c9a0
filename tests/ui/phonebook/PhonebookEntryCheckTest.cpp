// The checks a phonebook entry passes before it goes to the modem: index
// range, number rules and the name's modem form.
#include "ui/phonebook/CPhonebookEntryCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace brivex::test {
namespace {

using Check = CPhonebookEntryCheck;
using Field = CPhonebookEntryCheck::Field;

struct IndexCase {
    const char* text;
    std::uint32_t capacity;
    bool ok;
    std::uint32_t index;
    const char* message;
    bool clear;
};

TEST(PhonebookEntryCheck, IndexAgainstCapacity)
{
    const std::vector<IndexCase> cases = {
        {"250", 250, true, 250, "", false},
        {"251", 250, false, 0, "Index should be less than 250.", true},
        {"1", 250, true, 1, "", false},
        {" 1 2 ", 250, true, 12, "", false},  // blanks are removed, not separators
        {"", 250, false, 0, "You must input the index number", false},
        {"   ", 250, false, 0, "You must input the index number", false},
        {"0", 250, false, 0, "", true},     // not a number: cleared without a message
        {"abc", 250, false, 0, "", true},
        {"99999999999999", 250, false, 0, "Index should be less than 250.", true},
        {"1", 0, false, 0, "Index should be less than 0.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("index '") + c.text + "'");
        const auto result = Check::CheckIndex(c.text, c.capacity);
        EXPECT_EQ(result.verdict.ok, c.ok);
        EXPECT_EQ(result.verdict.message, c.message);
        if (c.ok) {
            EXPECT_EQ(result.index, c.index);
        } else {
            EXPECT_EQ(result.verdict.focus, Field::Index);
            EXPECT_EQ(result.verdict.clearField, c.clear);
        }
    }
}

struct NumberCase {
    const char* number;
    const char* message;  // empty: accepted
    const char* sent;
};

TEST(PhonebookEntryCheck, NumberPlusAndPauseRules)
{
    const std::vector<NumberCase> cases = {
        {"+123p45", "", "+123P45"},
        {"123p4", "", "123P4"},
        {"123P4", "", "123P4"},
        {"1p", "", "1P"},  // the last-character rule starts at the third character
        {"1p2p3", "", "1P2P3"},
        {"*#01", "", "*#01"},
        {"p123", "Input Dial Number Fail.(P)", ""},
        {"P123", "Input Dial Number Fail.(P)", ""},
        {"+p12", "Input Dial Number Fail.(P)", ""},
        {"12p", "Input Dial Number Fail.(P)", ""},
        {"12pp3", "Input Dial Number Fail.(P)", ""},
        {"1pp3", "Input Dial Number Fail.(P)", ""},
        {"12+3", "Input Dial Number Fail.(+)", ""},
        {"++12", "Input Dial Number Fail.(+)", ""},
        {"+12+", "Input Dial Number Fail.(+)", ""},
        {"12p+", "Input Dial Number Fail.(+)", ""},  // the '+' rule comes first
        {"", "You must input the phone number field", ""},
        {"+", "You must input the phone number field", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("number '") + c.number + "'");
        PhonebookEntry entry;
        const auto verdict = Check::CheckNumber(c.number, entry);
        EXPECT_EQ(verdict.ok, std::string(c.message).empty());
        EXPECT_EQ(verdict.message, c.message);
        if (verdict.ok) {
            EXPECT_EQ(entry.number, c.sent);
        } else {
            EXPECT_EQ(verdict.focus, Field::Number);
        }
    }
}

TEST(PhonebookEntryCheck, NumberLongerThanTheModemFieldIsCut)
{
    PhonebookEntry entry;
    ASSERT_TRUE(Check::CheckNumber(std::string(40, '7'), entry).ok);
    EXPECT_EQ(entry.number, std::string(PhonebookEntry::kMaxNumber, '7'));
}

// Putting back an entry as the mirror holds it checks nothing: the modem had
// it so (a number read from the modem may break the typing rules).
TEST(PhonebookEntryCheck, StoredFormKeepsTheNumberAsTheModemHadIt)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12p34", "12P34"},
        {"p12", "P12"},
        {"*228#", "*228#"},
        {"", ""},
        {std::string(40, '7'), std::string(PhonebookEntry::kMaxNumber, '7')},
    };
    for (const auto& [mirror, modem] : cases) {
        SCOPED_TRACE(mirror);
        PhonebookEntry entry;
        ASSERT_TRUE(Check::StoredForm(u"Kim", mirror, entry));
        EXPECT_EQ(entry.number, modem);
        EXPECT_EQ(entry.name, (std::vector<std::uint8_t>{'K', 'i', 'm'}));
    }
}

struct NameCase {
    std::u16string name;
    std::vector<std::uint8_t> bytes;
};

TEST(PhonebookEntryCheck, NameModemForm)
{
    std::vector<std::uint8_t> longAscii(64, 'a');
    std::vector<std::uint8_t> thirtyWide{0x80};
    for (int i = 0; i < 30; ++i) {
        thirtyWide.push_back(0xAC);
        thirtyWide.push_back(0x00);
    }
    const std::vector<NameCase> cases = {
        {u"Bob", {'B', 'o', 'b'}},
        {u"\u00e9", {0x80, 0x00, 0xE9}},  // any character from 0x80 on: marker and UCS-2
        {u"A\uac00", {0x80, 0x00, 'A', 0xAC, 0x00}},
        {std::u16string(64, u'a'), longAscii},
        {std::u16string(70, u'a'), longAscii},       // cut to the ASCII limit
        {std::u16string(31, u'\uac00'), thirtyWide},  // cut to the wide limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        PhonebookEntry entry;
        ASSERT_TRUE(Check::CheckName(c.name, entry).ok);
        EXPECT_EQ(entry.name, c.bytes);
        // The length byte of a wide name is 2 x characters + 1.
        if (!c.bytes.empty() && c.bytes[0] == 0x80) {
            EXPECT_EQ(entry.name.size() % 2, 1u);
        }
        EXPECT_LE(entry.name.size(), PhonebookEntry::kMaxName);
        // An entry the mirror holds goes back to the modem in the same form.
        PhonebookEntry stored;
        ASSERT_TRUE(Check::StoredForm(c.name, "0101", stored));
        EXPECT_EQ(stored.name, c.bytes);
    }
    PhonebookEntry entry;
    const auto empty = Check::CheckName(u"", entry);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.message, "You must input the name field");
    EXPECT_EQ(empty.focus, Field::Name);
}

TEST(PhonebookEntryCheck, NameFieldLimits)
{
    EXPECT_TRUE(Check::NameFits(std::u16string(64, u'a')));
    EXPECT_FALSE(Check::NameFits(std::u16string(65, u'a')));
    EXPECT_TRUE(Check::NameFits(std::u16string(30, u'\uac00')));
    EXPECT_FALSE(Check::NameFits(std::u16string(31, u'\uac00')));
    // One wide character makes the whole name count against the wide limit.
    EXPECT_FALSE(Check::NameFits(std::u16string(40, u'a') + u'\uac00'));
}

}  // namespace
}  // namespace brivex::test
