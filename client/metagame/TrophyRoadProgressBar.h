#pragma once

#include <cstdint>
#include <string>

#include "client/ui/TooltipPopUp.h"
#include "client/ui/UIProgressBar.h"

namespace engine {
class ComponentRegistry;
}

namespace backend {
struct TrophyRoadRewardData;
}

namespace client::metagame {

class TrophyRoadArenaContainer;
class TrophyRoadPrizeSlot;

// The home screen's trophy bar: the current arena's progress, filled from the trophies seen at
// the last visit, with a tooltip at the next trophy-road prize or a claim look.
class TrophyRoadProgressBar : public UIProgressBar {
 public:
  // The prize kinds of the trophy road, as the reward records name them.
  enum class PrizeType : std::int32_t {
    CardChoice = 0, HardCoin = 1, ChestsRewards = 2, SoftCoin = 3, CardReward = 4, StarReward = 5,
    SummonScrolls = 6, EventTicket = 7
  };
  enum class Rarity : std::int32_t { COMMON = 0, RARE = 1, EPIC = 2, LEGENDARY = 3 };
  // UIChestToClaim's chest types: Silver 0, Golden 1, Magical 2, ..., LevelUp 4.
  enum class ChestType : std::int32_t { Silver = 0, Golden = 1, Magical = 2, Bravery = 3, LevelUp = 4, Other = 99 };

  engine::Ref<TooltipPopUp> tooltipPopUp;
  engine::Ref<engine::Image> tooltipPositioner;
  float delayToFillBar = 0.5f;
  std::string goldIcon, gemIcon;
  std::string commonCardIcon, rareCardIcon, epicCardIcon, legendaryCardIcon;
  std::string silverChestIcon, goldenChestIcon, magicalChestIcon;
  std::string eventTicketIcon, summonScrollIcon;
  std::string showClaimBool = "ShowClaim";
  // The tooltip's texts: a prize to claim, and the next prize.
  static constexpr const char* ClaimKey = "TROPHY_BAR_CLAIM";
  static constexpr const char* NextPrizeKey = "TROPHY_BAR_NEXT";

  // Where a prize sits between the arena's bounds, unclamped; equal bounds put it at the right end.
  [[nodiscard]] static float PrizeFraction(std::int32_t required, std::int32_t min, std::int32_t max);
  // The value the bar starts from: the trophies seen at the last visit (0: none, the lower
  // bound), kept inside the bounds.
  [[nodiscard]] static std::int32_t StartValue(std::int32_t seen, std::int32_t min, std::int32_t max);
  // The tooltip picture of a prize; `rarity` counts for cards, `chest` for chests.
  [[nodiscard]] std::string IconFor(PrizeType type, Rarity rarity, ChestType chest) const;
  [[nodiscard]] std::string GetCardIconByRarity(Rarity rarity) const;

  // Each main-menu activation: fills the bar at once to the seen trophies and animates it to the
  // player's trophies, then shows the pending tooltip.
  void OnSceneActivated();
  // A next prize: the tooltip moves over it with the prize's picture; a prize tooltip is pending.
  void ConfigureNextPrize(std::int32_t required, std::int32_t min, std::int32_t max, const std::string& icon);
  // A prize to claim: a claim tooltip is pending.
  void ConfigureClaimTooltip();
  // The road's reports: the block's next unclaimed prize, and a prize to claim.
  void ConfigureNextPrizeTooltip(TrophyRoadPrizeSlot* slot, TrophyRoadArenaContainer* block);
  void OnRewardToClaimFound(TrophyRoadPrizeSlot* slot);
  // The tooltip picture of a reward record; cards show the common card picture.
  [[nodiscard]] std::string IconFor(const backend::TrophyRoadRewardData& reward) const;
  // Shows what is pending and forgets it.
  void ShowTooltip();
  void OnButtonPressed();
  // Waits `delayToFillBar`, animates the bar to `fraction`, waits for the fill and shows the tooltip.
  void SetBarFillWithDelay(float fraction);

  [[nodiscard]] bool ClaimPending() const { return _showTooltipWithClaim; }
  [[nodiscard]] bool PrizePending() const { return _showTooltipWithPrize; }
  [[nodiscard]] float TooltipScale() const { return _tooltipScale; }
  [[nodiscard]] float TooltipX() const { return _tooltipX; }

 protected:
  void OnSetUp() override;
  void OnDestroy() override;

 private:
  engine::Routine FillRoutine(float fraction);

  engine::RoutineHandle fillRoutine_;
  bool _intialized = false;
  bool _showTooltipWithClaim = false;
  bool _showTooltipWithPrize = false;
  float _tooltipScale = 0;
  float _tooltipX = 0;
};

void RegisterTrophyRoadBarComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame
