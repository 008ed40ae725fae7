/*
 * Builds a running card match around a simulated pointer, so that tests press, drag and release
 * cards as a player would and then read the commands that reached the match. StartMatch() starts
 * the runner, then the board, then the HUD, and the HUD uses what the board created. The driver
 * advances everything through one frame step: clock, engine, hand and finally the match. Tests aim
 * with Screen(), CardScreen(), OnPath() and OffPath(), and judge the outcome by SentCards(), the
 * marker counts and the state of the cards.
 */
#pragma once

// The power card hand over the sample stage: a local match of both players, this side player 0
// holding fireball and reinforcements, played by the default session runner. The engine runs the
// board input, the HUD canvas with the hand (its Initialize and per-frame OnUpdate called here, as
// the HUD view will) and a UiDriver on a manual clock; commands are read back decoded.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/match/CameraSystem.h"
#include "client/match/ClientVFX.h"
#include "client/match/Entities.h"
#include "client/match/FlashEffects.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/InMatchComponents.h"
#include "client/match/PathClientManager.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "client/match/RangeFeedback.h"
#include "client/match/UICard.h"
#include "client/match/UICardManager.h"
#include "client/match/UserInputLock.h"
#include "client/shell/MainCamera.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"
#include "simulation/core/Commands.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "tests/client/match/SampleRunnerFixture.h"
#include "tools/battle/PlayerData.h"

namespace cardtest {

// Counts the markers of each kind the selection feedback shows, by the template's name.
class MarkerCounter : public engine::Component {
 public:
  // Static because copies of a template are made by client code, which knows no fixture. It points
  // at the live fixture's map and is null when there is none.
  static inline std::map<std::string, int>* shown = nullptr;

 protected:
  // Runs for the copies that are shown and not for the templates, which stay inactive. The count
  // only grows, so a test that reads it repeatedly has to expect a running total.
  void OnEnable() override {
    if (shown != nullptr) ++(*shown)[Owner()->Name()];
  }
};

class CardHandFixture : public matchtest::SampleRunnerFixture {
 protected:
  // Main camera of half-height 5 at the origin over a 540 x 960 screen: 96 pixels a unit.
  static constexpr float PixelsPerUnit = 96;
  // The hand's HUD strip, in screen pixels from the bottom.
  static constexpr float HandHeight = 150;

  CardHandFixture() : driver_(engine, clock) {
    client::RegisterInMatchComponents();
    auto& registry = engine::ComponentRegistry::Global();
    // The registry is global and outlives a fixture, so the type is registered only if an earlier
    // test has not done it.
    if (registry.Find("MarkerCounter") == nullptr) registry.Register<MarkerCounter>("MarkerCounter");
    MarkerCounter::shown = &markers_;
    inputs_ = battle::MatchInputs(Script(), Players());
    // The order matters: time moves first, the engine then handles the pointer, the hand updates,
    // and the match steps last. The hand therefore sees the match as the previous frame left it.
    // hand_ and runner_ are checked because frames may run before the HUD and the match exist.
    driver_.SetFrameStep([this] {
      clock.Advance(1.0 / 60);
      engine.RunFrame();
      client::SceneContext context;
      if (hand_ != nullptr) hand_->OnUpdate(context);
      if (runner_ != nullptr) runner_->StepSeconds(1.0 / 60);
    });
  }
  // The map goes away with the fixture, so the pointer to it is cleared. The input lock is static
  // too: a card still selected at the end of a test would otherwise hold it into the next one.
  ~CardHandFixture() override {
    MarkerCounter::shown = nullptr;
    client::UserInputLock::Release();
  }

  static battle::Script Script() {
    auto script = battle::ParseScript(R"([
      {"tick": 1, "player": 0, "command": "PlayerReady"},
      {"tick": 1, "player": 1, "command": "PlayerReady"}
    ])", "ready", battle::testing::Content());
    EXPECT_TRUE(script.Ok());
    return std::move(script.Parsed);
  }
  static std::array<std::optional<sim::RuntimePlayer>, 2> Players() {
    // Player 0 has two powers for a hand of three cards, which leaves the third card without
    // settings; player 1 has none.
    auto players = battle::ParsePlayerData(R"([
      {"PlayerName": "player 0", "Towers": [
        {"Settings": "towers/boomerang", "Level": 1}, {"Settings": "towers/beam", "Level": 1},
        {"Settings": "towers/portal", "Level": 1}, {"Settings": "towers/garrison", "Level": 1}],
       "Powers": [{"Settings": "powers/fireball", "Level": 1}, {"Settings": "powers/reinforcements", "Level": 1}]},
      {"PlayerName": "player 1", "Towers": [
        {"Settings": "towers/mortar", "Level": 1}, {"Settings": "towers/orb", "Level": 1},
        {"Settings": "towers/wizard", "Level": 1}, {"Settings": "towers/garrison", "Level": 1}]}
    ])", "players", battle::testing::Content());
    // Calling front() on an empty list is undefined, so the first error is read only when parsing
    // failed.
    EXPECT_TRUE(players.Ok()) << (players.Ok() ? "" : players.Errors.front());
    return players.Players;
  }

  // Starts the match, builds the board input and the HUD, and runs until the local player's
  // Player exists; the hand is initialised then, and filled on the next frame.
  void StartMatch() {
    // MakeHud() hands cards_ and the camera to the hand, so MakeBoard() has to come before it.
    StartRunner();
    MakeBoard();
    MakeHud();
    driver_.RunUntil([this] {
      return sim::rules::FindPlayerEntity(Frame(), lockstep::PlayerIndex::FromIndex(1)).IsValid() &&
             sim::rules::FindPlayerEntity(Frame(), lockstep::PlayerIndex::FromIndex(0)).IsValid();
    }, 600, "both players");
    SetLocalPlayer(0);
    driver_.RunFrames(1);
  }
  // The same match on another simulation context, with no scene: stepped by Ticks alone.
  void StartRunnerOn(sim::SimulationContext& context) {
    matchtest::SampleRunner::StartParameters parameters;
    parameters.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(setup_.Config);
    parameters.Mode = lockstep::GameMode::Local;
    parameters.PlayerCount = 2;
    parameters.LocalPlayerCount = 2;
    runner_ = &matchtest::SampleRunner::Start(std::move(parameters), "plain", [this, &context](const sim::RuntimeConfig&) {
      return std::make_unique<matchtest::SampleGame>(context, *setup_.Map);
    });
    runner_->SetSelfStepping(false);
    runner_->BeforeStep = [this](lockstep::SessionRunnerBase& r, std::int32_t tick) {
      for (std::int32_t player = 0; player < 2; ++player) {
        // On tick 1 the player data goes out ahead of that tick's commands. The dereference relies
        // on Players() describing both players.
        if (tick == 1) r.SendPlayerData(player, *inputs_.PlayerDataAt(1, player));
        if (const auto command = inputs_.CommandAt(tick, player); !command.empty()) r.SendCommand(player, command);
      }
    };
  }
  void RunUntilWave(std::int32_t wave) {
    driver_.RunUntil([wave] {
      const auto waves = client::VeyBehaviour::GetWaveManager();
      return waves.has_value() && waves->CurrentWave() >= wave;
    }, 60 * 120, "the wave");
    // The hand updates before the match steps within a frame, so it learns of the new wave one
    // frame later.
    driver_.RunFrames(1);
  }

  // The middle of the screen is (270, 480), and y grows upwards in both spaces: client (1, -2)
  // becomes (366, 288).
  static engine::Vector2 Screen(engine::Vector2 client) { return {270 + client.x * PixelsPerUnit, 480 + client.y * PixelsPerUnit}; }
  static engine::Vector2 Centre(const engine::SceneObject& object) {
    const engine::Rect r = object.WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  [[nodiscard]] engine::Vector2 CardScreen(std::size_t i) const { return Centre(*hand_->Cards().at(i)->Owner()); }
  [[nodiscard]] client::UICard* Card(std::size_t i) const { return hand_->Cards().at(i); }

  // Client-space points of the own half above the hand strip: on a path where a card may be
  // cast, and away from every path.
  [[nodiscard]] engine::Vector2 OnPath() const {
    // Takes the first midpoint that fits. With none, the failure is recorded and the test goes on
    // with the origin.
    for (const engine::Vector2 mid : matchtest::PathMidpoints(Frame())) {
      if (Playable(mid) && client::PathClientManager::IsValidPosition(sim::TargetPlayerSide::LocalPlayer, {mid.x, mid.y, 0})) return mid;
    }
    ADD_FAILURE() << "no point on a path";
    return {};
  }
  [[nodiscard]] engine::Vector2 OffPath() const {
    // Searches rows from y -1 down to -3.25, which is 168 pixels up and so still above the strip
    // of 150, and x from -2.5 to 2.5, which is pixels 30 to 510. Steps of 0.25 are exact in
    // binary, so the last column is not lost to rounding.
    for (float y = -1; y > -3.3f; y -= 0.25f) {
      for (float x = -2.5f; x <= 2.5f; x += 0.25f) {
        if (!client::PathClientManager::IsValidPosition(sim::TargetPlayerSide::LocalPlayer, {x, y, 0})) return {x, y};
      }
    }
    ADD_FAILURE() << "no point off the paths";
    return {};
  }
  // Below the middle, above the hand strip and on screen.
  static bool Playable(engine::Vector2 client) {
    const engine::Vector2 s = Screen(client);
    // In client units this is y between about -3.23 and -0.25, and x within about 2.71 of the
    // middle.
    return client.y < -0.25f && s.y > HandHeight + 20 && s.x > 10 && s.x < 530;
  }
  // The squared distance from a client point to the nearest path segment (folded onto the lower
  // half, as the paths are authored).
  [[nodiscard]] float DistanceToPaths(engine::Vector2 p) const {
    const sim::Frame& frame = Frame();
    float best = 1e9f;
    const sim::PathManager* paths = sim::targeting::PathManagerOf(frame);
    lockstep::FrameListView<lockstep::EntityHandle> list;
    // Without paths the answer is 1e9, which satisfies a check for being far away and fails one
    // for being near.
    if (paths == nullptr || !frame.Heap().TryView(paths->Paths, list)) return best;
    for (const lockstep::EntityHandle path : list) {
      const auto* instance = frame.Entities().TryGet<sim::PathInstance>(path);
      lockstep::FrameListView<lockstep::EntityHandle> nodes;
      if (instance == nullptr || instance->isAlternativePath || !frame.Heap().TryView(instance->PathNodes, nodes)) continue;
      for (std::int32_t k = 0; k + 1 < nodes.Count(); ++k) {
        const auto pa = frame.Entities().Get<sim::VeyTransform>(nodes[k]).Position;
        const auto pb = frame.Entities().Get<sim::VeyTransform>(nodes[k + 1]).Position;
        const engine::Vector2 a{pa.X.ToFloat(), pa.Y.ToFloat()}, b{pb.X.ToFloat(), pb.Y.ToFloat()};
        const engine::Vector2 d = b - a;
        const float length = d.SqrMagnitude();
        // t is the place of the nearest point along the segment, held to 0..1 so that it stays
        // between the ends. From (0, 0) to (2, 0), the point (3, 1) gives 1.5, cut to 1, and a
        // squared distance of 2. A segment of no length uses its start, which avoids a division by
        // zero.
        float t = length > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const engine::Vector2 c = a + d * t;
        best = std::min(best, (p - c).SqrMagnitude());
      }
    }
    return best;
  }

  // The pointers are borrowed from the commands the game holds, so they must not be used once this
  // runner is gone. Commands of player 1 and other kinds, such as PlayerReady, are left out.
  [[nodiscard]] std::vector<const sim::UseCardCommand*> SentCards() const {
    std::vector<const sim::UseCardCommand*> out;
    for (const auto& s : runner_->GetGame()->Sent()) {
      if (const auto* c = dynamic_cast<const sim::UseCardCommand*>(s.Command.get()); c != nullptr && s.Player == 0) out.push_back(c);
    }
    return out;
  }
  // Card i dragged to a client point over some frames and released there.
  void DragCardTo(std::size_t i, engine::Vector2 client, int frames = 6) {
    driver_.Stroke(0, {CardScreen(i), Screen(client)}, frames);
    // These frames give the hand time to react and the match time to take the command before a
    // test looks.
    driver_.RunFrames(2);
  }

  engine::UiDriver driver_;
  std::map<std::string, int> markers_;
  client::UICardManager* hand_ = nullptr;
  Hollowfen::CardManager* cards_ = nullptr;
  client::GameplayInputSystem* input_ = nullptr;
  engine::SceneObject* handStrip_ = nullptr;
  // One entry for each time the hand announced its cards, so a test can tell a single fill from a
  // repeated one.
  std::vector<std::vector<client::UICard*>> inits_;
  // Build the HUD from the hand's prefab document instead of in code.
  bool hudFromDocument_ = false;
  engine::PrefabLibrary prefabs_;

 private:
  engine::SceneObject* Marker(const std::string& name) {
    engine::SceneObject* marker = engine.CreateObject(name);
    // Switched off before the components are added, so the template itself is neither shown nor
    // counted.
    marker->SetActive(false);
    marker->AddComponent<client::ClientVFX>();
    marker->AddComponent<MarkerCounter>();
    return marker;
  }
  void MakeBoard() {
    engine::SceneObject* camera = engine.CreateObject("MainCamera");
    // The right side of an assignment is evaluated first, so the Camera is added before the
    // MainCamera that points to it.
    camera->AddComponent<client::MainCamera>()->camera = camera->AddComponent<engine::Camera>();
    camera->SetPosition({0, 0, -10});
    engine::SceneObject* systems = engine.CreateObject("Systems");
    // Held inactive until the templates are set and all four components are there, so that none of
    // them is enabled half wired.
    systems->SetActive(false);
    auto* feedback = systems->AddComponent<client::SelectionFeedbackSystem>();
    feedback->validPositionTemplate = Marker("Valid");
    feedback->invalidPositionTemplate = Marker("Invalid");
    systems->AddComponent<client::SelectionManager>();
    input_ = systems->AddComponent<client::GameplayInputSystem>();
    cards_ = systems->AddComponent<Hollowfen::CardManager>();
    systems->SetActive(true);
  }
  engine::SceneObject* Child(engine::SceneObject* parent, const std::string& name, engine::Vector2 size) {
    engine::SceneObject* o = parent->CreateChild(name);
    o->rect.sizeDelta = size;
    return o;
  }
  // A card: its root image takes the pointer; icon, cooldown fill with a flash overlay, frame
  // and selection marker below it.
  engine::SceneObject* MakeCard(engine::SceneObject* parent, const std::string& name, engine::SceneObject* dragView) {
    engine::SceneObject* card = Child(parent, name, {100, 120});
    card->AddComponent<engine::Image>();
    auto* view = card->AddComponent<client::UICard>();
    view->icon = Child(card, "Icon", {90, 90})->AddComponent<engine::Image>();
    engine::SceneObject* fill = Child(card, "Fill", {90, 90});
    auto* fillImage = fill->AddComponent<engine::Image>();
    // The fill and the flash lie over the card and must not catch the pointer in place of the root
    // image.
    fillImage->raycastTarget = false;
    fillImage->fillAmount = 0;
    view->cooldownFill = fillImage;
    engine::SceneObject* flash = Child(card, "Flash", {90, 90});
    auto* overlay = flash->AddComponent<engine::Image>();
    overlay->raycastTarget = false;
    auto* effect = flash->AddComponent<client::FlashEffect>();
    effect->flashImage = overlay;
    view->iconFlash = effect;
    view->frame = Child(card, "Frame", {100, 120});
    view->selected = Child(card, "Selected", {100, 120});
    view->selected->SetActive(false);
    view->dragViewPrefab = dragView;
    return card;
  }
  void MakeHud() {
    engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    if (hudFromDocument_) {
      // The hand's document uses the interface layer's components too.
      client::RegisterUiComponents();
      prefabs_.AddFile("CardHand", std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/CardHand.prefab");
      engine::SceneObject* hud = engine.Instantiate(*prefabs_.Find("CardHand"));
      hand_ = hud->GetComponent<client::UICardManager>();
      handStrip_ = hud->Find("Hand");
      // Connected before Initialize() in both ways of building the HUD, so that the first fill is
      // recorded.
      hand_->EventInitCards.Connect(client::Signal<const std::vector<client::UICard*>&>::Bind(this, &CardHandFixture::InitCards));
      hand_->Initialize(cards_, client::CameraSystem::GetCamera());
      return;
    }
    engine::SceneObject* canvas = engine.CreateObject("Hud");
    canvas->SetActive(false);
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>();
    handStrip_ = canvas->CreateChild("Hand");
    // Anchors and pivot at the lower left corner make the strip cover pixels 0 to 540 across and 0
    // to 150 up, the area Playable() keeps clear of.
    handStrip_->rect.anchorMin = handStrip_->rect.anchorMax = {0, 0};
    handStrip_->rect.pivot = {0, 0};
    handStrip_->rect.sizeDelta = {540, HandHeight};
    auto* row = handStrip_->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 40;
    row->padding = {60, 0, 15, 0};
    auto* bounds = handStrip_->AddComponent<client::HudElementBounds>();
    bounds->bounds.push_back(handStrip_);

    engine::SceneObject* dragView = engine.CreateObject("DragView");
    dragView->SetActive(false);
    auto* drag = dragView->AddComponent<client::PowerDragView>();
    drag->image = dragView->AddComponent<engine::Image>();
    // The drag image travels with the finger; as a pointer target it would get in the way of what
    // lies below.
    drag->image->raycastTarget = false;
    engine::SceneObject* ring = dragView->CreateChild("Ring");
    auto* ringFeedback = ring->AddComponent<client::RangeFeedbackWithSprites>();
    ringFeedback->image = ring->AddComponent<engine::SpriteRenderer>();
    ringFeedback->materialByColor = {"range-green", "range-blue", "range-red"};
    drag->rangeFeedback = ringFeedback;

    engine::SceneObject* first = MakeCard(handStrip_, "Card", dragView);
    // A child of the canvas and not of the strip, so the row does not give it a place among the
    // cards.
    engine::SceneObject* dragCard = MakeCard(canvas, "DragCard", dragView);
    dragCard->GetComponent<engine::Image>()->raycastTarget = false;
    hand_ = canvas->AddComponent<client::UICardManager>();
    // The template is itself a child of the strip, so copies placed beside it are laid out by the
    // same row.
    hand_->cardPrefab = first->GetComponent<client::UICard>();
    hand_->dragCard = dragCard->GetComponent<client::UICard>();
    hand_->EventInitCards.Connect(client::Signal<const std::vector<client::UICard*>&>::Bind(this, &CardHandFixture::InitCards));
    canvas->SetActive(true);
    hand_->Initialize(cards_, client::CameraSystem::GetCamera());
  }
  void InitCards(const std::vector<client::UICard*>& cards) { inits_.push_back(cards); }
};

}  // namespace cardtest
