// Scripted matches on the sample stage in which both players spend gold: towers bought, upgraded to
// the top, given a skill and sold, power and mercenary cards cast. The whole match verifies on every
// tick, each request takes effect on its own tick, and invalid requests are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "simulation/match/SystemSetup.h"
#include "simulation/authoring/ContentLoader.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/Report.h"

namespace battle {
namespace {

using lockstep::EntityHandle;
using lockstep::PlayerIndex;
using sim::EGameplayState;

// The tick limit handed to PlayLocal and Verify. The spending test checks Outcome.Ended() on its
// own, so a run that used up its ticks without finishing is not taken for a whole match.
constexpr std::int32_t MaxTicks = 20'000;
// Enough for a tower's build, both upgrades and a skill, with gold to spare.
constexpr std::uint16_t RichStartGold = 1000;
// Enough for one tower and no upgrade of it.
constexpr std::uint16_t PoorStartGold = 100;

// Opened in binary, so the bytes arrive without newline translation and the text searches in
// Content see the file as stored. A file that cannot be opened gives an empty string, with no
// error raised here.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The content, with the sample stage's players starting on RichStartGold when `rich`, else on
// PoorStartGold.
const lockstep::AssetDatabase& Content(bool rich) {
  // Builds one complete database from the content directory, with the sample stage's gold edited
  // in memory; the files on disk are not touched.
  static const auto load = [](bool withGold) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BATTLE_CONTENT_DIR)) {
      // As the content loader does: content/backend/ holds the backend's seed tables and
      // content/scenes/ the engine's scene documents.
      const auto top = *std::filesystem::relative(entry.path(), BATTLE_CONTENT_DIR).begin();
      if (top == "backend" || top == "scenes") continue;
      if (entry.is_regular_file() && entry.path().extension() == ".json") paths.push_back(entry.path());
    }
    // Directory iteration has no specified order. Sorting hands the documents to the loader in the
    // same order on each run.
    std::sort(paths.begin(), paths.end());
    std::vector<std::pair<std::string, std::string>> documents;
    for (const auto& path : paths) {
      std::string text = ReadFile(path);
      // The text the gold is inserted behind, trailing comma included. The match is exact, so a
      // change in spacing or field order in the stage file makes the find below fail and the
      // expectation report it.
      const std::string settings = R"("name": "stages/sample/settings",)";
      // Matched by file name alone: a sample.json in any folder that is not skipped comes through
      // here and has to contain the settings text.
      if (path.filename() == "sample.json") {
        const std::string gold = std::to_string(withGold ? RichStartGold : PoorStartGold);
        const auto at = text.find(settings);
        EXPECT_NE(at, std::string::npos) << "the sample stage's settings moved";
        // The stage's own start gold, where it sets one, gives way to the test's.
        const std::regex own(R"("StartGold": [0-9]+)");
        // Replaces each StartGold in the document and leaves its other fields alone. Inserting
        // instead would give the settings object the same key twice.
        if (std::regex_search(text, own)) {
          text = std::regex_replace(text, own, R"("StartGold": )" + gold);
        } else if (at != std::string::npos) {
          // The new fields land in the same JSON object, right after its name: with 100 gold the
          // text becomes "name": "stages/sample/settings", "OverrideGold": true, "StartGold": 100,
          // and so on. The closing comma relies on another field following.
          text.insert(at + settings.size(), R"( "OverrideGold": true, "StartGold": )" + gold + ",");
        }
      }
      documents.emplace_back(path.string(), std::move(text));
    }
    auto content = sim::authoring::LoadContentDocuments(documents);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty error list. The other checks that stream front() or FirstDifference rely on the
    // same.
    EXPECT_TRUE(content.Ok()) << content.Errors.front();
    return std::make_unique<lockstep::AssetDatabase>(std::move(content.Assets));
  };
  // The first call loads both variants, whichever was asked for, and later calls reuse them. The
  // statics own the databases for the rest of the process, so the returned reference can be kept
  // by a replay's context.
  static const auto plain = load(false);
  static const auto withGold = load(true);
  return rich ? *withGold : *plain;
}

// The sample stage as a coin-farm match, the event whose players have mercenary powers.
StageSetup CoinFarmSample(bool rich) {
  StageSetup setup;
  EXPECT_EQ(ResolveStage(Content(rich), "sample", 5, setup), "");
  // Set once ResolveStage has filled the setup. The mercenary orders in these tests depend on this
  // event type.
  setup.Config.InGameEventType = static_cast<std::uint8_t>(sim::EInGameEvent::COINFARM);
  return setup;
}

// One scripted request. Inputs reads Tick as a match tick, while the orders listed in a Refusal
// count from the purchase of the towers and are shifted before use. Fields is pasted into the
// script as it stands, so string values need their own quotes.
struct Order {
  std::int32_t Tick;
  std::int32_t Player;
  std::string Command;
  std::string Fields;  // the command's JSON fields, without braces
};

// A handle as the script parser reads it: index 12, version 3 gives {"index": 12, "version": 3}.
// Both numbers are needed to name the entity.
std::string Entity(EntityHandle handle) {
  return R"({"index": )" + std::to_string(handle.Index) + R"(, "version": )" + std::to_string(handle.Version) + "}";
}

// Stream formatting keeps the numbers short: At(-0.5, -2) gives [-0.5, -2], where std::to_string
// would write -0.500000.
std::string At(double x, double y) {
  std::ostringstream text;
  text << "[" << x << ", " << y << "]";
  return text.str();
}

// Builds the JSON script and parses it against the same content variant the match runs on. The
// array starts with both players ready on tick 1 and stays open until the closing bracket is added
// at the parse, so each order can begin with a comma and an empty list still gives valid JSON.
MatchInputs Inputs(const std::vector<Order>& orders, bool rich) {
  std::string text = R"([{"tick": 1, "player": 0, "command": "PlayerReady"}, {"tick": 1, "player": 1, "command": "PlayerReady"})";
  for (const Order& order : orders) {
    text += R"(, {"tick": )" + std::to_string(order.Tick) + R"(, "player": )" + std::to_string(order.Player) +
            R"(, "command": ")" + order.Command + '"' + (order.Fields.empty() ? "" : ", " + order.Fields) + "}";
  }
  auto script = ParseScript(text + "]", "economy.json", Content(rich));
  EXPECT_TRUE(script.Ok()) << script.Errors.front();
  return MatchInputs(script.Parsed);
}

// The runner's match stepped tick by tick on a frame of its own, so that its entities can be read
// between ticks. Its checksums are the local run's (checked where it matters).
class Replay {
 public:
  // The assets are passed on by address, so they must outlive the replay; the databases held by
  // Content() do.
  Replay(const StageSetup& setup, const lockstep::AssetDatabase& assets, MatchInputs inputs)
      : inputs_(std::move(inputs)),
        context_(setup.Config, sim::SystemSetup::CreateSystems(), 60, &assets),
        game_(context_, *setup.Map),
        frame_(game_.CreateFrame()) {}

  // Steps until the frame's number is `tick`, so the frame then shows the state after that tick's
  // inputs were applied. It cannot go back: a tick already reached or passed does nothing, and
  // callers must ask for ticks in ascending order.
  void StepTo(std::int32_t tick) {
    while (frame_->Number() < tick) {
      const std::int32_t next = frame_->Number() + 1;
      const auto tickInputs = inputs_.TickInputs(next);
      game_.Step(*frame_, tickInputs, true);
      // The events go to a handler that ignores them, since these tests read the frame and the log
      // instead.
      context_.Events().Dispatch(next, [](std::int32_t, const lockstep::SimulationEvent&) {});
      // One checksum per step, taken after it, so the list can be compared entry by entry with the
      // local run's.
      checksums_.push_back(game_.Checksum(game_.Snapshot(*frame_)));
    }
  }

  // The same frame object is stepped in place, so a reference taken from it once shows the newer
  // state after each StepTo.
  [[nodiscard]] sim::Frame& Frame() { return *frame_; }
  [[nodiscard]] const std::vector<std::uint64_t>& Checksums() const { return checksums_; }
  // The frame as it is now.
  [[nodiscard]] std::uint64_t Checksum() { return game_.Checksum(game_.Snapshot(*frame_)); }

  // A missing player component also reads as 0, the same as a player without gold. The spending
  // test rules that out by first comparing with the start gold.
  [[nodiscard]] std::uint16_t Gold(std::int32_t player) {
    const sim::Player* component = sim::Player::Instance(*frame_, PlayerIndex::FromIndex(player));
    return component != nullptr ? component->Gold : 0;
  }

  // The player's holder of that index.
  [[nodiscard]] EntityHandle Holder(std::int32_t player, std::uint8_t index) {
    // Stays None when the player has no holder of that index, so callers check IsValid() before
    // using the result.
    EntityHandle found = EntityHandle::None;
    frame_->Entities().ForEach<sim::TowerHolder>([&](EntityHandle entity, sim::TowerHolder& holder) {
      const auto* owner = frame_->Entities().TryGet<sim::Owner>(entity);
      if (owner != nullptr && owner->Player.Index() == player && holder.HolderIndex == index) found = entity;
    });
    return found;
  }

  // The holder itself must exist. For a free holder the returned handle is not valid, which is how
  // the tests tell that a purchase did not happen or that a sale freed the place.
  [[nodiscard]] EntityHandle TowerOn(EntityHandle holder) { return frame_->Entities().Get<sim::TowerHolder>(holder).Tower; }

  // Reads one card from the player's hand, a list kept in the frame's heap. The state is returned
  // by value, so it is a picture of the current tick and has to be read again after a step. A
  // missing manager, list or index fails the test and gives a default state, so the caller goes on
  // without a bad access.
  [[nodiscard]] sim::PowerState Power(std::int32_t player, std::int32_t index, bool mercenary) {
    sim::CardManager* manager = sim::CardManager::Instance(*frame_, PlayerIndex::FromIndex(player));
    lockstep::FrameList<sim::PowerState> hand;
    EXPECT_NE(manager, nullptr);
    if (manager == nullptr ||
        !frame_->Heap().TryResolve(mercenary ? manager->AvailableMercenaryPowers : manager->AvailablePowers, hand) ||
        index >= hand.Count()) {
      ADD_FAILURE() << "player " << player << " has no " << (mercenary ? "mercenary " : "") << "power " << index;
      return sim::PowerState{};
    }
    return hand[index];
  }

 private:
  // Members are constructed in this order, and each of the next ones needs an earlier one: the
  // game is built on the context and the frame comes from the game. Moving them would use a member
  // before it exists.
  MatchInputs inputs_;
  sim::SimulationContext context_;
  RunnerGame game_;
  std::unique_ptr<sim::Frame> frame_;
  std::vector<std::uint64_t> checksums_;
};

// The first tick of each Match state of a local run.
std::vector<std::int32_t> MatchStarts(const StageSetup& setup, bool rich, const std::vector<Order>& orders) {
  std::vector<std::int32_t> starts;
  // Only a change into Match counts, not each tick spent in it. If the state is Match on ticks 50
  // to 90 and again from 120, the result is 50 and 120. Starting from another state lets a Match
  // on the first reported tick count too.
  EGameplayState previous = EGameplayState::WaitingForPlayers;
  (void)PlayLocal(setup, Content(rich), Inputs(orders, rich), MaxTicks, [&](std::int32_t tick, const MatchOutcome& outcome) {
    if (outcome.State == EGameplayState::Match && previous != EGameplayState::Match) starts.push_back(tick);
    previous = outcome.State;
  });
  return starts;
}

// The requests the simulation refused show up as Error lines, so an empty result means that each
// order was accepted.
std::vector<std::string> ErrorLines(const std::vector<LoggedLine>& log) {
  std::vector<std::string> errors;
  for (const LoggedLine& line : log) {
    if (line.Severity == lockstep::LogSeverity::Error) errors.push_back(line.Text);
  }
  return errors;
}

// Compares whole lines; a line that merely contains the text does not count.
bool Logged(const std::vector<LoggedLine>& log, const std::string& text) {
  return std::any_of(log.begin(), log.end(), [&](const LoggedLine& line) { return line.Text == text; });
}

// Indexed by player, as are the rows of PriceOf: changing a tower here means changing its row
// there.
const char* const TowerOf[2] = {"towers/archer", "towers/barrack"};
// Each player's tower at card level 1 (content/towers/towers.json): its build, its two upgrades, and
// the skill each player buys at the top level (player 0 the first, player 1 the second).
constexpr std::array<std::array<std::int32_t, 4>, 2> PriceOf = {{{70, 110, 160, 150}, {90, 120, 170, 180}}};

// Both players' first holders and the towers bought on them on tick Buy, early in the first wave.
struct Towers {
  // Still 0 when the match never began, which the tests check before they use the handles.
  std::int32_t Buy = 0;
  std::array<EntityHandle, 2> Holders{};
  std::array<EntityHandle, 2> Built{};
  std::vector<Order> Orders;
};

// Finds the handles the later scripts need by playing the match up to three times: once to learn
// when the first wave starts, once up to the tick before the purchase to read the holders, and
// once with the purchases to read the towers they created. The handles hold in later replays
// because the same setup and the same orders up to a tick give the same entities.
Towers BuyTowers(const StageSetup& setup, bool rich) {
  Towers towers;
  const std::vector<std::int32_t> starts = MatchStarts(setup, rich, {});
  EXPECT_FALSE(starts.empty()) << "the match never began";
  // EXPECT does not stop the function, and front() on an empty vector is undefined.
  if (starts.empty()) return towers;
  // With a first wave starting on tick 200 the towers are bought on 230 and the holders are read
  // on 229.
  towers.Buy = starts.front() + 30;
  {
    Replay replay(setup, Content(rich), Inputs({}, rich));
    replay.StepTo(towers.Buy - 1);
    for (std::int32_t player = 0; player < 2; ++player) {
      towers.Holders[player] = replay.Holder(player, 0);
      EXPECT_TRUE(towers.Holders[player].IsValid()) << "player " << player << " has no holder 0";
      towers.Orders.push_back({towers.Buy, player, "BuyTower",
                               R"("Holder": )" + Entity(towers.Holders[player]) + R"(, "Tower": ")" + TowerOf[player] + '"'});
    }
  }
  Replay replay(setup, Content(rich), Inputs(towers.Orders, rich));
  // Exactly the purchase tick: one tick earlier the holders would still be empty.
  replay.StepTo(towers.Buy);
  for (std::int32_t player = 0; player < 2; ++player) towers.Built[player] = replay.TowerOn(towers.Holders[player]);
  return towers;
}

// Past the build time (Constants::TowersBuildTime, 72 ticks) of a tower bought on tick `buy`.
constexpr std::int32_t Built = 100;

// Plays one long script twice over. Verify first compares the peers and the restored run with the
// local one, then a Replay of the same orders is stopped around each request to read gold, levels
// and cooldowns. The orders are built in stages, because the raid and the sale are timed by a wave
// start that only a run with the earlier orders can tell.
TEST(EconomyMatch, BothPlayersSpendingVerifiesOnEveryTickAndEveryRequestTakesEffect) {
  const StageSetup setup = CoinFarmSample(true);
  const Towers towers = BuyTowers(setup, true);
  ASSERT_GT(towers.Buy, 0);
  ASSERT_TRUE(towers.Built[0].IsValid() && towers.Built[1].IsValid()) << "a tower was not bought";
  ASSERT_NE(towers.Built[0], towers.Built[1]);

  // Upgraded twice to the top level, given a skill (player 0 the first, player 1 the second) and a
  // card cast on the caster's own half (player 1's is y > 0: cards are cast in board positions).
  const std::int32_t upgrade = towers.Buy + Built;
  // The second upgrade comes at upgrade + 10, so the tower is at its top level by now, as a skill
  // requires. For a purchase on tick 230 the upgrades fall on 330 and 340, the skill on 350 and
  // the card on 360.
  const std::int32_t skill = upgrade + 20;
  const std::int32_t cast = skill + 10;
  std::vector<Order> orders = towers.Orders;
  for (std::int32_t player = 0; player < 2; ++player) {
    const std::string tower = R"("Tower": )" + Entity(towers.Built[player]);
    orders.push_back({upgrade, player, "UpgradeTower", tower});
    orders.push_back({upgrade + 10, player, "UpgradeTower", tower});
    // The player's number doubles as the skill index here and as the card index below, so one
    // match covers both skills and two cards.
    orders.push_back({skill, player, "UnlockTowerSkill", tower + R"(, "UnlockableSkillIndex": )" + std::to_string(player)});
    orders.push_back({cast, player, "UseCard", R"("CardIndex": )" + std::to_string(player) + R"(, "Position": )" +
                                                   At(-0.5, player == 0 ? -2 : 2)});
  }
  // In the last wave, after the middle tick the restored run starts from: a mercenary raid on the
  // enemy's half (y > 0 in each player's own view) and the sale of the tower.
  const std::vector<std::int32_t> starts = MatchStarts(setup, true, orders);
  // An assertion, because back() is used next. The raid and the sale are added after this
  // measurement and fall later than the start it found, so they cannot move it.
  ASSERT_EQ(starts.size(), 3u) << "one Match state per wave";
  const std::int32_t raid = starts.back() + 30;
  const std::int32_t sale = raid + 10;
  for (std::int32_t player = 0; player < 2; ++player) {
    orders.push_back({raid, player, "UseMercenaryCard", R"("CardIndex": 0, "Position": )" + At(-0.5, 2)});
    orders.push_back({sale, player, "SellTower", R"("Tower": )" + Entity(towers.Built[player])});
  }

  const VerifyRun run = Verify(setup, Content(true), Inputs(orders, true), MaxTicks);
  ASSERT_FALSE(run.FirstDifference.has_value())
      << "tick " << run.FirstDifference->Tick << " differs: " << run.FirstDifference->Way;
  EXPECT_GT(run.Peers.Rollbacks[0], 0) << "peer 0 predicted player 1's late inputs";
  EXPECT_TRUE(run.Peers.PeerMismatches.empty());
  EXPECT_TRUE(run.Restored.at(0).Error.empty()) << run.Restored.at(0).Error;
  EXPECT_LT(run.Restored.at(0).SnapshotTick, raid) << "the restored run must replay the raid and the sale";
  EXPECT_GT(run.Restored.at(0).SnapshotTick, cast) << "the snapshot must hold the towers and the cooldowns";
  EXPECT_TRUE(run.Local.Outcome.Ended()) << UnfinishedMessage(run.Local);
  const std::vector<std::string> errors = ErrorLines(run.Local.Log);
  EXPECT_TRUE(errors.empty()) << "refused: " << errors.front();
  // The absence of errors would not show that a raid took place; this line does.
  EXPECT_TRUE(Logged(run.Local.Log, "Use Mercenary power index: 0"));

  // The same match, read between the ticks of its requests.
  Replay replay(setup, Content(true), Inputs(orders, true));
  std::array<std::uint16_t, 2> before{};
  std::array<std::int32_t, 2> spentOnTower{};
  // Leaves `before` with the gold after tick - 1 and the replay standing after `tick`. The calls
  // must go up in ticks: if the replay were already past tick - 1, `before` would hold a later
  // amount.
  const auto stepOver = [&](std::int32_t tick) {
    replay.StepTo(tick - 1);
    for (std::int32_t player = 0; player < 2; ++player) before[player] = replay.Gold(player);
    replay.StepTo(tick);
  };
  // The net change over the tick stepped: 1000 gold falling to 930 gives 70, and a gain comes out
  // negative, as at the sale. Gold earned on that same tick would be mixed in.
  const auto paid = [&](std::int32_t player) { return std::int32_t{before[player]} - replay.Gold(player); };
  // Taken once and used to the end of the test, as the replay keeps stepping this same frame.
  auto& entities = replay.Frame().Entities();

  stepOver(towers.Buy);
  for (std::int32_t player = 0; player < 2; ++player) {
    EXPECT_EQ(before[player], RichStartGold) << "player " << player;
    EXPECT_EQ(paid(player), PriceOf[player][0]) << "player " << player;
    spentOnTower[player] += paid(player);
    EXPECT_EQ(entities.Get<sim::Owner>(towers.Built[player]).Player.Index(), player);
    EXPECT_EQ(entities.Get<sim::Tower>(towers.Built[player]).Holder, towers.Holders[player]);
    EXPECT_EQ(entities.Get<sim::Unit>(towers.Built[player]).UpgradeLevel, 1);
  }
  // A bought tower is at level 1, so step 0 expects level 2 and the prices 110 and 120, and step 1
  // level 3 with 160 and 170.
  for (std::int32_t step = 0; step < 2; ++step) {
    stepOver(upgrade + 10 * step);
    for (std::int32_t player = 0; player < 2; ++player) {
      EXPECT_EQ(entities.Get<sim::Unit>(towers.Built[player]).UpgradeLevel, 2 + step) << "player " << player;
      EXPECT_EQ(paid(player), PriceOf[player][1 + step]) << "player " << player << ", upgrade " << step + 1;
      spentOnTower[player] += paid(player);
    }
  }
  stepOver(skill);
  for (std::int32_t player = 0; player < 2; ++player) {
    const sim::Tower& tower = entities.Get<sim::Tower>(towers.Built[player]);
    EXPECT_EQ(static_cast<bool>(tower.IsSkill1Unlocked), player == 0) << "player " << player;
    EXPECT_EQ(static_cast<bool>(tower.IsSkill2Unlocked), player == 1) << "player " << player;
    // Its price is checked on its own below.
    spentOnTower[player] += paid(player);
    // With the prices in PriceOf the totals are 70 + 110 + 160 + 150 = 490 for player 0 and 90 +
    // 120 + 170 + 180 = 560 for player 1.
    EXPECT_EQ(tower.CurrentCost, spentOnTower[player]) << "player " << player << ": a tower's worth is what was paid for it";
  }
  stepOver(cast);
  for (std::int32_t player = 0; player < 2; ++player) {
    const sim::PowerState card = replay.Power(player, player, false);
    EXPECT_GT(card.CooldownRemaining.Raw, 0) << "player " << player << "'s card did not start its cooldown";
    // Equal to the total at the end of the casting tick, so the countdown has not yet taken
    // anything off.
    EXPECT_EQ(card.CooldownRemaining, card.CooldownTotal) << "player " << player;
    EXPECT_EQ(paid(player), 0) << "player " << player << ": cards cost no gold";
  }

  replay.StepTo(raid - 1);
  std::array<std::uint16_t, 2> raidCost{};
  for (std::int32_t player = 0; player < 2; ++player) {
    const sim::PowerState mercenary = replay.Power(player, 0, true);
    EXPECT_FALSE(static_cast<bool>(mercenary.Depleted));
    // Read before the raid and kept for the comparison after it. The cost must be above zero, or
    // that comparison would also pass for a raid that charged nothing.
    raidCost[player] = mercenary.Cost;
    EXPECT_GT(raidCost[player], 0);
  }
  stepOver(raid);
  for (std::int32_t player = 0; player < 2; ++player) {
    EXPECT_TRUE(static_cast<bool>(replay.Power(player, 0, true).Depleted)) << "player " << player;
    EXPECT_EQ(paid(player), raidCost[player]) << "player " << player;
  }
  stepOver(sale);
  for (std::int32_t player = 0; player < 2; ++player) {
    // Either state is accepted: by the end of the tick the entity may be gone or only marked for
    // destruction.
    EXPECT_TRUE(!entities.Exists(towers.Built[player]) || entities.IsDestroyPending(towers.Built[player]))
        << "player " << player << "'s tower outlived its sale";
    EXPECT_FALSE(replay.TowerOn(towers.Holders[player]).IsValid()) << "player " << player << "'s holder stayed taken";
    // Gold goes up here, so the sign is turned. Integer division rounds down an odd total; 490
    // gives 245 and 560 gives 280.
    EXPECT_EQ(-paid(player), spentOnTower[player] / 2) << "player " << player << ": a sale refunds half the tower's worth";
  }

  // That replay is the verified match.
  ASSERT_LE(replay.Checksums().size(), run.Local.Checksums.size());
  // The replay stops at the sale, so it covers only the first part of the local run. This form of
  // std::equal reads as many entries from the second list as the first has, which the size check
  // before it makes valid.
  EXPECT_TRUE(std::equal(replay.Checksums().begin(), replay.Checksums().end(), run.Local.Checksums.begin()));
}

// A top-level tower's skill costs its price from the tower's top upgrade configuration
// ("costUnlockable1" and "costUnlockable2").
TEST(EconomyMatch, ASkillCostsItsContentPrice) {
  const StageSetup setup = CoinFarmSample(true);
  const Towers towers = BuyTowers(setup, true);
  ASSERT_TRUE(towers.Built[0].IsValid() && towers.Built[1].IsValid()) << "a tower was not bought";
  // Ten ticks after the second upgrade below, when the tower is at its top level.
  const std::int32_t skill = towers.Buy + Built + 20;
  std::vector<Order> orders = towers.Orders;
  for (std::int32_t player = 0; player < 2; ++player) {
    const std::string tower = R"("Tower": )" + Entity(towers.Built[player]);
    orders.push_back({towers.Buy + Built, player, "UpgradeTower", tower});
    orders.push_back({towers.Buy + Built + 10, player, "UpgradeTower", tower});
    orders.push_back({skill, player, "UnlockTowerSkill", tower + R"(, "UnlockableSkillIndex": )" + std::to_string(player)});
  }
  // Opened before the replay is stepped, so that what its ticks log can be checked at the end.
  lockstep::LogCapture log;
  Replay replay(setup, Content(true), Inputs(orders, true));
  replay.StepTo(skill - 1);
  // Read one tick before the skill, so the difference below covers the skill's tick alone.
  const std::array<std::uint16_t, 2> before = {replay.Gold(0), replay.Gold(1)};
  replay.StepTo(skill);
  for (std::int32_t player = 0; player < 2; ++player) {
    EXPECT_EQ(before[player] - replay.Gold(player), PriceOf[player][3]) << "player " << player;
    EXPECT_EQ(replay.Frame().Entities().Get<sim::Tower>(towers.Built[player]).CurrentCost,
              PriceOf[player][0] + PriceOf[player][1] + PriceOf[player][2] + PriceOf[player][3])
        << "player " << player;
  }
  for (const lockstep::LogLine& line : log.Lines()) {
    // Stricter than ErrorLines: a warning fails here as well.
    EXPECT_TRUE(line.Severity == lockstep::LogSeverity::Info) << "logged: " << line.Text;
  }
}

// One request that must be refused, with what leads up to it. `rich` picks the content variant, so
// a case runs only in the pass with that start gold.
struct Refusal {
  const char* why;
  bool rich;
  std::int32_t player;
  std::int32_t after;  // ticks after the towers are bought
  const char* command;
  // The command's fields; "{tower}" and "{holder}" stand for the player's own, "{their tower}" and
  // "{their holder}" for the other player's.
  std::string fields;
  std::vector<Order> before;  // relative ticks and the same stand-ins
  // The exact line, or empty when the request is dropped without one.
  std::string line;
};

std::string Substitute(std::string text, const Towers& towers, std::int32_t player) {
  const std::pair<std::string, std::string> names[] = {
      {"{tower}", Entity(towers.Built[player])},
      {"{holder}", Entity(towers.Holders[player])},
      {"{their holder}", Entity(towers.Holders[1 - player])},
      {"{their tower}", Entity(towers.Built[1 - player])},
  };
  for (const auto& [name, value] : names) {
    // Searches again from the start after each replacement. It ends because the JSON put in
    // contains none of the names, and their order does not matter since no name is part of
    // another.
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) text.replace(at, name.size(), value);
  }
  return text;
}

// Each case is played twice on fresh replays, with and without the request. It must log exactly
// its line, leave both players' gold alone and end the tick with the same checksum as the match
// that never saw it.
TEST(EconomyMatch, InvalidRequestsAreRefusedAndCostNothing) {
  const std::string tower = R"("Tower": {tower})";
  // Ticks count from the purchase. After both upgrades the tower is at its top level, so cases
  // that need one start from Built + 20.
  const std::vector<Order> upgraded = {{Built, 0, "UpgradeTower", tower}, {Built + 10, 0, "UpgradeTower", tower}};
  // The lines are compared whole, numbers included. In the two cooldown cases the ten ticks
  // between the casts take about 0.167 off, 20 to 19.833 and 30 to 29.833, so changing either tick
  // changes the expected text.
  const Refusal cases[] = {
      {"an upgrade during the build time", true, 0, 10, "UpgradeTower", tower, {}, "Trying to upgrade an inactive tower"},
      {"a skill before the top level", true, 0, Built, "UnlockTowerSkill", tower + R"(, "UnlockableSkillIndex": 0)", {},
       "Trying to buy an unlockable skill on a tower that's not at max level"},
      {"a skill past the tower's two", true, 0, Built + 20, "UnlockTowerSkill", tower + R"(, "UnlockableSkillIndex": 2)", upgraded,
       "Unlockable ability with index 2 not found."},
      {"a skill bought twice", true, 0, Built + 30, "UnlockTowerSkill", tower + R"(, "UnlockableSkillIndex": 0)",
       [&] {
         // A copy, so the cases that share `upgraded` do not get the first skill purchase added
         // here.
         auto orders = upgraded;
         orders.push_back({Built + 20, 0, "UnlockTowerSkill", tower + R"(, "UnlockableSkillIndex": 0)"});
         return orders;
       }(),
       "Ability with index 0 is already unlocked."},
      {"an upgrade past the top level", true, 0, Built + 20, "UpgradeTower", tower, upgraded, "Trying to upgrade a tower at max level"},
      {"an upgrade the player cannot afford", false, 0, Built, "UpgradeTower", tower, {}, "Not enough gold to upgrade tower"},
      {"a tower on a taken holder", true, 1, 10, "BuyTower", R"("Holder": {holder}, "Tower": "towers/archer")", {},
       "Holder is occupied"},
      {"a tower on the other player's holder", true, 0, 10, "BuyTower", R"("Holder": {their holder}, "Tower": "towers/archer")",
       {}, "Tower purchase refused: the entity is not the player's"},
      {"player 1's card on player 0's half", true, 1, 10, "UseCard", R"("CardIndex": 0, "Position": [-0.5, -2])", {},
       "Power cast outside the player's side of the board. Index: 0 Position: -0.5, -2"},
      {"a card off the board", true, 0, 10, "UseCard", R"("CardIndex": 0, "Position": [40, -2])", {},
       "Power cast outside the board. Index: 0 Position: 40, -2"},
      {"a card past the hand", true, 0, 10, "UseCard", R"("CardIndex": 9, "Position": [-0.5, -2])", {},
       "Out of range card use request Index: 9"},
      {"a card on its cooldown", true, 0, 20, "UseCard", R"("CardIndex": 0, "Position": [-0.5, -2])",
       {{10, 0, "UseCard", R"("CardIndex": 0, "Position": [-0.5, -2])"}},
       "Trying to use spell with cooldown remaining. Index: 0 Cooldown: 20 Current: 19.8333740234375"},
      // Player 1 names the raid's spot in its own view: y < 0 there is its own half.
      {"player 1's raid on its own half", true, 1, 10, "UseMercenaryCard", R"("CardIndex": 0, "Position": [-0.5, -2])", {},
       "Power cast outside the player's side of the board. Index: 0 Position: -0.5, 2"},
      {"a raid while the last one is depleted", true, 0, 20, "UseMercenaryCard", R"("CardIndex": 0, "Position": [-0.5, 2])",
       {{10, 0, "UseMercenaryCard", R"("CardIndex": 0, "Position": [-0.5, 2])"}},
       "Trying to use spell with cooldown remaining. Index: 0 Cooldown: 30 Current: 29.8333740234375"},
      {"the other player's tower sold", true, 0, Built, "SellTower", R"("Tower": {their tower})", {},
       "Tower sale refused: the entity is not the player's"},
  };
  // The holders and towers are worked out once per variant and shared by its cases. In the poor
  // one, player 0 has 30 of 100 gold left after the 70 for the archer, against 110 for the
  // upgrade.
  for (const bool rich : {true, false}) {
    const StageSetup setup = CoinFarmSample(rich);
    const Towers towers = BuyTowers(setup, rich);
    ASSERT_GT(towers.Buy, 0);
    ASSERT_TRUE(towers.Built[0].IsValid() && towers.Built[1].IsValid()) << "a tower was not bought";
    for (const Refusal& c : cases) {
      if (c.rich != rich) continue;
      std::vector<Order> orders = towers.Orders;
      for (const Order& order : c.before) {
        orders.push_back({towers.Buy + order.Tick, order.Player, order.Command, Substitute(order.Fields, towers, order.Player)});
      }
      const std::int32_t tick = towers.Buy + c.after;
      // Must stay the last order added: the comparison run below removes the request with
      // pop_back().
      orders.push_back({tick, c.player, c.command, Substitute(c.fields, towers, c.player)});

      lockstep::LogCapture log;
      Replay replay(setup, Content(rich), Inputs(orders, rich));
      replay.StepTo(tick - 1);
      // Marks where the log stood before the request's tick, which separates lines of the
      // preparation from those of the refusal.
      const std::size_t earlier = log.Lines().size();
      const std::array<std::uint16_t, 2> gold = {replay.Gold(0), replay.Gold(1)};
      replay.StepTo(tick);
      // The same tick without the request, mission counters included.
      const std::uint64_t unchanged = [&] {
        auto without = orders;
        without.pop_back();
        // This replay runs while `log` is still open and after `earlier` was taken, so an error it
        // logged would count among the case's own and fail the exact comparison below.
        Replay other(setup, Content(rich), Inputs(without, rich));
        other.StepTo(tick);
        return other.Checksum();
      }();

      std::vector<std::string> errors;
      for (std::size_t i = earlier; i < log.Lines().size(); ++i) {
        if (log.Lines()[i].Severity == lockstep::LogSeverity::Error) errors.push_back(log.Lines()[i].Text);
      }
      // An error this early would mean that a preparing order was itself refused, and the case
      // would then be testing a different situation.
      for (std::size_t i = 0; i < earlier; ++i) {
        EXPECT_NE(log.Lines()[i].Severity, lockstep::LogSeverity::Error) << c.why << ": before the request: " << log.Lines()[i].Text;
      }
      if (c.line.empty()) {
        EXPECT_TRUE(errors.empty()) << c.why << ": " << errors.front();
      } else {
        // The whole list is compared, so a second error line fails the case just as a missing or
        // different one does.
        EXPECT_EQ(errors, std::vector<std::string>{c.line}) << c.why;
      }
      EXPECT_EQ(replay.Gold(0), gold[0]) << c.why;
      EXPECT_EQ(replay.Gold(1), gold[1]) << c.why;
      // Catches changes that gold does not show, such as a cooldown started or a holder taken by a
      // request that was refused.
      EXPECT_EQ(replay.Checksum(), unchanged) << c.why << ": the refused request changed the match";
    }
  }
}

}  // namespace
}  // namespace battle
