#pragma once

// Brushes place copies of template objects with a live preview: the preview is built from the
// templates, shown under a hidden parent, and a paint moves its objects into the scene and builds
// the next preview. The authoring tool's windows drive them; this is the part they share.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace stage {

// Marks the edit-mode brush tool and the preview's parent; no fields.
class BrushTool final : public engine::Component {};
class BrushToolPreview final : public engine::Component {};

// The preview's objects under a parent object named "~PreviewParent" carrying BrushToolPreview.
// The preview belongs to the authoring session: no document ever writes it.
class BrushPreview {
 public:
  static constexpr const char* ParentName = "~PreviewParent";
  BrushPreview(engine::Engine& engine, std::vector<engine::SceneObject*> objects);

  [[nodiscard]] engine::SceneObject* Parent() const { return parent_.Get(); }
  [[nodiscard]] const std::vector<engine::SceneObject*>& Objects() const { return objects_; }
  [[nodiscard]] engine::Vector2 GetPosition() const;
  void SetPosition(engine::Vector2 position);
  // Moves the objects under the parent, keeping their world positions, each with z = its y
  // (deeper the lower it stands); returns them and leaves the preview empty.
  std::vector<engine::SceneObject*> Paint(engine::SceneObject* parent);

 private:
  engine::Ref<engine::SceneObject> parent_;
  std::vector<engine::SceneObject*> objects_;
};

class IBrush {
 public:
  virtual ~IBrush() = default;
  [[nodiscard]] virtual bool CanPaint(engine::Vector2 position) const = 0;
  virtual std::vector<engine::SceneObject*> Paint(engine::SceneObject* parent) = 0;
};

// A brush over template objects. Subclasses build the placed objects (InternalPaint) and hear
// where the next preview stands after a paint (OnPaintPerformed).
class BrushBase : public IBrush {
 public:
  explicit BrushBase(engine::Engine& engine) : engine_(engine) {}
  ~BrushBase() override;

  [[nodiscard]] std::int32_t Version() const { return version_; }
  [[nodiscard]] const BrushPreview* Preview() const { return preview_.get(); }
  [[nodiscard]] const std::vector<engine::SceneObject*>& Prefabs() const { return prefabs_; }

  void SetPrefabs(std::vector<engine::SceneObject*> prefabs);
  void RegeneratePreview();
  [[nodiscard]] bool HasPrefabs() const;
  [[nodiscard]] bool HasPreview() const { return preview_ != nullptr && !preview_->Objects().empty(); }
  // True when a preview exists that was not built in the engine's current frame: a paint is
  // accepted at most once per frame.
  [[nodiscard]] bool CanPaint(engine::Vector2 position) const override;
  // The preview's objects moved under the parent, then a new preview; nothing without a preview.
  std::vector<engine::SceneObject*> Paint(engine::SceneObject* parent) override;
  void DestroyPreview();

 protected:
  virtual void OnPaintPerformed(engine::Vector2 position) = 0;
  // New objects built from the templates.
  virtual std::vector<engine::SceneObject*> InternalPaint() = 0;
  [[nodiscard]] engine::Engine& GetEngine() const { return engine_; }

 private:
  engine::Engine& engine_;
  std::vector<engine::SceneObject*> prefabs_;
  std::int32_t version_ = 0;
  std::unique_ptr<BrushPreview> preview_;
  std::uint64_t framePreview_ = 0;
};

}  // namespace stage
