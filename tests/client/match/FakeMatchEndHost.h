/*
 * Answers the end screens' questions from public fields that a test fills in, and records their
 * two requests: a count of HUD hides and a list of spotlights in call order. The image pointers
 * are borrowed, stay null until a test sets them, and are never freed here.
 */
#pragma once

#include <string>
#include <vector>

#include "client/match/MatchEndHost.h"

namespace matchtest {

// The HUD controller as the end screens see it: set what it hands over, read what was asked.
struct FakeMatchEndHost : client::IMatchEndHost {
  struct Spotlight {
    engine::Vector3 position;
    float innerRadius = 0;
    float outerRadius = 0;
  };
  client::MatchEndMedals medals;
  std::string opponentName = "Bot";
  // Returned by UseRenderTextureOptimization, despite the different name.
  bool frozen = false;
  engine::Image* hero = nullptr;
  std::string heroAliveSprite = "Knight";
  engine::Image* opponent = nullptr;
  int hides = 0;
  std::vector<Spotlight> spotlights;

  client::MatchEndMedals Medals() const override { return medals; }
  std::string OpponentName() const override { return opponentName; }
  bool UseRenderTextureOptimization() const override { return frozen; }
  void HideHud() override { ++hides; }
  engine::Image* HeroPortrait() const override { return hero; }
  std::string HeroPortraitAliveSprite() const override { return heroAliveSprite; }
  engine::Image* OpponentPortrait() const override { return opponent; }
  void ShowSpotlight(engine::Vector3 position, float innerRadius, float outerRadius) override {
    spotlights.push_back({position, innerRadius, outerRadius});
  }
};

}  // namespace matchtest
