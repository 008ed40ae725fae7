#pragma once

// The bot tests' fixture: content documents built as JSON and loaded through the content loader
// (so the readers' defaults apply), a frame over the full system list, and an agent entity whose
// reasoner is ticked directly, one UTManager::Update per simulated tick of 1/60 s.
//
//   BotFixture bot;
//   bot.Add(BotFixture::Curve("c", 0.5));
//   bot.Add(BotFixture::Consideration("A", 1, {"c"}));
//   bot.Add(BotFixture::Root("root", {"A"}));
//   bot.Start();                       // loads, builds the frame, the agent and its blackboard
//   bot.Tick();
//   EXPECT_EQ(bot.Chosen(1), "A");

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/lockstep/Log.h"
#include "simulation/bot/AIFunctions.h"
#include "simulation/bot/Blackboard.h"
#include "simulation/bot/BotContentChecks.h"
#include "simulation/bot/Considerations.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemSetup.h"
#include "simulation/definitions/authoring/ContentLoader.h"

namespace sim::bottest {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using nlohmann::json;

inline FixedPoint Raw(std::int64_t raw) { return FixedPoint::FromRaw(raw); }

class BotFixture {
 public:
  // A response curve with the identity curve over 0..1 (clamp off, so a value above 1 stays).
  static json Curve(const std::string& name, double value) {
    return {{"kind", "AIFunction"},
            {"name", name},
            {"Variant", "ResponseCurve"},
            {"ResponseCurve",
             {{"Input", {{"DefaultValue", value}}},
              {"Curve", {{"Keys", json::array({{{"Time", 0}, {"Value", 0}}, {{"Time", 2}, {"Value", 2}}})}}},
              {"Clamp01", false}}}};
  }
  // A response curve of the blackboard's fixed-point entry `key` (identity, clamped by default).
  static json BlackboardCurve(const std::string& name, const std::string& key) {
    return {{"kind", "AIFunction"},
            {"name", name},
            {"Variant", "ResponseCurve"},
            {"ResponseCurve",
             {{"Input", {{"Source", "Blackboard"}, {"Key", key}}},
              {"Curve", {{"Keys", json::array({{{"Time", 0}, {"Value", 0}}, {{"Time", 1}, {"Value", 1}}})}}}}}};
  }
  static json Consideration(const std::string& name, int depth, const std::vector<std::string>& curves = {},
                            const std::vector<std::string>& next = {}) {
    json packs = json::array();
    for (const auto& curve : curves) packs.push_back({{"ResponseCurveRef", curve}});
    json result = {{"kind", "Consideration"}, {"name", name}, {"Depth", depth}, {"ResponseCurvePacks", packs}};
    if (!next.empty()) result["NextConsiderationsRefs"] = next;
    return result;
  }
  static json Root(const std::string& name, const std::vector<std::string>& considerations) {
    return {{"kind", "UTRoot"}, {"name", name}, {"ConsiderationsRefs", considerations}};
  }
  // An action that leaves a trace: it writes an undeclared key, which logs the key's name.
  static json Recorder(const std::string& name) {
    return {{"kind", "AIAction"},
            {"name", name},
            {"Variant", "SetBlackboardBool"},
            {"SetBlackboardBool", {{"Key", {{"Key", name}}}, {"Value", true}}}};
  }
  // Enter, update and exit recorders named "<name>.enter" and so on, with the actions' assets.
  void Record(json& consideration) {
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

  void Add(json asset) { assets_.push_back(std::move(asset)); }

  // The match configuration of the frame; set before Start.
  RuntimeConfig Config{};

  // The agent's blackboard layout: fixed-point keys unless given another type.
  void Layout(const std::vector<std::pair<std::string, std::string>>& keys) {
    json entries = json::array();
    for (const auto& [key, type] : keys) entries.push_back({{"Type", type}, {"Key", {{"Key", key}}}});
    Add({{"kind", "AIBlackboard"}, {"name", "layout"}, {"Entries", entries}});
    hasLayout_ = true;
  }

  [[nodiscard]] sim::authoring::ContentLoadResult LoadOnly() const {
    return sim::authoring::LoadContentDocuments({{"bot.json", json{{"assets", assets_}}.dump()}});
  }

  // Loads the content (which must pass the loader and the bot's checks) and builds the frame; the
  // agent gets a UTAgent initialised from `root` (when given) and the layout's blackboard.
  void Start(const std::string& root = "root") {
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
      frame_->Entities().Get<AIBlackboardComponent>(agent_).Initialize(*frame_, *Get<AIBlackboard>("layout"));
    }
    if (!root.empty() && Find(root) != nullptr) {
      frame_->Entities().Set(agent_, UTAgent{});
      UTManager::Init(*frame_, Reasoner(), AssetRefUTRoot{Id(root)}, agent_);
    }
  }

  [[nodiscard]] Frame& F() { return *frame_; }
  [[nodiscard]] EntityHandle Agent() const { return agent_; }
  [[nodiscard]] UtilityReasoner& Reasoner() { return frame_->Entities().Get<UTAgent>(agent_).UtilityReasoner; }
  [[nodiscard]] AIBlackboardComponent& Blackboard() { return frame_->Entities().Get<AIBlackboardComponent>(agent_); }

  [[nodiscard]] const lockstep::Asset* Find(const std::string& name) const {
    return database_->Find(sim::authoring::AssetIdOfName(name));
  }
  template <typename T>
  [[nodiscard]] const T* Get(const std::string& name) const {
    return database_->Get<T>(sim::authoring::AssetIdOfName(name));
  }
  [[nodiscard]] static lockstep::AssetId Id(const std::string& name) { return sim::authoring::AssetIdOfName(name); }

  // One simulated tick of the agent; returns the names the recorders logged, in order.
  std::vector<std::string> Tick() {
    lockstep::LogCapture capture;
    UTManager::Update(*frame_, nullptr, agent_);
    lastLog_ = capture.Lines();
    return Recorded(capture);
  }
  // Every line the last Tick logged.
  [[nodiscard]] const std::vector<lockstep::LogLine>& LastLog() const { return lastLog_; }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }

  // The consideration last chosen at the depth, "" for none.
  [[nodiscard]] std::string Chosen(int depth) {
    const auto id = frame_->Heap().ResolveList(Reasoner().PreviousExecution).Get(depth - 1).Id;
    if (id.Value == 0) return "";
    return database_->Find(id)->Path;
  }

  void SetFP(const std::string& key, double value) {
    ASSERT_TRUE(Blackboard().Set(*frame_, key, FixedPoint::FromRaw(static_cast<std::int64_t>(value * 65536))));
  }

  static std::vector<std::string> Recorded(const lockstep::LogCapture& capture) {
    static const std::string prefix = std::string(BotLogPrefix) + "Blackboard entry with name ";
    std::vector<std::string> names;
    for (const auto& line : capture.Lines()) {
      if (line.Text.rfind(prefix, 0) != 0) continue;
      std::string rest = line.Text.substr(prefix.size());
      names.push_back(rest.substr(0, rest.find(" was not found")));
    }
    return names;
  }

 private:
  std::vector<json> assets_;
  bool hasLayout_ = false;
  std::unique_ptr<lockstep::AssetDatabase> database_;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
  EntityHandle agent_{};
  std::vector<lockstep::LogLine> lastLog_;
};

}  // namespace sim::bottest
