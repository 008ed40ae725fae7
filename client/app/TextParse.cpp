/*
 * Small text helpers that report bad input through an empty result instead of throwing.
 */
#include "client/app/TextParse.h"

#include <charconv>

namespace client {

std::vector<std::string> SplitDroppingEmpty(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t end = text.find(separator, begin);
    if (end == std::string_view::npos) end = text.size();
    // Adjacent separators give an empty range, which is skipped: "1..2" yields "1" and "2".
    if (end > begin) parts.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  constexpr std::string_view Blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(Blanks) + 1 - first);
  // std::from_chars accepts a minus but no plus, so the plus is stripped here. Trailing characters
  // and out-of-range values fail the check below.
  if (text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace client
