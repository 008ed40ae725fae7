#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/client/match/BoardScreenFixture.h"

namespace {

using boardtest::BarrackScript;
using boardtest::BoardScreenTest;
using boardtest::BotMatchBoardTest;
using boardtest::BotMatchHudTest;
using client::Entities;
namespace fs = std::filesystem;

TEST_F(BotMatchBoardTest, PlayerZeroSeesTheBoardAsAuthoredWithItsViewsOverIt) {
  RunScript(R"([
    {"step": "frames", "frames": 120},
    {"step": "screenshot", "file": "board-player0-start"},
    {"step": "frames", "frames": 1200},
    {"step": "screenshot", "file": "board-player0-playing"}
  ])");
  // A drag from one of this side's soldiers along the path, held, shows the drag line; the release
  // shows the markers and sends the drag, which the match verifies; a tap on a soldier selects it.
  const auto own = OwnDraggables();
  ASSERT_FALSE(own.empty()) << "the barrack's soldiers and the hero can be dragged";
  const engine::Vector2 at = own[0].second;
  const auto point = [](engine::Vector2 p) { return R"("x": )" + std::to_string(p.x) + R"(, "y": )" + std::to_string(p.y); };
  RunScript(R"([{"step": "dragAt", )" + point(at) + R"(, "dx": 0, "dy": -180, "frames": 12, "hold": true},
    {"step": "screenshot", "file": "board-player0-dragging"}
  ])");
  std::vector<client::LineDrawerScript*> lines;
  engine.FindObjectsOfType(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GT(std::count_if(lines[0]->Segments().begin(), lines[0]->Segments().end(),
                          [](const engine::SceneObject* dot) { return dot->ActiveInHierarchy(); }),
            2)
      << "the drag line's dots are out";
  RunScript(R"([
    {"step": "release"},
    {"step": "frames", "frames": 6},
    {"step": "screenshot", "file": "board-player0-dragged"},
    {"step": "frames", "frames": 60}
  ])");
  const auto now = OwnDraggables();
  ASSERT_FALSE(now.empty());
  const engine::Vector2 other = now.back().second;
  RunScript(R"([{"step": "tapAt", )" + point(other) + R"(},
    {"step": "frames", "frames": 10},
    {"step": "screenshot", "file": "board-player0-tapped"}
  ])");
  const auto& sent = game_->Sent();
  const auto drag = std::find_if(sent.begin(), sent.end(), [](const matchtest::SampleGame::SentCommand& c) {
    return dynamic_cast<const sim::DragDraggableCommand*>(c.Command.get()) != nullptr;
  });
  ASSERT_NE(drag, sent.end()) << "no drag reached the match";
  EXPECT_EQ(drag->Player, 0);
  const auto& dragged = static_cast<const sim::DragDraggableCommand&>(*drag->Command).Entity;
  EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const auto& o) { return o.first == dragged; }) ||
              client::VeyBehaviour::Frame()->Entities().Has<sim::Squad>(dragged))
      << "the drag names the soldier touched or its squad";
  EXPECT_EQ(Entities::LocalPlayer, 0);
  EXPECT_GT(entities_->LiveViews().size(), 3u);
  // The bot builds on its own side too.
  ExpectATowerBelow(Shown("tower").size());
  ExpectEverySeenClipDrawn();
}

// The quick menu as player 0 meets it in the bot match: a tap on its free holder opens the menu, a
// tap on a tower offer selects it and a second confirms the purchase; then the tower's menu
// upgrades it and sells it. Each confirmation reaches the match as its command for player 0, for
// the holder or tower tapped, and the match carries it out.
TEST_F(BotMatchBoardTest, TheQuickMenuBuildsUpgradesAndSellsATowerOnAFreeHolder) {
  RunScript(R"([{"step": "frames", "frames": 800}])");
  const auto point = [](engine::Vector2 p) { return R"("x": )" + std::to_string(p.x) + R"(, "y": )" + std::to_string(p.y); };
  // The centre of the shown offer button of that type (the first one for towers).
  const auto offer = [this](client::QuickMenuActionType type) {
    std::vector<client::QuickMenuAction*> actions;
    engine.FindObjectsOfType(actions);
    for (const client::QuickMenuAction* action : actions) {
      if (action->actionType != type || action->ActionData() == nullptr) continue;
      const engine::Rect r = action->Owner()->WorldRect();
      return engine::Vector2{r.x + r.width / 2, r.y + r.height / 2};
    }
    ADD_FAILURE() << "no shown offer of type " << static_cast<int>(type);
    return engine::Vector2{};
  };
  // The entities named by player 0's commands of that kind sent from here on.
  const std::size_t from = game_->Sent().size();
  const auto sent = [this, from]<typename Command>(Command*) {
    std::vector<lockstep::EntityHandle> named;
    for (std::size_t i = from; i < game_->Sent().size(); ++i) {
      const auto* command = dynamic_cast<const Command*>(game_->Sent()[i].Command.get());
      if (command == nullptr || game_->Sent()[i].Player != 0) continue;
      if constexpr (std::is_same_v<Command, sim::BuyTowerCommand>) {
        named.push_back(command->Holder);
      } else {
        named.push_back(command->Tower);
      }
    }
    return named;
  };
  const auto towerOn = [](lockstep::EntityHandle holder) {
    const sim::Frame& frame = *client::VeyBehaviour::Frame();
    const auto* on = frame.Entities().TryGet<sim::TowerHolder>(holder);
    return on != nullptr && on->Tower.IsValid() && frame.Entities().Exists(on->Tower) ? on->Tower : lockstep::EntityHandle::None;
  };
  client::QuickMenuSystem* menus = client::QuickMenuSystem::Instance();
  ASSERT_NE(menus, nullptr);

  const engine::Vector2 holderAt = ScreenOf({-2, -1.5f, 0});
  RunScript(R"([{"step": "tapAt", )" + point(holderAt) + R"(}, {"step": "frames", "frames": 20},
    {"step": "screenshot", "file": "quickmenu-player0-holder"}])");
  ASSERT_TRUE(menus->IsQuickMenuVisible()) << "a tap on the free holder opens its menu";
  const lockstep::EntityHandle holder = menus->CurrentEntity();
  ASSERT_TRUE(client::VeyBehaviour::Frame()->Entities().Has<sim::TowerHolder>(holder));
  ASSERT_FALSE(towerOn(holder).IsValid());

  // The first tap on a tower offer only selects it; it does not reach the board behind the button.
  const engine::Vector2 tower = offer(client::QuickMenuActionType::Tower);
  RunScript(R"([{"step": "tapAt", )" + point(tower) + R"(}, {"step": "frames", "frames": 5},
    {"step": "screenshot", "file": "quickmenu-player0-offer-selected"}])");
  EXPECT_TRUE(menus->IsQuickMenuVisible());
  EXPECT_EQ(menus->CurrentEntity(), holder);
  EXPECT_TRUE(sent(static_cast<sim::BuyTowerCommand*>(nullptr)).empty()) << "a selecting tap sends nothing";
  RunScript(R"([{"step": "tapAt", )" + point(tower) + R"(}, {"step": "frames", "frames": 30}])");
  EXPECT_EQ(sent(static_cast<sim::BuyTowerCommand*>(nullptr)), std::vector<lockstep::EntityHandle>{holder});
  EXPECT_FALSE(menus->IsQuickMenuVisible()) << "a confirmed purchase closes the menu";

  // Built (the build takes a while), the tower's own menu upgrades it, then sells it.
  RunScript(R"([{"step": "frames", "frames": 240}, {"step": "tapAt", )" + point(holderAt) + R"(}, {"step": "frames", "frames": 20},
    {"step": "screenshot", "file": "quickmenu-player0-tower"}])");
  const lockstep::EntityHandle built = towerOn(holder);
  ASSERT_TRUE(built.IsValid()) << "the purchase built a tower on the holder";
  ASSERT_EQ(menus->CurrentEntity(), built) << "a tap on the tower opens the tower's menu";
  const engine::Vector2 upgrade = offer(client::QuickMenuActionType::Upgrade);
  RunScript(R"([{"step": "tapAt", )" + point(upgrade) + R"(}, {"step": "frames", "frames": 5},
    {"step": "tapAt", )" + point(upgrade) + R"(}, {"step": "frames", "frames": 240},
    {"step": "tapAt", )" + point(holderAt) + R"(}, {"step": "frames", "frames": 20}])");
  EXPECT_EQ(sent(static_cast<sim::UpgradeTowerCommand*>(nullptr)), std::vector<lockstep::EntityHandle>{built});
  const lockstep::EntityHandle upgraded = towerOn(holder);
  ASSERT_TRUE(upgraded.IsValid());
  EXPECT_EQ(client::VeyBehaviour::Frame()->Entities().Get<sim::Unit>(upgraded).UpgradeLevel, 2);
  const engine::Vector2 sell = offer(client::QuickMenuActionType::Sell);
  RunScript(R"([{"step": "tapAt", )" + point(sell) + R"(}, {"step": "frames", "frames": 5},
    {"step": "tapAt", )" + point(sell) + R"(}, {"step": "frames", "frames": 30},
    {"step": "screenshot", "file": "quickmenu-player0-sold"}])");
  EXPECT_EQ(sent(static_cast<sim::SellTowerCommand*>(nullptr)), std::vector<lockstep::EntityHandle>{upgraded});
  EXPECT_FALSE(towerOn(holder).IsValid()) << "the sold tower is gone from its holder";
}

// As player 0 meets the HUD in the bot match: a card dragged from the hand onto a path shows its
// drag card with its range and casts on release; an emote picked on the opened wheel is sent and
// its bubble shows once the match raises it. Each reaches the match as its command for player 0.
TEST_F(BotMatchHudTest, ACardDraggedOntoAPathIsCastAndAnEmoteFromTheWheelIsSent) {
  RunScript(R"([{"step": "frames", "frames": 10}])");
  MakeHud();
  RunUntilTheFirstWave();
  RunScript(R"([{"step": "frames", "frames": 2}])");
  ASSERT_GE(hand_->Cards().size(), 2u);
  const auto point = [](engine::Vector2 p) { return R"("x": )" + std::to_string(p.x) + R"(, "y": )" + std::to_string(p.y); };
  const engine::Vector2 card = Centre(*hand_->Cards()[0]->Owner());
  const engine::Vector2 target = OnOwnPath();
  RunScript(R"([{"step": "dragAt", )" + point(card) + R"(, "dx": )" + std::to_string(target.x - card.x) + R"(, "dy": )" +
            std::to_string(target.y - card.y) + R"(, "frames": 8, "hold": true},
    {"step": "screenshot", "file": "hand-player0-dragging"}])");
  ASSERT_TRUE(hand_->dragCard->Owner()->ActiveSelf());
  const engine::Vector2 held = Centre(*hand_->dragCard->Owner());
  EXPECT_NEAR(held.x, target.x, 2) << "the drag card follows the finger";
  EXPECT_NEAR(held.y, target.y, 2);
  ASSERT_NE(hand_->Cards()[0]->DragView(), nullptr);
  EXPECT_TRUE(hand_->Cards()[0]->DragView()->RangeShown());
  EXPECT_TRUE(SentBy<sim::UseCardCommand>(0).empty()) << "nothing is cast while the card is held";
  RunScript(R"([{"step": "release"}, {"step": "frames", "frames": 4}, {"step": "screenshot", "file": "hand-player0-cast"}])");
  const auto cast = SentBy<sim::UseCardCommand>(0);
  ASSERT_EQ(cast.size(), 1u);
  EXPECT_EQ(cast[0]->CardIndex, 0);

  // The HUD's emote button opens the wheel; its opening animation shows the panel, which the
  // engine does not play.
  wheel_->SetState(client::UIEmotesView::State::Open);
  wheel_->selectionPanel->SetActive(true);
  ASSERT_TRUE(wheel_->IsConfigured());
  const engine::Vector2 emote = Centre(*wheel_->_emotes[0]->Owner());
  RunScript(R"([{"step": "frames", "frames": 1}, {"step": "tapAt", )" + point(emote) + R"(}, {"step": "frames", "frames": 20},
    {"step": "screenshot", "file": "emote-player0-sent"}])");
  const auto emotes = SentBy<sim::UseEmoteCommand>(0);
  ASSERT_EQ(emotes.size(), 1u);
  EXPECT_EQ(emotes[0]->EmoteIndex, 0);
  ASSERT_NE(wheel_->LastOwnEmote(), nullptr) << "the match raised the emote and its bubble shows";
  EXPECT_TRUE(wheel_->LastOwnEmote()->animator->GetBool("Show"));
}

// The views, the camera system, the board input with its selection and feedback systems and the
// drawing only read the match: every verified checksum of the bot match played under them is the
// one the battle runner computes for the same inputs without any of them.
TEST_F(BotMatchBoardTest, AMatchPlayedUnderTheViewsKeepsTheChecksumsOfTheSameMatchWithoutThem) {
  constexpr int Ticks = 1500;
  std::vector<std::uint64_t> checksums;
  runner_->Verified = [&](std::int32_t tick, std::uint64_t checksum) {
    if (static_cast<std::size_t>(tick) == checksums.size() + 1) checksums.push_back(checksum);
  };
  StartScene();
  while (runner_->GameSession() == nullptr || runner_->GameSession()->VerifiedTick() < Ticks) driver_.RunFrames(1);
  ASSERT_GT(entities_->LiveViews().size(), 3u) << "the views were there";
  const battle::LocalRun alone = battle::PlayLocal(setup_, battle::testing::Content(), inputs_, Ticks);
  ASSERT_GE(checksums.size(), static_cast<std::size_t>(Ticks));
  checksums.resize(Ticks);
  ASSERT_GE(alone.Checksums.size(), checksums.size());
  for (std::size_t i = 0; i < checksums.size(); ++i) {
    ASSERT_EQ(checksums[i], alone.Checksums[i]) << "tick " << i + 1;
  }
}

// Two peers of the sample stage over an in-process link; this side plays player 1.
class PeerBoardTest : public BoardScreenTest {
 protected:
  PeerBoardTest() : peer_(Script()) {
    tick_ = [this] { peer_.Step(); };
  }
  // Only player 1 builds: its barrack on holder 16, in the authored upper half.
  static battle::MatchInputs Script() { return BarrackScript(1, 16); }

  matchtest::PeerMatch peer_;
};

TEST_F(PeerBoardTest, PlayerOneSeesTheBoardMirroredWithItsOwnHalfBelow) {
  RunScript(R"([
    {"step": "frames", "frames": 120},
    {"step": "screenshot", "file": "board-player1-start"},
    {"step": "frames", "frames": 1200},
    {"step": "screenshot", "file": "board-player1-playing"}
  ])");
  EXPECT_EQ(Entities::LocalPlayer, 1);
  EXPECT_GT(entities_->LiveViews().size(), 3u);
  // Player 1's only tower stands in the authored upper half: mirrored, it is below.
  ExpectATowerBelow(1);
  ExpectEverySeenClipDrawn();
}

}  // namespace
