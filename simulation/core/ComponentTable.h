#pragma once

// The table of component kinds the frame works with. Core cannot see the records of the layers
// above, so each layer registers its own kinds (the generated Register<Layer>Components, built in
// the layer's library where the kinds' records and operations are visible) and the top of the
// simulation installs the assembled table before the first frame. A kind keeps its type id
// whoever registers it, so the registry, and every snapshot and checksum, is the same.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/lockstep/ComponentStore.h"
#include "platform/lockstep/EntityStore.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/Systems.h"
#include "simulation/core/ComponentRegistration.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/Signals.h"

namespace sim {

class ComponentPrototypeBase;
struct MaterializationContext;

// Checks the entity and frame-heap handles a record's VisitHandles reports, and every list and
// dictionary they reach: each entry's stored bytes by its type's rules, then the handles the entry
// holds, in turn. Keeps the first problem, with the entries it was found in. A container is checked
// once for each element type it is named with. The walk keeps its own stack, so no chain of
// containers runs it out of stack, and a container reached again from its own entries (a cycle,
// which no record's code builds) is a problem.
class HandleCheck {
 public:
  HandleCheck(const lockstep::EntityStore& entities, const lockstep::FrameHeap& heap) : entities_(entities), heap_(heap) {}

  std::string Problem;

  void operator()(lockstep::EntityHandle entity) {
    if (!Problem.empty() || entity.Version == 0 || entities_.WasIssued(entity)) return;
    Problem = "entity handle (" + std::to_string(entity.Index) + ", " + std::to_string(entity.Version) +
              ") names no entity slot";
  }
  template <typename T>
  void operator()(lockstep::ListPtr<T> list);
  template <typename K, typename V>
  void operator()(lockstep::DictPtr<K, V> dict);

  // For the entry checks: the heap, read only (its views want it mutable), and the entry whose
  // handles are visited next.
  [[nodiscard]] lockstep::FrameHeap& Heap() const { return const_cast<lockstep::FrameHeap&>(heap_); }
  void AtEntry(std::int32_t index) { entry_ = index; }

 private:
  using EntryCheck = void (*)(HandleCheck& check, std::uint32_t handle);
  struct Container {
    std::uint32_t Handle;
    EntryCheck Check;
    const char* Kind;
    std::int32_t NamedBy;  // the entry of the container below on the path that names it; -1 for a root
  };
  struct Step {
    Container What;
    // The containers its entries name are found_[Begin, End); those before Next are walked.
    std::size_t Begin;
    std::size_t Next;
    std::size_t End;
  };

  void Reach(std::uint32_t handle, EntryCheck check, const char* kind);
  void Enter(const Container& container);
  void Walk();
  // Adds where the problem was found: the entry of the container on top of the path, and down.
  void Locate(std::int32_t entry);

  const lockstep::EntityStore& entities_;
  const lockstep::FrameHeap& heap_;
  std::vector<Step> path_;
  std::vector<Container> found_;
  std::set<std::uint32_t> onPath_;
  std::map<std::uint32_t, std::vector<EntryCheck>> checked_;
  std::int32_t entry_ = -1;
};

template <typename T, typename Visit>
concept VisitsHandles = requires(const T& record, Visit& visit) { record.VisitHandles(visit); };

namespace handle_check_detail {

// The stored rules of one entry's value, then the handles it holds.
template <typename T>
void CheckValue(HandleCheck& check, const T& value) {
  const char* problem = nullptr;
  if constexpr (requires(const std::uint8_t* p) { T::CheckStored(p); }) {
    problem = T::CheckStored(reinterpret_cast<const std::uint8_t*>(&value));
  } else if constexpr (requires(const T& v) { CheckStoredValue(v); }) {
    problem = CheckStoredValue(value);
  } else if constexpr (std::is_same_v<T, lockstep::FrameBool>) {
    if (!lockstep::IsStoredBool(reinterpret_cast<const std::uint8_t*>(&value))) problem = "a bool is neither 0 nor 1";
  }
  if (problem != nullptr) {
    check.Problem = problem;
  } else if constexpr (std::is_same_v<T, lockstep::EntityHandle>) {
    check(value);
  } else if constexpr (VisitsHandles<T, HandleCheck>) {
    value.VisitHandles(check);
  }
}

template <typename T>
void CheckList(HandleCheck& check, std::uint32_t handle) {
  lockstep::FrameList<T> list;
  if (!check.Heap().TryResolve(lockstep::ListPtr<T>{handle}, list)) return;
  const std::int32_t count = list.Count();
  for (std::int32_t i = 0; i < count && check.Problem.empty(); ++i) {
    check.AtEntry(i);
    CheckValue(check, list.At(i));
  }
}

template <typename K, typename V>
void CheckDictionary(HandleCheck& check, std::uint32_t handle) {
  lockstep::FrameDictionary<K, V> dict;
  if (!check.Heap().TryResolve(lockstep::DictPtr<K, V>{handle}, dict)) return;
  const std::int32_t count = dict.Count();
  for (std::int32_t i = 0; i < count && check.Problem.empty(); ++i) {
    check.AtEntry(i);
    const auto entry = dict.EntryAt(i);
    CheckValue(check, entry.Key);
    if (check.Problem.empty()) CheckValue(check, entry.Value);
  }
}

}  // namespace handle_check_detail

template <typename T>
void HandleCheck::operator()(lockstep::ListPtr<T> list) {
  if (!Problem.empty() || list.Handle == 0) return;
  if (!heap_.Holds(list)) {
    Problem = "list handle " + std::to_string(list.Handle) + " names no list of its type";
    return;
  }
  Reach(list.Handle, &handle_check_detail::CheckList<T>, "list");
}

template <typename K, typename V>
void HandleCheck::operator()(lockstep::DictPtr<K, V> dict) {
  if (!Problem.empty() || dict.Handle == 0) return;
  if (!heap_.Holds(dict)) {
    Problem = "dictionary handle " + std::to_string(dict.Handle) + " names no dictionary of its type";
    return;
  }
  Reach(dict.Handle, &handle_check_detail::CheckDictionary<K, V>, "dictionary");
}

// One kind as the frame uses it: the registry's entry (with the serialiser and the hook
// trampolines), the question whether a system answers its hooks, and its handle check.
struct ComponentRegistration {
  using MaterializePrototype = bool (*)(const ComponentPrototypeBase& prototype, Frame& frame, lockstep::EntityHandle entity,
                                        MaterializationContext& context);
  // A system as the kind's added and removed hook handler; null where it is neither.
  struct HookHandlers {
    void* Added = nullptr;
    void* Removed = nullptr;
  };
  using FindHooks = HookHandlers (*)(lockstep::System<Frame>& system);
  using CheckHandles = void (*)(lockstep::EntityStore& store, HandleCheck& check);

  lockstep::ComponentKind Kind;
  FindHooks Hooks = nullptr;
  CheckHandles Handles = nullptr;  // null for a kind that holds no handles, or whose check is not added
  // Sets a component materialised from its prototype on an entity; null for a kind without one.
  MaterializePrototype Materialize = nullptr;
};

namespace component_table_detail {

template <typename T>
void Serialize(lockstep::BitStream& stream, void* component) {
  lockstep::FrameSerializer serializer{stream};
  static_cast<T*>(component)->Serialize(serializer);
}

template <typename T>
void Added(void* context, lockstep::EntityHandle entity, void* component) {
  static_cast<Frame*>(context)->RunAddedHooks(entity, static_cast<T*>(component));
}

// The systems' hooks first, while what the component holds is still there; then the component's
// own clean-up frees the frame-heap collections it owns.
template <typename T>
void Removed(void* context, lockstep::EntityHandle entity, void* component) {
  auto* frame = static_cast<Frame*>(context);
  auto* record = static_cast<T*>(component);
  frame->RunRemovedHooks(entity, record);
  if constexpr (requires(T& t, lockstep::FrameHeap& heap) { t.ClearPointers(heap); }) {
    record->ClearPointers(frame->Heap());
  }
}

template <typename T>
ComponentRegistration::HookHandlers Hooks(lockstep::System<Frame>& system) {
  return {dynamic_cast<ISignalOnComponentAdded<T>*>(&system), dynamic_cast<ISignalOnComponentRemoved<T>*>(&system)};
}

template <typename T>
void Handles(lockstep::EntityStore& store, HandleCheck& check) {
  for (auto filter = store.Filter<T>(); check.Problem.empty() && filter.Next();) {
    filter.template Get<T>().VisitHandles(check);
    if (!check.Problem.empty()) {
      check.Problem += " in the " + std::string(store.Registry().Kind(TypeIdOf<T>()).Name) + " of entity " +
                       std::to_string(filter.Entity().Index);
    }
  }
}

// P is the kind's generated prototype, complete in the layer that registers it.
template <typename T, typename P>
bool Materialize(const ComponentPrototypeBase& prototype, Frame& frame, lockstep::EntityHandle entity,
                 MaterializationContext& context) {
  T component{};
  static_cast<const P&>(prototype).Materialize(frame, component, context);
  return frame.Entities().Set(entity, component) == lockstep::SetResult::Added;
}

}  // namespace component_table_detail

// Every kind by type id; a kind no layer registered stays empty.
class ComponentTable {
 public:
  static constexpr std::int32_t Capacity = static_cast<std::int32_t>(ComponentKindCount);

  // Registers T at its type id. Throws std::logic_error for a kind registered twice.
  template <typename T>
  void Add() {
    ComponentRegistration entry;
    const auto flags = T::IsSingleton ? lockstep::ComponentFlags::Singleton : lockstep::ComponentFlags::None;
    entry.Kind = {ComponentKinds[static_cast<std::size_t>(TypeIdOf<T>())].Name, static_cast<std::int32_t>(sizeof(T)),
                  static_cast<std::int32_t>(alignof(T)), flags, &component_table_detail::Serialize<T>,
                  &component_table_detail::Added<T>, &component_table_detail::Removed<T>};
    // Writing (checksums, snapshots) reads the stored bytes instead of the serialiser's walk.
    lockstep::SetStoredCheck<T>(entry.Kind);
    entry.Hooks = &component_table_detail::Hooks<T>;
    Add(TypeIdOf<T>(), entry);
  }
  // Adds the check of the handles T holds. The top of the simulation adds them, after every layer's
  // kinds: a list of a lower layer's record may hold a type of a layer above, complete only there.
  // Throws std::logic_error when T is not registered or already has one.
  template <typename T>
  void AddHandleCheck() {
    static_assert(VisitsHandles<T, HandleCheck>, "a kind without handles has no handle check");
    AddHandleCheck(TypeIdOf<T>(), &component_table_detail::Handles<T>);
  }
  void AddHandleCheck(std::int32_t typeId, ComponentRegistration::CheckHandles check);
  // Adds the materialiser of T's prototype P (the layer's prototype part registers it, after its
  // kinds). Throws std::logic_error when T is not registered or already has one.
  template <typename T, typename P>
  void AddMaterializer() {
    AddMaterializer(TypeIdOf<T>(), &component_table_detail::Materialize<T, P>);
  }
  void AddMaterializer(std::int32_t typeId, ComponentRegistration::MaterializePrototype materialize);
  // Throws std::logic_error for a type id outside the table, a kind registered twice, or an entry
  // whose size or singleton flag is not the schema's, or that has no serialiser.
  void Add(std::int32_t typeId, const ComponentRegistration& entry);

  // Null when no layer registered the kind.
  [[nodiscard]] const ComponentRegistration* Find(std::int32_t typeId) const;
  [[nodiscard]] std::int32_t RegisteredCount() const;
  // The same kinds, registered by the same functions.
  [[nodiscard]] bool SameAs(const ComponentTable& other) const;

 private:
  // The registered entry at the type id, which gets `addition`; throws std::logic_error for an id
  // outside the table or a kind not registered.
  ComponentRegistration& Registered(std::int32_t typeId, const char* addition);

  std::array<std::optional<ComponentRegistration>, ComponentKindCount> entries_{};
};

// A registry of every kind at its type id: the table's entries, and for a kind no layer registered
// a stand-in of the schema's name, size and alignment that throws std::logic_error when a component
// of it is stored or serialised.
[[nodiscard]] lockstep::ComponentRegistry BuildComponentRegistry(const ComponentTable& table);

// Installs the kinds every frame of this process works with; the top of the simulation installs
// them for a match (InstallMatchComponents), a test of the lower layers installs those layers'.
// Once the first frame's registry is built, installing a different table throws std::logic_error
// (stores keep the registry for their lifetime); installing the same one again changes nothing.
void InstallComponents(const ComponentTable& table);
// The table GameComponents() was built from. Throws std::logic_error when none was installed.
[[nodiscard]] const ComponentTable& InstalledComponents();

}  // namespace sim
