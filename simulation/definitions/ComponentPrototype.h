#pragma once

#include <cstdint>
#include <memory>

#include "platform/lockstep/EntityHandle.h"

namespace sim {

class ComponentPrototypeVisitor;
class Frame;
struct MaterializationContext;

// The authored form of one component kind, applied to an entity.
class ComponentPrototypeBase {
 public:
  virtual ~ComponentPrototypeBase() = default;
  [[nodiscard]] virtual std::int32_t ComponentTypeId() const = 0;
  [[nodiscard]] virtual const char* ComponentName() const = 0;
  // Materialises an all-zero component and sets it on the entity; true only when it was added
  // (false when the entity already had one, which now holds the new data). The materialiser is the
  // one the kind's layer registered with the installed component table; a kind whose layer is not
  // installed, and a framework kind (type id below 0: the frame holds none), throw std::logic_error
  // naming it.
  bool AddToEntity(Frame& frame, lockstep::EntityHandle entity, MaterializationContext& context) const;
  [[nodiscard]] virtual std::unique_ptr<ComponentPrototypeBase> Clone() const = 0;
  // Calls the visitor's Visit for this prototype's own kind (defined with the visitor, at the top).
  void Dispatch(ComponentPrototypeVisitor& visitor) const;
};

}  // namespace sim
