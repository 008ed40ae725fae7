#pragma once

#include <regex>
#include <string>
#include <vector>

namespace client {

// Tries its regular expressions in order; a text matches at the first one found anywhere in it.
class RegexpListMatcher {
 public:
  // Throws std::invalid_argument naming a pattern that is no regular expression.
  explicit RegexpListMatcher(const std::vector<std::string>& patterns);
  [[nodiscard]] bool IsMatch(const std::string& text) const;
  // How many patterns the last IsMatch tried.
  [[nodiscard]] std::size_t LastTried() const { return lastTried_; }

 private:
  std::vector<std::regex> patterns_;
  mutable std::size_t lastTried_ = 0;
};

}  // namespace client
