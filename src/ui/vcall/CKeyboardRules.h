#pragma once

#include <cstdint>

namespace brivex {

// What a typed character does on the keypad view. The view feeds it the
// character of a key press (backspace as 8) and whether Shift was held.
class CKeyboardRules {
public:
    static constexpr int kMaxTyped = 30;
    static constexpr std::uint8_t kPauseKey = 12;
    static constexpr char kBackspace = 8;

    enum class Kind {
        Key,        // send `key` from the keyboard
        Clear,      // backspace: CLR, one typed character less
        PassOn,     // not the keypad's: default handling
        Swallow,    // the keypad's character, refused here
    };

    struct Action {
        Kind kind = Kind::PassOn;
        std::uint8_t key = 0;
    };

    // `length` is the number's length, `typed` the keys typed since the last clear.
    static Action Map(char ch, bool shift, int length, int typed);

private:
    static Action MapShifted(char ch, int length, int typed);
    static Action MapPlain(char ch, int length, int typed);
};

}  // namespace brivex
