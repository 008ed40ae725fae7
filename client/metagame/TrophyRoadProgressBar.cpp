/*
 * Drives the home screen's trophy bar from events on the MetagameEvents hub. On activation the bar
 * jumps to the trophies seen earlier, waits, animates to the player's present trophies and then
 * shows a tooltip. What the tooltip says is decided separately: the road view's reports mark
 * either a claim or a next prize as pending, and ShowTooltip displays that and clears it. A report
 * must therefore come before the ShowTooltip call that is meant to display it. The static helpers
 * do the arithmetic, and the IconFor overloads turn a reward into a sprite name.
 */
#include "client/metagame/TrophyRoadProgressBar.h"

#include <algorithm>
#include <utility>

#include "client/backend/DataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/TrophyRoadView.h"
#include "platform/engine/ComponentRegistry.h"

namespace client::metagame {

// Requiring 150 trophies between 100 and 300 gives 50 / 200 = 0.25, and requiring 350 gives 1.25.
// The early return also avoids a division by zero.
float TrophyRoadProgressBar::PrizeFraction(std::int32_t required, std::int32_t min, std::int32_t max) {
  if (max == min) return 1.0f;
  return static_cast<float>(required - min) / static_cast<float>(max - min);
}

// std::clamp is undefined when its upper bound is below its lower one, so the upper bound is
// raised to min first: seen 350 with min 400 and max 300 gives 400.
std::int32_t TrophyRoadProgressBar::StartValue(std::int32_t seen, std::int32_t min, std::int32_t max) {
  if (seen == 0) return min;
  return std::clamp(seen, min, std::max(min, max));
}

std::string TrophyRoadProgressBar::GetCardIconByRarity(Rarity rarity) const {
  switch (rarity) {
    case Rarity::RARE: return rareCardIcon;
    case Rarity::EPIC: return epicCardIcon;
    case Rarity::LEGENDARY: return legendaryCardIcon;
    default: return commonCardIcon;
  }
}

// An empty string means no picture. That is the result for StarReward, for Bravery and Other
// chests, and for values outside the enum. LevelUp chests share the golden picture.
std::string TrophyRoadProgressBar::IconFor(PrizeType type, Rarity rarity, ChestType chest) const {
  switch (type) {
    case PrizeType::CardChoice:
    case PrizeType::CardReward: return GetCardIconByRarity(rarity);
    case PrizeType::HardCoin: return gemIcon;
    case PrizeType::SoftCoin: return goldIcon;
    case PrizeType::SummonScrolls: return summonScrollIcon;
    case PrizeType::EventTicket: return eventTicketIcon;
    case PrizeType::StarReward: return {};
    case PrizeType::ChestsRewards:
      switch (chest) {
        case ChestType::Silver: return silverChestIcon;
        case ChestType::Golden:
        case ChestType::LevelUp: return goldenChestIcon;
        case ChestType::Magical: return magicalChestIcon;
        default: return {};
      }
  }
  return {};
}

// Translates the record's text into enums and passes them to the other overload. A chest name
// outside the table stays Other, which yields no picture for a chest prize. A missing or unknown
// type falls through both loops and also yields none.
std::string TrophyRoadProgressBar::IconFor(const backend::TrophyRoadRewardData& reward) const {
  // The names must match the record's text exactly, including case. Note that the golden chest is
  // spelled "Gold" and the level-up chest contains spaces.
  static const std::pair<const char*, PrizeType> types[] = {
      {"CardChoice", PrizeType::CardChoice}, {"HardCoin", PrizeType::HardCoin},     {"ChestsRewards", PrizeType::ChestsRewards},
      {"SoftCoin", PrizeType::SoftCoin},     {"CardReward", PrizeType::CardReward}, {"StarReward", PrizeType::StarReward},
      {"SummonScrolls", PrizeType::SummonScrolls}, {"EventTicket", PrizeType::EventTicket}};
  static const std::pair<const char*, ChestType> chests[] = {
      {"Silver", ChestType::Silver}, {"Gold", ChestType::Golden}, {"Magical", ChestType::Magical},
      {"Bravery", ChestType::Bravery}, {"Level Up Chest", ChestType::LevelUp}};
  const std::string type = reward.Type.value_or(""), chestType = reward.ChestType.value_or("");
  ChestType chest = ChestType::Other;
  for (const auto& [name, value] : chests) {
    if (chestType == name) chest = value;
  }
  for (const auto& [name, value] : types) {
    if (type == name) return IconFor(value, Rarity::COMMON, chest);
  }
  return {};
}

void TrophyRoadProgressBar::ConfigureNextPrizeTooltip(TrophyRoadPrizeSlot* /*slot*/, TrophyRoadArenaContainer* block) {
  // The road announces the block's next unclaimed prize; the block gives its record.
  if (block == nullptr) return;
  const TrophyRoadPrize* prize = block->GetNextNotClaimedPrize();
  if (prize == nullptr || prize->step == nullptr) return;
  // The first reward of the step supplies the picture, even when the step holds several. A step
  // without rewards still moves the tooltip, but with an empty icon name.
  const std::string icon = prize->step->Rewards && !prize->step->Rewards->empty() ? IconFor(prize->step->Rewards->front()) : std::string();
  ConfigureNextPrize(prize->requiredTrophies, block->arenaNeededTrophies, block->arenaMaxTrophies, icon);
}

void TrophyRoadProgressBar::OnRewardToClaimFound(TrophyRoadPrizeSlot* /*slot*/) { ConfigureClaimTooltip(); }

void TrophyRoadProgressBar::OnSetUp() {
  UIProgressBar::OnSetUp();
  if (TooltipPopUp* tooltip = tooltipPopUp.Get()) {
    tooltip->Initialize();
    tooltip->ConfigureTooltipPressed([this] { OnButtonPressed(); });
  }
  auto* hub = MetagameEvents::Instance();
  // The same four bindings are disconnected and then connected, so running the set-up twice leaves
  // one subscription per event instead of calling the handlers twice. OnDestroy builds equal
  // bindings to remove them, so an event added here needs its counterpart there.
  const auto activated = Signal<>::Bind(this, &TrophyRoadProgressBar::OnSceneActivated);
  const auto closed = Signal<>::Bind(this, &TrophyRoadProgressBar::ShowTooltip);
  const auto next = Signal<TrophyRoadPrizeSlot*, TrophyRoadArenaContainer*>::Bind(this, &TrophyRoadProgressBar::ConfigureNextPrizeTooltip);
  const auto claim = Signal<TrophyRoadPrizeSlot*>::Bind(this, &TrophyRoadProgressBar::OnRewardToClaimFound);
  hub->EventMainMenuActivated.Disconnect(activated);
  hub->EventTrophyRoadViewClosed.Disconnect(closed);
  hub->EventNextRewardInCurrentArenaFound.Disconnect(next);
  hub->EventRewardToClaimFound.Disconnect(claim);
  hub->EventMainMenuActivated.Connect(activated);
  hub->EventNextRewardInCurrentArenaFound.Connect(next);
  hub->EventRewardToClaimFound.Connect(claim);
  hub->EventTrophyRoadViewClosed.Connect(closed);
  if (TooltipPopUp* tooltip = tooltipPopUp.Get()) tooltip->Hide();
}

// The hub outlives this component, so a binding left behind would call into a destroyed object.
void TrophyRoadProgressBar::OnDestroy() {
  auto* hub = MetagameEvents::Instance();
  hub->EventMainMenuActivated.Disconnect(Signal<>::Bind(this, &TrophyRoadProgressBar::OnSceneActivated));
  hub->EventTrophyRoadViewClosed.Disconnect(Signal<>::Bind(this, &TrophyRoadProgressBar::ShowTooltip));
  hub->EventNextRewardInCurrentArenaFound.Disconnect(
      Signal<TrophyRoadPrizeSlot*, TrophyRoadArenaContainer*>::Bind(this, &TrophyRoadProgressBar::ConfigureNextPrizeTooltip));
  hub->EventRewardToClaimFound.Disconnect(Signal<TrophyRoadPrizeSlot*>::Bind(this, &TrophyRoadProgressBar::OnRewardToClaimFound));
  UIProgressBar::OnDestroy();
}

// Does nothing while the bar's object is inactive in the hierarchy or no current arena is known,
// which leaves any pending tooltip untouched.
void TrophyRoadProgressBar::OnSceneActivated() {
  if (!Owner()->ActiveInHierarchy()) return;
  auto* road = backend::TrophyRoadDataManager::Instance();
  const auto current = road->GetCurrentArenaTrophyRoad();
  if (!current || !current->Arena) return;
  const backend::ArenaData& arena = *current->Arena;
  // TrophyRoadView::OnSceneActivated overwrites this stored value with the present trophies. The
  // bar has a gain to animate when it reads the value before that happens.
  const std::int32_t start = StartValue(road->GetTrophiesSinceLastOpenedMenu(), arena.MinTrophis, arena.MaxTrophis);
  SetBarFill(static_cast<float>(start), static_cast<float>(arena.MinTrophis), static_cast<float>(arena.MaxTrophis));
  const auto user = backend::DataManagerBase::GetUserData();
  // Without user data the target is computed from 0 trophies.
  const float fraction = backend::TrophyRoadDataManager::GetArenaProgressionValue(&arena, user ? user->trophies : 0);
  SetBarFillWithDelay(fraction);
}

void TrophyRoadProgressBar::SetBarFillWithDelay(float fraction) {
  // Stopping the earlier routine first keeps two fills from adding to the bar at once when the
  // menu is activated again during the delay.
  StopRunning(fillRoutine_);
  fillRoutine_ = StartOn(*this, FillRoutine(fraction));
}

// The wait objects are locals of the coroutine, so they stay alive across each suspension while
// the scheduler uses their addresses.
engine::Routine TrophyRoadProgressBar::FillRoutine(float fraction) {
  engine::WaitForSeconds delay(delayToFillBar);
  co_await &delay;
  AddValue(fraction, nullptr);
  // The wait scales with the inherited fillTime: a fillTime of 1 holds the tooltip back for 1.85
  // seconds after the fill starts.
  engine::WaitForSeconds fill(fillTime * 1.85f);
  co_await &fill;
  ShowTooltip();
}

void TrophyRoadProgressBar::ConfigureNextPrize(std::int32_t required, std::int32_t min, std::int32_t max, const std::string& icon) {
  _intialized = true;
  // The fraction is used in two ways: unclamped as the positioner's horizontal scale, and clamped
  // to 0..1 for the tooltip's position, so a prize outside the arena's bounds cannot push the
  // tooltip past the ends.
  const float g = PrizeFraction(required, min, max);
  _tooltipScale = g;
  if (engine::Image* positioner = tooltipPositioner.Get()) {
    engine::SceneObject* object = positioner->Owner();
    object->localScale = {g, 1, 1};
    // w is the part of the width to the right of the pivot. With width 400 and pivot 0, w is 400;
    // a fraction of 0.25 gives 100 - 200 = -100, and the ends lie at -200 and 200.
    const float w = object->rect.sizeDelta.x * (1 - object->rect.pivot.x);
    _tooltipX = std::clamp(g, 0.0f, 1.0f) * w - w / 2;
  } else {
    _tooltipX = 0;
  }
  if (TooltipPopUp* tooltip = tooltipPopUp.Get()) {
    // Just the horizontal position changes; the height set in the scene is kept.
    if (engine::SceneObject* content = tooltip->GetContent()) content->localPosition = {_tooltipX, content->localPosition.y, 0};
    tooltip->SetImageSprite(icon);
    tooltip->SetAnimatorBool(showClaimBool, false);
  }
  // The two flags are never both true: each Configure method sets its own and clears the other, so
  // the latest report wins.
  _showTooltipWithClaim = false;
  _showTooltipWithPrize = true;
}

void TrophyRoadProgressBar::ConfigureClaimTooltip() {
  _intialized = true;
  _showTooltipWithClaim = true;
  _showTooltipWithPrize = false;
}

// Runs at the end of the fill and again when the road view closes. It hides the tooltip first, so
// a call with nothing pending leaves it hidden. A second call in a row therefore removes the
// tooltip unless a new report came in between.
void TrophyRoadProgressBar::ShowTooltip() {
  TooltipPopUp* tooltip = tooltipPopUp.Get();
  if (tooltip != nullptr) {
    tooltip->SetAnimatorBool(showClaimBool, false);
    tooltip->Hide();
    // The claim look is the tooltip with its claim text (the animator draws nothing here).
    if (_showTooltipWithClaim) {
      tooltip->SetAnimatorBool(showClaimBool, true);
      tooltip->Show(ClaimKey, "");
    } else if (_showTooltipWithPrize) {
      tooltip->Show(NextPrizeKey, "");
    }
  }
  // Cleared even when there is no tooltip, so an old report cannot surface later.
  _showTooltipWithClaim = _showTooltipWithPrize = false;
}

void TrophyRoadProgressBar::OnButtonPressed() { MetagameEvents::Instance()->TrophyTooltipButtonPressed.Emit(); }

// This is a free function that takes member pointers, so each field listed must stay publicly
// accessible. The strings are the registered names and do not follow a renamed member.
void RegisterTrophyRoadBarComponents(engine::ComponentRegistry& r) {
  r.Register<TrophyRoadProgressBar>("TrophyRoadProgressBar")
      .Field("tooltipPopUp", &TrophyRoadProgressBar::tooltipPopUp)
      .Field("tooltipPositioner", &TrophyRoadProgressBar::tooltipPositioner)
      .Field("delayToFillBar", &TrophyRoadProgressBar::delayToFillBar)
      .Field("goldIcon", &TrophyRoadProgressBar::goldIcon)
      .Field("gemIcon", &TrophyRoadProgressBar::gemIcon)
      .Field("commonCardIcon", &TrophyRoadProgressBar::commonCardIcon)
      .Field("rareCardIcon", &TrophyRoadProgressBar::rareCardIcon)
      .Field("epicCardIcon", &TrophyRoadProgressBar::epicCardIcon)
      .Field("legendaryCardIcon", &TrophyRoadProgressBar::legendaryCardIcon)
      .Field("silverChestIcon", &TrophyRoadProgressBar::silverChestIcon)
      .Field("goldenChestIcon", &TrophyRoadProgressBar::goldenChestIcon)
      .Field("magicalChestIcon", &TrophyRoadProgressBar::magicalChestIcon)
      .Field("eventTicketIcon", &TrophyRoadProgressBar::eventTicketIcon)
      .Field("summonScrollIcon", &TrophyRoadProgressBar::summonScrollIcon)
      .Field("showClaimBool", &TrophyRoadProgressBar::showClaimBool);
  r.Inherit<TrophyRoadProgressBar, UIProgressBar>();
}

}  // namespace client::metagame
