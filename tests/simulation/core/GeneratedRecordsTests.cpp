/*
 * Checks the generated simulation types from two sides: what the type table says about them, and
 * how their values behave when hashed and streamed. Seeds, byte sizes and group counts are
 * compared with literal tables, mostly through FindType. Values go through Write, which yields
 * stream bytes, and then either through Read, which rebuilds the value, or through WalkReader,
 * which takes fields out one by one and so exposes their order. VeyGameResult and BotTimerData
 * show the two orders to keep apart: the hash folds fields by name, while the stream puts narrower
 * fields first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "simulation/core/GeneratedRecords.h"
#include "simulation/match/GeneratedTestSupport.h"

namespace sim {
namespace {

using lockstep::BitStream;
using lockstep::FixedPoint;
using lockstep::FrameSerializer;

// Searches by exact name and returns a pointer into the GeneratedTypes table, or null when the
// name is absent. Callers assert on null before reading Seed or Size, so a missing type ends the
// test with its name instead of a null dereference.
const GeneratedTypeInfo* FindType(std::string_view name) {
  for (const auto& info : GeneratedTypes) {
    if (name == info.Name) return &info;
  }
  return nullptr;
}

// The reference is non-const because Serialize is one method for both directions, and the mode of
// the stream decides which way the bytes go. A const value has to be copied first, as the
// fixed-string test does with emptyCopy.
template <typename T>
std::vector<std::uint8_t> Write(T& value) {
  BitStream stream = BitStream::Writer();
  FrameSerializer s{stream};
  value.Serialize(s);
  return stream.TakeBytes();
}

// Starts from a value-initialised T, so bytes the walk does not cover stay as T{} left them. An
// exception from Serialize passes through to the caller, which the impossible-count test depends
// on.
template <typename T>
T Read(const std::vector<std::uint8_t>& bytes) {
  T value{};
  BitStream stream = BitStream::Reader(bytes);
  FrameSerializer s{stream};
  value.Serialize(s);
  return value;
}

// Reads back the fields of a stream in the order a walk wrote them.
struct WalkReader {
  explicit WalkReader(std::vector<std::uint8_t> bytes) : Bytes(std::move(bytes)), Stream(BitStream::Reader(Bytes)) {}
  // V decides how much is consumed. A wrong width or a skipped field shifts the reads after it, so
  // a test has to name the fields from the start of the stream with their stored types.
  template <typename V>
  V Next() {
    V v{};
    Stream.Serialize(v);
    return v;
  }
  // Bytes has to stay declared before Stream: members are initialised in declaration order, and
  // Stream is built from Bytes rather than from the constructor's argument, which has been moved
  // from by then.
  std::vector<std::uint8_t> Bytes;
  BitStream Stream;
};

TEST(GeneratedRecords, GroupsHoldTheirSeedCounts) {
  std::map<GeneratedGroup, int> counts;
  for (const auto& info : GeneratedTypes) counts[info.Group]++;
  // Reserved slots use up a seed without being in the type table, so they are added to their
  // group. The six totals make 400, which is the number of primes from 37 to 2833, the first and
  // last seeds below.
  for (const auto& slot : ReservedSeedSlots) counts[slot.Group]++;
  EXPECT_EQ(counts[GeneratedGroup::BitSet], 7);
  EXPECT_EQ(counts[GeneratedGroup::FixedString], 3);
  EXPECT_EQ(counts[GeneratedGroup::AssetRef], 59);
  EXPECT_EQ(counts[GeneratedGroup::Record], 215);
  EXPECT_EQ(counts[GeneratedGroup::Union], 19);
  EXPECT_EQ(counts[GeneratedGroup::Component], 97);
}

struct SeedCase {
  const char* name;
  std::int32_t seed;
};

// First and last of every group, the three placements, and the seeds the records' own
// definitions state. A missing or extra type name anywhere shifts the seeds after it.
constexpr SeedCase SeedCases[] = {
    {"BitSet1024", 37}, {"BitSet128", 41}, {"BitSet2", 43}, {"BitSet2048", 47}, {"BitSet256", 53},
    {"BitSet4096", 59}, {"BitSet512", 61},
    {"Utf8String16", 67}, {"Utf8String24", 71}, {"Utf8String32", 73},
    {"AssetRefAIAction", 79}, {"AssetRefAIBlackboard", 83}, {"AssetRefConfigurationSettings", 179},
    {"AssetRefUnitSettings", 397}, {"AssetRefWaveModifiersSettings", 409},
    {"AICandidatePosition", 419}, {"AIHeroData", 421}, {"AIHolderCoverageData", 431}, {"AIHolderData", 433},
    {"AIWaveData", 467}, {"AIWaveModifierData", 479},
    {"AttachPointsSource_Custom", 643}, {"AttachPointsSource_Model", 647}, {"AttachPointsSource_WorldPosition", 653},
    {"BotTimerData", 673}, {"ChangeMovementSpaceSettings", 827}, {"DecalCircleData", 857}, {"FollowPathData", 887},
    {"Input", 941}, {"VeyGameResult", 947}, {"PlayerUtility", 1091}, {"RandomCircleOffset", 1163},
    {"RandomOffsetSettings", 1171}, {"RandomizeOffset", 1181}, {"ShaderEffects", 1201}, {"SourcePathSettings", 1213},
    {"TargetPathSettings", 1453}, {"TargetingBehaviour_Self", 1531}, {"TargetingBehaviour_Unit", 1543},
    {"TeleportByDistanceSettings", 1579}, {"ViewSettingsLevel", 1777}, {"FrameGlobals", 1933},
    {"AbilityBehavior", 1949}, {"AttachPointsSource", 1973}, {"TargetingBehaviour", 2029},
    {"WaveModifierBehavior", 2083},
    {"AIBlackboardComponent", 2087}, {"AIBotUnitChaseTarget", 2111}, {"AIHolderManager", 2131},
    {"Configuration", 2251}, {"FixedDirection", 2333}, {"VeyTransform", 2383}, {"Owner", 2417}, {"PathNode", 2459},
    {"SelectableDraggable", 2557}, {"SpawnCountItem", 2617}, {"TutorialHolder", 2731},
    {"WaveModifierManager", 2819}, {"View", 2833},
};

// Two of the placements break the name order visibly: FrameGlobals closes the records with 1933,
// after ViewSettingsLevel, and View closes the components with 2833, after WaveModifierManager.
// Unions then start at the next prime after 1933, which is 1949.
TEST(GeneratedRecords, SeedsAreTheConsecutivePrimesInNameOrderWithThePlacements) {
  for (const auto& c : SeedCases) {
    const auto* info = FindType(c.name);
    ASSERT_NE(info, nullptr) << c.name << " is not generated";
    EXPECT_EQ(info->Seed, c.seed) << c.name;
  }
  EXPECT_EQ(VeyGameResult::Seed, 947);
  EXPECT_EQ(FrameGlobals::Seed, 1933);
  EXPECT_EQ(VeyTransform::Seed, 2383);
  EXPECT_EQ(View::Seed, 2833) << "placed last: no other seed moves";
}

struct SizeCase {
  const char* name;
  std::int32_t size;
};

// Byte sizes the layout rules must reproduce: natural alignment, walk order, 4-byte minimum.
constexpr SizeCase SizeCases[] = {
    {"ChangeMovementSpaceSettings", 4}, {"CreepsMissionInfo", 4}, {"FixedDirection", 4},
    {"HeroMissionInfo", 8}, {"RandomCircleOffset", 8}, {"UTMomentumData", 8},
    {"TowersMissionInfo", 12}, {"UnitsToSpawn", 12}, {"VisualEffect_Target", 12},
    {"CriticalDamageChance", 16}, {"DotaSampler", 16}, {"PerkInfo", 16}, {"PlayerUtility", 16},
    {"Utf8String16", 16}, {"SpawnGroupCountItem", 16}, {"SpellsMissionInfo", 16}, {"StageRandomizerInfo", 16},
    {"TeleportByDistanceSettings", 16}, {"ViewSettings", 16}, {"VisualEffect_Rotation", 16},
    {"WaveModifierInfo", 16}, {"Utf8String24", 24},
    {"BlackboardValue", 32}, {"VeyGameResult", 32}, {"Utf8String32", 32}, {"RandomizeOffset", 32},
    {"SourcePathSettings", 32}, {"TargetPathSettings", 32}, {"TargetPositionSettings", 32},
    {"TeleportDamageOnTravel", 32}, {"ViewSettingsLevel", 32}, {"VisualEffect_Looped", 32},
    {"WaveModifierOptions", 32}, {"UtilityReasoner", 40}, {"AIHeroData", 48}, {"RandomOffsetSettings", 48},
    {"AITowerLevelData", 56}, {"CreepLevelMultipliers", 56}, {"FollowPathData", 56},
    {"MercenaryPowerConfig", 72}, {"SfxInfo", 72}, {"UnitStat", 24}, {"TargetPosition", 72}, {"TargetingSettings", 88},
    {"MercenaryPowersState", 104}, {"UnitSpawnPositionPattern", 136},
    {"TargetEffect_Modifier", 152}, {"VisualEffectSettings", 200}, {"TargetEffect_Damage", 208},
    {"ProjectileBehaviour", 224}, {"MovementBehavior", 272}, {"TargetEffect_Unit", 184},
    {"UnitBehavior_Ability", 464}, {"UnitBehaviorSpawnType", 32}, {"UnitBehavior", 472},
    {"ProjectileSettings", 592}, {"WaveModifierBehavior", 656}, {"AttachPointsSource_WorldPosition", 48},
    {"AttachPointsSource_Custom", 24},
    {"BitSet1024", 128}, {"BitSet2", 8},
};

// Two rows show the rounding: BitSet1024 needs exactly 1024 / 8 = 128 bytes, while BitSet2 still
// takes 8. VeyGameResult has 12 bytes of small fields, 4 of filler and a 16-byte vector, which
// gives 32.
TEST(GeneratedRecords, SizesFollowTheLayoutRules) {
  for (const auto& c : SizeCases) {
    const auto* info = FindType(c.name);
    ASSERT_NE(info, nullptr) << c.name << " is not generated";
    EXPECT_EQ(info->Size, c.size) << c.name;
  }
}

TEST(GeneratedRecords, EveryTypeRoundTripsThroughTheStreamWithNonZeroContents) {
  int checked = 0;
  ForEachGeneratedType([&](auto* tag, const GeneratedTypeInfo& info) {
    using T = std::remove_pointer_t<decltype(tag)>;
    T original{};
    testing::FillSource source;
    // Offsetting the source by the type's seed gives each type different contents, and the same
    // ones on every run, so a failure can be repeated.
    source.State += static_cast<std::uint64_t>(info.Seed);
    testing::Fill(original, source);
    const auto bytes = Write(original);
    T copy = Read<T>(bytes);
    // Compares the whole object, filler included. Bytes that the walk skips must therefore be
    // equal in the filled original and in a fresh T{}, which means Fill has to leave them alone.
    EXPECT_EQ(std::memcmp(&original, &copy, sizeof(T)), 0) << info.Name << " does not survive a round trip";
    EXPECT_EQ(original.GetHashCode(), copy.GetHashCode()) << info.Name;
    EXPECT_EQ(Write(copy), bytes) << info.Name;
    ++checked;
  });
  // Without this count the test would also pass if the visitor skipped types or called the lambda
  // for none.
  EXPECT_EQ(checked, static_cast<int>(GeneratedTypeCount));
}

// A hash starts at the seed and is multiplied by 31 for each folded part. The empty string folds
// twice, 67 x 31 x 31 = 64387, the bit set and the asset reference once, 37 x 31 = 1147 and 397 x
// 31 = 12307, and the last three return the bare seed.
TEST(GeneratedRecords, EmptyValuesHashToTheirWorkedValues) {
  EXPECT_EQ(Utf8String16{}.GetHashCode(), 64387);
  EXPECT_EQ(BitSet1024{}.GetHashCode(), 1147);
  EXPECT_EQ(AssetRefUnitSettings{}.GetHashCode(), 12307);
  EXPECT_EQ(Input{}.GetHashCode(), 941);
  EXPECT_EQ(AttachPointsSource_Model{}.GetHashCode(), 647);
  EXPECT_EQ(SelectableDraggable{}.GetHashCode(), 2557);
}

TEST(GeneratedRecords, VeyGameResultHashesAndWalksAsWorkedOut) {
  VeyGameResult result{};
  result.Player0Hearts = 3;
  result.Player1Hearts = 1;
  result.Winner = 0;
  result.BossDefeated = false;

  // Five fields mean five multiplications of the seed by 31. The product 27111805997 does not fit
  // in 32 bits; unsigned arithmetic wraps it to 1342002221.
  std::uint32_t seedTerm = 947;
  for (int i = 0; i < 5; ++i) seedTerm *= 31u;
  EXPECT_EQ(seedTerm, 1342002221u);
  const std::uint32_t endPosition = lockstep::HashValue(result.EndPosition);
  // The powers of 31 show the fold order: BossDefeated x 31^4, EndPosition x 31^3, Player0Hearts x
  // 31^2, Player1Hearts x 31, and Winner last with factor 1.
  const std::uint32_t expected = seedTerm + 0u * 923521u + endPosition * 29791u + 3u * 961u + 1u * 31u + 0u;
  EXPECT_EQ(static_cast<std::uint32_t>(result.GetHashCode()), expected);

  // The stream has a different order from the hash: the two 2-byte hearts, then the two 4-byte
  // fields, then the two coordinates of EndPosition.
  WalkReader walk(Write(result));
  EXPECT_EQ(walk.Next<std::uint16_t>(), 3);
  EXPECT_EQ(walk.Next<std::uint16_t>(), 1);
  EXPECT_EQ(walk.Next<std::int32_t>(), 0);
  EXPECT_EQ(walk.Next<std::int32_t>(), 0);  // BossDefeated: its four stored bytes
  EXPECT_EQ(walk.Next<FixedPoint>(), FixedPoint::Zero());
  EXPECT_EQ(walk.Next<FixedPoint>(), FixedPoint::Zero());
  // Fewer than eight bits may remain, so at most the padding of a last byte is tolerated and an
  // additional field would be noticed.
  EXPECT_TRUE(walk.Stream.RemainingBits() < 8);
}

TEST(GeneratedRecords, CollectionHandlesWalkTogetherInNameOrder) {
  AIHolderManager manager{};
  // The three handles have the same width, so only the name can order them. Distinct values make a
  // swap of two handles visible.
  manager.CoverageByHolder.Handle = 11;
  manager.HolderIndexToEntity.Handle = 22;
  manager.UtilityByHolder.Handle = 33;
  WalkReader walk(Write(manager));
  EXPECT_EQ(walk.Next<std::uint32_t>(), 11u);
  EXPECT_EQ(walk.Next<std::uint32_t>(), 22u);
  EXPECT_EQ(walk.Next<std::uint32_t>(), 33u);
}

TEST(GeneratedRecords, NestedRecordsWalkByTheirWidth) {
  // Width takes precedence over name here: by name Spells would come before Towers, but Towers has
  // 12 bytes and Spells 16. The two zeros read after BuildCount are the rest of Towers.
  DailyMissions missions{};
  missions.Creeps.DeathCount = 1;
  missions.Hero.DamageDealt = FixedPoint::FromRaw(2);
  missions.Towers.BuildCount = 3;
  missions.Spells.CastCount = 4;
  WalkReader walk(Write(missions));
  EXPECT_EQ(walk.Next<std::uint32_t>(), 1u) << "Creeps (4 bytes) first";
  EXPECT_EQ(walk.Next<FixedPoint>().Raw, 2) << "then Hero (8)";
  EXPECT_EQ(walk.Next<std::uint32_t>(), 3u) << "then Towers (12)";
  EXPECT_EQ(walk.Next<std::uint32_t>(), 0u);
  EXPECT_EQ(walk.Next<std::uint32_t>(), 0u);
  EXPECT_EQ(walk.Next<std::uint32_t>(), 4u) << "and Spells (16) last";
}

TEST(GeneratedRecords, SmallWorkedHashes) {
  // 2417 x 31 = 74927 is the seed term. A player made from index 1 contributes 2, not 1.
  Owner owner{};
  owner.Player = lockstep::PlayerIndex::FromIndex(1);
  EXPECT_EQ(owner.GetHashCode(), 74927 + 2);

  // The 64-bit id folds to the xor of its halves, 3 ^ 5 = 6. The nested reference hashes to 179 x
  // 31 + 6, and the outer record adds that to 2251 x 31, which gives the factored form below.
  Configuration configuration{};
  configuration.Settings.Id.Value = 0x0000000500000003ull;
  EXPECT_EQ(static_cast<std::uint32_t>(configuration.GetHashCode()), (3u ^ 5u) + (2251u + 179u) * 31u);

  // The asset folds before the spawner. The spawner's pair {4, 2} contributes a single term, 4 x
  // 59209 + 2, so the seed is multiplied by 31 only twice.
  SpawnCountItem item{};
  item.Asset.Value = 7;
  item.Spawner = {4, 2};
  EXPECT_EQ(static_cast<std::uint32_t>(item.GetHashCode()), (2617u * 31u + 7u) * 31u + 4u * 59209u + 2u);
}

TEST(GeneratedRecords, FollowPathDataWalksItsByteFieldsFirst) {
  FollowPathData data{};
  data.Flags = 1;
  data.SourceNode = 2;
  data.TargetNode = 3;
  WalkReader walk(Write(data));
  EXPECT_EQ(walk.Next<std::uint8_t>(), 1);
  EXPECT_EQ(walk.Next<std::uint8_t>(), 2);
  EXPECT_EQ(walk.Next<std::uint8_t>(), 3);
}

TEST(GeneratedRecords, UnionMembersShareStorageAndHashOverIt) {
  AttachPointsSource source{};
  EXPECT_EQ(source.Field(), 0);
  EXPECT_EQ(Write(source).size(), 4u) << "an empty union walks only its tag";

  // Asking for a member to write also selects it: the call sets the tag and returns a pointer into
  // the shared storage. That pointer must not be used as a world position once another member has
  // been selected.
  auto* world = source.WorldPosition();
  world->WorldPosition.Z = FixedPoint::FromInt(9);
  world->localAttachY = FixedPoint::FromInt(5);
  EXPECT_EQ(source.Field(), AttachPointsSource::WORLDPOSITION);

  auto* custom = source.Custom();
  EXPECT_EQ(source.Field(), AttachPointsSource::CUSTOM);
  EXPECT_EQ(custom->Attack.X, FixedPoint::Zero()) << "switching members clears the new member's width";
  // The whole storage is cleared, the world position's tail past the custom member too, so the
  // stored bytes are those of a union that only ever held the custom member.
  const auto tail = lockstep::ViewAs<AttachPointsSource_WorldPosition>(source._storage);
  // The custom member has 24 bytes and the world position 48, so a clear limited to the new member
  // would leave old bytes behind it. The storage is viewed directly because calling
  // WorldPosition() would switch the tag back and clear the evidence.
  EXPECT_EQ(tail.WorldPosition.Z, FixedPoint::Zero());
  AttachPointsSource clean{};
  clean.Custom();
  EXPECT_EQ(std::memcmp(&source, &clean, sizeof source), 0);
  EXPECT_EQ(source.GetHashCode(), clean.GetHashCode());
  EXPECT_EQ(Write(source), Write(clean)) << "only the tagged member is walked";
}

TEST(GeneratedRecords, FillerBytesNeitherHashNorSerialize) {
  ChangeMovementSpaceSettings a{};
  ChangeMovementSpaceSettings b{};
  // The type has 4 bytes, and the last two belong to no field. Objects that differ only there must
  // give the same hash and stream, so memcmp is not a valid equality test for them.
  std::memset(reinterpret_cast<std::uint8_t*>(&b) + 2, 0x5A, 2);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_EQ(Write(a), Write(b));
}

struct StringCase {
  const char* why;
  std::string text;
  bool fits;
};

// Of the 16 bytes, two hold the count and 14 the text. The limit is in UTF-8 bytes, not
// characters: five characters of three bytes make 15 and are refused, although 5 is well under 14.
TEST(GeneratedRecords, FixedStringsRefuseWhatDoesNotFit) {
  const StringCase cases[] = {
      {"fourteen bytes fill the capacity", std::string(14, 'a'), true},
      {"fifteen bytes are one too many", std::string(15, 'a'), false},
      {"five three-byte characters are fifteen bytes", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", false},
      {"the empty text", "", true},
  };
  for (const auto& c : cases) {
    if (c.fits) {
      const auto value = Utf8String16::FromString(c.text);
      EXPECT_EQ(value.ToString(), c.text) << c.why;
      EXPECT_EQ(value.ByteCount, c.text.size()) << c.why;
    } else {
      // A plain try block is used because the message is checked as well as the type. ADD_FAILURE
      // records the failure without throwing, so it does not end up in the catch.
      try {
        (void)Utf8String16::FromString(c.text);
        ADD_FAILURE() << c.why;
      } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("String is too long"), std::string::npos) << c.why;
      }
    }
  }
}

TEST(GeneratedRecords, FixedStringsCompareByContentAcrossCapacities) {
  const auto empty = Utf8String24::FromString("");
  EXPECT_EQ(empty.ByteCount, 0);
  EXPECT_EQ(empty.ToString(), "");
  EXPECT_EQ(empty.Length(), 0);
  auto emptyCopy = empty;
  // Only the count and the bytes in use are streamed: an empty string costs the 2 bytes of its
  // count, whatever its capacity.
  EXPECT_EQ(Write(emptyCopy).size(), 2u);

  const auto a = Utf8String16::FromString("Frost");
  const auto b = Utf8String32::FromString("Frost");
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Equals(Utf8String32::FromString("Frosty")));
  // The literal is split because a hex escape takes as many hex digits as follow, and a directly
  // attached 'a' would become part of \xAC. The text has four bytes but two characters, and Length
  // counts characters.
  EXPECT_EQ(Utf8String24::FromString("\xE2\x82\xAC" "a").Length(), 2);
}

TEST(GeneratedRecords, AFixedStringWithAnImpossibleCountIsRefusedOnRead) {
  // The stream is written by hand since FromString would refuse this text. All 15 payload bytes
  // are present, so the read cannot fail for lack of data, only because 15 exceeds the capacity of
  // 14.
  BitStream writer = BitStream::Writer();
  std::uint16_t count = 15;
  writer.Serialize(count);
  std::vector<std::uint8_t> payload(15, 'x');
  writer.SerializeBytes(payload.data(), payload.size());
  const auto bytes = writer.TakeBytes();
  EXPECT_THROW(Read<Utf8String16>(bytes), lockstep::FixedStringError);
}

TEST(GeneratedRecords, BitSetsAndAssetReferences) {
  BitSet2 set{};
  set.Set(1);
  EXPECT_EQ(set.bits[0], 2u);
  EXPECT_FALSE(set.IsSet(0));
  EXPECT_TRUE(set.IsSet(1));
  set.Clear(1);
  EXPECT_EQ(set.bits[0], 0u);

  AssetRefUnitSettings reference{};
  // The id is printed as 16 upper-case hex digits with leading zeros, so 255 becomes fourteen
  // zeros and FF.
  reference.Id.Value = 255;
  EXPECT_EQ(reference.ToString(), "Id: [00000000000000FF]");
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(GeneratedRecords, FrameGlobalsWalkAndHashCoverTheBotTimer) {
  FrameGlobals globals{};
  globals.RngSession = lockstep::FrameRandom::FromSeed(7);
  FrameGlobals later = globals;
  // One tick changes the timer's hash by 31, and eleven more folds multiply that by 31 each. An
  // odd factor cannot turn a non-zero difference into zero modulo 2^32, so the two hashes are
  // certain to differ.
  later.BotTimerData.ElapsedTicks += 1;
  EXPECT_NE(globals.GetHashCode(), later.GetHashCode());
  EXPECT_NE(Write(globals), Write(later));

  BotTimerData timer{};
  timer.ElapsedPartialTicks = FixedPoint::FromRaw(5);
  timer.ElapsedTicks = 6;
  timer.OriginalDeltaTime = FixedPoint::FromRaw(1092);
  // By name ElapsedPartialTicks comes first, so the hash folds 5, 6, 1092. The walk below starts
  // with 6, because ElapsedTicks has 4 bytes and the fixed-point fields 8.
  EXPECT_EQ(static_cast<std::uint32_t>(timer.GetHashCode()), ((673u * 31u + 5u) * 31u + 6u) * 31u + 1092u);
  WalkReader walk(Write(timer));
  EXPECT_EQ(walk.Next<std::int32_t>(), 6);
  EXPECT_EQ(walk.Next<FixedPoint>().Raw, 5);
  EXPECT_EQ(walk.Next<FixedPoint>().Raw, 1092);
}

TEST(GeneratedRecords, FrameGlobalsFoldTheInputSlotsAsAnArray) {
  // The input slots carry no data: they hash as 941 * 31 + 941 and add nothing to the walk.
  FrameGlobals globals{};
  // Starts at the seed of FrameGlobals and folds one field per line. The multiplication by 31
  // makes the order of the lines part of the result, so a new field needs its line at the right
  // place, not just at the end.
  std::uint32_t h = 1933;
  h = h * 31u + static_cast<std::uint32_t>(globals.BotTimerData.GetHashCode());
  h = h * 31u + lockstep::HashValue(globals.DeltaTime);
  h = h * 31u + lockstep::HashValue(globals.FrameMetaData);
  h = h * 31u + lockstep::HashValue(globals.Map);
  h = h * 31u + lockstep::HashValue(globals.NavMeshRegions);
  h = h * 31u + lockstep::HashValue(globals.PhysicsSettings);
  h = h * 31u + lockstep::HashValue(globals.PhysicsState2D);
  h = h * 31u + lockstep::HashValue(globals.PhysicsState3D);
  h = h * 31u + static_cast<std::uint32_t>(globals.PlayerLastConnectionState.GetHashCode());
  h = h * 31u + lockstep::HashValue(globals.RngSession);
  h = h * 31u + static_cast<std::uint32_t>(globals.Systems.GetHashCode());
  h = h * 31u + 30112u;
  EXPECT_EQ(static_cast<std::uint32_t>(globals.GetHashCode()), h);
}

}  // namespace
}  // namespace sim
