/*
 * Exercises bot content from authored JSON to a running agent: defaults and refusals, blackboard
 * and reasoner lists built from entity prototypes, their release when components go, and the bot
 * timer. Documents pass through the loader and CheckBotContent; CreateEntity then puts authored
 * components on a frame, where UTManager's Init and Update run the reasoner. The lists live on the
 * frame's heap and components refer to them by handle, so the lifetime tests compare heap usage or
 * try to resolve handles they kept.
 */
#include <gtest/gtest.h>

#include "simulation/bot/BotSystems.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/SystemSetup.h"
#include "tests/simulation/bot/BotFixture.h"

namespace sim::bottest {
namespace {

TEST(BotContent, OmittedFieldsTakeTheirDefaults) {
  BotFixture bot;
  // 'plain' omits CooldownCancelsMomentum and 'kept' writes false, so the pair shows that the
  // default of true fills a gap without overriding an authored value.
  bot.Add(BotFixture::Consideration("plain", 1));
  auto kept = BotFixture::Consideration("kept", 1);
  kept["CooldownCancelsMomentum"] = false;
  bot.Add(kept);
  bot.Add({{"kind", "AIFunction"}, {"name", "curve"}, {"Variant", "ResponseCurve"}, {"ResponseCurve", json::object()}});
  bot.Add({{"kind", "AIFunction"}, {"name", "base"}});
  bot.Add({{"kind", "AIBlackboardInitializer"}, {"name", "init"}, {"AIBlackboard", "layout"}});
  bot.Start("");
  EXPECT_TRUE(bot.Get<Consideration>("plain")->CooldownCancelsMomentum);
  EXPECT_FALSE(bot.Get<Consideration>("kept")->CooldownCancelsMomentum);
  const auto& curve = bot.Get<AIFunction>("curve")->ResponseCurve;
  EXPECT_TRUE(curve.Clamp01);
  EXPECT_EQ(curve.MultiplyFactor.Raw, 65536);
  EXPECT_EQ(curve.Input.Source, AIParamSource::Value);
  EXPECT_EQ(bot.Get<AIFunction>("base")->Variant, EAIFunctionVariant::None);
  EXPECT_TRUE(bot.Get<AIBlackboardInitializer>("init")->ReportMissingEntries);
}

struct RefusedCase {
  const char* why;
  const char* assets;  // the assets' JSON, without the brackets
  std::string message;
};

TEST(BotContent, BadDataIsAContentErrorNamingTheAsset) {
  // A function of fixed-point values named 'fp'. Rows write CURVE where they need it, mostly to
  // aim a reference at an existing function of the wrong value type.
  const std::string curve =
      R"({"kind": "AIFunction", "name": "fp", "Variant": "ResponseCurve", "ResponseCurve": {}})";
  // The 'depth of 0' row simply leaves Depth out, so the field's default is itself refused and a
  // consideration must state 1 to 6. A child sits exactly one level below its parent: under depth
  // 1 it must be 2, so 3 is refused. Curve times must rise strictly, so 1 followed by 1 is an
  // error at index 1.
  const std::vector<RefusedCase> cases = {
      {"an unknown variant name", R"({"kind": "AIFunction", "name": "f", "Variant": "Nope"})", "unknown member 'Nope'"},
      {"an unknown variant number", R"({"kind": "AIAction", "name": "a", "Variant": 99})",
       "AIAction 'a': unknown variant 99"},
      {"a dangling reference", R"({"kind": "Consideration", "name": "c", "Depth": 1, "RankRef": "gone"})",
       "dangling reference to 'gone'"},
      {"a reference of the wrong kind",
       R"({"kind": "Consideration", "name": "o", "Depth": 1}, {"kind": "Consideration", "name": "c", "Depth": 1, "RankRef": "o"})",
       "'o' is a Consideration, not a AIFunction"},
      {"a rank that is not an integer function", R"(CURVE, {"kind": "Consideration", "name": "c", "Depth": 1, "RankRef": "fp"})",
       "Consideration 'c': RankRef names 'fp', which is not a function of integer values"},
      {"a commitment that is not a boolean function",
       R"(CURVE, {"kind": "Consideration", "name": "c", "Depth": 1, "CommitmentRef": "fp"})",
       "Consideration 'c': CommitmentRef names 'fp', which is not a function of boolean values"},
      {"a curve pack naming another function",
       R"({"kind": "AIFunction", "name": "i", "Variant": "DefaultAIFunctionInt"},
          {"kind": "Consideration", "name": "c", "Depth": 1, "ResponseCurvePacks": [{"ResponseCurveRef": "i"}]})",
       "Consideration 'c': ResponseCurvePacks[0] names 'i', not a ResponseCurve"},
      {"a curve pack naming nothing", R"({"kind": "Consideration", "name": "c", "Depth": 1, "ResponseCurvePacks": [{}]})",
       "Consideration 'c': ResponseCurvePacks[0] names nothing, not a ResponseCurve"},
      {"a depth of 0", R"({"kind": "Consideration", "name": "c"})", "Consideration 'c': depth 0 is outside 1..6"},
      {"a depth of 7", R"({"kind": "Consideration", "name": "c", "Depth": 7})", "Consideration 'c': depth 7 is outside 1..6"},
      {"a nested depth that is not the parent's plus one",
       R"({"kind": "Consideration", "name": "n", "Depth": 3},
          {"kind": "Consideration", "name": "c", "Depth": 1, "NextConsiderationsRefs": ["n"]})",
       "Consideration 'c': NextConsiderationsRefs[0] names 'n' of depth 3; its depth must be 2"},
      {"a root consideration below depth 1",
       R"({"kind": "Consideration", "name": "c", "Depth": 2}, {"kind": "UTRoot", "name": "r", "ConsiderationsRefs": ["c"]})",
       "UTRoot 'r': ConsiderationsRefs[0] names 'c' of depth 2; its depth must be 1"},
      {"an empty action slot", R"({"kind": "Consideration", "name": "c", "Depth": 1, "OnExitActionsRefs": [null]})",
       "Consideration 'c': OnExitActionsRefs[0] names no action"},
      {"a function parameter without a function",
       R"({"kind": "AIFunction", "name": "f", "Variant": "AIFunctionNOT", "AIFunctionNOT": {"Value": {"Source": "Function"}}})",
       "AIFunction 'f': AIFunctionNOT.Value names no function"},
      {"a parameter of the wrong value type",
       R"(CURVE, {"kind": "AIFunction", "name": "f", "Variant": "AIFunctionAND",
                  "AIFunctionAND": {"ValueB": {"Source": "Function", "FunctionRef": "fp"}}})",
       "AIFunction 'f': AIFunctionAND.ValueB names 'fp', which is not a function of boolean values"},
      {"curve keys out of order",
       R"({"kind": "AIFunction", "name": "f", "Variant": "ResponseCurve",
           "ResponseCurve": {"Curve": {"Keys": [{"Time": 1}, {"Time": 1}]}}})",
       "AIFunction 'f': ResponseCurve.Curve.Keys[1] is not after the key before it"},
      {"a key declared twice",
       R"({"kind": "AIBlackboard", "name": "b", "Entries": [{"Key": {"Key": "k"}}, {"Key": {"Key": "k"}}]})",
       "AIBlackboard 'b': key 'k' is declared twice"},
      {"an initializer without a layout", R"({"kind": "AIBlackboardInitializer", "name": "i"})",
       "AIBlackboardInitializer 'i': AIBlackboard names no layout"},
  };
  for (const auto& c : cases) {
    std::string assets = c.assets;
    // The search is case-sensitive, so 'ResponseCurve' in a row is left alone; only the first
    // CURVE, 5 characters long, is replaced.
    if (const auto at = assets.find("CURVE"); at != std::string::npos) assets.replace(at, 5, curve);
    const auto loaded =
        sim::authoring::LoadContentDocuments({{"bot.json", std::string(R"({"assets": [)") + assets + "]}"}});
    // The bot checks run only on assets that loaded; when loading fails, the loader's errors are
    // compared instead, so a row need not say which stage refuses it.
    const auto errors = loaded.Ok() ? CheckBotContent(loaded.Assets) : loaded.Errors;
    // front() below needs at least one error. A failure here also ends the test, so the rows after
    // an accepted document are not run.
    ASSERT_FALSE(errors.empty()) << c.why;
    EXPECT_NE(errors.front().find(c.message), std::string::npos) << c.why << ": got " << errors.front();
  }
}

TEST(BotContent, TheSampleDocumentsPassTheChecks) {
  const auto loaded = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(loaded.Ok()) << loaded.Errors.front();
  const auto errors = CheckBotContent(loaded.Assets);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Guards against passing merely because the sample content holds no bot root.
  EXPECT_NE(loaded.Assets.Get<UTRoot>(sim::authoring::AssetIdOfName("bot/root")), nullptr);
}

TEST(BotContent, TheSampleBotEntityMaterialisesAndDecides) {
  auto loaded = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(loaded.Ok()) << loaded.Errors.front();
  // The context takes a pointer to the loaded assets, so they are declared first: locals are
  // destroyed in reverse order, and the assets then outlive both the context and the frame.
  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems(), 60, &loaded.Assets);
  Frame frame(context);
  const auto* prototype = loaded.Assets.Get<EntityPrototypeAsset>(sim::authoring::AssetIdOfName("bot/bot-entity"));
  ASSERT_NE(prototype, nullptr);
  const EntityHandle bot = sim::CreateEntity(frame, *prototype);
  EXPECT_EQ(frame.Entities().Get<AIBot>(bot).SelectWaveModifierDelay.Raw, 131072);
  auto& board = frame.Entities().Get<AIBlackboardComponent>(bot);
  EXPECT_EQ(board.GetFP(frame, "UtilitySaveGold").Raw, 16384) << "the layout's initializer ran on arrival";
  auto& agent = frame.Entities().Get<UTAgent>(bot);
  EXPECT_EQ(agent.Config.Id, sim::authoring::AssetIdOfName("bot/config"));
  // The root reference is empty here, yet Update must still reach 'bot/scan', so the starting
  // point has to come from what the entity already carries.
  UTManager::Init(frame, agent.UtilityReasoner, AssetRefUTRoot{}, bot);
  // Begins after Init, so the last check covers Update and the reads below; a read of an
  // undeclared key would add an error.
  lockstep::LogCapture capture;
  UTManager::Update(frame, nullptr, bot);
  // Without a match there is nothing to scan: the scan runs, writes nothing and logs nothing.
  EXPECT_EQ(frame.Heap().ResolveList(agent.UtilityReasoner.PreviousExecution).Get(0).Id,
            sim::authoring::AssetIdOfName("bot/scan"));
  EXPECT_TRUE(board.GetBoolean(frame, "Scanned"));
  EXPECT_EQ(board.GetInteger(frame, "PowerIndex"), -1) << "the initializer's no-power entry";
  EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front().Text;
}

// An agent authored on an entity prototype.
struct Authored : BotFixture {
  // Registers the prototype as 'agent'. A test adds its further assets after this, calls Start,
  // and only then calls Create, which needs the frame and may be repeated for more entities.
  Authored(const json& agent, const json& blackboard) {
    Add({{"kind", "EntityPrototype"},
         {"name", "agent"},
         {"components", json::array({{{"UTAgent", agent}}, {{"AIBlackboardComponent", blackboard}}})}});
  }
  EntityHandle Create() {
    return sim::CreateEntity(F(), *Get<EntityPrototypeAsset>("agent"));
  }
};

TEST(BotPrototypes, BlackboardValuesMaterialiseByTheirTag) {
  // Entries are keyed by hash, not by text; reads by name find them because they hash the name the
  // same way.
  const json entries = json::array(
      {{{"Key", AIBlackboardKey::Hash("x")}, {"Value", {{"Value", {{"Tag", "FPVALUE"}, {"FPValue", 2.5}}}}}},
       {{"Key", AIBlackboardKey::Hash("none")}, {"Value", {{"Value", json::object()}}}},
       {{"Key", AIBlackboardKey::Hash("self")}, {"Value", {{"Value", {{"Tag", "ENTITYREFVALUE"}, {"EntityRefValue", 1}}}}}}});
  Authored bot(json::object(), {{"Entries", entries}});
  bot.Start("");
  const EntityHandle entity = bot.Create();
  auto& board = bot.F().Entities().Get<AIBlackboardComponent>(entity);
  EXPECT_EQ(board.GetBlackboardValue(bot.F(), "x").Field(), BlackboardValue::FPVALUE);
  EXPECT_EQ(board.GetFP(bot.F(), "x").Raw, 163840);
  EXPECT_EQ(board.GetBlackboardValue(bot.F(), "none").Field(), 0) << "an empty tag leaves no member active";
  // The reference is authored as 1 and materialises as the handle of the entity just created.
  EXPECT_EQ(board.GetEntityRef(bot.F(), "self"), entity);
  const UTAgent& agent = bot.F().Entities().Get<UTAgent>(entity);
  // Nothing was authored for the reasoner, so its collections must not take up heap blocks; handle
  // 0 stands for no list.
  for (std::uint32_t handle : {agent.UtilityReasoner.Considerations.Handle, agent.UtilityReasoner.CooldownsDict.Handle,
                               agent.UtilityReasoner.HighRankConsiderations.Handle, agent.UtilityReasoner.MomentumList.Handle,
                               agent.UtilityReasoner.PreviousExecution.Handle}) {
    EXPECT_EQ(handle, 0u) << "empty arrays leave empty handles";
  }
}

TEST(BotPrototypes, ALayoutWithAnInitializerReplacesAuthoredEntriesOnArrival) {
  const json entries = json::array({{{"Key", AIBlackboardKey::Hash("authored")}, {"Value", {{"Value", {{"Tag", "INTEGERVALUE"}, {"IntegerValue", 4}}}}}}});
  Authored bot(json::object(), {{"Board", "initialised"}, {"Entries", entries}});
  // The layout names its initializer and the initializer names the layout back, so the component
  // has to name only the layout for both to apply on arrival.
  bot.Add({{"kind", "AIBlackboard"}, {"name", "initialised"}, {"InitializerRef", "init"},
           {"Entries", {{{"Type", "Integer"}, {"Key", {{"Key", "k"}}}}}}});
  bot.Add({{"kind", "AIBlackboardInitializer"}, {"name", "init"}, {"AIBlackboard", "initialised"},
           {"InitialValues", {{{"Key", "k"}, {"Value", {{"AsInteger", 6}}}}}}});
  bot.Start("");
  const EntityHandle entity = bot.Create();
  auto& board = bot.F().Entities().Get<AIBlackboardComponent>(entity);
  // The 6 comes from the initializer, and the authored entry holding 4 is gone: the layout's
  // entries replace the component's instead of joining them.
  EXPECT_EQ(board.GetInteger(bot.F(), "k"), 6);
  EXPECT_FALSE(board.HasEntry(bot.F(), "authored"));
}

TEST(BotPrototypes, InitialisingAnAuthoredReasonerLeaksNoMaterialisedList) {
  // These five collections get one element each, because an empty one would leave handle 0 and
  // could not reveal a leak.
  const json agent = {{"UtilityReasoner",
                       {{"Considerations", {"A"}},
                        {"HighRankConsiderations", {"A"}},
                        {"MomentumList", {{{"ConsiderationRef", "A"}, {"MomentumData", {{"Value", 2}}}}}},
                        {"CooldownsDict", {{{"Key", "A"}, {"Value", 1}}}},
                        {"PreviousExecution", {"A"}}}}};
  Authored bot(agent, json::object());
  bot.Add(BotFixture::Consideration("A", 1));
  bot.Add(BotFixture::Root("root", {"A"}));
  bot.Start("");
  // Each cycle creates the agent, initialises its reasoner and removes it; the heap settles after
  // the first cycle only if no materialised list is left behind.
  auto cycle = [&] {
    const EntityHandle entity = bot.Create();
    auto& reasoner = bot.F().Entities().Get<UTAgent>(entity).UtilityReasoner;
    EXPECT_NE(reasoner.MomentumList.Handle, 0u);
    // Init meets lists that are already materialised and has to release or reuse them; overwriting
    // a handle would strand its block, and the count after the later cycles would grow.
    UTManager::Init(bot.F(), reasoner, AssetRefUTRoot{BotFixture::Id("root")}, entity);
    bot.F().Entities().Remove<UTAgent>(entity);
    bot.F().Entities().Remove<AIBlackboardComponent>(entity);
  };
  cycle();
  const std::size_t bytes = bot.F().Heap().BytesInUse();
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_EQ(bot.F().Heap().BytesInUse(), bytes);
}

TEST(BotComponentSystem, RemovingTheAgentAndBlackboardFreesEveryListTheyHeld) {
  // The entry itself holds a list, so freeing the dictionary alone would not be enough.
  const json entries = json::array({{{"Key", AIBlackboardKey::Hash("x")}, {"Value", {{"ReactiveDecorators", {"A"}}}}}});
  Authored bot(json::object(), {{"Entries", entries}});
  bot.Add(BotFixture::Consideration("A", 1));
  bot.Add(BotFixture::Root("root", {"A"}));
  bot.Start("");
  const EntityHandle entity = bot.Create();
  auto& reasoner = bot.F().Entities().Get<UTAgent>(entity).UtilityReasoner;
  UTManager::Init(bot.F(), reasoner, AssetRefUTRoot{BotFixture::Id("root")}, entity);
  UTManager::Update(bot.F(), nullptr, entity);
  // Copied by value, because the reference into the component is of no use once the component is
  // removed. The copy holds handles, not the lists, so it does not keep them alive.
  const UtilityReasoner held = reasoner;
  const auto board = bot.F().Entities().Get<AIBlackboardComponent>(entity).Entries;
  BlackboardEntry entry{};
  // The nested list's handle has to be read out now; once the dictionary is freed, the entry can
  // no longer be reached through it.
  ASSERT_TRUE(bot.F().Heap().ResolveDictionary(board).TryGet(AIBlackboardKey::Hash("x"), entry));
  ASSERT_NE(entry.ReactiveDecorators.Handle, 0u);

  // Removal goes in two steps to separate ownership: the agent's must leave the blackboard's
  // dictionary resolvable, and destroying the entity then releases what the blackboard held.
  bot.F().Entities().Remove<UTAgent>(entity);
  {
    lockstep::FrameDictionary<std::int32_t, BlackboardEntry> view;
    EXPECT_TRUE(bot.F().Heap().TryResolve(board, view)) << "the blackboard is not the agent's to free";
  }
  bot.F().Entities().DestroyInstantly(entity);
  auto& heap = bot.F().Heap();
  // TryResolve fills a view of the matching element type, hence one view per kind; false means
  // that the handle no longer leads to a live block.
  lockstep::FrameList<AssetRefConsideration> list;
  lockstep::FrameList<UTMomentumPack> momentum;
  lockstep::FrameList<lockstep::AssetId> reserved;
  lockstep::FrameDictionary<AssetRefConsideration, FixedPoint> cooldowns;
  lockstep::FrameDictionary<std::int32_t, BlackboardEntry> entriesView;
  EXPECT_FALSE(heap.TryResolve(held.Considerations, list));
  EXPECT_FALSE(heap.TryResolve(held.HighRankConsiderations, list));
  EXPECT_FALSE(heap.TryResolve(held.PreviousExecution, list));
  EXPECT_FALSE(heap.TryResolve(held.MomentumList, momentum));
  EXPECT_FALSE(heap.TryResolve(held.CooldownsDict, cooldowns));
  EXPECT_FALSE(heap.TryResolve(board, entriesView));
  EXPECT_FALSE(heap.TryResolve(entry.ReactiveDecorators, reserved));
}

TEST(BotTimerSystem, CountsNominalTicksAndCarriesTheRemainderOfOthers) {
  BotFixture bot;
  bot.Start("");
  BotTimerSystem timer;
  timer.OnInit(bot.F());
  auto& data = bot.F().Globals().BotTimerData;
  EXPECT_EQ(data.OriginalDeltaTime.Raw, 1092) << "65536 / 60 in integers, not 1092.27";
  ASSERT_EQ(bot.F().DeltaTime().Raw, 1092);
  // A nominal step must count as exactly one tick. Going through partial ticks would give 1092 x
  // 60 = 65520 each, short of 65536, and five steps would make 4 ticks with 65456 left over.
  for (int i = 0; i < 5; ++i) timer.Update(bot.F());
  EXPECT_EQ(data.ElapsedTicks, 5);
  EXPECT_EQ(data.ElapsedPartialTicks.Raw, 0);

  bot.F().Globals().DeltaTime = Raw(2184);  // 1/30 s: raw 131040 of partial ticks each
  // 131040 - 65536 = 65504, so this step adds one tick and keeps the rest. The next one starts
  // from there: 65504 + 131040 = 196544, which is two ticks (131072) and 65472 left, taking the
  // count from 6 to 8.
  timer.Update(bot.F());
  EXPECT_EQ(data.ElapsedTicks, 6);
  EXPECT_EQ(data.ElapsedPartialTicks.Raw, 65504);
  timer.Update(bot.F());
  EXPECT_EQ(data.ElapsedTicks, 8);
  EXPECT_EQ(data.ElapsedPartialTicks.Raw, 65472);

}

TEST(BotTimerSystem, StandsInTheSystemListAfterTheComponentHooks) {
  const auto systems = SystemSetup::CreateSystems();
  std::vector<std::string> names;
  // One name per system, in list order, so a position in names is also the position in systems.
  for (const auto& system : systems) names.emplace_back(system->Name());
  const auto hooks = std::find(names.begin(), names.end(), "BotComponentSystem");
  ASSERT_NE(hooks, names.end());
  // The three must be direct neighbours: a system inserted between them fails here even if their
  // relative order holds.
  EXPECT_EQ(*std::next(hooks), "BotTimerSystem");
  EXPECT_EQ(*std::next(hooks, 2), "AISetupSystem");
  // A name is only a string, so the cast confirms the type of the object at that position.
  EXPECT_NE(dynamic_cast<BotComponentSystem*>(systems[static_cast<std::size_t>(hooks - names.begin())].get()), nullptr);
  EXPECT_NE(dynamic_cast<BotTimerSystem*>(systems[static_cast<std::size_t>(hooks - names.begin()) + 1].get()), nullptr);
}

}  // namespace
}  // namespace sim::bottest
