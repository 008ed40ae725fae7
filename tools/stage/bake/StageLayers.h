#pragma once

// Scene utilities of stage authoring: decoration layers that order their sprites, and helpers over
// the hierarchy and folder paths.

#include <optional>
#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineScene.h"
#include "platform/engine/Object.h"

namespace stage {

// A decoration sprite: its art and where it sorts among the stage's sprites.
class SpriteRenderer final : public engine::Component {
 public:
  static constexpr const char* TypeName = "SpriteRenderer";
  std::string sprite;
  std::string sortingLayer = "Default";
  int sortingOrder = 0;
};

// A decoration object; picking any of its children picks the object itself.
class StageDeco final : public engine::Component {
 public:
  static constexpr const char* TypeName = "StageDeco";
};

// A layer of decoration: its direct children stand deeper the lower they stand, and every sprite at
// and below it sorts on the layer's sorting layer and order.
class StageLayer final : public engine::Component {
 public:
  static constexpr const char* TypeName = "StageLayer";
  std::string sortingLayer = "Default";
  int sortingOrder = 0;

  // Every direct child gets z = its y.
  void UpdateZPositions();
  // Every active sprite on the layer object and below takes the layer's settings.
  void ApplySorting();
};

// A 2D collider as a rectangle around its object's scene position.
class RectCollider final : public engine::Component {
 public:
  static constexpr const char* TypeName = "RectCollider";
  engine::Vector2 offset;
  engine::Vector2 size{1, 1};
  [[nodiscard]] bool Contains(engine::Vector2 point) const;
};

void RegisterStageLayers(engine::ComponentRegistry& registry);

// Both layer commands on every layer of the scene; returns the number of layers.
int UpdateStageLayers(const engine::EngineScene& scene);

// True when parent is a strict ancestor of t.
[[nodiscard]] bool IsInHierarchyOf(const engine::SceneObject& t, const engine::SceneObject& parent);
// Among t's direct children whose first collider (in the child or below) contains the point, the
// one nearest to it; none when no child qualifies. Points and positions are the scene's own.
[[nodiscard]] engine::SceneObject* PickNearestChild(const engine::SceneObject& t, engine::Vector2 point);

// The folder above the path's directory part, separators at the ends kept as they were.
[[nodiscard]] std::string GoUpFolder(const std::string& path, char separator = '/');
// The path cut after its last folder named `parent`; the path itself when no folder is.
[[nodiscard]] std::string FindParentPath(const std::string& path, const std::string& parent, char separator = '/');

}  // namespace stage
