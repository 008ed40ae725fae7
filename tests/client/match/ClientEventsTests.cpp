/*
 * Registers fakes in the hub's three veto lists, connects a recording listener to its events, and
 * checks the answers, who was asked and how often each subscriber was called. The fakes and the
 * listener stay owned by the test, while the hub holds plain pointers to them, so the lists are
 * emptied between cases. The last test works without the fixture: it builds a hub from a scene
 * document in an engine of its own and expects the shared instance to be that object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/match/ClientEvents.h"
#include "client/match/InMatchComponents.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::ClientEvents;
using lockstep::EntityHandle;

// One registrant of all three veto lists with a fixed answer; counts how often it was asked.
struct Veto : client::ICheckValidUnitDragPosition, client::ICheckBlockedHolder, client::ICheckBlockedTower {
  explicit Veto(bool answer) : answer(answer) {}
  // The three interfaces all end in Ask and ignore their argument, so one counter serves whichever
  // list the veto is put in.
  bool CheckValidUnitDragPosition(engine::Vector2) override { return Ask(); }
  bool IsBlockedHolder(EntityHandle) override { return Ask(); }
  bool BlockTower(EntityHandle) override { return Ask(); }
  bool Ask() {
    ++asked;
    return answer;
  }
  bool answer;
  int asked = 0;
};

class ClientEventsTests : public enginetest::EngineFixture {
 protected:
  // Initialised after the EngineFixture base is constructed, so Instance() is asked with the
  // fixture's engine already in place.
  ClientEvents* hub = ClientEvents::Instance();
};

TEST_F(ClientEventsTests, WithNothingRegisteredEveryDragIsValidAndNothingIsBlocked) {
  EXPECT_TRUE(hub->IsValidDragPosition({3.5f, -2.0f}));
  EXPECT_FALSE(hub->IsBlockedHolder(EntityHandle{4, 1}));
  EXPECT_FALSE(hub->IsBlockedTower(EntityHandle{4, 1}));
}

enum class Query { Drag, Holder, Tower };

struct QueryCase {
  const char* why;
  Query query;
  // In registration order. For Drag, true accepts the position; for Holder and Tower, true blocks,
  // so the deciding answer is false for the first and true for the others.
  std::vector<bool> answers;
  bool expected;
  // How many registrants, from the first, are asked.
  int asked;
};

const QueryCase QueryCases[] = {
    {"a drag rejected by the first is invalid without asking the second", Query::Drag, {false, true}, false, 1},
    {"a drag rejected by a later one is invalid", Query::Drag, {true, false, true}, false, 2},
    {"a drag all accept is valid", Query::Drag, {true, true}, true, 2},
    {"a holder blocked by the first is blocked without asking the rest", Query::Holder, {true, false}, true, 1},
    {"a holder blocked by a later one is blocked", Query::Holder, {false, true, false}, true, 2},
    {"a holder nobody blocks is free", Query::Holder, {false, false}, false, 2},
    {"a tower blocked by the first is blocked without asking the rest", Query::Tower, {true, true}, true, 1},
    {"a tower nobody blocks is free", Query::Tower, {false, false}, false, 2},
};

TEST_F(ClientEventsTests, QueriesStopAtTheFirstDecidingAnswer) {
  for (const QueryCase& c : QueryCases) {
    SCOPED_TRACE(c.why);
    std::vector<std::unique_ptr<Veto>> vetoes;
    // The previous case's vetoes died with their vector while the hub still lists them, so the
    // lists must be emptied before the next query.
    hub->CheckValidUnitDragPosition.clear();
    hub->CheckBlockedHolder.clear();
    hub->CheckBlockedTower.clear();
    for (bool answer : c.answers) {
      // The vector owns the veto and the hub gets its raw pointer, which stays valid when the
      // vector grows because only the unique_ptr moves.
      Veto* veto = vetoes.emplace_back(std::make_unique<Veto>(answer)).get();
      if (c.query == Query::Drag) hub->CheckValidUnitDragPosition.push_back(veto);
      if (c.query == Query::Holder) hub->CheckBlockedHolder.push_back(veto);
      if (c.query == Query::Tower) hub->CheckBlockedTower.push_back(veto);
    }
    bool answer = false;
    if (c.query == Query::Drag) answer = hub->IsValidDragPosition({1.0f, 1.0f});
    if (c.query == Query::Holder) answer = hub->IsBlockedHolder(EntityHandle{2, 1});
    if (c.query == Query::Tower) answer = hub->IsBlockedTower(EntityHandle{2, 1});
    EXPECT_EQ(answer, c.expected);
    for (std::size_t i = 0; i < vetoes.size(); ++i) {
      // For the drag answers {true, false, true} with asked = 2, registrants 0 and 1 must count
      // one question each and registrant 2 none.
      EXPECT_EQ(vetoes[i]->asked, static_cast<int>(i) < c.asked ? 1 : 0) << "registrant " << i;
    }
  }
}

struct Listener {
  std::vector<std::string> calls;
  void OnUnselectAll() { calls.emplace_back("unselect all"); }
  void OnGoldSpent(client::SpentGoldType type, std::int32_t gold) {
    // Records the enum's number and the amount, so AttackPower with -30 becomes "1:-30".
    calls.push_back(std::to_string(static_cast<int>(type)) + ":" + std::to_string(gold));
  }
};

TEST_F(ClientEventsTests, RaisingWithoutSubscribersIsHarmlessAndATwiceConnectedSubscriberHearsTwice) {
  hub->EventUnselectAll.Emit();
  hub->EventGoldSpent.Emit(client::SpentGoldType::Tower, 50);

  Listener listener;
  using GoldSpent = decltype(hub->EventGoldSpent);
  // The same binding twice is kept as two subscriptions, hence two equal entries below.
  hub->EventGoldSpent.Connect(GoldSpent::Bind(&listener, &Listener::OnGoldSpent));
  hub->EventGoldSpent.Connect(GoldSpent::Bind(&listener, &Listener::OnGoldSpent));
  hub->EventUnselectAll.Connect(decltype(hub->EventUnselectAll)::Bind(&listener, &Listener::OnUnselectAll));
  hub->EventGoldSpent.Emit(client::SpentGoldType::AttackPower, -30);
  hub->EventUnselectAll.Emit();
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"1:-30", "1:-30", "unselect all"}));

  // A freshly made binding to the same object and method is enough to find the subscription, and
  // one call removes one of the two: the next Emit takes the list from 3 calls to 4, not 5.
  hub->EventGoldSpent.Disconnect(GoldSpent::Bind(&listener, &Listener::OnGoldSpent));
  hub->EventGoldSpent.Emit(client::SpentGoldType::Tower, 5);
  EXPECT_EQ(listener.calls.back(), "0:5");
  EXPECT_EQ(listener.calls.size(), 4u);
}

TEST(ClientEventsDocumentTests, AHubInAMatchSceneDocumentIsTheInstance) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  // Called twice to show that repeated registration is tolerated; the document below must still
  // build.
  client::RegisterInMatchComponents();
  client::RegisterInMatchComponents();
  engine.Scenes().Register("Hud", [](engine::EngineScene& scene) {
    engine::ComponentRegistry::Global().Build(
        nlohmann::json::parse(R"({"name": "Events", "components": [{"type": "ClientEvents"}]})"), &scene, nullptr);
  });
  // The load is asynchronous and the builder runs as part of it, so a few frames have to pass
  // before the instance is asked for.
  engine.Scenes().LoadSceneAsync("Hud", engine::LoadSceneMode::Single);
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1.0 / 60.0);
    engine.RunFrame();
  }
  ClientEvents* hub = ClientEvents::Instance();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->Name(), "Events");
}

}  // namespace
