/*
 * Shows a preview of a tower at the holder for which it is offered, and removes it when the
 * selection ends or a tower is built. ClientEvents signals drive it: a selected menu action is
 * read into an offer, a Tower offer replaces the current preview, and the other signals hide it.
 * currentTowerPreview_ and currentEntity_ describe the one preview on show and are cleared
 * together. Animation loading comes last and may fail without removing the preview.
 */
#include "client/match/TowerPreviewSystem.h"

#include <exception>
#include <optional>

#include "client/match/Animators.h"
#include "client/match/ClientEvents.h"
#include "client/match/EntityUtils.h"
#include "client/match/RangeFeedback.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/GeneratedAssets.h"

namespace client {

using lockstep::EntityHandle;

void TowerPreviewSystem::Awake() {
  if (!previewTemplate) engine::Logger::LogError("[TowerPreviewSystem] Tower prefab not assigned!");
}

void TowerPreviewSystem::OnEnable() {
  ClientEvents* events = ClientEvents::Instance();
  events->EventQuickMenuActionSelect.Connect(Signal<QuickMenu*, QuickMenuAction*>::Bind(this, &TowerPreviewSystem::OnQuickMenuActionSelect));
  events->EventUnselectAll.Connect(Signal<>::Bind(this, &TowerPreviewSystem::HideTowerPreview));
  events->EventTowerBuilt.Connect(Signal<>::Bind(this, &TowerPreviewSystem::HideTowerPreview));
  events->EventUnselect.Connect(Signal<EntityHandle>::Bind(this, &TowerPreviewSystem::OnUnselectEvent));
  // Remembered so that OnDisable disconnects from the very object connected here, without asking
  // for the instance again.
  events_ = events;
}

void TowerPreviewSystem::OnDisable() {
  if (ClientEvents* events = events_.Get()) {
    // Each disconnect binds the same object and method as its connect in OnEnable, so the two
    // lists must be changed together. Nothing is disconnected when the events object is already
    // gone.
    events->EventQuickMenuActionSelect.Disconnect(
        Signal<QuickMenu*, QuickMenuAction*>::Bind(this, &TowerPreviewSystem::OnQuickMenuActionSelect));
    events->EventUnselectAll.Disconnect(Signal<>::Bind(this, &TowerPreviewSystem::HideTowerPreview));
    events->EventTowerBuilt.Disconnect(Signal<>::Bind(this, &TowerPreviewSystem::HideTowerPreview));
    events->EventUnselect.Disconnect(Signal<EntityHandle>::Bind(this, &TowerPreviewSystem::OnUnselectEvent));
  }
  events_ = nullptr;
}

// The reader may be unset, and it may return no offer for the action; in both cases the current
// preview stays.
void TowerPreviewSystem::OnQuickMenuActionSelect(QuickMenu* menu, QuickMenuAction* button) {
  const QuickMenuOfferReader& reader = ReadQuickMenuOffer();
  if (!reader) return;
  if (const std::optional<QuickMenuOffer> offer = reader(menu, button)) OnQuickMenuOffer(*offer);
}

void TowerPreviewSystem::OnQuickMenuOffer(const QuickMenuOffer& offer) {
  if (offer.Type != QuickMenuOffer::Kind::Tower) return;
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  const auto* transform = frame->Entities().TryGet<sim::VeyTransform>(offer.Entity);
  if (transform == nullptr) return;
  // Done only after the checks above, so an offer of another kind, or for an entity without a
  // transform, leaves the current preview standing. From here on the old one goes, even if the new
  // one cannot be made.
  HideTowerPreview();
  // The simulation's coordinates are converted to float and then to client space. Only x and y are
  // taken from the result; z is set to 0.
  const engine::Vector3 client = EntityUtils::ToClientPosition({transform->Position.X.ToFloat(), transform->Position.Y.ToFloat(), 0});
  ShowTowerPreview(offer.Entity, {client.x, client.y, 0}, offer.TowerAssetId);
}

// Can be called at any time, including with no preview or after the object was destroyed
// elsewhere. Both fields are reset in each case.
void TowerPreviewSystem::HideTowerPreview() {
  if (engine::SceneObject* preview = currentTowerPreview_.Get()) engine::Engine::Get().Destroy(preview);
  currentTowerPreview_ = nullptr;
  currentEntity_ = EntityHandle::None;
}

void TowerPreviewSystem::OnUnselectEvent(EntityHandle entity) {
  // The entity check matters when the selection moves: if the preview already stands on holder B,
  // a late unselect of holder A must not remove it.
  if (currentTowerPreview_ && entity == currentEntity_) HideTowerPreview();
}

void TowerPreviewSystem::ShowTowerPreview(EntityHandle holder, engine::Vector3 position, lockstep::AssetId towerAssetId) {
  const engine::SceneObject* preview = previewTemplate.Get();
  if (preview == nullptr) {
    engine::Logger::LogError("[TowerPreviewSystem] Cannot show preview - tower prefab not assigned!");
    return;
  }
  engine::SceneObject* instance = engine::Engine::Get().Instantiate(*preview);
  if (instance == nullptr) {
    engine::Logger::LogError("[TowerPreviewSystem] Failed to instantiate tower preview!");
    return;
  }
  // Activates the copy explicitly, so the template itself may be kept inactive.
  instance->SetActive(true);
  instance->SetPosition(position);
  // Stored before the animation is loaded, so HideTowerPreview can already find and destroy the
  // object whatever the loading does.
  currentTowerPreview_ = instance;
  LoadTowerAnimation(*instance, towerAssetId);
  currentEntity_ = holder;
}

// Goes from the tower settings to their animation settings and on to the view asset that names the
// clip. A missing link ends the search quietly, and the preview then keeps the template's own
// look.
void TowerPreviewSystem::LoadTowerAnimation(engine::SceneObject& preview, lockstep::AssetId towerAssetId) const {
  try {
    const sim::Frame* frame = Frame();
    if (frame == nullptr) return;
    const auto* settings = frame->Assets().Get<sim::TowerSettings>(towerAssetId);
    const auto& wrappers = ViewAssets::For(frame->Assets());
    if (sim::authoring::TowerSettingsAssetExts::GetEngineAsset(settings, wrappers) == nullptr) return;
    if (!settings->AnimationSettings.IsValid()) return;
    const auto* animation = frame->Assets().Get<sim::BaseAnimationSettings>(settings->AnimationSettings.Id);
    const auto* looks = sim::authoring::AnimationSettingsAssetExts::GetEngineAsset(animation, wrappers);
    if (looks == nullptr || looks->swfAsset.empty()) return;
    if (auto* animator = preview.GetComponentInChildren<SwfAnimator>(true)) {
      animator->ConfigureSwfClip(looks->swfAsset);
      // Reached only once a clip has been configured, so previewAlpha is not applied to a preview
      // that keeps the template's look.
      animator->SetAlpha(previewAlpha);
    }
  } catch (const std::exception& error) {
    // Errors stop here so that a broken asset costs only the animation; ShowTowerPreview goes on
    // to record the holder, which OnUnselectEvent needs.
    engine::Logger::LogError(std::string("[TowerPreviewSystem] Error loading tower animation: ") + error.what());
  }
}

}  // namespace client
