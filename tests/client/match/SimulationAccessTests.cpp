/*
 * Checks how client code reads the running match: the static accessors for frame, session, players
 * and managers, the nearest-holder search, the mirroring between board and client coordinates, and
 * the path test for a position. The fixture tests start a runner, step it with Ticks and compare
 * the accessors' answers with the simulation frame itself. Entities::LocalPlayer and
 * Entities::LocalPlayerEntity are static and outlive a test, so what one test leaves there can be
 * seen by the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "client/match/Entities.h"
#include "client/match/EntityUtils.h"
#include "client/match/PathClientManager.h"
#include "client/match/PlayerManager.h"
#include "client/match/VeyBehaviour.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "tests/client/match/SampleRunnerFixture.h"

namespace {

using client::Entities;
using client::EntityUtils;
using client::PathClientManager;
using client::PlayerManager;
using client::SimulationUtils;
using client::VeyBehaviour;
using engine::Vector3;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;
using sim::TargetPlayerSide;

constexpr PlayerIndex Player0 = PlayerIndex::FromIndex(0);
constexpr PlayerIndex Player1 = PlayerIndex::FromIndex(1);

// Halves such as -0.5 and -1.5 are exact in binary, so positions meant to be equally far from two
// holders stay a true tie after the conversion.
FixedVector2 At(double x, double y) { return {FixedPoint::FromFloat(static_cast<float>(x)), FixedPoint::FromFloat(static_cast<float>(y))}; }

class SimulationAccessTest : public matchtest::SampleRunnerFixture {};

TEST_F(SimulationAccessTest, WithoutARunnerThereIsNoMatchToReadAndNothingThrows) {
  // A player left over from a match would not make the player ready without a frame.
  Entities::LocalPlayer = 0;
  Entities::LocalPlayerEntity = EntityHandle{3, 1};
  EXPECT_EQ(VeyBehaviour::Frame(), nullptr);
  EXPECT_EQ(VeyBehaviour::Session(), nullptr);
  EXPECT_EQ(SimulationUtils::Game(), nullptr);
  EXPECT_FALSE(VeyBehaviour::IsLocal());
  EXPECT_FALSE(VeyBehaviour::IsLocalPlayerReady());
  EXPECT_FALSE(VeyBehaviour::HasGameStarted());
  EXPECT_EQ(VeyBehaviour::GetGameplay(), nullptr);
  EXPECT_FALSE(VeyBehaviour::GetWaveManager().has_value());
  EXPECT_EQ(VeyBehaviour::GetClosestHolder(At(0, 0)), EntityHandle::None);
  // Without a frame GetPlayer answers null; with a frame but no such player it throws, as the next
  // test shows. Callers have to allow for both.
  EXPECT_EQ(PlayerManager::GetPlayer(Player0), nullptr);
  EXPECT_FALSE(PlayerManager::ExistsPlayer(Player0));
  // Both sides are allowed and the point lies on a path tile of the sample board, so only the
  // absent match can make it invalid.
  EXPECT_FALSE(PathClientManager::IsValidPosition(TargetPlayerSide::LocalPlayer | TargetPlayerSide::Enemy, {-0.5f, -2.5f, 0}));
}

// Player 0's data comes on tick 1, player 1's on tick 6: the game has started for this client only
// once both Player entities exist.
TEST_F(SimulationAccessTest, TheGameStartsOnceTheLocalPlayerIsKnownAndTheOpponentsPlayerExists) {
  auto& runner = StartRunner({1, 6});
  EXPECT_EQ(VeyBehaviour::Session(), runner.Session());
  // Compared by address: the accessor hands out the runner's own frame, not a copy.
  EXPECT_EQ(VeyBehaviour::Frame(), &Frame());
  EXPECT_TRUE(VeyBehaviour::IsLocal());
  EXPECT_FALSE(VeyBehaviour::IsLocalPlayerReady()) << "the view updater has not set the local player";

  // Two ticks bring in player 0's data from tick 1 but not player 1's from tick 6. The loop below
  // relies on exactly one Player existing.
  Ticks(2);
  ASSERT_TRUE(PlayerManager::ExistsPlayer(Player0));
  ASSERT_FALSE(PlayerManager::ExistsPlayer(Player1));
  // Only the opponent's Player decides once the updater knows this client's entity.
  for (const std::int32_t local : {0, 1}) {
    Entities::LocalPlayer = local;
    // Both rounds store player 0's entity, so readiness does not depend on whose entity it is.
    // With local 0 the opponent is player 1, who is absent, and the game has not started; with
    // local 1 the opponent is player 0, who exists, and it has.
    Entities::LocalPlayerEntity = sim::rules::FindPlayerEntity(Frame(), Player0);
    EXPECT_TRUE(VeyBehaviour::IsLocalPlayerReady());
    EXPECT_EQ(VeyBehaviour::HasGameStarted(), local == 1) << "local player " << local << ": the opponent's Player is player "
                                                           << (local == 0 ? 1 : 0) << "'s";
  }
  EXPECT_EQ(PlayerManager::GetPlayer(Player0), sim::Player::Instance(Frame(), Player0));
  // A try block instead of EXPECT_THROW, because the message is checked too. An exception of an
  // unrelated type would leave the block and fail the test.
  try {
    (void)PlayerManager::GetPlayer(Player1);
    ADD_FAILURE() << "no Player of player 1 yet";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "Player not found. Make sure that the game has started, if this is the local player you can check "
                 "Entities.LocalPlayerEntity.IsValid");
  }

  // Seven ticks in all, which is past tick 6, so player 1's entity now exists as well.
  Ticks(5);
  SetLocalPlayer(0);
  EXPECT_TRUE(VeyBehaviour::HasGameStarted());
  ASSERT_NE(PlayerManager::GetPlayer(Player1), nullptr);
  EXPECT_EQ(PlayerManager::GetPlayer(Player1)->PlayerRef, Player1);
  EXPECT_EQ(VeyBehaviour::GetGameplay(), sim::Gameplay::Instance(Frame()));
  // The comparison above would also pass with null on both sides; this line rules that out.
  EXPECT_NE(VeyBehaviour::GetGameplay(), nullptr);
  ASSERT_TRUE(VeyBehaviour::GetWaveManager().has_value());
  // The accessor returns an optional rather than a pointer, so a field is compared instead of an
  // address.
  EXPECT_EQ(VeyBehaviour::GetWaveManager()->CurrentTick, sim::WaveManager::Instance(Frame())->CurrentTick);

  runner.Shutdown();
  EXPECT_EQ(VeyBehaviour::Frame(), nullptr) << "a shut-down runner has no session";
  EXPECT_FALSE(VeyBehaviour::HasGameStarted());
}

// The sample stage's two holders stand at (-2, -1.5) and (1, -1.5), entities 8 and 9.
TEST_F(SimulationAccessTest, TheClosestHolderIsTheNearestInThePlaneAndTheEarlierOnATie) {
  StartRunner();
  Ticks(1);
  const EntityHandle left{8, 1};
  const EntityHandle right{9, 1};
  // The handles are fixed numbers. If the stage created its entities in another order, the test
  // would stop here instead of blaming the search.
  ASSERT_TRUE(Frame().Entities().Has<sim::TowerHolder>(left));
  ASSERT_TRUE(Frame().Entities().Has<sim::TowerHolder>(right));
  struct Case {
    const char* why;
    FixedVector2 position;
    EntityHandle expected;
  } cases[] = {
      {"on the left holder", At(-2, -1.5), left},
      {"nearer the right one", At(-0.4, -1.5), right},
      {"half-way: the lower entity index", At(-0.5, -1.5), left},
  };
  // Along y = -1.5 only x counts: -0.4 is 1.6 from the left holder and 1.4 from the right one,
  // while -0.5 is 1.5 from both and goes to entity 8.
  for (const Case& c : cases) EXPECT_EQ(VeyBehaviour::GetClosestHolder(c.position), c.expected) << c.why;

  // A frame apart from the running match, with one entity that has a transform but is no holder.
  // The search has to go by the frame it is given, since the runner's own frame does have holders.
  sim::SimulationContext bare(sim::RuntimeConfig{}, {}, 60);
  sim::Frame empty(bare);
  empty.Entities().AddOrGet<sim::VeyTransform>(empty.Entities().Create());
  EXPECT_EQ(SimulationUtils::GetClosestHolder(empty, At(0, 0)), EntityHandle::None) << "no holder";
}

TEST(EntityUtilsTest, PlayerOnesBoardIsMirroredInYAndDepthFollowsTheHeight) {
  // Client depth is replaced by the client height, so the 9 is lost: (2, 3, 9) becomes (2, 3, 3)
  // for player 0 and (2, -3, -3) for player 1. Directions flip y but keep their z. With no local
  // player (-1) nothing flips and no point is on the local side.
  struct Case {
    std::int32_t local;
    Vector3 position;   // ToClientPosition and FromClientPosition of (2, 3, 9)
    Vector3 direction;  // ToClientDirection of (2, 3, 9)
    bool flips;
    bool belowOnSide;  // IsOnLocalPlayerSide of (0, -1, 0), (0, 0, 0) and (0, 1, 0)
    // The middle line belongs to player 1: y = 0 is on the local side for local player 1 and not
    // for 0.
    bool zeroOnSide;
    bool aboveOnSide;
  } cases[] = {
      {0, {2, 3, 3}, {2, 3, 9}, false, true, false, false},
      {1, {2, -3, -3}, {2, -3, 9}, true, false, true, true},
      {-1, {2, 3, 3}, {2, 3, 9}, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    Entities::LocalPlayer = c.local;
    EXPECT_EQ(EntityUtils::LocalPlayer(), c.local);
    EXPECT_EQ(EntityUtils::HasToFlip(), c.flips);
    EXPECT_EQ(EntityUtils::ToClientPosition({2, 3, 9}), c.position);
    EXPECT_EQ(EntityUtils::FromClientPosition({2, 3, 9}), c.position);
    // The way back cannot restore z. For player 1, (2, 3, 9) goes to (2, -3, -3) and returns as
    // (2, 3, 3), so only x and y are compared.
    const Vector3 back = EntityUtils::FromClientPosition(EntityUtils::ToClientPosition({2, 3, 9}));
    EXPECT_EQ(back.x, 2);
    EXPECT_EQ(back.y, 3) << "its own inverse in x and y";
    EXPECT_EQ(EntityUtils::ToClientDirection({2, 3, 9}), c.direction);
    EXPECT_EQ(EntityUtils::FlipSide({2, 3, 9}), (Vector3{2, -3, 9})) << "whatever the local player";
    EXPECT_EQ(EntityUtils::IsOnLocalPlayerSide({0, -1, 0}), c.belowOnSide);
    EXPECT_EQ(EntityUtils::IsOnLocalPlayerSide({0, 0, 0}), c.zeroOnSide);
    EXPECT_EQ(EntityUtils::IsOnLocalPlayerSide({0, 1, 0}), c.aboveOnSide);
  }
  // The index is static; -1 leaves no local player behind for later tests.
  Entities::LocalPlayer = -1;
}

TEST(PlayerRefExtensionsTest, TheOpponentOfPlayerZeroIsPlayerOneAndOfAnyOtherIndexPlayerZero) {
  EXPECT_EQ(client::PlayerRefExtensions::Opponent(0), Player1);
  EXPECT_EQ(client::PlayerRefExtensions::Opponent(1), Player0);
  // An index that is no player still gets an answer, so a result of player 0 does not prove that
  // the index was valid.
  EXPECT_EQ(client::PlayerRefExtensions::Opponent(-1), Player0);
  EXPECT_EQ(client::PlayerRefExtensions::Opponent(2), Player0);
}

// The sample board's path runs down x = -0.5 from its first node at y = 3.5; its grid is player 0's
// half, which both halves fold onto, so the path tiles lie at x = -0.5 for |y| < 4.
class PathClientManagerTest : public SimulationAccessTest {
 protected:
  PathClientManagerTest() {
    StartRunner();
    Ticks(1);
  }
  // Every later step leaves the path manager's first path as `change` makes it.
  void ChangeEachFrame(std::function<void(sim::Frame& frame, sim::PathManager& paths)> change) {
    // The hook runs in later steps, after this call has returned, so it holds its own copy of
    // `change`. The tick runs it once, and the altered frame is ready when the helper returns.
    runner_->GetGame()->SetStepHook([change](sim::Frame& frame, bool) { change(frame, frame.Entities().GetSingleton<sim::PathManager>()); });
    Ticks(1);
  }
};

TEST_F(PathClientManagerTest, APointIsValidOnAPathTileOnTheSidesTheFlagsAllow) {
  constexpr auto Local = TargetPlayerSide::LocalPlayer;
  constexpr auto Enemy = TargetPlayerSide::Enemy;
  constexpr auto Both = Local | Enemy;
  constexpr auto Neither = static_cast<TargetPlayerSide>(0);
  // The path starts at y = 3.5. The local flag accepts y below 3.5 and the enemy flag y above
  // -3.5, so 3.7 fails for local but passes for enemy, and with both flags one match is enough.
  // The point must also lie on a path tile, which 3.7 still does because the tiles reach to 4.
  struct Case {
    const char* why;
    TargetPlayerSide sides;
    Vector3 position;
    bool valid;
  } cases[] = {
      {"local half, on the path", Local, {-0.5f, -2.5f, 0}, true},
      {"above the start", Local, {-0.5f, 3.7f, 0}, false},
      {"enemy: above minus the start", Enemy, {-0.5f, 3.7f, 0}, true},
      {"enemy: below minus the start", Enemy, {-0.5f, -3.7f, 0}, false},
      {"both: below the start", Both, {-0.5f, -3.7f, 0}, true},
      {"both: above minus the start", Both, {-0.5f, 3.7f, 0}, true},
      {"off every path tile", Both, {1.5f, -2.5f, 0}, false},
      {"off the path, other half", Both, {1.5f, 2.5f, 0}, false},
      {"off the grid", Both, {-0.5f, 9, 0}, false},
      {"no side", Neither, {-0.5f, -2.5f, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathClientManager::IsValidPosition(c.sides, c.position), c.valid) << c.why;
}

TEST_F(PathClientManagerTest, NoPathsOrAFirstPathWithoutNodesIsNoValidPosition) {
  const Vector3 onPath{-0.5f, -2.5f, 0};
  // Shows that the point is valid before anything changes, so the later refusals come from the
  // emptied lists.
  ASSERT_TRUE(PathClientManager::IsValidPosition(TargetPlayerSide::LocalPlayer, onPath));
  ChangeEachFrame([](sim::Frame& frame, sim::PathManager& paths) {
    const lockstep::EntityHandle first = frame.Heap().ResolveList(paths.Paths)[0];
    // The path entity stays in the list and only its nodes go, so there is a first path but no
    // start node to measure against.
    frame.Entities().Get<sim::PathInstance>(first).PathNodes = frame.Heap().AllocateList<lockstep::EntityHandle>(0);
  });
  EXPECT_FALSE(PathClientManager::IsValidPosition(TargetPlayerSide::LocalPlayer, onPath)) << "a first path without nodes";
  // Here there is no element 0 at all, so the path list has to be tested for emptiness before its
  // first entry is read.
  ChangeEachFrame([](sim::Frame& frame, sim::PathManager& paths) { paths.Paths = frame.Heap().AllocateList<lockstep::EntityHandle>(0); });
  EXPECT_FALSE(PathClientManager::IsValidPosition(TargetPlayerSide::LocalPlayer, onPath)) << "an empty path list";
}

}  // namespace
