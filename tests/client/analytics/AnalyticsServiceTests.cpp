#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsService.h"

namespace {

using client::AnalyticsService;

// A provider that writes "<name>:<operation>" to a shared journal; it can refuse readiness or
// throw from the item flow.
class Probe final : public client::EmptyAnalyticsService {
 public:
  Probe(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
  bool ready = true;
  bool throwOnItemFlow = false;
  bool IsInitialized() override {
    journal_.push_back(name_ + ":IsInitialized");
    return ready;
  }
  void Log(const std::string& msg) override { journal_.push_back(name_ + ":Log:" + msg); }
  void EventItemFlow(const std::string& refId, const std::string&, const std::string&, const std::string&,
                     const std::string&, std::int32_t, const std::string&, const std::string&,
                     const client::AnalyticsBalances&) override {
    journal_.push_back(name_ + ":ItemFlow:" + refId);
    if (throwOnItemFlow) throw std::runtime_error("refused");
  }
  void EventFinishWave(const client::EventFinishWave& event) override {
    journal_.push_back(name_ + ":Wave:" + std::to_string(event.creepsEscaped.size()));
  }

 private:
  std::string name_;
  std::vector<std::string>& journal_;
};

void Flow(AnalyticsService& composite, const std::string& ref) {
  composite.EventItemFlow(ref, "source", "chest", "gold", "Gold", 1, "ctx", "item", {});
}

TEST(AnalyticsService, WithNoProvidersNothingHappensAndItIsReady) {
  AnalyticsService composite;
  EXPECT_TRUE(composite.IsInitialized());
  composite.Log("x");
  Flow(composite, "f");
  composite.EventFinishStage({});
  EXPECT_TRUE(composite.Providers().empty());
}

TEST(AnalyticsService, ReadinessStopsAtTheFirstProviderThatIsNotReady) {
  struct Case {
    const char* label;
    int notReady;  // -1: all ready
    bool expected;
    std::size_t asked;
  };
  const Case cases[] = {{"all ready", -1, true, 5}, {"second not ready", 1, false, 2}, {"last not ready", 4, false, 5},
                        {"first not ready", 0, false, 1}};
  for (const auto& c : cases) {
    std::vector<std::string> journal;
    std::vector<Probe> probes;
    probes.reserve(5);
    for (int i = 0; i < 5; ++i) probes.emplace_back("p" + std::to_string(i), journal);
    if (c.notReady >= 0) probes[static_cast<std::size_t>(c.notReady)].ready = false;
    AnalyticsService composite;
    for (auto& probe : probes) composite.Add(probe);
    EXPECT_EQ(composite.IsInitialized(), c.expected) << c.label;
    EXPECT_EQ(journal.size(), c.asked) << c.label;
    for (std::size_t i = 0; i < journal.size(); ++i) EXPECT_EQ(journal[i], "p" + std::to_string(i) + ":IsInitialized");
  }
}

TEST(AnalyticsService, FansOutInOrderAndAProviderAddedTwiceHearsTwice) {
  std::vector<std::string> journal;
  Probe a("a", journal), b("b", journal);
  AnalyticsService composite;
  composite.Add(a);
  composite.Add(b);
  composite.Add(a);
  composite.Log("hello");
  client::EventFinishWave wave;
  wave.creepsEscaped = {{"goblin", 3}};
  composite.EventFinishWave(wave);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Log:hello", "b:Log:hello", "a:Log:hello", "a:Wave:1", "b:Wave:1",
                                               "a:Wave:1"}));
}

TEST(AnalyticsService, AThrowingProviderEndsThatWalkOnlyAndTheCallerSeesIt) {
  std::vector<std::string> journal;
  Probe a("a", journal), b("b", journal), c("c", journal);
  b.throwOnItemFlow = true;
  AnalyticsService composite;
  composite.Add(a);
  composite.Add(b);
  composite.Add(c);
  EXPECT_THROW(Flow(composite, "one"), std::runtime_error);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:ItemFlow:one", "b:ItemFlow:one"}));
  journal.clear();
  b.throwOnItemFlow = false;
  Flow(composite, "two");
  EXPECT_EQ(journal, (std::vector<std::string>{"a:ItemFlow:two", "b:ItemFlow:two", "c:ItemFlow:two"}));
}

TEST(AnalyticsRecords, WinRateAndGamesPlayedInSinglePrecision) {
  struct Case {
    float wins, defeats, winRate;
    std::int32_t games;
  };
  const Case cases[] = {{0, 0, 0.0f, 0}, {3, 1, 75.0f, 4}, {1, 2, 33.333332f, 3}, {2.5f, 1.0f, 71.42857f, 3}};
  for (const auto& c : cases) {
    client::EventMatchEnd match;
    match.wins = c.wins;
    match.defeats = c.defeats;
    EXPECT_FLOAT_EQ(match.winRate(), c.winRate) << c.wins << "/" << c.defeats;
    EXPECT_EQ(match.winRate(), c.winRate) << "exact single-precision value";
    EXPECT_EQ(match.gamesPlayed(), c.games);
  }
}

}  // namespace
