/*
 * Draws each run without repeats from the localised pool and keeps an index into it that survives
 * the next draw.
 */
#include "client/metagame/MatchmakingTips.h"

#include <algorithm>
#include <random>

namespace client::metagame {

std::vector<std::string> MatchmakingTips::Keys(const std::string& prefix) {
  std::vector<std::string> keys;
  for (int i = 1; i <= TipCount; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

// tips_ is declared before tipsPerRun_, so the clamp measures the list already moved in, not the
// emptied argument.
MatchmakingTips::MatchmakingTips(std::vector<std::string> localizedTips, int tipsPerRun, Picker picker)
    : tips_(std::move(localizedTips)),
      tipsPerRun_(std::clamp(tipsPerRun, 0, static_cast<int>(tips_.size()))),
      picker_(std::move(picker)) {
  if (!picker_) {
    // The generator's state advances inside the lambda, hence mutable. A count of 0 would wrap
    // count - 1; DrawRun stops on an empty pool first.
    picker_ = [engine = std::mt19937(std::random_device{}())](std::size_t count) mutable {
      return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
    };
  }
}

void MatchmakingTips::DrawRun() {
  std::vector<std::string> pool = tips_;
  run_.clear();
  for (int i = 0; i < tipsPerRun_ && !pool.empty(); ++i) {
    // An oversized answer from a custom picker is capped: with 4 tips left, 9 becomes 3.
    const std::size_t at = std::min(picker_(pool.size()), pool.size() - 1);
    run_.push_back(pool[at]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (currentIndex_ >= static_cast<int>(run_.size())) currentIndex_ = 0;
}

void MatchmakingTips::SetTipIndex(int index) {
  const int count = static_cast<int>(run_.size());
  if (count == 0) {
    currentIndex_ = 0;
    return;
  }
  // With 3 tips, -1 becomes 2 and 3 becomes 0.
  if (index < 0) index = count - 1;
  if (index >= count) index = 0;
  currentIndex_ = index;
}

std::string MatchmakingTips::CurrentTip() const {
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(run_.size())) return {};
  return run_[static_cast<std::size_t>(currentIndex_)];
}

}  // namespace client::metagame
