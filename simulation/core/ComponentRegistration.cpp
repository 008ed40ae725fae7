#include "simulation/core/ComponentRegistration.h"

#include <mutex>

#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedRecords.h"

namespace sim {

namespace {

template <typename T>
void SerializeComponent(lockstep::BitStream& stream, void* component) {
  lockstep::FrameSerializer serializer{stream};
  static_cast<T*>(component)->Serialize(serializer);
}

template <typename T>
void ComponentAdded(void* context, lockstep::EntityHandle entity, void* component) {
  static_cast<Frame*>(context)->RunAddedHooks(entity, static_cast<T*>(component));
}

// The systems' hooks first, while what the component holds is still there; then the component's
// own clean-up frees the frame-heap collections it owns.
template <typename T>
void ComponentRemoved(void* context, lockstep::EntityHandle entity, void* component) {
  auto* frame = static_cast<Frame*>(context);
  auto* record = static_cast<T*>(component);
  frame->RunRemovedHooks(entity, record);
  if constexpr (requires(T& t, lockstep::FrameHeap& heap) { t.ClearPointers(heap); }) {
    record->ClearPointers(frame->Heap());
  }
}

const char* NameBySeed(std::int32_t seed) {
  for (const auto& info : GeneratedTypes) {
    if (info.Seed == seed) return info.Name;
  }
  return "";
}

lockstep::ComponentRegistry BuildRegistry() {
  lockstep::ComponentRegistry registry;
  ForEachComponentType([&](auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    const auto flags = T::IsSingleton ? lockstep::ComponentFlags::Singleton : lockstep::ComponentFlags::None;
    registry.Register<T>(NameBySeed(T::Seed), flags, &SerializeComponent<T>, &ComponentAdded<T>, &ComponentRemoved<T>);
  });
  return registry;
}

}  // namespace

const lockstep::ComponentRegistry& GameComponents() {
  static std::once_flag once;
  static lockstep::ComponentRegistry registry;
  std::call_once(once, [] { registry = BuildRegistry(); });
  return registry;
}

}  // namespace sim
