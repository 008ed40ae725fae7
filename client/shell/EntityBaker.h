#pragma once

namespace engine {
class EngineScene;
}

namespace client {

// A scene component that bakes its authored data when its stage is baked.
class IBakable {
 public:
  virtual ~IBakable() = default;
  virtual void Bake() = 0;
};

// The map bake's scene step (authoring time only).
class EntityBaker {
 public:
  static void OnBeforeBake(engine::EngineScene& /*scene*/) {}
  // Bakes every IBakable component below each root of the scene, inactive objects included, in
  // hierarchy order; logs "Baked NAME (TYPE)" for each and then "Baked N scene components"
  // through the simulation log. Returns N.
  static int OnBake(engine::EngineScene& scene);
};

}  // namespace client
