/*
 * Gives the bot set-up random integers and the current arena, asking the engine and the session
 * services afresh on each call; nothing is cached here.
 */
#include "client/session/BotSetupSupport.h"

#include "client/backend/ShellHooks.h"
#include "client/session/SessionServices.h"
#include "client/session/StagesManager.h"
#include "platform/engine/Engine.h"

namespace client::bot_setup {

std::int32_t Range(std::int32_t low, std::int32_t high) { return engine::Engine::Get().GetRandom().Range(low, high); }

const Arena* CurrentArena() {
  // The service lookup can give null, which is passed on as no arena.
  const auto* stages = SessionService<StagesManager>();
  return stages != nullptr ? stages->GetCurrentArena() : nullptr;
}

}  // namespace client::bot_setup
