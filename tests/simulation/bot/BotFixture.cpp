/*
 * Builds AI content as JSON documents, loads it through the content loader and runs one agent's
 * utility reasoner on it. The builders return JSON that Add collects; Start loads and checks it,
 * creates the database, context and frame in that order, since each is built from the one before,
 * and then initialises the agent. Tick updates the reasoner under a log capture and turns the
 * logged lines into recorder names. Tick, Chosen and SetFP use the frame, so Start must have
 * succeeded before them.
 */
#include "simulation/match/SystemSetup.h"
#include "tests/simulation/bot/BotFixture.h"

#include <utility>

namespace sim::bottest {

json BotFixture::Curve(const std::string& name, double value) {
  return {{"kind", "AIFunction"},
          {"name", name},
          {"Variant", "ResponseCurve"},
          {"ResponseCurve",
           {{"Input", {{"DefaultValue", value}}},
            {"Curve", {{"Keys", json::array({{{"Time", 0}, {"Value", 0}}, {{"Time", 2}, {"Value", 2}}})}}},
            {"Clamp01", false}}}};
}

json BotFixture::BlackboardCurve(const std::string& name, const std::string& key) {
  return {{"kind", "AIFunction"},
          {"name", name},
          {"Variant", "ResponseCurve"},
          {"ResponseCurve",
           {{"Input", {{"Source", "Blackboard"}, {"Key", key}}},
            {"Curve", {{"Keys", json::array({{{"Time", 0}, {"Value", 0}}, {{"Time", 1}, {"Value", 1}}})}}}}}};
}

json BotFixture::Consideration(const std::string& name, int depth, const std::vector<std::string>& curves,
                               const std::vector<std::string>& next) {
  json packs = json::array();
  for (const auto& curve : curves) packs.push_back({{"ResponseCurveRef", curve}});
  json result = {{"kind", "Consideration"}, {"name", name}, {"Depth", depth}, {"ResponseCurvePacks", packs}};
  // An empty list is left out, so the loader sees no such field rather than an empty one.
  if (!next.empty()) result["NextConsiderationsRefs"] = next;
  return result;
}

json BotFixture::Root(const std::string& name, const std::vector<std::string>& considerations) {
  return {{"kind", "UTRoot"}, {"name", name}, {"ConsiderationsRefs", considerations}};
}

json BotFixture::Recorder(const std::string& name) {
  return {{"kind", "AIAction"},
          {"name", name},
          {"Variant", "SetBlackboardBool"},
          {"SetBlackboardBool", {{"Key", {{"Key", name}}}, {"Value", true}}}};
}

// Replaces the three action lists in the caller's JSON. Call it before handing the consideration
// to Add, which keeps its own copy.
void BotFixture::Record(json& consideration) {
  const std::string name = consideration["name"];
  for (const char* when : {"enter", "update", "exit"}) {
    const std::string action = name + "." + when;
    Add(Recorder(action));
    const std::string field = std::string(when) == "enter" ? "OnEnterActionsRefs"
                              : std::string(when) == "exit" ? "OnExitActionsRefs"
                                                            : "OnUpdateActionsRefs";
    consideration[field] = json::array({action});
  }
}

void BotFixture::Layout(const std::vector<std::pair<std::string, std::string>>& keys) {
  json entries = json::array();
  for (const auto& [key, type] : keys) entries.push_back({{"Type", type}, {"Key", {{"Key", key}}}});
  Add({{"kind", "AIBlackboard"}, {"name", "layout"}, {"Entries", entries}});
  hasLayout_ = true;
}

sim::authoring::ContentLoadResult BotFixture::LoadOnly() const {
  return sim::authoring::LoadContentDocuments({{"bot.json", json{{"assets", assets_}}.dump()}});
}

void BotFixture::Start(const std::string& root) {
  // The blackboard set-up below looks up an asset named "layout", so one without entries is added
  // when the test declared none.
  if (!hasLayout_) Layout({});
  auto loaded = LoadOnly();
  ASSERT_TRUE(loaded.Ok()) << loaded.Errors.front();
  const auto problems = CheckBotContent(loaded.Assets);
  ASSERT_TRUE(problems.empty()) << problems.front();
  database_ = std::make_unique<lockstep::AssetDatabase>(std::move(loaded.Assets));
  context_ = std::make_unique<SimulationContext>(Config, SystemSetup::CreateSystems(), 60, database_.get());
  frame_ = std::make_unique<Frame>(*context_);
  agent_ = frame_->Entities().Create();
  if (hasLayout_) {
    AIBlackboardComponent blackboard{};
    frame_->Entities().Set(agent_, blackboard);
    // Initialize works on the stored component, fetched again after Set, not on the local value.
    frame_->Entities().Get<AIBlackboardComponent>(agent_).Initialize(*frame_, *Get<AIBlackboard>("layout"));
  }
  // An empty or unknown root leaves the agent without a UTAgent, so Reasoner, Tick and Chosen have
  // nothing to work on.
  if (!root.empty() && Find(root) != nullptr) {
    frame_->Entities().Set(agent_, UTAgent{});
    UTManager::Init(*frame_, Reasoner(), AssetRefUTRoot{Id(root)}, agent_);
  }
}

std::vector<std::string> BotFixture::Tick() {
  lockstep::LogCapture capture;
  UTManager::Update(*frame_, nullptr, agent_);
  lastLog_ = capture.Lines();
  return Recorded(capture);
}

std::string BotFixture::Chosen(int depth) {
  // Depth counts from 1 and the list from 0; an id of 0 marks a depth with no choice.
  const auto id = frame_->Heap().ResolveList(Reasoner().PreviousExecution).Get(depth - 1).Id;
  if (id.Value == 0) return "";
  return database_->Find(id)->Path;
}

void BotFixture::SetFP(const std::string& key, double value) {
  // One is 65536 raw units and the cast drops the rest: 0.5 becomes 32768, 0.1 becomes 6553.
  ASSERT_TRUE(Blackboard().Set(*frame_, key, FixedPoint::FromRaw(static_cast<std::int64_t>(value * 65536))));
}

std::vector<std::string> BotFixture::Recorded(const lockstep::LogCapture& capture) {
  static const std::string prefix = std::string(BotLogPrefix) + "Blackboard entry with name ";
  std::vector<std::string> names;
  for (const auto& line : capture.Lines()) {
    // Only lines that begin with the prefix count. What follows, up to " was not found", is the
    // key, for example "A.enter".
    if (line.Text.rfind(prefix, 0) != 0) continue;
    std::string rest = line.Text.substr(prefix.size());
    names.push_back(rest.substr(0, rest.find(" was not found")));
  }
  return names;
}

}  // namespace sim::bottest
