#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace client::metagame {

// The tips the searching pop-up cycles through. Each search draws its own tips without
// repeats (at most as many as there are); the shown index carries over from one search to
// the next and wraps at both ends.
class MatchmakingTips {
 public:
  // Draws an index in [0, count); count is at least 1.
  using Picker = std::function<std::size_t(std::size_t count)>;

  static constexpr int TipCount = 10;
  // The localisation keys: the prefix followed by 1 to TipCount.
  [[nodiscard]] static std::vector<std::string> Keys(const std::string& prefix);

  MatchmakingTips(std::vector<std::string> localizedTips, int tipsPerRun, Picker picker = {});

  // A new search: a fresh draw; the current index stays (wrapped into the new run).
  void DrawRun();
  // Below 0 becomes the last tip, past the last becomes 0.
  void SetTipIndex(int index);
  void Next() { SetTipIndex(currentIndex_ + 1); }
  void Previous() { SetTipIndex(currentIndex_ - 1); }

  [[nodiscard]] int TipsPerRun() const { return tipsPerRun_; }
  [[nodiscard]] int CurrentIndex() const { return currentIndex_; }
  [[nodiscard]] const std::vector<std::string>& CurrentRun() const { return run_; }
  // Empty when the run has no tips.
  [[nodiscard]] std::string CurrentTip() const;

 private:
  std::vector<std::string> tips_;
  int tipsPerRun_ = 0;
  Picker picker_;
  std::vector<std::string> run_;
  int currentIndex_ = 0;
};

}  // namespace client::metagame
