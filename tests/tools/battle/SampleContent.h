#pragma once

// The sample content, loaded once for the match tests, and the sample stage on it.

#include <gtest/gtest.h>

#include <memory>

#include "simulation/definitions/authoring/ContentLoader.h"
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

}  // namespace battle::testing
