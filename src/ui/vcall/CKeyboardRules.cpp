/*
 * Maps one typed character to a keypad action using the number's length and the count typed since
 * the last clear. '+' is checked first, then Shift picks the shifted or the plain rules.
 */
#include "ui/vcall/CKeyboardRules.h"

namespace brivex {

namespace {
constexpr CKeyboardRules::Action Key(std::uint8_t key) { return {CKeyboardRules::Kind::Key, key}; }
constexpr CKeyboardRules::Action Swallow() { return {CKeyboardRules::Kind::Swallow, 0}; }
constexpr CKeyboardRules::Action PassOn() { return {CKeyboardRules::Kind::PassOn, 0}; }

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsPause(char ch) { return ch == 'p' || ch == 'P'; }
}  // namespace

CKeyboardRules::Action CKeyboardRules::Map(char ch, bool shift, int length, int typed)
{
    // '+' only leads the number (an international prefix).
    if (ch == '+')
        return typed == 0 && length < kMaxTyped ? Key('+') : Swallow();
    return shift ? MapShifted(ch, length, typed) : MapPlain(ch, length, typed);
}

CKeyboardRules::Action CKeyboardRules::MapShifted(char ch, int length, int typed)
{
    const bool keypadChar = ch == '#' || ch == '*' || IsPause(ch);
    if (!keypadChar)
        return PassOn();
    // Either count at 30 refuses '#', '*' and pauses.
    if (length >= kMaxTyped || typed >= kMaxTyped)
        return Swallow();
    return IsPause(ch) ? Key(kPauseKey) : Key(static_cast<std::uint8_t>(ch));
}

CKeyboardRules::Action CKeyboardRules::MapPlain(char ch, int length, int typed)
{
    if (ch == kBackspace)
        return typed > 0 ? Action{Kind::Clear, 0} : PassOn();
    if (IsDigit(ch))
        return length < kMaxTyped ? Key(static_cast<std::uint8_t>(ch)) : Swallow();
    if (IsPause(ch))
        return Key(kPauseKey);
    return PassOn();
}

}  // namespace brivex
