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
#include "simulation/core/SystemMakers.h"
#include "simulation/authoring/ContentLoader.h"

namespace sim::bottest {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using nlohmann::json;

inline FixedPoint Raw(std::int64_t raw) { return FixedPoint::FromRaw(raw); }

class BotFixture {
 public:
  // A response curve with the identity curve over 0..1 (clamp off, so a value above 1 stays).
  static json Curve(const std::string& name, double value);
  // A response curve of the blackboard's fixed-point entry `key` (identity, clamped by default).
  static json BlackboardCurve(const std::string& name, const std::string& key);
  static json Consideration(const std::string& name, int depth, const std::vector<std::string>& curves = {},
                            const std::vector<std::string>& next = {});
  static json Root(const std::string& name, const std::vector<std::string>& considerations);
  // An action that leaves a trace: it writes an undeclared key, which logs the key's name.
  static json Recorder(const std::string& name);
  // Enter, update and exit recorders named "<name>.enter" and so on, with the actions' assets.
  void Record(json& consideration);

  void Add(json asset) { assets_.push_back(std::move(asset)); }

  // The match configuration of the frame; set before Start.
  RuntimeConfig Config{};

  // The agent's blackboard layout: fixed-point keys unless given another type.
  void Layout(const std::vector<std::pair<std::string, std::string>>& keys);

  [[nodiscard]] sim::authoring::ContentLoadResult LoadOnly() const;

  // Loads the content (which must pass the loader and the bot's checks) and builds the frame; the
  // agent gets a UTAgent initialised from `root` (when given) and the layout's blackboard.
  void Start(const std::string& root = "root");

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
  std::vector<std::string> Tick();
  // Every line the last Tick logged.
  [[nodiscard]] const std::vector<lockstep::LogLine>& LastLog() const { return lastLog_; }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }

  // The consideration last chosen at the depth, "" for none.
  [[nodiscard]] std::string Chosen(int depth);

  void SetFP(const std::string& key, double value);

  static std::vector<std::string> Recorded(const lockstep::LogCapture& capture);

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
