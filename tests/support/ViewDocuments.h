#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace battle::testing {

// A unit view as the view prefabs wire it: the root with the view and its bindings (a
// projectile's flight binding too), a body lifted by the height, under it the animator's object
// with the clip player. A destroyed entity's view lingers `delay` seconds.
inline nlohmann::json UnitViewDocument(const std::string& name, bool projectile = false, float delay = 0) {
  nlohmann::json components = {
      {{"type", "Entity"}, {"DestroyDelay", delay}, {"DestroyMoveDelay", delay / 2}, {"DestroyMoveOffset", {0, -0.5, 0}}},
      {{"type", "EntityComponentVeyTransform"}, {"bodyTransform", name + "/Body"}},
      {{"type", "EntityComponentAnimator"}, {"animatorTransform", name + "/Body/Animator"}},
  };
  if (projectile) components.push_back({{"type", "EntityComponentProjectile"}});
  return {{"root",
           {{"name", name},
            {"components", components},
            {"children",
             {{{"name", "Body"},
               {"children",
                {{{"name", "Animator"},
                  {"components", {{{"type", "SwfAnimator"}}}},
                  {"children", {{{"name", "Clip"}, {"components", {{{"type", "VectorAnimationPlayer"}}}}}}}}}}}}}}}};
}

}  // namespace battle::testing
