#pragma once

// A rules match on the sample board with the sample bot content, the terrain naming the sample
// bot settings; player 1 is the bot (both players with botVsBot).

#include <string>

#include "simulation/authoring/ContentLoader.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::bottest {

struct BotMatch : rulestest::RulesMatch {
  explicit BotMatch(std::int32_t seed = 1, bool botVsBot = false) {
    std::string error;
    EXPECT_TRUE(UseContentBoard(&error)) << error;
    Terrain().BotSettings = AssetRefBotSettings{authoring::AssetIdOfName("bot/settings")};
    Config().Seed = seed;
    Config().PlayVersusBot = true;
    Config().BotVsBot = botVsBot;
  }
  [[nodiscard]] const RuntimePlayer& Data(int player) { return F().GetPlayerData(player); }
  template <typename T>
  [[nodiscard]] T* On(int player) {
    return F().Entities().TryGet<T>(PlayerEntity(player));
  }
  // The bot entity of the player; none when it has none.
  [[nodiscard]] lockstep::EntityHandle BotEntity(int player = 1) {
    lockstep::EntityHandle found{};
    F().Entities().ForEach<AIBot>([&](lockstep::EntityHandle entity, AIBot& bot) {
      if (bot.Owner.Index() == player) found = entity;
    });
    return found;
  }
};

}  // namespace sim::bottest
