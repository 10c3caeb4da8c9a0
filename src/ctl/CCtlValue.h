#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace brivex::ctl {

// One value as brivexctl prints it; monostate when the program did not send it.
using CCtlValue = std::variant<std::monostate, std::int64_t, std::uint64_t, bool, std::string>;

}  // namespace brivex::ctl
