/*
 * Judges a player's card data in one read-only pass that stops at the first broken rule and puts
 * the reason into words. IsAcceptable only reports the outcome, while Apply also logs the reason
 * and empties the refused cards. Both go through Check, so they agree on what is accepted.
 */
#include "simulation/rules/PlayerDataValidation.h"

#include <string_view>

#include <fmt/format.h>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/GeneratedAssets.h"

namespace sim::PlayerDataValidation {

namespace {

// A card of the data: an empty slot (no reference, level 0) or an asset of kind T within the levels.
template <typename T, typename Card>
bool CheckCard(const Frame& frame, const Card& card, std::uint8_t maxLevel, const char* kind, std::size_t slot,
               std::string& why) {
  // Tested before the reference, so even an empty slot is refused for a level that is too high.
  // With a maximum of 8, level 8 goes on to the next test and level 9 stops here.
  if (card.Level > maxLevel) {
    why = fmt::format("{0} card {1} has level {2}, at most {3}", kind, slot, card.Level, maxLevel);
    return false;
  }
  if (!card.Settings.IsValid()) {
    if (card.Level == 0) return true;
    why = fmt::format("{0} card {1} has level {2} and no asset", kind, slot, card.Level);
    return false;
  }
  if (frame.Assets().template Get<T>(card.Settings) == nullptr) {
    why = fmt::format("{0} card {1} names asset {2}, which is no {3}", kind, slot, card.Settings.Id.Value, T::KindName);
    return false;
  }
  return true;
}

// The counts come before the loops, which bounds the number of asset lookups whatever the size of
// the lists sent. On success why is left untouched.
bool Check(const Frame& frame, const RuntimePlayer& data, std::string& why) {
  const std::uint8_t maxLevel = MaxCardLevel(frame);
  if (data.Towers.size() > Constants::TowersMaxAvailable) {
    why = fmt::format("{0} tower cards, at most {1}", data.Towers.size(), Constants::TowersMaxAvailable);
    return false;
  }
  if (data.Powers.size() > Constants::PowersMaxAvailable) {
    why = fmt::format("{0} power cards, at most {1}", data.Powers.size(), Constants::PowersMaxAvailable);
    return false;
  }
  if (data.Emotes.size() > Constants::EmotesAvailable) {
    why = fmt::format("{0} emotes, at most {1}", data.Emotes.size(), Constants::EmotesAvailable);
    return false;
  }
  for (std::size_t i = 0; i < data.Towers.size(); ++i) {
    if (!CheckCard<TowerSettings>(frame, data.Towers[i], maxLevel, "tower", i, why)) return false;
  }
  for (std::size_t i = 0; i < data.Powers.size(); ++i) {
    if (!CheckCard<PowerSettings>(frame, data.Powers[i], maxLevel, "power", i, why)) return false;
  }
  // Emotes have no empty-slot exception: each entry has to resolve to its settings, or the whole
  // data is refused.
  for (std::size_t i = 0; i < data.Emotes.size(); ++i) {
    const AssetRefEmoteSettings settings = data.Emotes[i].Settings;
    if (frame.Assets().Get<EmoteSettings>(settings) == nullptr) {
      why = fmt::format("emote {0} names asset {1}, which is no {2}", i, settings.Id.Value, EmoteSettings::KindName);
      return false;
    }
  }
  // A hero without a reference is no hero: the set-up gives the default one.
  if (data.Hero.Level > maxLevel) {
    why = fmt::format("hero card has level {0}, at most {1}", data.Hero.Level, maxLevel);
    return false;
  }
  if (data.Hero.Settings.IsValid()) {
    // A tower's or power's settings are no hero's, though a tower's derive from a unit's.
    const lockstep::Asset* hero = frame.Assets().Find(data.Hero.Settings.Id);
    // Looked up by id without a kind, so that an unknown asset and one of the wrong kind get
    // different reasons.
    if (hero == nullptr) {
      why = fmt::format("hero card names asset {0}, which is not in the content", data.Hero.Settings.Id.Value);
      return false;
    }
    if (!IsHeroSettings(*hero)) {
      why = fmt::format("hero card names asset {0}, a {1}, which is no hero's {2}", data.Hero.Settings.Id.Value, hero->Kind(),
                        UnitSettings::KindName);
      return false;
    }
  }
  return true;
}

}  // namespace

// Compares the kind's name, not the C++ type, because a cast would also let derived kinds through.
// The string_view makes this a comparison of characters, not of pointers.
bool IsHeroSettings(const lockstep::Asset& asset) { return std::string_view(asset.Kind()) == UnitSettings::KindName; }

std::uint8_t MaxCardLevel(const Frame& frame) {
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  // A setting of 12 gives 12; a setting of 0, or no gameplay settings, gives 8.
  return settings != nullptr && settings->MaxCardLevel != 0 ? settings->MaxCardLevel : DefaultMaxCardLevel;
}

bool IsAcceptable(const Frame& frame, const RuntimePlayer& data, std::string* reason) {
  std::string why;
  const bool ok = Check(frame, data, why);
  if (!ok && reason != nullptr) *reason = why;
  return ok;
}

bool Apply(const Frame& frame, std::int32_t player, RuntimePlayer& data) {
  std::string why;
  if (Check(frame, data, why)) return true;
  lockstep::Log::Error("RuntimePlayer of player {0} refused, its cards are dropped: {1}", player, why);
  // One bad card drops all four parts. PlayerDataSet ignores the result and relies on this
  // emptiness: its stage overrides and defaults fill what is empty here.
  data.Towers.clear();
  data.Powers.clear();
  data.Emotes.clear();
  data.Hero = HeroCardInfo{};
  return false;
}

}  // namespace sim::PlayerDataValidation
