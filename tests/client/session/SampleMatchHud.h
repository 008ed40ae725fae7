#pragma once

#include <memory>

#include "client/match/Entities.h"
#include "client/session/GameUI.h"
#include "client/session/GameplayInfo.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GameplayMethods.h"
#include "tests/client/backend/SessionFixture.h"
#include "tests/client/session/SampleMatchFrames.h"
#include "tests/support/FrameSession.h"

namespace session_tests {

// The HUD controller without HUD pieces against the in-process backend, reading the sample
// match's frames through a test session with player 0 as the local player.
class SampleMatchHudTest : public backend_tests::SessionTest, protected SampleMatchFrames {
 protected:
  // The test session over the frames as they stand, and the local player's entity.
  void ReadFrames() {
    frames_ = std::make_unique<battle::testing::FrameSession>(*predicted_, 0);
    frames_->SetVerified(verified_.get());
    client::Entities::LocalPlayer = 0;
    client::Entities::LocalPlayerEntity = sim::rules::FindPlayerEntity(*predicted_, lockstep::PlayerIndex::FromIndex(0));
  }
  // The current match `matchId` on the sample's configuration, against a bot.
  client::GameplayInfo& StartMatchInfo(const char* matchId) {
    auto info = std::make_shared<client::GameplayInfo>();
    info->MatchId = matchId;
    info->StartParams.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(setup_->Config);
    info->StartParams.RuntimeConfig->PlayVersusBot = true;
    client::GameplayInfo::Current() = info;
    return *info;
  }
  // The controller on its own object, initialised in a scene of its own.
  void OpenHud() {
    client::RegisterGameUIComponents();
    ui_ = world->CreateObject("GameUI")->AddComponent<client::GameUI>();
    context_.Session = frames_.get();
    ui_->Initialize(*world->CreateObject("Scene")->AddComponent<FakeScene>());
  }
  void TearDown() override {
    ui_->Deinitialize();
    client::GameplayInfo::Current() = nullptr;
    client::Entities::LocalPlayer = -1;
    client::Entities::LocalPlayerEntity = lockstep::EntityHandle::None;
    frames_.reset();
    SessionTest::TearDown();
  }

  class FakeScene final : public client::Scene {
   protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
  };

  static sim::Gameplay& GameplayOf(sim::Frame& frame) { return *sim::Gameplay::Instance(frame); }
  // One engine frame with the controller's update, the backend's answers settled first.
  void Update() {
    ui_->OnUpdate(context_);
    Settle();
  }

  std::unique_ptr<battle::testing::FrameSession> frames_;
  client::SceneContext context_;
  client::GameUI* ui_ = nullptr;
};

}  // namespace session_tests
