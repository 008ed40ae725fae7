// The deck builder from its prefab, open in a menu scene, with a collection of 60 cards and a
// full deck, drawn by the offscreen presenter. DeckBuilderScrolling moves the scroll a step
// every frame, from the top to the bottom and back; DeckBuilderStill runs the same frames with
// the scroll at rest, so the difference between the two is what scrolling costs (an empty
// canvas would also count drawing and checking the 60 cards). Both report the frame time and the
// allocations per frame after a warm-up of two sweeps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchScene.h"
#include "bench/FrameAllocations.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/DeckBuilderCollection.h"
#include "client/metagame/DeckBuilderView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameUI.h"
#include "client/shell/Scene.h"
#include "client/shell/ShellComponents.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/LoadingView.h"
#include "client/ui/RarityVisuals.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/support/AppPrefabs.h"

namespace {

using benchsupport::BenchScene;
using benchsupport::SceneDriver;

using client::MetagameCard;
using client::metagame::CardView;
using client::metagame::DeckBuilderView;

constexpr int Heroes = 10;
constexpr int Powers = 20;
constexpr int Towers = 30;
// A sweep from the top to the bottom takes this many frames.
constexpr int SweepFrames = 120;

// The three names of a card derive from one another: hero 0 has the asset heroes/card-0, the
// reference id ref-heroes/card-0 and the owned record owned-heroes/card-0. The links between the
// lists below rest on these strings matching.
std::string Asset(const char* kind, int n) { return std::string(kind) + "/card-" + std::to_string(n); }
std::string IdOf(const std::string& asset) { return "ref-" + asset; }
std::string RecordOf(const std::string& asset) { return "owned-" + asset; }

// The catalogue of 60 cards, all owned, and one deck of the first hero, three spells and four
// towers, active.
void LoadCards() {
  auto references = std::make_shared<backend::CardsReferencesData>();
  references->cardReference = std::vector<backend::CardReferenceData>{};
  std::vector<backend::CardData> owned;
  engine::Json catalogue = engine::Json::object();
  // Adds each card to three lists in step: the authored catalogue, the references and the owned
  // records. A card missing from one of them would leave the others pointing at nothing.
  auto add = [&](const char* kind, const char* list, const char* type, int count) {
    engine::Json entries = engine::Json::array();
    for (int i = 0; i < count; ++i) {
      const std::string asset = Asset(kind, i);
      entries.push_back({{"asset", asset}, {"cardSprite", asset}});
      // Rarities cycle through 0 to 3, so the 10 heroes split 3, 3, 2, 2 and the 20 powers 5 each.
      references->cardReference->push_back(cardtest::Entry(IdOf(asset), asset, static_cast<MetagameCard::CardRarity>(i % 4), type));
      backend::CardData record;
      record._id = RecordOf(asset);
      record.referenceCardId = IdOf(asset);
      owned.push_back(record);
    }
    catalogue[list] = entries;
  };
  add("heroes", "heroes", "Hero", Heroes);
  add("powers", "powers", "Spell", Powers);
  add("towers", "towers", "Tower", Towers);
  // This assigns through a returned reference to state that outlives the function; the destructor
  // of DeckBuilderWorld clears it again.
  client::MetagameCardsDataProvider::AuthoredCatalogue() =
      std::make_shared<const client::MetagameCardsData>(client::MetagameCardsData::FromJson(catalogue));
  auto* data = backend::CardsDataManager::Instance();
  data->SetCardsReferencesData(references);
  data->SetCardsData(owned);
  // The next level's cost for every rarity, so that the widgets show their progress.
  auto steps = std::make_shared<backend::CardsRequirementConfigData>();
  steps->cardsRequirementConfig = std::vector<backend::CardRequirementConfigData>{};
  for (int rarity = 0; rarity < 4; ++rarity) {
    backend::CardRequirementConfigData step;
    step.rarity = rarity;
    // Level 2 is the next step because the cards are set to level 1 below.
    step.levelUp = 2;
    step.quantityReq = "10";
    step.amountCurrency = "100";
    steps->cardsRequirementConfig->push_back(step);
  }
  data->SetCardsRequirementConfigData(steps);

  backend::DeckData deck;
  deck._id = "deck-0";
  deck.name = "Deck 1";
  deck.activeDeck = true;
  std::vector<std::string> ids{RecordOf(Asset("heroes", 0))};
  for (int i = 0; i < 3; ++i) ids.push_back(RecordOf(Asset("powers", i)));
  for (int i = 0; i < 4; ++i) ids.push_back(RecordOf(Asset("towers", i)));
  // Despite the field's name, these are the ids of owned records, not of references: one hero,
  // three powers and four towers, 8 in all.
  deck.referenceCardIds = ids;
  auto decks = std::make_shared<backend::DecksData>();
  decks->userDecks = std::vector<backend::DeckData>{deck};
  data->SetDecksData(decks);
  data->SetSelectedDeckSlot(0);

  auto* provider = client::MetagameCardsDataProvider::Instance();
  // Called once the catalogue, references, records and decks are all in place. The loop after it
  // adjusts the cards the provider then holds, so it can't come earlier.
  provider->OnCardsLoaded();
  for (MetagameCard* card : provider->GetAllCards()) {
    card->locked = false;
    card->_cardsSave.Level = 1;
    // Must be the same id as in the owned record, since the deck names its cards by it.
    card->_cardsSave._id = RecordOf(card->asset);
    card->SetAcknowledged(true);
  }
}

// Owns everything one measurement needs: clock, engine, presenter, prefabs and a temporary save
// folder. The constructor builds the open deck builder and throws if the scene isn't what the
// benchmark means to measure, so a wrong setup can't pass for a fast frame.
struct DeckBuilderWorld {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "deck-builder-bench";
  engine::ManualClock clock;
  // Held by pointer so that the destructor can end the engine at a chosen point, before the folder
  // is deleted. The clock is declared first because the engine is built on it.
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(clock);
  std::unique_ptr<engine::Presenter> presenter;
  testsupport::AppPrefabs prefabs{BATTLE_CONTENT_DIR, {"CardView", "DeckBuilderView"}};
  BenchScene* scene = nullptr;
  DeckBuilderView* view = nullptr;
  engine::ScrollRect* scroll = nullptr;
  // Counts the scrolling frames alone, so it stays 0 in the still benchmark.
  int frame = 0;

  DeckBuilderWorld() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::Device& device = engine->GetDevice();
    device.persistentDataPath = folder.string();
    presenter = std::make_unique<engine::Presenter>(device.screenWidth, device.screenHeight, false);
    engine->SetPresenter(presenter.get());
    // The data cache is shared by the whole process, so entries from an earlier world are dropped
    // before the cards are loaded, and again in the destructor.
    backend::DataManagerBase::Cache().RemoveAll();
    client::CommonAssets::Instance()->assets.grayScaleMaterial = "GrayScale";
    LoadCards();

    engine->CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::SceneObject* root = engine->CreateObject("Menu");
    root->rect = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}};
    auto* canvas = root->AddComponent<engine::Canvas>();
    root->AddComponent<client::metagame::MetagameUI>();
    scene = root->AddComponent<BenchScene>();
    auto* frontend = root->AddComponent<client::UIFrontend>();
    frontend->canvas = canvas;
    const engine::SceneObject* templ = prefabs.library.Find("DeckBuilderView");
    if (templ == nullptr) throw std::runtime_error("no DeckBuilderView prefab");
    view = engine->Instantiate(*templ, root)->GetComponent<DeckBuilderView>();
    if (view == nullptr) throw std::runtime_error("the prefab holds no deck builder");
    // As the menu's controller does when the view is instantiated (the app sets no appear limits).
    view->Configure(nullptr, canvas, nullptr, nullptr);
    view->Init();
    // The cards have to be loaded before Init for this count to hold: 10 + 20 + 30 = 60.
    if (view->CardsInBuild().size() != Heroes + Powers + Towers) throw std::logic_error("the collection must hold 60 cards");
    for (CardView* slot : view->GetCardsInDeck()) {
      if (slot->IsEmpty()) throw std::logic_error("the deck must be full");
    }
    scroll = view->deckBuilderScroll->Owner()->GetComponent<engine::ScrollRect>();
    if (scroll == nullptr) throw std::logic_error("the deck builder has no scroll rect");
    // The view is registered with the frontend before the scene is activated; the check after
    // Activate confirms that it was opened.
    frontend->defaultViews.emplace_back(view);
    engine->CreateObject("Game")->AddComponent<SceneDriver>()->scene = scene;
    engine->Routines().Start(scene, scene->Initialize());
    // Scene initialisation was started as a routine, so a few frames run to carry it forward
    // before the scene is activated.
    for (int i = 0; i < 3; ++i) Frame(false);
    scene->Activate();
    if (!view->IsOpen()) throw std::logic_error("the deck builder must be open");
    // Moves to the bottom and reads the position back. Content that fits its viewport has nowhere
    // to scroll, and a sweep over it would measure nothing. The scroll then returns to the top,
    // where y is 1.
    scroll->SetNormalizedPosition({0, 0});
    if (scroll->NormalizedPosition().y > 0.01f) throw std::logic_error("the deck builder's content must be taller than its viewport");
    scroll->SetNormalizedPosition({0, 1});
  }
  // Takes things down in dependency order: the view while its engine still exists, then the shared
  // data, then the presenter's link, then the engine. The folder goes last, with the error code
  // overload, because an exception leaving a destructor would end the program.
  ~DeckBuilderWorld() {
    view->Deinitialize();
    client::MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    backend::SaveGameManager::Reset();
    backend::DataManagerBase::Cache().RemoveAll();
    engine->SetPresenter(nullptr);
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // The raw pointers to the scene, view and scroll lead into this world's own engine, so a copy
  // would point into another world.
  DeckBuilderWorld(const DeckBuilderWorld&) = delete;
  DeckBuilderWorld& operator=(const DeckBuilderWorld&) = delete;

  // Sets the scroll before running the frame, so the new position is part of the frame being
  // measured. The counter is raised first, so the first scrolling frame asks for step 1 of the
  // sweep, not step 0. The clock moves by a fixed 60th of a second, whatever the real frame took.
  void Frame(bool scrolling) {
    if (scrolling) scroll->SetNormalizedPosition({0, bench::SweepPosition(++frame, SweepFrames)});
    clock.Advance(1.0 / 60.0);
    engine->RunFrame();
  }
};

// Shared by both benchmarks, which differ only in the scrolling flag. The component types are
// registered before the world is built, because its prefabs are instantiated from them. Building
// the world and warming it up happen before MeasureFrameTimes is called.
void Measure(benchmark::State& state, bool scrolling) {
  client::RegisterShellComponents();
  client::RegisterUiComponents();
  client::metagame::RegisterMetagameComponents();
  DeckBuilderWorld world;
  // Down and back takes 2 * 120 = 240 frames, so these 480 visit each scroll position before
  // measuring starts.
  for (int i = 0; i < 4 * SweepFrames; ++i) world.Frame(scrolling);  // warm-up: two full sweeps
  bench::MeasureFrameTimes(state, [&] { world.Frame(scrolling); });
  state.counters["collection_cards"] = static_cast<double>(world.view->CardsInBuild().size());
}

void DeckBuilderScrolling(benchmark::State& state) { Measure(state, true); }
void DeckBuilderStill(benchmark::State& state) { Measure(state, false); }
BENCHMARK(DeckBuilderScrolling)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeckBuilderStill)->Unit(benchmark::kMicrosecond);

}  // namespace
