#include "client/match/InMatchComponents.h"

#include "client/match/ClientEvents.h"
#include "client/match/DragLineFeedback.h"
#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/LineDrawerScript.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/ComponentRegistry.h"

namespace client {

void RegisterInMatchComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  if (registry.Find("ClientEvents") != nullptr) return;
  registry.Register<ClientEvents>("ClientEvents");
  registry.Register<Entities>("Entities");
  registry.Register<Entity>("Entity")
      .Field("DestroyDelay", &Entity::DestroyDelay)
      .Field("DestroyMoveDelay", &Entity::DestroyMoveDelay)
      .Field("DestroyMoveOffset", &Entity::DestroyMoveOffset)
      .Field("MapSlot", &Entity::MapSlot);
  registry.Register<HudBoundsManager>("HudBoundsManager");
  registry.Register<HudElementBounds>("HudElementBounds")
      .Field("bounds", &HudElementBounds::bounds)
      .Field("ignoreAdjustPosition", &HudElementBounds::ignoreAdjustPosition);
  registry.Register<LineDrawerScript>("LineDrawerScript")
      .Field("dotTemplate", &LineDrawerScript::dotTemplate)
      .Field("segmentLength", &LineDrawerScript::segmentLength)
      .Field("maxSegmentCount", &LineDrawerScript::maxSegmentCount);
  registry.Register<DragLineFeedback>("DragLineFeedback").Field("lineDrawer", &DragLineFeedback::lineDrawer);
  // The board is shown from player 0's side until a match sets the local player.
  MatchLocalPlayer::InstallLocalPlayer([] { return Entities::LocalPlayer < 0 ? 0 : Entities::LocalPlayer; });
}

}  // namespace client
