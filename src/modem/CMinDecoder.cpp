/*
 * Turns a 24-bit MIN1 and a 10-bit MIN2 into phone-number text such as "(123) 456-7890". Each
 * three-digit group stores digit d as d−1, with 0 stored as 9. The thousands digit is stored as 1
 * to 10, where 10 stands for 0.
 */
#include "modem/CMinDecoder.h"

#include <cstdio>

namespace brivex {

namespace {

constexpr std::uint32_t kMin1Bits = 0xFFFFFF;
constexpr std::uint32_t kTenBits = 0x3FF;

}  // namespace

// Adding 111 raises each digit by one. A stored 9 is handled apart so its carry lands in the right
// place. For example, 99 gives 99+101=200, then −100 gives "100". And 999 gives 1100−100−1000,
// which is "000".
std::string CMinDecoder::ThreeDigits(std::uint32_t value)
{
    const bool lastIsZero = value % 10 == 9;
    const bool middleIsZero = (value / 10) % 10 == 9;
    const bool firstIsZero = value / 100 == 9;
    long decoded = static_cast<long>(value) + (lastIsZero ? 101 : 111);
    if (middleIsZero)
        decoded -= 100;
    if (firstIsZero)
        decoded -= 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%03ld", decoded);
    return text;
}

std::optional<std::string> CMinDecoder::Decode(std::uint32_t min1, std::uint16_t min2)
{
    min1 &= kMin1Bits;
    // The area code is tested whole: bits above the ten a valid code uses
    // make it invalid, they are not cut away.
    const std::uint32_t areaCode = min2;
    const std::uint32_t lastThree = min1 & kTenBits;
    const std::uint32_t thousands = (min1 >> 10) & 0x0F;
    const std::uint32_t firstThree = (min1 >> 14) & kTenBits;
    if (areaCode > 999 || lastThree > 999 || thousands < 1 || thousands > 10)
        return std::nullopt;

    std::string text;
    if (areaCode != 0)
        text += "(" + ThreeDigits(areaCode) + ") ";
    // An empty MIN1 yields only the area-code part, which may itself be the empty string.
    if (min1 == 0)
        return text;
    text += ThreeDigits(firstThree);
    text += '-';
    text += static_cast<char>(thousands == 10 ? '0' : '0' + thousands);
    text += ThreeDigits(lastThree);
    return text;
}

}  // namespace brivex
