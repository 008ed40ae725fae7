#pragma once

#include <cstdint>
#include <functional>

#include "client/backend/ChestRecords.h"

namespace client::metagame {

// What the chest information pop-up and the bravery chest need of the chest slot widget they
// show. The slot component implements it (or an adapter on the slot's object does); the
// widgets find it on the object they reference.
class IChestSlotView {
 public:
  using ClaimCallback = std::function<void(const backend::ChestRewardData&, bool openInstantly)>;
  virtual ~IChestSlotView() = default;
  // The chest as a picture only: claim disabled, ready look.
  virtual void ConfigureOnlySwf(const backend::ChestRewardData& chestReward) = 0;
  // The bravery chest's slot: progress from the player's bravery matches against the maximum.
  virtual void ConfigureBravery(const backend::ChestRewardData& chestReward, std::int32_t maxProgressValue, ClaimCallback callback) = 0;
  virtual void SetCanOpen(bool value) = 0;
  virtual void SetGrayscale(bool value) = 0;
  virtual void SetAlpha(float alpha) = 0;
  // Fades the alpha from 1 to 0 over the time.
  virtual void FadeOut(float seconds) = 0;
};

}  // namespace client::metagame
