#pragma once

// The sample content, stage and scripts the match tests of the battle runner play.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "simulation/authoring/ContentLoader.h"
#include "tools/battle/MatchRunner.h"

namespace battle::testing {

inline const lockstep::AssetDatabase& Content() {
  static const auto assets = [] {
    auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
    EXPECT_TRUE(content.Ok()) << content.Errors.front();
    return std::make_unique<lockstep::AssetDatabase>(std::move(content.Assets));
  }();
  return *assets;
}

inline StageSetup Sample() {
  StageSetup setup;
  EXPECT_EQ(ResolveStage(Content(), "sample", 1, setup), "");
  return setup;
}

// The text of a file of tools/battle/scripts/ (scripts and player data).
inline std::string ScriptText(const std::string& name) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR).parent_path() / "tools/battle/scripts" / name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The inputs of a script of tools/battle/scripts/, as `battle play --script` reads it.
inline MatchInputs ScriptInputs(const std::string& name) {
  auto script = ParseScript(ScriptText(name), name, Content());
  EXPECT_TRUE(script.Ok()) << script.Errors.front();
  return MatchInputs(script.Parsed);
}

// sample-towers.json: both players build a barrack early.
inline MatchInputs SampleTowersScript() { return ScriptInputs("sample-towers.json"); }

}  // namespace battle::testing
