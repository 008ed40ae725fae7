/*
 * Initialize activates the installed games service before Login uses it, and both reach it through
 * the one static pointer behind Platform.
 */
#include "client/app/SocialManager.h"

#include "platform/engine/Logger.h"
#include "platform/gamesservice/GamesService.h"

namespace client {

gamesservice::GamesService*& SocialManager::Platform() {
  static gamesservice::GamesService* platform = nullptr;
  return platform;
}

void SocialManager::Initialize(IServiceProvider&) {
  GamesServiceSetup::Init();
  Login();
}

void SocialManager::Login() {
  // An already signed-in player causes no request and no EventAuthenticate.
  if (IsAuthenticated()) return;
  engine::Logger::Log("SERVICES_MANAGER : Authenticating...");
  auto answer = [this](bool success) {
    engine::Logger::Log(std::string("SERVICES_MANAGER : Authenticate result = ") + (success ? "OK" : "Error"));
    EventAuthenticate.Emit(success);
  };
  // With no service installed the failure is emitted before Login returns, so a listener must be
  // connected beforehand to hear it.
  if (auto* platform = Platform()) platform->Authenticate(answer);
  else answer(false);
}

bool SocialManager::IsAuthenticated() const {
  const auto* platform = Platform();
  return platform != nullptr && platform->IsAuthenticated();
}

void GamesServiceSetup::Init() {
  if (auto* platform = SocialManager::Platform()) platform->Activate(false);
}

}  // namespace client
