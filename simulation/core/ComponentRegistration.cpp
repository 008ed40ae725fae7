/*
 * Holds the process-wide table of component kinds and turns it into the registry that component
 * stores use. Layers fill a ComponentTable, first with kinds and then with materialisers and
 * handle checks; InstallComponents stores a copy of it, and the first GameComponents call builds
 * the registry from that copy and freezes it. Kinds absent from the table are still registered,
 * with functions that throw, so type ids do not depend on which layers are present. One mutex
 * guards the stored table and the flag that marks it as built.
 */
#include "simulation/core/ComponentRegistration.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "simulation/core/ComponentTable.h"

namespace sim {

// All checks come before the assignment at the end, so a refused entry leaves the table as it was.
// The range check must be first because the id indexes both arrays: with 96 kinds, 95 is the last
// valid id and 96 throws.
void ComponentTable::Add(std::int32_t typeId, const ComponentRegistration& entry) {
  if (typeId < 0 || typeId >= Capacity) throw std::logic_error(fmt::format("component type id {0} is outside the table", typeId));
  const ComponentKindInfo& schema = ComponentKinds[static_cast<std::size_t>(typeId)];
  auto& slot = entries_[static_cast<std::size_t>(typeId)];
  if (slot.has_value()) throw std::logic_error(fmt::format("component kind {0} is registered twice", schema.Name));
  // Alignment is not compared: the schema aligns some framework values wider than their C++ types,
  // and pads explicitly, so the sizes agree either way.
  if (entry.Kind.Size != schema.Size || entry.Kind.IsSingleton() != schema.Singleton || entry.Kind.Serializer == nullptr) {
    throw std::logic_error(fmt::format("component kind {0} is registered with a layout other than the schema's", schema.Name));
  }
  slot = entry;
}

// The slot is empty when this fails, so the message takes the kind's name from the schema. The
// addition text is used only for that message.
ComponentRegistration& ComponentTable::Registered(std::int32_t typeId, const char* addition) {
  if (typeId < 0 || typeId >= Capacity) throw std::logic_error(fmt::format("component type id {0} is outside the table", typeId));
  auto& slot = entries_[static_cast<std::size_t>(typeId)];
  if (!slot.has_value()) {
    throw std::logic_error(fmt::format("component kind {0} gets a {1} before it is registered",
                                       ComponentKinds[static_cast<std::size_t>(typeId)].Name, addition));
  }
  return *slot;
}

void ComponentTable::AddMaterializer(std::int32_t typeId, ComponentRegistration::MaterializePrototype materialize) {
  ComponentRegistration& entry = Registered(typeId, "prototype materialiser");
  // A second materialiser is refused rather than replacing the first, so the outcome cannot depend
  // on which layer registers last.
  if (entry.Materialize != nullptr) throw std::logic_error(fmt::format("component kind {0} gets a second prototype materialiser", entry.Kind.Name));
  entry.Materialize = materialize;
}

void ComponentTable::AddHandleCheck(std::int32_t typeId, ComponentRegistration::CheckHandles check) {
  ComponentRegistration& entry = Registered(typeId, "handle check");
  if (entry.Handles != nullptr) throw std::logic_error(fmt::format("component kind {0} gets a second handle check", entry.Kind.Name));
  entry.Handles = check;
}

const ComponentRegistration* ComponentTable::Find(std::int32_t typeId) const {
  if (typeId < 0 || typeId >= Capacity) return nullptr;
  const auto& slot = entries_[static_cast<std::size_t>(typeId)];
  return slot.has_value() ? &*slot : nullptr;
}

std::int32_t ComponentTable::RegisteredCount() const {
  std::int32_t count = 0;
  for (const auto& slot : entries_) count += slot.has_value() ? 1 : 0;
  return count;
}

// Name, size and singleton flag are left out of the comparison: the schema fixes them for a type
// id, and Add has checked the last two. What can differ is which kinds are present and which
// functions serve them.
bool ComponentTable::SameAs(const ComponentTable& other) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& mine = entries_[i];
    const auto& theirs = other.entries_[i];
    if (mine.has_value() != theirs.has_value()) return false;
    if (mine.has_value() && (mine->Kind.Serializer != theirs->Kind.Serializer || mine->Hooks != theirs->Hooks ||
                             mine->Materialize != theirs->Materialize || mine->Handles != theirs->Handles)) {
      return false;
    }
  }
  return true;
}

namespace {

// A kind whose layer this process does not install keeps its type id with the schema's size, so
// the ids of the kinds after it stay put. Storing one is a fault of the caller, refused loudly.
template <std::size_t Id>
[[noreturn]] void RefuseUnregistered() {
  throw std::logic_error(fmt::format("component kind {0} is not installed in this process: its layer's "
                                     "Register*Components was not called",
                                     ComponentKinds[Id].Name));
}
// The registry takes plain function pointers, which cannot carry the kind along, so each type id
// gets its own instance with the id built in.
template <std::size_t Id>
void UnregisteredSerialize(lockstep::BitStream&, void*) {
  RefuseUnregistered<Id>();
}
template <std::size_t Id>
void UnregisteredAdded(void*, lockstep::EntityHandle, void*) {
  RefuseUnregistered<Id>();
}

template <std::size_t... Id>
void RegisterInOrder(lockstep::ComponentRegistry& registry, const ComponentTable& table, std::index_sequence<Id...>) {
  const auto one = [&](std::int32_t typeId, lockstep::ComponentSerializer serialize, lockstep::ComponentHook added) {
    if (const ComponentRegistration* entry = table.Find(typeId)) {
      registry.Register(entry->Kind);
      return;
    }
    const ComponentKindInfo& schema = ComponentKinds[static_cast<std::size_t>(typeId)];
    registry.Register(lockstep::ComponentKind{schema.Name, schema.Size, schema.Alignment,
                                              schema.Singleton ? lockstep::ComponentFlags::Singleton : lockstep::ComponentFlags::None,
                                              serialize, added, nullptr});
  };
  (one(static_cast<std::int32_t>(Id), &UnregisteredSerialize<Id>, &UnregisteredAdded<Id>), ...);
}

struct Installation {
  std::mutex Mutex;
  std::optional<ComponentTable> Table;
  bool Built = false;
};

// A function-local static is constructed on first use, so callers running during static
// initialisation also find it ready.
Installation& TheInstallation() {
  static Installation installation;
  return installation;
}

}  // namespace

lockstep::ComponentRegistry BuildComponentRegistry(const ComponentTable& table) {
  lockstep::ComponentRegistry registry;
  RegisterInOrder(registry, table, std::make_index_sequence<ComponentKindCount>{});
  return registry;
}

void InstallComponents(const ComponentTable& table) {
  auto& installation = TheInstallation();
  const std::lock_guard lock(installation.Mutex);
  // This comes before the Built check so that repeated installs of the same table succeed even
  // after the registry exists.
  if (installation.Table.has_value() && installation.Table->SameAs(table)) return;
  if (installation.Built) {
    throw std::logic_error("the component kinds are installed once per process, before the first frame; "
                           "a different table was installed after");
  }
  // Until the registry is built, a different table simply replaces the earlier one.
  installation.Table = table;
}

const ComponentTable& InstalledComponents() {
  (void)GameComponents();
  return *TheInstallation().Table;
}

const lockstep::ComponentRegistry& GameComponents() {
  static std::once_flag once;
  static lockstep::ComponentRegistry registry;
  // If the builder throws, the once flag stays unset, so a later call tries again and succeeds
  // once a table has been installed.
  std::call_once(once, [] {
    auto& installation = TheInstallation();
    const std::lock_guard lock(installation.Mutex);
    if (!installation.Table.has_value()) {
      throw std::logic_error("no component kinds are installed: a match installs them through "
                             "SystemSetup::CreateSystems or InstallMatchComponents, a test of lower layers "
                             "through InstallComponents");
    }
    registry = BuildComponentRegistry(*installation.Table);
    // Set last, so a failed build does not freeze the table. The lock is still held, so a waiting
    // InstallComponents sees the flag and the table together.
    installation.Built = true;
  });
  return registry;
}

}  // namespace sim
