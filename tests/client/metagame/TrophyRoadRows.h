/*
 * Turns compact table rows into the backend's nested road records, so that a test can write a
 * whole road as brace lists. An ArenaRow holds the bounds, id lists and Steps of one arena, and
 * MakeArena copies them into a fresh ArenaTrophyRoadData, leaving the row untouched. Rows are
 * neither sorted nor checked here, so a test may pass them out of order on purpose.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"

namespace roadtest {

using Ids = std::vector<std::string>;

// One road step: a requirement and its reward ids (none: a step without reward).
struct Step {
  std::int32_t trophies;
  Ids rewards;
};

// An arena of the road as a table row; every reward is 50 gold.
struct ArenaRow {
  // Tables fill these fields by position, so their order matters: {"a", 0, 399} stops after the
  // bounds and takes the defaults for the rest.
  std::string id;
  std::int32_t min, max;
  std::vector<Step> steps = {};
  Ids cards = {}, creeps = {}, boosters = {}, stages = {};
  std::string type = "Normal";
  bool subArena = false;
};

inline backend::ArenaTrophyRoadData MakeArena(const ArenaRow& row) {
  backend::ArenaTrophyRoadData arena;
  backend::ArenaData data;
  data._Id = row.id;
  data.Name = row.id + " name";
  data.MinTrophis = row.min;
  data.MaxTrophis = row.max;
  data.CardsInPool = row.cards;
  data.Creeps = row.creeps;
  data.Boosters = row.boosters;
  data.Stages = row.stages;
  data.Type = row.type;
  data.IsSubArena = row.subArena;
  arena.Arena = data;
  std::vector<backend::TrophyRoadData> steps;
  for (const auto& s : row.steps) {
    backend::TrophyRoadData step;
    backend::TrophyRoadDetailsData details;
    details.TrophyRequirement = s.trophies;
    step.trophyRoad = details;
    std::vector<backend::TrophyRoadRewardData> rewards;
    for (const auto& id : s.rewards) {
      backend::TrophyRoadRewardData reward;
      reward._id = id;
      reward.Type = "SoftCoin";
      reward.SoftCoin = 50;
      rewards.push_back(reward);
    }
    // Assigned even when empty, so a step without reward carries an empty list.
    step.Rewards = rewards;
    steps.push_back(step);
  }
  arena.TrophyRoads = steps;
  return arena;
}

}  // namespace roadtest
