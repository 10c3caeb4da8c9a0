/*
 * Checks the index, name and number typed for a phonebook entry and writes the modem form of the
 * name and number into a PhonebookEntry. Each check returns a default Verdict when it accepts; on
 * a refusal it returns one built by Refuse, carrying the message, the field to focus and whether
 * to empty it. CheckName and StoredForm share FitName and the name encoding, and CheckNumber and
 * StoredForm share ModemNumber, so an entry put back after a failed change gets the same form as
 * one saved.
 */
#include "ui/phonebook/CPhonebookEntryCheck.h"

#include "modem/CCardNameAlphabet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace brivex {
namespace {

bool IsAscii(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Leading digits as a number, as the field's integer read takes them; stops
// counting well above any capacity so a long run of digits cannot overflow.
std::uint32_t LeadingNumber(std::string_view text)
{
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // "12a" reads as 1, then 12, and stops at 'a'. The cap keeps value at most 10000000, so
        // value * 10 + 9 stays far inside 32 bits.
        value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'), 10000000);
    }
    return value;
}

// The number as the modem stores it: upper-case, cut to its 32-character
// field (the number field itself takes 30).
std::string ModemNumber(std::string_view number)
{
    std::string upper(number.substr(0, PhonebookEntry::kMaxNumber));
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

}  // namespace

CPhonebookEntryCheck::Verdict CPhonebookEntryCheck::Refuse(std::string message, Field focus, bool clearField)
{
    return Verdict{false, std::move(message), focus, clearField};
}

CPhonebookEntryCheck::IndexResult CPhonebookEntryCheck::CheckIndex(std::string_view text, std::uint32_t capacity)
{
    std::string compact;
    // Only the first kReadLimit bytes count; spaces and tabs anywhere are dropped, so " 1 2" reads
    // as 12.
    for (char c : text.substr(0, kReadLimit))
        if (c != ' ' && c != '\t')
            compact.push_back(c);
    IndexResult result;
    if (compact.empty()) {
        result.verdict = Refuse("You must input the index number", Field::Index);
        return result;
    }
    const std::uint32_t value = LeadingNumber(compact);
    // A text that does not start with a digit, such as "abc", or one that reads as zero, is
    // refused with no message and the field emptied.
    if (value == 0) {
        result.verdict = Refuse("", Field::Index, true);
        return result;
    }
    // The capacity itself passes: with a capacity of 250, 250 is accepted and 251 refused.
    if (value > capacity) {
        char text[64];
        std::snprintf(text, sizeof text, "Index should be less than %u.", static_cast<unsigned>(capacity));
        result.verdict = Refuse(text, Field::Index, true);
        return result;
    }
    result.index = value;
    return result;
}

bool CPhonebookEntryCheck::NameFits(const std::u16string& name)
{
    return name.size() <= (IsAscii(name) ? kAsciiNameLimit : kWideNameLimit);
}

std::u16string CPhonebookEntryCheck::FitName(const std::u16string& name)
{
    std::u16string fitted = name;
    // Characters go from the end one at a time, and the limit is chosen again each round. A
    // 40-character name ending in one non-ASCII character loses that character first; the 39 ASCII
    // ones left fit the 64 limit, so the result has 39 characters. An empty text always fits, so
    // the loop ends.
    while (!NameFits(fitted))
        fitted.pop_back();
    return fitted;
}

CPhonebookEntryCheck::Verdict CPhonebookEntryCheck::CheckName(const std::u16string& name, PhonebookEntry& entry)
{
    if (name.empty())
        return Refuse("You must input the name field", Field::Name);
    // The field keeps to its limits; a longer text (pasted past them) is cut
    // the same way so the modem's 65-byte field always takes it.
    const auto coded = CCardNameAlphabet::Encode(FitName(name));
    // The encoder may give no value; the user then sees the same message as for an empty name.
    if (!coded)
        return Refuse("You must input the name field", Field::Name);
    entry.name = *coded;
    return Verdict{};
}

bool CPhonebookEntryCheck::StoredForm(const std::u16string& name, std::string_view number, PhonebookEntry& entry)
{
    const auto coded = CCardNameAlphabet::Encode(FitName(name));
    if (!coded)
        return false;
    entry.name = *coded;
    entry.number = ModemNumber(number);
    return true;
}

bool CPhonebookEntryCheck::PlusAllowed(std::string_view number)
{
    const auto first = number.find('+');
    // "+123" passes; "12+3" and "++1" are refused.
    return first == std::string_view::npos || (first == 0 && number.find('+', 1) == std::string_view::npos);
}

bool CPhonebookEntryCheck::PauseAllowed(std::string_view number)
{
    std::string lower(number);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t n = lower.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (lower[i] != 'p')
            continue;
        if (i == 0)
            return false;
        if (i == 1 && lower[0] == '+')
            return false;
        // "12p3" passes; "12pp3" is refused at the first 'p' because the next one is 'p', and
        // "123p" because the 'p' is last.
        if (i >= 2 && (i == n - 1 || lower[i - 1] == 'p' || lower[i + 1] == 'p'))
            return false;
    }
    return true;
}

CPhonebookEntryCheck::Verdict CPhonebookEntryCheck::CheckNumber(std::string_view number, PhonebookEntry& entry)
{
    // The cut comes before the checks, so nothing past the read limit is seen by them.
    number = number.substr(0, kReadLimit);
    if (!PlusAllowed(number))
        return Refuse("Input Dial Number Fail.(+)", Field::Number);
    if (!PauseAllowed(number))
        return Refuse("Input Dial Number Fail.(P)", Field::Number);
    // PlusAllowed and PauseAllowed both accept an empty text and a lone "+", so those cases reach
    // this message.
    if (number.empty() || number == "+")
        return Refuse("You must input the phone number field", Field::Number);
    entry.number = ModemNumber(number);
    return Verdict{};
}

}  // namespace brivex
