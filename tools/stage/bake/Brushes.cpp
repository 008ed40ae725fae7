/*
 * Keeps a live preview of the objects a brush will place and hands them over when it paints.
 * BrushBase builds a BrushPreview from its subclass's InternalPaint; Paint moves those very
 * objects into the scene, then builds the next preview. The version number rises on new prefabs
 * and on each successful paint, so a caller can notice changes.
 */
#include "tools/stage/bake/Brushes.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace stage {

namespace {
void MoveUnder(engine::SceneObject& object, engine::SceneObject* parent) {
  object.SetParent(parent, /*worldPositionStays=*/true);
  engine::Vector3 position = object.Position();
  // Read after reparenting, so z follows the world y under the new parent.
  position.z = position.y;
  object.SetPosition(position);
}
}  // namespace

BrushPreview::BrushPreview(engine::Engine& engine, std::vector<engine::SceneObject*> objects) : objects_(std::move(objects)) {
  engine::SceneObject* parent = engine.CreateObject(ParentName);
  parent->AddComponent<BrushToolPreview>();
  parent_ = parent;
  for (engine::SceneObject* object : objects_) MoveUnder(*object, parent);
}

engine::Vector2 BrushPreview::GetPosition() const {
  const engine::SceneObject* parent = parent_.Get();
  if (parent == nullptr) return {};
  return {parent->localPosition.x, parent->localPosition.y};
}

void BrushPreview::SetPosition(engine::Vector2 position) {
  if (engine::SceneObject* parent = parent_.Get()) parent->localPosition = {position.x, position.y, 0};
}

std::vector<engine::SceneObject*> BrushPreview::Paint(engine::SceneObject* parent) {
  std::vector<engine::SceneObject*> placed;
  // Emptying the preview first means its parent can be destroyed later without the placed objects
  // being listed there.
  placed.swap(objects_);
  for (engine::SceneObject* object : placed) MoveUnder(*object, parent);
  return placed;
}

BrushBase::~BrushBase() {
  // The engine may no longer be the current one, in which case the brush must not ask it to
  // destroy anything.
  if (engine::Engine::Current() == &engine_) DestroyPreview();
}

void BrushBase::SetPrefabs(std::vector<engine::SceneObject*> prefabs) {
  prefabs_ = std::move(prefabs);
  ++version_;
  RegeneratePreview();
}

void BrushBase::RegeneratePreview() {
  DestroyPreview();
  if (!HasPrefabs()) return;
  preview_ = std::make_unique<BrushPreview>(engine_, InternalPaint());
  // Recorded so that a preview built in frame 40 can be painted from frame 41.
  framePreview_ = engine_.GetTime().FrameCount();
}

bool BrushBase::HasPrefabs() const {
  return std::any_of(prefabs_.begin(), prefabs_.end(), [](const engine::SceneObject* p) { return p != nullptr; });
}

bool BrushBase::CanPaint(engine::Vector2 /*position*/) const {
  return preview_ != nullptr && framePreview_ != engine_.GetTime().FrameCount();
}

std::vector<engine::SceneObject*> BrushBase::Paint(engine::SceneObject* parent) {
  if (preview_ == nullptr) return {};
  std::vector<engine::SceneObject*> placed = preview_->Paint(parent);
  RegeneratePreview();
  ++version_;
  // The next preview exists by now, unless no prefab is left, when the origin is passed.
  OnPaintPerformed(preview_ != nullptr ? preview_->GetPosition() : engine::Vector2{});
  return placed;
}

void BrushBase::DestroyPreview() {
  if (preview_ == nullptr) return;
  if (engine::SceneObject* parent = preview_->Parent()) engine_.Destroy(parent);
  preview_.reset();
}

}  // namespace stage
