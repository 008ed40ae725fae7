/*
 * Lets a test put fingers on a hand-laid board and read back the commands that the in-match input
 * sends. Start builds the simulation context, the local runner and the scene, in that order; from
 * then on each driver frame advances the clock, runs the engine and steps the runner by the same
 * time. Commands reach BoardGame::Step as bytes and are decoded into the fixture's list, which
 * Sent filters by type. Edits travel the other way, from the fixture into the frame being stepped.
 * The game holds pointers into the fixture, so the runner has to be gone before the fixture's
 * members are.
 */
#pragma once

// A board the test lays out, played by the default session runner with no systems, so entities
// stay as placed unless the test edits the frame; every command a player sends is decoded and
// kept. The engine runs the in-match input over it, driven by a UiDriver on a manual clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/match/ClientVFX.h"
#include "client/match/DragLineFeedback.h"
#include "client/match/LineDrawerScript.h"
#include "client/match/Entities.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/InMatchComponents.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "client/shell/MainCamera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Command.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/core/Commands.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/match/GeneratedRecords.h"
#include "tests/platform/engine/EngineFixture.h"

namespace inputtest {

// The list owns the decoded command through the pointer, so addresses handed out by Sent stay good
// while the list grows.
struct SentCommand {
  std::int32_t Player = 0;
  std::unique_ptr<lockstep::PlayerCommand> Command;
};

// The test's match: frames laid out by the test, no systems.
class BoardGame {
 public:
  using Frame = sim::Frame;
  using Config = sim::RuntimeConfig;

  // `edit` and `sent` are borrowed from the fixture and must outlive the game; the layout is kept
  // by value.
  BoardGame(const sim::SimulationContext& context, std::function<void(Frame&)> layout, std::function<void(Frame&)>* edit,
            std::vector<SentCommand>* sent)
      : simulation_(context), layout_(std::move(layout)), edit_(edit), sent_(sent) {
    // The factory has to know the command types before Step can turn bytes back into commands.
    sim::DeterministicCommandSetup::AddCommandFactoriesUser(factory_, Config{}, lockstep::AssetId{});
  }

  // The layout runs for each frame created here, so it must build the same board whenever it is
  // called.
  [[nodiscard]] std::unique_ptr<Frame> CreateFrame() const {
    auto frame = simulation_.CreateFrame();
    layout_(*frame);
    return frame;
  }
  // Records the commands before simulating. A player's number is the position of the input in
  // `inputs`, and `verified` plays no part in what is recorded.
  void Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) {
    for (std::size_t player = 0; player < inputs.size(); ++player) {
      // Empty bytes mean that the player sent nothing this tick, so there is no command to decode.
      if (inputs[player].Command.empty()) continue;
      auto stream = lockstep::BitStream::Reader(inputs[player].Command);
      sent_->push_back({static_cast<std::int32_t>(player), factory_.ReadCommand(stream)});
    }
    simulation_.Step(frame, inputs, verified);
    // The edit comes after the simulation's step, so it has the last word on this tick's state.
    // Clearing it makes it a one-time change: the next step finds it empty.
    if (*edit_) {
      (*edit_)(frame);
      *edit_ = nullptr;
    }
  }
  [[nodiscard]] std::vector<std::uint8_t> Snapshot(const Frame& frame) { return simulation_.Snapshot(frame); }
  [[nodiscard]] std::uint64_t Checksum(std::span<const std::uint8_t> snapshot) { return simulation_.Checksum(snapshot); }
  [[nodiscard]] std::int32_t TickOf(const Frame& frame) const { return frame.Number(); }
  void Restore(Frame& frame, std::span<const std::uint8_t> snapshot) const { simulation_.Restore(frame, snapshot); }
  // Start hands the configuration over as an object, so this game decodes none from bytes.
  static std::optional<Config> DecodeConfig(std::span<const std::uint8_t> /*bytes*/) { return std::nullopt; }
  void Dispatch(const lockstep::Session<BoardGame>& /*session*/) {}

 private:
  sim::MatchSimulation simulation_;
  std::function<void(Frame&)> layout_;
  std::function<void(Frame&)>* edit_;
  std::vector<SentCommand>* sent_;
  lockstep::CommandFactory factory_;
};
using BoardRunner = lockstep::SessionRunner<BoardGame>;

// What a laid-out entity is made of. Positions are simulation space.
struct PlacedUnit {
  std::int32_t owner = 0;  // -1: no Owner
  engine::Vector2 position;
  sim::EUnitType type = sim::EUnitType::Unit;
  engine::Vector2 bounds{0.5f, 0.5f};
  engine::Vector2 secondaryBounds{0, 0};
  engine::Vector2 offset{0, 0};
  std::uint8_t priority = 0;
  bool draggable = false;
  bool tappable = false;
  bool flying = false;
  bool hero = false;
  bool creep = false;
  bool tower = false;
  bool selectableDisabled = false;
  // Decides only the health that Add gives, 10 or zero. It leaves `state` as it is, so a test that
  // wants a matching unit state sets that too.
  bool alive = true;
  sim::UnitState state = sim::UnitState::Idle;
};

// Records where each marker of the feedback system ended its animation, by the marker's name.
class MarkerProbe : public engine::Component {
 public:
  // Static because the registry and the engine make the probes, which leaves no constructor to
  // pass a list to. The fixture points it at its own list and resets it to null at the end, and
  // null turns recording off.
  static inline std::vector<std::pair<std::string, engine::Vector2>>* shown = nullptr;

 protected:
  // Listens to the ClientVFX on the same object; on an object without one the probe records
  // nothing.
  void Start() override {
    if (auto* vfx = Owner()->GetComponent<client::ClientVFX>()) {
      vfx->OnAnimationCompleted.Connect(client::Signal<client::ClientVFX*>::Bind(this, &MarkerProbe::Completed));
    }
  }

 private:
  void Completed(client::ClientVFX* vfx) {
    if (shown != nullptr) shown->push_back({vfx->Owner()->Name(), {vfx->Owner()->Position().x, vfx->Owner()->Position().y}});
  }
};

// Start comes before Edit and Frame, which need the runner. Set config_ and content_ before Start
// as well, since it reads them when it builds the context, and `path` too, since it is read while
// a frame is laid out.
class BoardInputFixture : public enginetest::EngineFixture {
 protected:
  // A camera of half-height 5 centred on the board's origin, over a 540 x 960 screen: a client
  // unit is 96 pixels.
  static constexpr float PixelsPerUnit = 96;

  BoardInputFixture() : driver_(engine, clock) {
    client::RegisterInMatchComponents();
    auto& registry = engine::ComponentRegistry::Global();
    // The registry is global and outlives a single test, so a later fixture finds the name already
    // there and must not register it again.
    if (registry.Find("MarkerProbe") == nullptr) registry.Register<MarkerProbe>("MarkerProbe");
    MarkerProbe::shown = &markers_;
    // The engine runs before the session, so a command sent by input in this frame is already
    // waiting when the runner steps. The null check allows driver frames before Start.
    driver_.SetFrameStep([this] {
      clock.Advance(frameSeconds_);
      engine.RunFrame();
      if (runner_ != nullptr) runner_->StepSeconds(frameSeconds_);
    });
  }
  // The runner goes first because its game still points at context_, edit_ and sent_, which are
  // destroyed after this body. The static values are then reset so that the next test does not
  // inherit a local player or a dangling marker list.
  ~BoardInputFixture() override {
    lockstep::SessionRunnerBase::ShutdownAll();
    lockstep::SessionRunnerBase::DestroyShutDown();
    client::Entities::LocalPlayer = -1;
    client::Entities::LocalPlayerEntity = lockstep::EntityHandle::None;
    MarkerProbe::shown = nullptr;
  }

  // Lays the board out (Gameplay in the match state, a grid of 6 x 8 unit tiles from x -3 and
  // y 0 down, path tiles where `path` says), starts the local runner and the scene's input, and
  // runs one frame.
  void Start(std::function<void(sim::Frame&)> layout, bool versusBot = false, std::int32_t localPlayer = 0) {
    sim::RuntimeConfig config = config_;
    config.PlayVersusBot = versusBot;
    // The runner's factory below dereferences context_, so it has to exist before the runner
    // starts. The empty system list is what keeps entities where they were placed.
    context_ = std::make_unique<sim::SimulationContext>(config, std::vector<sim::SystemPtr>{}, 60, content_);
    BoardRunner::StartParameters parameters;
    parameters.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(config);
    parameters.Mode = lockstep::GameMode::Local;
    parameters.PlayerCount = 2;
    // Both players are local, so `localPlayer` may be 0 or 1.
    parameters.LocalPlayerCount = 2;
    BoardRunner& runner = BoardRunner::Start(std::move(parameters), "board", [this, layout = std::move(layout)](const sim::RuntimeConfig&) {
      return std::make_unique<BoardGame>(*context_, [this, layout](sim::Frame& frame) {
        // The common board comes first, so the test's layout can find the gameplay and grid
        // entities and change them.
        LayOutBoard(frame);
        layout(frame);
      }, &edit_, &sent_);
    });
    // Ticks must come from the driver's frame step alone; otherwise the session's time would drift
    // from the manual clock.
    runner.SetSelfStepping(false);
    runner_ = &runner;
    // Set before the scene is made, so the input components see the right player from their first
    // callback.
    client::Entities::LocalPlayer = localPlayer;
    MakeScene();
    driver_.RunFrames(1);
  }

  // Path tiles: by default the column from x 0 to 1.
  std::function<bool(int column, int row)> path = [](int column, int /*row*/) { return column == 3; };

  static lockstep::FixedVector2 Fixed(engine::Vector2 v) {
    return {lockstep::FixedPoint::FromFloat(v.x), lockstep::FixedPoint::FromFloat(v.y)};
  }
  static engine::Vector2 Float(lockstep::FixedVector2 v) { return {v.X.ToFloat(), v.Y.ToFloat()}; }

  // Gives any piece a transform, a Unit, a Selectable and a Health; the flags add the remaining
  // components. It is static and takes the frame, so it works in a layout as well as in an Edit.
  static lockstep::EntityHandle Add(sim::Frame& frame, const PlacedUnit& piece) {
    auto& entities = frame.Entities();
    const lockstep::EntityHandle entity = entities.Create();
    entities.AddOrGet<sim::VeyTransform>(entity).Position = {Fixed(piece.position).X, Fixed(piece.position).Y, lockstep::FixedPoint::Zero()};
    // A negative owner leaves the component out altogether, which is different from an owner with
    // an odd index.
    if (piece.owner >= 0) entities.AddOrGet<sim::Owner>(entity).Player = lockstep::PlayerIndex::FromIndex(piece.owner);
    auto& unit = entities.AddOrGet<sim::Unit>(entity);
    unit.UnitType = piece.type;
    unit.State = piece.state;
    unit.MovementSpace = piece.flying ? sim::EMovementSpace::Flying : sim::EMovementSpace::Ground;
    if (piece.hero) unit.Tags = sim::EUnitTags::Hero;
    auto& selectable = entities.AddOrGet<sim::Selectable>(entity);
    selectable.Bounds = Fixed(piece.bounds);
    selectable.SecondaryBounds = Fixed(piece.secondaryBounds);
    selectable.Offset = Fixed(piece.offset);
    selectable.Priority = piece.priority;
    selectable.IsDisabled = piece.selectableDisabled;
    if (piece.draggable) entities.AddOrGet<sim::SelectableDraggable>(entity);
    if (piece.tappable) entities.AddOrGet<sim::SelectableTappable>(entity);
    if (piece.creep) entities.AddOrGet<sim::WaveCreep>(entity);
    if (piece.tower) entities.AddOrGet<sim::Tower>(entity);
    entities.AddOrGet<sim::Health>(entity).CurrentHealth = piece.alive ? lockstep::FixedPoint::FromInt(10) : lockstep::FixedPoint::Zero();
    return entity;
  }

  // The screen pixel showing a client-space point.
  static engine::Vector2 Screen(engine::Vector2 client) { return {270 + client.x * PixelsPerUnit, 480 + client.y * PixelsPerUnit}; }
  // The screen pixel showing a simulation-space point to the local player.
  [[nodiscard]] engine::Vector2 ScreenOfSimulation(engine::Vector2 simulation) const {
    // Player 1 sees the board mirrored in y, with x unchanged. Simulation point (1, -2) shows at
    // pixel (366, 288) for player 0, and at (366, 672) for player 1.
    return Screen({simulation.x, client::Entities::LocalPlayer == 1 ? -simulation.y : simulation.y});
  }

  void Tap(engine::Vector2 simulation) { driver_.TapAt(ScreenOfSimulation(simulation)); }
  // Finger down at `from`, held while moving to `to` in `frames` frames, up there.
  void Drag(engine::Vector2 from, engine::Vector2 to, int frames = 4) {
    driver_.Stroke(0, {ScreenOfSimulation(from), ScreenOfSimulation(to)}, frames);
  }
  // Applies an edit to the predicted frame on the next tick.
  void Edit(std::function<void(sim::Frame&)> edit) {
    // BoardGame sees this through its pointer to edit_. The one frame run here has to be long
    // enough to close a tick, or the edit is still pending on return and a second Edit would
    // replace it.
    edit_ = std::move(edit);
    driver_.RunFrames(1);
  }
  [[nodiscard]] const sim::Frame& Frame() const { return runner_->GameSession()->PredictedFrame(); }

  // Returns the commands of type C, or derived from it, in the order they were decoded. Both
  // players' commands are mixed; read sent_ itself when the sender matters.
  template <typename C>
  [[nodiscard]] std::vector<const C*> Sent() const {
    std::vector<const C*> out;
    for (const SentCommand& s : sent_) {
      if (const auto* c = dynamic_cast<const C*>(s.Command.get())) out.push_back(c);
    }
    return out;
  }

  engine::UiDriver driver_;
  // Read anew on each driver frame, so a test may change it between frames; the clock and the
  // session both follow it.
  double frameSeconds_ = 1.0 / 60.0;
  // The assets the laid-out frames see (none by default) and the match's settings (Start sets
  // PlayVersusBot).
  const lockstep::AssetDatabase* content_ = nullptr;
  sim::RuntimeConfig config_;
  std::unique_ptr<sim::SimulationContext> context_;
  BoardRunner* runner_ = nullptr;
  std::function<void(sim::Frame&)> edit_;
  std::vector<SentCommand> sent_;
  std::vector<std::pair<std::string, engine::Vector2>> markers_;
  // These three are null until Start makes the scene, and belong to its objects rather than to the
  // fixture.
  client::GameplayInputSystem* input_ = nullptr;
  client::SelectionManager* selection_ = nullptr;
  client::SelectionFeedbackSystem* feedback_ = nullptr;

 private:
  // Creates two entities of its own before the test's layout adds any.
  void LayOutBoard(sim::Frame& frame) const {
    auto& entities = frame.Entities();
    entities.AddOrGet<sim::Gameplay>(entities.Create()).State = sim::EGameplayState::Match;
    auto& grid = entities.AddOrGet<sim::GridManager>(entities.Create());
    grid.ColumnCount = 6;
    grid.RowCount = 8;
    grid.TileSize = lockstep::FixedPoint::FromInt(1);
    // With tiles one unit wide the six columns span x -3 to 3, so column 3 begins at -3 + 3 = 0.
    grid.Offset = {lockstep::FixedPoint::FromInt(-3), lockstep::FixedPoint::Zero()};
    // The 48 is 6 columns times 8 rows and has to change with them.
    grid.TileTypes = frame.Heap().AllocateList<sim::TileType>(48);
    lockstep::FrameList<sim::TileType> tiles;
    if (!frame.Heap().TryResolve(grid.TileTypes, tiles)) return;
    // Tiles are added row by row, so a tile's index is row * 6 + column: column 3 of row 2 is 15.
    // Swapping the loops would scramble the board.
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 6; ++column) tiles.Add(path(column, row) ? sim::TileType::Path : sim::TileType::Passable);
    }
  }
  // Builds an inactive template, switched off before its components are added so that they do not
  // start on it. The name matters, since the probe records markers by it.
  engine::SceneObject* Marker(const std::string& name) {
    engine::SceneObject* marker = engine.CreateObject(name);
    marker->SetActive(false);
    marker->AddComponent<client::ClientVFX>();
    marker->AddComponent<MarkerProbe>();
    return marker;
  }
  // A line of dots a tenth of a unit apart.
  engine::SceneObject* DragLine() {
    engine::SceneObject* line = engine.CreateObject("DragLine");
    line->SetActive(false);
    engine::SceneObject* dot = line->CreateChild("Dot");
    auto* drawer = line->AddComponent<client::LineDrawerScript>();
    drawer->dotTemplate = dot;
    // A hundred segments of 0.1 reach 10 units, the diagonal of the 6 x 8 board.
    drawer->segmentLength = 0.1f;
    drawer->maxSegmentCount = 100;
    line->AddComponent<client::DragLineFeedback>()->lineDrawer = drawer;
    return line;
  }
  void MakeScene() {
    engine::SceneObject* camera = engine.CreateObject("MainCamera");
    camera->AddComponent<client::MainCamera>()->camera = camera->AddComponent<engine::Camera>();
    // Centred on x 0 and y 0, which Screen relies on when it takes pixel (270, 480) as the origin;
    // the -10 moves the camera off the board's plane.
    camera->SetPosition({0, 0, -10});
    engine::SceneObject* systems = engine.CreateObject("Systems");
    // Kept inactive while the templates are filled in, so the systems come to life only once their
    // fields are set.
    systems->SetActive(false);
    feedback_ = systems->AddComponent<client::SelectionFeedbackSystem>();
    feedback_->validPositionTemplate = Marker("Valid");
    feedback_->invalidPositionTemplate = Marker("Invalid");
    feedback_->rallyPointTemplate = Marker("Rally");
    feedback_->dragLineTemplate = DragLine();
    selection_ = systems->AddComponent<client::SelectionManager>();
    input_ = systems->AddComponent<client::GameplayInputSystem>();
    // Activating the object last starts the three systems together, when each can already find the
    // others.
    systems->SetActive(true);
  }
};

}  // namespace inputtest
