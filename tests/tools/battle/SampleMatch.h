#pragma once

// The sample towers script the match tests of the battle runner play.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/tools/battle/SampleContent.h"
#include "tools/battle/MatchRunner.h"

namespace battle::testing {

// The inputs of tools/battle/scripts/sample-towers.json, the script `battle play --script` runs.
inline MatchInputs SampleTowersScript() {
  const std::filesystem::path path =
      std::filesystem::path(BATTLE_CONTENT_DIR).parent_path() / "tools/battle/scripts/sample-towers.json";
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  auto script = ParseScript(text.str(), path.string(), Content());
  EXPECT_TRUE(script.Ok()) << script.Errors.front();
  return MatchInputs(script.Parsed);
}

}  // namespace battle::testing
