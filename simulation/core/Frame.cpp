#include "simulation/core/Frame.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <map>
#include <typeindex>
#include <vector>

#include "platform/lockstep/ByteCopy.h"
#include "platform/lockstep/Checksum.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/TickErrors.h"
#include "simulation/core/Commands.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/ComponentTable.h"
#include "simulation/core/GeneratedComponentKinds.h"

namespace sim {
namespace {

// What a system's type answers: signals by their place in SignalInterfaces, component hooks by the
// kind's type id.
struct TypeAnswers {
  std::vector<std::uint16_t> Signals;
  std::vector<std::uint16_t> Added;
  std::vector<std::uint16_t> Removed;
};

// A system's answers depend on its dynamic type alone (the installed kinds are fixed once the first
// context is built), so each type's are found once per process: a dynamic_cast that fails compares
// the type's bases one by one, by name, and every match asked each of its systems about every
// signal and hook.
const TypeAnswers& AnswersOf(lockstep::System<Frame>& system, const ComponentTable& kinds) {
  static std::mutex mutex;
  // Looked up only, never walked: the order of the keys decides nothing.
  static std::map<std::type_index, TypeAnswers> known;
  const std::type_index type(typeid(system));
  const std::lock_guard lock(mutex);
  if (const auto at = known.find(type); at != known.end()) return at->second;
  TypeAnswers answers;
  for (std::size_t signal = 0; signal < SignalHandlers::Count; ++signal) {
    if (SignalHandlers::Answers(signal, system)) answers.Signals.push_back(static_cast<std::uint16_t>(signal));
  }
  for (std::int32_t id = 0; id < ComponentTable::Capacity; ++id) {
    const ComponentRegistration* kind = kinds.Find(id);
    if (kind == nullptr) continue;
    const auto hooks = kind->Hooks(system);
    if (hooks.Added != nullptr) answers.Added.push_back(static_cast<std::uint16_t>(id));
    if (hooks.Removed != nullptr) answers.Removed.push_back(static_cast<std::uint16_t>(id));
  }
  return known.emplace(type, std::move(answers)).first->second;
}

}  // namespace

SimulationContext::SimulationContext(RuntimeConfig config, std::vector<SystemPtr> roots, std::int32_t updateRate,
                                     const lockstep::AssetDatabase* assets)
    : config_(std::move(config)),
      assets_(assets),
      events_(EventKinds),
      updateRate_(updateRate),
      systems_(std::move(roots)),
      added_(static_cast<std::size_t>(GameComponents().Count())),
      removed_(static_cast<std::size_t>(GameComponents().Count())) {
  if (updateRate_ < 1) throw std::invalid_argument("updateRate");
  DeterministicCommandSetup::AddCommandFactoriesUser(commands_, config_, config_.SimulationConfig);
  // Each array gets its handlers in list order, as the systems come.
  const ComponentTable& kinds = InstalledComponents();
  for (std::size_t i = 0; i < systems_.Count(); ++i) {
    auto& system = systems_.At(static_cast<std::int32_t>(i));
    const TypeAnswers& answers = AnswersOf(system, kinds);
    for (const std::uint16_t signal : answers.Signals) signals_.Add(signal, system);
    for (const std::uint16_t id : answers.Added) {
      added_[id].push_back({kinds.Find(id)->Hooks(system).Added, system.RuntimeIndex()});
    }
    for (const std::uint16_t id : answers.Removed) {
      removed_[id].push_back({kinds.Find(id)->Hooks(system).Removed, system.RuntimeIndex()});
    }
  }
}

Frame::Frame(const SimulationContext& context) : context_(&context), entities_(GameComponents()) {
  entities_.SetHookContext(this);
  const RuntimeConfig& config = context.Config();
  globals_.Map.Words_[0] = config.Map.Value;
  globals_.RngSession = lockstep::FrameRandom::FromSeed(static_cast<std::uint32_t>(config.Seed));
  globals_.DeltaTime = lockstep::FixedPoint::FromRatio(1, context.UpdateRate());
  context.Systems().EnableAllBits(globals_.Systems);
  // A session's frames take turns at being stepped: whichever steps its first command after
  // warm-up decodes it without allocating.
  for (auto& decoded : decoded_) decoded.Prepare(context.Commands());
}

Frame::Frame(const Frame& other)
    : context_(other.context_),
      number_(other.number_),
      verified_(other.verified_),
      entities_(other.entities_),
      heap_(other.heap_),
      globals_(other.globals_),
      players_(other.players_) {
  entities_.SetHookContext(this);
}

Frame& Frame::operator=(const Frame& other) {
  if (this != &other) CopyState(other);
  return *this;
}

void Frame::CopyState(const Frame& other) {
  context_ = other.context_;
  number_ = other.number_;
  verified_ = other.verified_;
  entities_ = other.entities_;
  entities_.SetHookContext(this);
  heap_ = other.heap_;
  lockstep::CopyBytes(&globals_, &other.globals_, sizeof globals_);
  players_ = other.players_;
  commands_.fill(nullptr);
}

RuntimePlayer& Frame::GetPlayerData(std::int32_t player) {
  if (static_cast<std::uint32_t>(player) >= PlayerCount) throw std::out_of_range("player");
  return players_[static_cast<std::size_t>(player)];
}

const RuntimePlayer& Frame::GetPlayerData(std::int32_t player) const {
  if (static_cast<std::uint32_t>(player) >= PlayerCount) throw std::out_of_range("player");
  return players_[static_cast<std::size_t>(player)];
}

void Frame::SetPlayerInput(std::int32_t player, const Input& input) {
  if (static_cast<std::uint32_t>(player) >= PlayerCount) throw std::out_of_range("player");
  globals_.input[static_cast<std::size_t>(player)] = input;
}

const lockstep::PlayerCommand* Frame::GetPlayerCommand(std::int32_t player) const {
  if (static_cast<std::uint32_t>(player) >= PlayerCount) return nullptr;
  return commands_[static_cast<std::size_t>(player)];
}

void Frame::SystemEnable(std::int32_t systemIndex) { context_->Systems().Enable(*this, globals_.Systems, systemIndex); }

void Frame::SystemDisable(std::int32_t systemIndex) { context_->Systems().Disable(*this, globals_.Systems, systemIndex); }

bool Frame::IsSystemEnabledInHierarchy(std::int32_t systemIndex) const {
  return context_->Systems().IsEnabledInHierarchy(globals_.Systems, systemIndex);
}

void Frame::Serialize(lockstep::BitStream& stream) {
  // The entities' structure comes first, so a checksum can start from the state kept after it.
  entities_.Serialize(stream);
  SerializeAfterEntities(stream);
}

void Frame::SerializeAfterEntities(lockstep::BitStream& stream) {
  stream.Serialize(number_);
  heap_.Serialize(stream);
  SerializeAfterHeap(stream);
}

void Frame::SerializeAfterHeap(lockstep::BitStream& stream) {
  // The globals as they are stored, checked like a component's bytes when read.
  auto* globals = reinterpret_cast<std::uint8_t*>(&globals_);
  if (!stream.Reading()) {
    stream.WriteBytes(globals, sizeof globals_);
  } else {
    stream.SerializeBytes(globals, sizeof globals_);
    if (const char* problem = FrameGlobals::CheckStored(globals)) {
      throw lockstep::BitStreamError(std::string("malformed frame globals: ") + problem);
    }
  }
  for (auto& player : players_) player.Serialize(stream);
}

std::uint64_t Frame::Checksum() {
  auto& scratch = context_->Checksums();
  scratch.Hash.Reset();
  scratch.Writer.Restart();
  entities_.HashStructure(scratch.Writer, scratch.Hash);
  entities_.HashData(scratch.Writer);
  // SerializeAfterEntities, with the heap's tables and container hashes in place of its bytes.
  scratch.Writer.Serialize(number_);
  heap_.WriteChecksum(scratch.Writer);
  SerializeAfterHeap(scratch.Writer);
  scratch.Writer.Finish();
  return scratch.Hash.Digest();
}

void HandleCheck::Reach(std::uint32_t handle, EntryCheck check, const char* kind) {
  // Met while checking a container's entries: entered after them, from the walk.
  if (!path_.empty()) {
    found_.push_back({handle, check, kind, entry_});
    return;
  }
  Enter({handle, check, kind, -1});
  Walk();
}

void HandleCheck::Enter(const Container& container) {
  std::vector<EntryCheck>& checks = checked_[container.Handle];
  if (std::find(checks.begin(), checks.end(), container.Check) != checks.end()) return;
  checks.push_back(container.Check);
  onPath_.insert(container.Handle);
  path_.push_back({container, found_.size(), found_.size(), 0});
  container.Check(*this, container.Handle);
  path_.back().End = found_.size();
  if (!Problem.empty()) Locate(entry_);
}

void HandleCheck::Walk() {
  while (!path_.empty() && Problem.empty()) {
    Step& top = path_.back();
    if (top.Next == top.End) {
      // Its entries' containers are the last ones found.
      found_.resize(top.Begin);
      onPath_.erase(top.What.Handle);
      path_.pop_back();
      continue;
    }
    const Container next = found_[top.Next++];
    if (onPath_.contains(next.Handle)) {
      Problem = std::string(next.Kind) + " handle " + std::to_string(next.Handle) + " is reached again from its own entries";
      Locate(next.NamedBy);
    } else {
      Enter(next);
    }
  }
  path_.clear();
  found_.clear();
  onPath_.clear();
}

void HandleCheck::Locate(std::int32_t entry) {
  for (auto step = path_.rbegin(); step != path_.rend(); ++step) {
    Problem += " in entry " + std::to_string(entry) + " of " + step->What.Kind + " " + std::to_string(step->What.Handle);
    entry = step->What.NamedBy;
  }
}

std::string Frame::CheckHandles() const {
  HandleCheck check(entities_, heap_);
  auto& store = const_cast<lockstep::EntityStore&>(entities_);
  const ComponentTable& kinds = InstalledComponents();
  for (std::int32_t id = 0; check.Problem.empty() && id < ComponentTable::Capacity; ++id) {
    if (const ComponentRegistration* kind = kinds.Find(id); kind != nullptr && kind->Handles != nullptr) kind->Handles(store, check);
  }
  // The globals hold no entity or heap handles (FrameGlobals has no VisitHandles); should they
  // come to, this stops compiling until they are checked here too.
  static_assert(!VisitsHandles<FrameGlobals, HandleCheck>);
  return check.Problem;
}

void Frame::Step(std::span<const PlayerTick> players, bool verified) {
  // The systems' set-up on a frame's first step raises its events as part of that step.
  verified_ = verified;
  Events().BeginStep(number_ + 1, verified);
  if (number_ == 0) context_->Systems().Init(*this);
  ++number_;
  const std::size_t count = std::min<std::size_t>(players.size(), PlayerCount);
  for (std::size_t p = 0; p < count; ++p) {
    if (players[p].PlayerData == nullptr) continue;
    // A player is set up once, and what the set-up made of its data (checked deck,
    // defaults) is what the match reads from then on: later data is refused.
    if (IsPlayerSetUp(lockstep::PlayerIndex::FromIndex(static_cast<int>(p)))) {
      lockstep::Log::Error("RuntimePlayer of player {0} refused: the player is already set up", p);
      continue;
    }
    // Peer data: a refused stream keeps the previous data and raises nothing. Its cards are
    // checked by the player set-up (PlayerDataValidation, simulation/rules).
    if (!RuntimePlayer::TryRead(*players[p].PlayerData, players_[p])) continue;
    RaisePlayerDataSet(lockstep::PlayerIndex::FromIndex(static_cast<int>(p)));
  }
  // Decoded after the set-ups, which may put the frame back to an earlier copy of itself.
  for (std::size_t p = 0; p < count; ++p) {
    commands_[p] = nullptr;
    if (!players[p].Command.empty()) {
      auto stream = lockstep::BitStream::Reader(players[p].Command);
      commands_[p] = context_->Commands().ReadCommand(stream, decoded_[p]);
    }
  }
  context_->Systems().Update(*this, globals_.Systems);
  entities_.DestroyPending();
  commands_.fill(nullptr);
}

bool Frame::IsPlayerSetUp(lockstep::PlayerIndex playerRef) const {
  // The rules set players up: the first Player of that player, in entity order, says so.
  const PlayerFields* found = nullptr;
  entities_.ForEach<PlayerFields>([&](lockstep::EntityHandle, const PlayerFields& player) {
    if (found == nullptr && player.PlayerRef == playerRef) found = &player;
  });
  return found != nullptr && found->Init;
}

void Frame::RaisePlayerDataSet(lockstep::PlayerIndex player) {
  // A set-up is all or nothing (TickErrors.h): one that fails half-way would leave a player
  // marked as set up that can never be completed. The frame goes back to its state before the
  // raise, the data just received included, so the player's next data sets it up again.
  const Frame before(*this);
  const bool done = lockstep::GuardTickWork([&] { Signals().OnPlayerDataSet(player); },
                                            [&] { return fmt::format("OnPlayerDataSet of player {0}", player.Index()); });
  if (!done) CopyState(before);
}

}  // namespace sim
