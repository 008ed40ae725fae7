/*
 * Checks how the menu's event hub delivers its signals: order and duplicates, removal, failing
 * handlers, destroyed listeners, and the takeover of a hub made earlier. Tests connect handlers
 * that write a tag to the fixture's log, raise an event and compare the log, so both the set and
 * the order of the calls are checked. Handlers come either from Listen, for a component's method,
 * or as a bare function with no target.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/metagame/MetagameEvents.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::Signal;
using client::metagame::Listen;
using client::metagame::MetagameEvents;

// A scene listener that notes each call under its name.
class Listener : public engine::Component {
 public:
  // Has to be set before any event reaches the listener; MakeListener does so.
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void OnCardEquipped() { log->push_back(tag); }
  void OnCurrency(const std::string& name, std::int32_t amount, engine::SceneObject* /*from*/) {
    log->push_back(tag + " " + name + " " + std::to_string(amount));
  }
};

class HubTests : public enginetest::EngineFixture {
 protected:
  Listener* MakeListener(const std::string& tag) {
    auto* l = engine.CreateObject(tag)->AddComponent<Listener>();
    l->log = &log;
    l->tag = tag;
    return l;
  }
  static Signal<>::Handler Note(std::vector<std::string>& into, std::string tag) {
    // The log is captured by reference and must outlive the connection; the tag is copied, because
    // the parameter ends with this call.
    return {nullptr, {}, [&into, tag] { into.push_back(tag); }};
  }
  std::vector<std::string> log;
};

TEST_F(HubTests, ADoubleSubscriptionRunsTwiceAndOneRemovalTakesOnlyOneOfThemAway) {
  auto* hub = MetagameEvents::Instance();
  Listener* a = MakeListener("a");
  Listener* b = MakeListener("b");
  hub->EventCardEquipped.Connect(Listen(a, &Listener::OnCardEquipped));
  hub->EventCardEquipped.Connect(Listen(b, &Listener::OnCardEquipped));
  hub->EventCardEquipped.Connect(Listen(a, &Listener::OnCardEquipped));
  hub->EventCardEquipped.Emit();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"})) << "subscription order, duplicates included";
  log.clear();
  // The list is a, b, a here. Removing the last a leaves a, b; removing the first would have left
  // b, a. The entry was made with Listen but is found with Bind, so the two must compare equal.
  hub->EventCardEquipped.Disconnect(Signal<>::Bind(a, &Listener::OnCardEquipped));
  hub->EventCardEquipped.Emit();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"})) << "the most recent equal entry goes; a guarded handler keeps Bind's identity";
  hub->EventCardEquipped.Disconnect(Signal<>::Bind(b, &Listener::OnCardEquipped));
  log.clear();
  hub->EventCardEquipped.Emit();
  EXPECT_EQ(log, (std::vector<std::string>{"a"})) << "removing one that is no longer there changes nothing";
}

TEST_F(HubTests, AHandlerRemovingItselfMidRaiseLetsTheOthersRunAndIsNotCalledAgain) {
  auto* hub = MetagameEvents::Instance();
  Signal<>::Handler once;
  once = {nullptr, {}, [&] {
            log.push_back("once");
            hub->EventCardInfoOpened.Disconnect(once);
          }};
  // Its own address serves as target, so Disconnect can tell this handler from the two without
  // one. The lambda refers to the variable, which is why once is declared before it is filled.
  once.target = &once;
  hub->EventCardInfoOpened.Connect(Note(log, "first"));
  hub->EventCardInfoOpened.Connect(once);
  hub->EventCardInfoOpened.Connect(Note(log, "last"));
  hub->EventCardInfoOpened.Emit();
  hub->EventCardInfoOpened.Emit();
  // "last" still runs in the first raise, so a removal midway does not skip the next handler.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "once", "last", "first", "last"}));
}

TEST_F(HubTests, AThrowingHandlerEndsTheRaiseAndReachesTheRaiserExceptAtAGuardedRaise) {
  auto* hub = MetagameEvents::Instance();
  hub->EventMainMenuOpened.Connect(Note(log, "before"));
  hub->EventMainMenuOpened.Connect({nullptr, {}, [] { throw std::runtime_error("listener failed"); }});
  hub->EventMainMenuOpened.Connect(Note(log, "after"));

  EXPECT_THROW(hub->EventMainMenuOpened.Emit(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"before"})) << "the handlers after the failing one do not run";

  log.clear();
  // Must exist before the guarded raise in order to catch its log entry.
  enginetest::LogCapture capture;
  EXPECT_NO_THROW(client::metagame::RaiseGuarded(hub->EventMainMenuOpened));
  // The guard surrounds the whole raise and not each handler, so "after" is left out here too.
  EXPECT_EQ(log, (std::vector<std::string>{"before"}));
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 1) << "the guarded raise logs the failure";
}

TEST_F(HubTests, ADestroyedListenerIsSkippedAndArgumentsReachTheLiveOnes) {
  auto* hub = MetagameEvents::Instance();
  Listener* gone = MakeListener("gone");
  Listener* live = MakeListener("live");
  hub->EventOnCurrencyReceived.Connect(Listen(gone, &Listener::OnCurrency));
  hub->EventOnCurrencyReceived.Connect(Listen(live, &Listener::OnCurrency));
  engine.Destroy(gone->Owner());
  // One step lets the destruction take effect; the connection itself is never removed.
  Step();
  hub->EventOnCurrencyReceived.Emit("Gems", 0, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"live Gems 0"}));
}

TEST_F(HubTests, AShellHubMadeBeforeTheMenuIsTakenOverWithItsSubscriptions) {
  int updates = 0;
  // Asking for the shell's hub first creates it before the full one, which then has to take over
  // this subscription.
  client::MetagameEvents::Instance()->UserDataUpdated.Connect({nullptr, {}, [&] { ++updates; }});
  auto* hub = MetagameEvents::Instance();
  EXPECT_EQ(client::MetagameEvents::Instance(), hub) << "raises from below reach the full hub";
  client::MetagameEvents::Instance()->UserDataUpdated.Emit();
  hub->UserDataUpdated.Emit();
  // One raise through each name, and both reach the same handler.
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(MetagameEvents::Instance(), hub);
  std::vector<client::MetagameEvents*> hubs;
  // Searches by the shell hub's type, which the full hub also has, so an old hub left beside it
  // would make the count 2.
  engine.FindObjectsOfType(hubs, true);
  EXPECT_EQ(hubs.size(), 1u);
}

}  // namespace
