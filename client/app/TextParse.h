#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client {

// The parts of `text` between separators, empty parts dropped.
[[nodiscard]] std::vector<std::string> SplitDroppingEmpty(std::string_view text, char separator);
// A 32-bit integer, with optional surrounding blanks and a leading sign; none for anything else.
[[nodiscard]] std::optional<std::int32_t> ParseInt32(std::string_view text);

}  // namespace client
