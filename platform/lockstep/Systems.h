#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/lockstep/Log.h"
#include "platform/lockstep/TickErrors.h"

namespace lockstep {

enum class SystemKind : std::uint8_t {
  PerTick,     // updates every tick while enabled in the hierarchy
  SignalOnly,  // no update; only answers signals
  Group,       // runs its children in order
  Framework,   // comes with the framework
};

// One simulation system. Frame is the game's frame type. Systems keep no frame state: whether a
// system is enabled lives in the frame's enabled-systems bit set, which rolls back with the frame.
template <typename Frame>
class System {
 public:
  System(std::string name, SystemKind kind) : name_(std::move(name)), kind_(kind) {}
  virtual ~System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // Called once when the match simulation starts, for every system, in list order.
  virtual void OnInit(Frame&) {}
  virtual void Update(Frame&) {}
  virtual void OnEnabled(Frame&) {}
  virtual void OnDisabled(Frame&) {}

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] SystemKind Kind() const { return kind_; }
  // Position in the flattened list (each root followed at once by its children): its enabled bit.
  [[nodiscard]] std::int32_t RuntimeIndex() const { return runtimeIndex_; }
  // RuntimeIndex of the parent group; NoParent for a root.
  [[nodiscard]] std::int32_t ParentIndex() const { return parentIndex_; }
  [[nodiscard]] const std::vector<std::unique_ptr<System>>& Children() const { return children_; }

  static constexpr std::int32_t NoParent = -1;

  // The tick walk calls Update through this: a virtual call unless BindUpdate named the type.
  using UpdateCall = void (*)(System&, Frame&);
  // For a system whose dynamic type is exactly S (its maker built an S): the walk calls S's
  // update directly, which spares it the load of the object's vtable on every tick.
  template <typename S>
  void BindUpdate() {
    static_assert(std::is_base_of_v<System, S>);
    updateCall_ = [](System& system, Frame& frame) { static_cast<S&>(system).S::Update(frame); };
  }

 protected:
  // Groups take their children at construction.
  void AddChild(std::unique_ptr<System> child) { children_.push_back(std::move(child)); }

 private:
  template <typename>
  friend class SystemList;

  std::string name_;
  SystemKind kind_;
  std::int32_t runtimeIndex_ = 0;
  std::int32_t parentIndex_ = NoParent;
  std::vector<std::unique_ptr<System>> children_;
  UpdateCall updateCall_ = [](System& system, Frame& frame) { system.Update(frame); };
};

// A group of systems: its update runs the children in order. A child that fails is handled like
// any system (TickErrors.h): logged, and the next child runs.
template <typename Frame>
class SystemGroup : public System<Frame> {
 public:
  SystemGroup(std::string name, std::vector<std::unique_ptr<System<Frame>>> children)
      : System<Frame>(std::move(name), SystemKind::Group) {
    for (auto& child : children) this->AddChild(std::move(child));
  }
};

// The fixed list of a match's systems, flattened once. Bits is the frame's enabled-systems set:
// any type with IsSet(int), Set(int) and Clear(int).
template <typename Frame>
class SystemList {
 public:
  using SystemPtr = std::unique_ptr<System<Frame>>;

  explicit SystemList(std::vector<SystemPtr> roots) : roots_(std::move(roots)) {
    for (auto& root : roots_) Flatten(*root, System<Frame>::NoParent);
    for (auto& root : roots_) AddTickSteps(*root);
  }

  [[nodiscard]] std::size_t Count() const { return flat_.size(); }
  [[nodiscard]] const std::vector<SystemPtr>& Roots() const { return roots_; }
  [[nodiscard]] System<Frame>& At(std::int32_t index) const { return *flat_.at(static_cast<std::size_t>(index)); }
  // Runtime index of the first system with that name; -1 when there is none.
  [[nodiscard]] std::int32_t IndexOf(std::string_view name) const {
    for (const auto* system : flat_) {
      if (system->Name() == name) return system->RuntimeIndex();
    }
    return -1;
  }

  template <typename Bits>
  void EnableAllBits(Bits& bits) const {
    for (const auto* system : flat_) bits.Set(system->RuntimeIndex());
  }

  // The system's own bit and every ancestor's bit are set.
  template <typename Bits>
  [[nodiscard]] bool IsEnabledInHierarchy(const Bits& bits, std::int32_t index) const {
    for (std::int32_t i = index; i != System<Frame>::NoParent; i = flat_[static_cast<std::size_t>(i)]->ParentIndex()) {
      if (!bits.IsSet(i)) return false;
    }
    return true;
  }

  // Sets the bit; when it was clear and the parent chain is enabled, runs the enabled hooks.
  template <typename Bits>
  void Enable(Frame& frame, Bits& bits, std::int32_t index) const {
    if (bits.IsSet(index)) return;
    bits.Set(index);
    if (IsEnabledInHierarchy(bits, index)) RunHook(frame, bits, At(index), true);
  }

  // Clears the bit; when it was set and the parent chain is enabled, runs the disabled hooks.
  template <typename Bits>
  void Disable(Frame& frame, Bits& bits, std::int32_t index) const {
    if (!bits.IsSet(index)) return;
    const bool wasActive = IsEnabledInHierarchy(bits, index);
    bits.Clear(index);
    if (wasActive) RunHook(frame, bits, At(index), false);
  }

  void Init(Frame& frame) const {
    for (auto* system : flat_) {
      GuardTickWork([&] { system->OnInit(frame); }, [&] { return Describe(*system) + " start-up"; });
    }
  }

  // One tick: every enabled root in order; groups run their enabled children. A system that fails
  // loses the rest of its work for the tick and the next one runs (TickErrors.h).
  //
  // The tree walk runs from a flat array in list order, built once: a disabled entry skips its
  // subtree, an enabled group goes on to its children. Each bit is read when the walk reaches its
  // entry, as a recursive walk would, so a system that enables or disables another in its update
  // changes what runs later in the same tick exactly as there.
  template <typename Bits>
  void Update(Frame& frame, const Bits& bits) const {
    const TickStep* steps = tickSteps_.data();
    const std::int32_t count = static_cast<std::int32_t>(tickSteps_.size());
    for (std::int32_t i = 0; i < count;) {
      const TickStep& step = steps[i];
      if (!bits.IsSet(step.Bit)) {
        i = step.End;
      } else if (step.IsGroup) {
        ++i;
      } else {
        System<Frame>* system = step.Target;
        GuardTickWork([&] { step.Update(*system, frame); }, [&] { return Describe(*system); });
        i = step.End;
      }
    }
  }

 private:
  // One entry of the tick's walk: a system that updates, or a group with at least one below it.
  struct TickStep {
    System<Frame>* Target;
    typename System<Frame>::UpdateCall Update;
    std::int32_t Bit;
    std::int32_t End;  // the entry after this one's subtree
    bool IsGroup;
  };

  // Appends the entries of the subtree: nothing for a signal-only system (it has no update, and
  // its children are not reached) or a group with nothing to update below it.
  void AddTickSteps(System<Frame>& system) {
    if (system.Kind() == SystemKind::SignalOnly) return;
    const auto at = static_cast<std::int32_t>(tickSteps_.size());
    const bool isGroup = system.Kind() == SystemKind::Group;
    tickSteps_.push_back(TickStep{&system, system.updateCall_, system.RuntimeIndex(), at + 1, isGroup});
    if (!isGroup) return;
    for (auto& child : system.Children()) AddTickSteps(*child);
    const auto end = static_cast<std::int32_t>(tickSteps_.size());
    if (end == at + 1) {
      tickSteps_.pop_back();
    } else {
      tickSteps_[static_cast<std::size_t>(at)].End = end;
    }
  }

  void Flatten(System<Frame>& system, std::int32_t parent) {
    system.runtimeIndex_ = static_cast<std::int32_t>(flat_.size());
    system.parentIndex_ = parent;
    flat_.push_back(&system);
    for (auto& child : system.children_) Flatten(*child, system.runtimeIndex_);
  }

  // "name" for a root, "group: name" for a child.
  [[nodiscard]] std::string Describe(const System<Frame>& system) const {
    if (system.ParentIndex() == System<Frame>::NoParent) return system.Name();
    return At(system.ParentIndex()).Name() + ": " + system.Name();
  }

  // The hook of the system, then of each child whose own bit is set (a group forwards it).
  template <typename Bits>
  void RunHook(Frame& frame, const Bits& bits, System<Frame>& system, bool enabled) const {
    GuardTickWork(
        [&] {
          if (enabled) {
            system.OnEnabled(frame);
          } else {
            system.OnDisabled(frame);
          }
        },
        [&] { return Describe(system) + (enabled ? " enabled hook" : " disabled hook"); });
    for (auto& child : system.Children()) {
      if (bits.IsSet(child->RuntimeIndex())) RunHook(frame, bits, *child, enabled);
    }
  }

  std::vector<SystemPtr> roots_;
  std::vector<System<Frame>*> flat_;
  std::vector<TickStep> tickSteps_;
};

}  // namespace lockstep
