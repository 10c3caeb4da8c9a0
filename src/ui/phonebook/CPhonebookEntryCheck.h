#pragma once

#include "modem/PhonebookEntry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivex {

// The checks a new or changed phonebook entry passes before anything goes to
// the modem: the index against the memory capacity, the name's byte form and
// the number's '+' and pause rules. Each check says which message the user
// gets and which field the view focuses; the view only shows them.
class CPhonebookEntryCheck {
public:
    // Storage byte of modem memory in the modem's phonebook requests.
    static constexpr std::uint8_t kMemoryStorage = 9;
    // The name field's limits: ASCII names, names with other characters.
    static constexpr std::size_t kAsciiNameLimit = 64;
    static constexpr std::size_t kWideNameLimit = 30;
    static constexpr std::size_t kNumberFieldLimit = 30;
    // The fields are read into buffers of this many bytes.
    static constexpr std::size_t kReadLimit = 128;

    enum class Field { None, Index, Name, Number };

    struct Verdict {
        bool ok = true;
        std::string message;        // empty: refused without a message
        Field focus = Field::None;  // the field the view focuses
        bool clearField = false;    // the focused field is emptied too
    };

    struct IndexResult {
        Verdict verdict;
        std::uint32_t index = 0;
    };

    // The index text with blanks removed; accepted from 1 up to the capacity.
    static IndexResult CheckIndex(std::string_view text, std::uint32_t capacity);

    // The name as UTF-16 (as the field holds it). Refused when empty. The
    // modem form goes into `entry.name`: ASCII as it is, otherwise 0x80 and
    // the characters as UCS-2, high byte first, so its length byte is twice
    // the character count plus one.
    static Verdict CheckName(const std::u16string& name, PhonebookEntry& entry);

    // The number as typed: '+' only in front and once; the pause rules
    // (see PauseAllowed); not empty nor just '+'. The upper-case number goes
    // into `entry.number`.
    static Verdict CheckNumber(std::string_view number, PhonebookEntry& entry);

    // The modem form of an entry as the mirror holds it, to put it back as
    // it was: nothing is refused, the name is cut to the field's limits and
    // the number upper-cased and cut to the modem's field. False when the
    // name has no modem form.
    static bool StoredForm(const std::u16string& name, std::string_view number, PhonebookEntry& entry);

    // Whether the name field may take a text: at most kAsciiNameLimit
    // characters while all are ASCII, otherwise at most kWideNameLimit.
    static bool NameFits(const std::u16string& name);
    // The longest start of a text that NameFits.
    static std::u16string FitName(const std::u16string& name);

    static bool PlusAllowed(std::string_view number);
    // On a lower-case copy: a 'p' may not stand first nor directly behind a
    // leading '+'; from the third character on it may not be last nor stand
    // next to another 'p'.
    static bool PauseAllowed(std::string_view number);

private:
    static Verdict Refuse(std::string message, Field focus, bool clearField = false);
};

}  // namespace brivex
