#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/lockstep/AssetId.h"

namespace client {

enum class QuickMenuActionType : std::int32_t {
  None = 0,
  Tower = 1,
  Upgrade = 2,
  Sell = 3,
  RallyPoint = 4,
  UnlockSkill = 5,
  BuyHolder = 6,
};

// One offer of the quick menu; reused from the system's pool.
class QuickMenuActionState {
 public:
  QuickMenuActionType actionType = QuickMenuActionType::None;
  // Deck slot (Tower), skill index (UnlockSkill), 0 for the others.
  std::int32_t actionIndex = 0;
  // A deck slot without a tower card.
  bool locked = false;
  // The offer cannot be confirmed now.
  bool disabled = false;
  // Gold shown on the button; 0 is free or already bought.
  std::int32_t cost = 0;
  // Icon for the button; empty keeps the button's own.
  std::string sprite;
  // The tower settings of a Tower offer.
  lockstep::AssetId towerAssetId{};

  void Reset() { *this = QuickMenuActionState{}; }
  void SetDisabled(bool value) { disabled = value; }
};

// A fixed set of states made once; handed out in turn until cleared.
class QuickMenuStatesPool {
 public:
  static constexpr std::size_t Capacity = 10;

  // None once all ten are handed out.
  QuickMenuActionState* GetQuickMenuActionState() {
    if (count_ >= states_.size()) return nullptr;
    return &states_[count_++];
  }
  void Clear() {
    for (QuickMenuActionState& state : states_) state.Reset();
    count_ = 0;
  }
  [[nodiscard]] std::size_t Count() const { return count_; }

 private:
  std::array<QuickMenuActionState, Capacity> states_{};
  std::size_t count_ = 0;
};

}  // namespace client
