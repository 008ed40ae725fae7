#pragma once

#include "client/shell/IService.h"
#include "client/shell/Signal.h"
#include "platform/engine/Object.h"

namespace gamesservice {
class GamesService;
}

namespace client {

// Activates the device's games service and signs the player in.
class SocialManager : public engine::Component, public IService {
 public:
  // The device's games service; main.cpp installs it. None: sign-in fails.
  static gamesservice::GamesService*& Platform();

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override {}
  void Tick() override {}

  void Login();
  void Logout() {}
  [[nodiscard]] bool IsAuthenticated() const;

  // The sign-in result.
  Signal<bool> EventAuthenticate;
};

// The activation alone, without sign-in.
struct GamesServiceSetup {
  static void Init();
};

}  // namespace client
