/*
 * Builds a match deck within its size limits, judges whether it is complete enough, and averages
 * or caps its levels. IsValid and HasMinimumCards ask the TrainingArenaCompleted hook on each
 * call, so the same deck can be judged differently once training ends.
 */
#include "client/cards/DeckInfo.h"

#include <algorithm>

#include "client/analytics/AnalyticsBridge.h"
#include "simulation/core/Constants.h"

namespace client {

namespace {
constexpr std::size_t MaxTowers = sim::Constants::TowersMaxAvailable;
constexpr std::size_t MaxPowers = sim::Constants::PowersMaxAvailable;

bool TrainingDone() {
  const auto& hook = DeckInfo::TrainingArenaCompleted();
  return hook && hook();
}
}  // namespace

std::function<bool()>& DeckInfo::TrainingArenaCompleted() {
  // Handed out by reference, so installing the hook is an assignment to the call's result.
  static std::function<bool()> hook;
  return hook;
}

std::function<bool()>& DeckInfo::FTUECompleted() {
  static std::function<bool()> hook;
  return hook;
}

void DeckInfo::AddCard(const sim::HeroCardInfo& hero) { Hero = hero; }

void DeckInfo::AddCard(const sim::TowerCardInfo& tower) {
  if (Towers.size() >= MaxTowers) {
    client::AnalyticsBridge::LogError("Can't add more tower cards \u2013 maximum reached");
    return;
  }
  Towers.push_back(tower);
}

void DeckInfo::AddCard(const sim::PowerCardInfo& power) {
  if (Powers.size() >= MaxPowers) {
    client::AnalyticsBridge::LogError("Can't add more spell cards \u2013 maximum reached");
    return;
  }
  Powers.push_back(power);
}

bool DeckInfo::IsValid() const {
  if (!Hero.Settings.Id.IsValid()) return false;
  if (TrainingDone()) return Powers.size() >= MaxPowers && Towers.size() >= MaxTowers;
  // With limits of 3 powers and 4 towers this asks for 1 and 3. The arithmetic is unsigned, so the
  // limits must stay at least 2 and 1, or the subtraction wraps.
  return Powers.size() >= MaxPowers - 2 && Towers.size() >= MaxTowers - 1;
}

bool DeckInfo::HasMinimumCards() const {
  if (TrainingDone()) return true;
  return Hero.Settings.Id.IsValid() && !Powers.empty() && !Towers.empty();
}

bool DeckInfo::IsValidDebug() const { return Hero.Settings.Id.IsValid() && !Powers.empty() && Towers.size() >= 3; }

float DeckInfo::GetAvgCardLevel() const {
  int sum = 0;
  int count = 0;
  const auto add = [&](std::uint8_t level) {
    // Empty cards stay out of both sum and count: levels 4, 0 and 5 average 4.5, not 3.
    if (level == 0) return;
    sum += level;
    ++count;
  };
  for (const auto& power : Powers) add(power.Level);
  for (const auto& tower : Towers) add(tower.Level);
  add(Hero.Level);
  return count == 0 ? 0.0f : static_cast<float>(sum) / static_cast<float>(count);
}

void DeckInfo::SetDeckCapLevel(std::uint8_t level) {
  Hero.Level = std::min(Hero.Level, level);
  for (auto& power : Powers) power.Level = std::min(power.Level, level);
  for (auto& tower : Towers) tower.Level = std::min(tower.Level, level);
}

void DeckInfo::SetBoosterCapLevel(std::uint8_t level) { BoosterLevel = std::min(BoosterLevel, level); }

}  // namespace client
