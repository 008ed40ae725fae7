// Chests, the trophy and XP roads, missions and leaderboards.
#include <algorithm>
#include <optional>

#include "services/backend/Game.h"

namespace services {
namespace {

// A member of the seed by reference (pointers into it stay valid), an empty list when missing.
const Json& Member(const Json& object, const char* key) {
  // Static, so the reference handed back for a missing key stays valid after the call. A temporary
  // empty list would be gone by then.
  static const Json empty = Json::array();
  auto it = object.find(key);
  return it == object.end() ? empty : *it;
}

// Tolerates a list that is null or of another kind, which is what a player who has claimed nothing
// yet may have. Entries that are not texts are skipped rather than making get throw.
bool Contains(const Json& list, const std::string& id) {
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const Json& entry) { return entry.is_string() && entry.get<std::string>() == id; });
}

}  // namespace

// The shared last step of the trophy, XP and mission road claims. The caller finds the item and
// decides `reached`; this method refuses a repeat, gives the reward and records its id under
// `claimedList`. Both checks run before GiveRoadReward, and a refusal raised there, such as a card
// choice that was not offered, leaves before the id is recorded, so the reward can still be
// claimed.
Answer Game::ClaimOnce(Call& call, Json& user, Json& actions, const Json& item, bool reached, const char* claimedList) {
  const std::string rewardId = item.value("_id", "");
  if (!reached) throw Refusal(422, "reward not reached");
  // On a first claim the [] creates the missing member as null. Contains answers false for null,
  // and the push_back below turns it into an array.
  if (Contains(actions[claimedList], rewardId)) throw Refusal(422, "reward already claimed");
  Json reward = NewReward();
  GiveRoadReward(user, actions, item, call.Param("cardChoice"), reward);
  actions[claimedList].push_back(rewardId);
  SaveUser(user);
  store_.Put("actions", call.UserId, call.UserId, actions);
  // FinishReward gets only the user id, not these copies, so the user and actions have to be
  // stored before it builds the reply.
  return {200, FinishReward(reward, call.UserId, call.Token)};
}

// Opens a chest that the player never holds unopened: the content is given first, then a chest
// record is created and stamped as opened. The caller must already have checked and charged the
// price in `user`, because SaveUser here is what stores those changes along with the winnings.
Answer Game::OpenAtOnce(Call& call, Json& user, const Json& content, const char* origin) {
  Json reward = NewReward();
  OpenChestContent(user, content, reward);
  Json chest = ChestInstance(call.UserId, content, origin);
  chest["opened"] = Now();
  // ChestInstance has already stored the record with an empty "opened". This second Put under the
  // same id stores the opening time.
  store_.Put("chest", chest["_id"], call.UserId, chest);
  SaveUser(user);
  // Removed only after the Put, so the stored chest keeps its origin while the reply does not show
  // it.
  chest.erase("srv_origin");
  reward["chest"] = chest;
  return {200, FinishReward(reward, call.UserId, call.Token)};
}

// Opens a chest stored earlier, for example the one from FormChestToUser. It asks for neither
// stars nor waiting time; owning the chest and its empty "opened" text are the conditions.
Answer Game::OpenChest(Call& call) {
  RequireSelf(call, call.Param("userId"));
  auto chest = store_.Get("chest", call.Param("chestId"));
  // A chest of another player gets the same answer as one that does not exist, so the reply does
  // not reveal which ids are in use.
  if (!chest || chest->value("userId", "") != call.UserId) throw Refusal(404, "chest not found");
  if (!chest->value("opened", "").empty()) throw Refusal(422, "chest already opened");
  // The stored chest holds only the id of its content, so what it gives is looked up in the seed
  // at opening time. The lookup precedes any change, and a chest whose content is gone stays
  // unopened.
  const Json* content = seed_.ChestReward(chest->value("chestRewardReference", ""));
  if (content == nullptr) throw Refusal(422, "chest has no content");
  Json user = User(call.UserId);
  Json reward = NewReward();
  OpenChestContent(user, *content, reward);
  (*chest)["opened"] = Now();
  store_.Put("chest", (*chest)["_id"], call.UserId, *chest);
  SaveUser(user);
  chest->erase("srv_origin");
  reward["chest"] = *chest;
  return {200, FinishReward(reward, call.UserId, call.Token)};
}

namespace {
// Compared letter for letter with "openInTime", and equal to the default that ChestInstance
// writes. Changing one without the other would make LockEnd treat such chests as timed.
constexpr const char* RightNow = "Right now";
// The bravery chest is a daily chest: its next window opens a day after an opening.
constexpr std::int64_t BraveryEveryMs = 24LL * 3600 * 1000;

// The cycle chest the player works towards, or a refusal when the arena has none.
const Json& CurrentCycleChest(const Seed& seed, const Json& cycle, int index) {
  // This list may be a copy that ends with the function, so only the id text is taken from it. The
  // returned reference comes from the seed lookup.
  const Json& chests = cycle.value("chests", Json::array());
  if (chests.empty()) throw Refusal(422, "no chest cycle");
  // The remainder keeps a stored index usable when the player's cycle is now shorter: index 5 in a
  // cycle of 3 chests picks position 2. The empty check above also prevents a division by zero
  // here.
  const Json* content = seed.ChestReward(chests[static_cast<std::size_t>(index) % chests.size()].get<std::string>());
  if (content == nullptr) throw Refusal(422, "unknown cycle chest");
  return *content;
}

// Unlike value(key, ""), which throws when the member exists but is not a text, this reads null or
// a number as an empty text.
std::string TextOf(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The end of the cycle's lock; none when `content` opens without waiting or the lock is over.
std::optional<std::int64_t> LockEnd(const Json& content, const Json& user, std::int64_t nowMs) {
  if (TextOf(content, "openInTime") == RightNow) return std::nullopt;
  const auto end = ParseTime(TextOf(user, "nextChestWaiting"));
  // The lock ends at its exact millisecond: with an end equal to now the chest is already free. A
  // time that ParseTime gives no value for counts as no lock.
  if (!end || *end <= nowMs) return std::nullopt;
  return end;
}
}  // namespace

// Moves the player to the next chest and starts its waiting time at once. Only the copy in `user`
// changes, so the caller must save it, which both callers do through OpenAtOnce.
void Game::AdvanceCycle(Json& user, const Json& cycle, int index) {
  const Json& chests = cycle["chests"];
  // Wraps to the start: in a cycle of 4 chests, index 3 gives 4 % 4 = 0. The list must not be
  // empty; the callers make sure of that by calling CurrentCycleChest first.
  const int next = (index + 1) % static_cast<int>(chests.size());
  user["srv_chestIndex"] = next;
  const Json* content = chests[static_cast<std::size_t>(next)].is_string() ? seed_.ChestReward(chests[static_cast<std::size_t>(next)].get<std::string>()) : nullptr;
  // A next chest without known content gets no waiting time, so the cycle still moves on instead
  // of failing the opening that is under way.
  const std::int64_t wait = content == nullptr ? 0 : DurationMilliseconds(TextOf(*content, "openInTime"));
  user["nextChestWaiting"] = TimeText(NowMilliseconds() + wait);
}

// The free way through the cycle: wait out the lock, then pay in stars. UnlockChestCycle is the
// paid way past the same lock.
Answer Game::OpenStarsChest(Call& call) {
  Json user = User(call.UserId);
  const Json cycle = CycleOf(user);
  const int index = user.value("srv_chestIndex", 0);
  const Json& content = CurrentCycleChest(seed_, cycle, index);
  if (LockEnd(content, user, NowMilliseconds())) throw Refusal(422, "chest is locked");
  const int required = content.value("starsRequiredToOpen", 0);
  if (user.value("stars", 0) < required) throw Refusal(422, "not enough stars");
  user["stars"] = user.value("stars", 0) - required;
  // `content` still names the chest being opened, since it refers to the seed and not to the index
  // in `user`. After this call the index and the waiting time belong to the next chest.
  AdvanceCycle(user, cycle, index);
  return OpenAtOnce(call, user, content, "cycle");
}

Answer Game::OpenBraveryChest(Call& call) {
  Json user = User(call.UserId);
  const Json cycle = CycleOf(user);
  const Json* content = seed_.ChestReward(cycle.value("bravery", ""));
  if (content == nullptr) throw Refusal(422, "no bravery chest");
  if (!BraveryOpen(user)) throw Refusal(422, "bravery chest not open yet");
  // The key is read with exactly this spelling. Content without it requires 0 matches, so the
  // check then passes.
  if (user.value("matchesToBraveryChest", 0) < content->value("matchesRequiered", 0)) throw Refusal(422, "not enough matches");
  // Surplus matches are not carried over: with 7 played and 5 required, the count goes to 0, not
  // 2.
  user["matchesToBraveryChest"] = 0;
  // The next window is counted from this opening, not from when the chest became available, so
  // opening late moves later windows back too.
  user["braveryOpenTime"] = TimeText(NowMilliseconds() + BraveryEveryMs);
  return OpenAtOnce(call, user, *content, "bravery");
}

// Pays gems to skip the rest of the lock and opens the chest in the same request. Stars are
// neither checked nor spent on this path.
Answer Game::UnlockChestCycle(Call& call) {
  Json user = User(call.UserId);
  const Json cycle = CycleOf(user);
  const int index = user.value("srv_chestIndex", 0);
  const Json& content = CurrentCycleChest(seed_, cycle, index);
  // Checked as an integer before get<int> below; content with a null or missing price cannot be
  // bought open.
  if (!content.contains("openInGems") || !content["openInGems"].is_number_integer()) throw Refusal(422, "chest cannot be unlocked");
  // One reading of the clock serves both the lock check and the price, so the price is never
  // worked out for a lock that ended between the two.
  const std::int64_t now = NowMilliseconds();
  const auto end = LockEnd(content, user, now);
  // The reverse of the check in OpenStarsChest: a chest that is no longer locked is refused here,
  // so no gems are spent on a wait that is already over.
  if (!end) throw Refusal(422, "chest is not locked");
  const int cost = UnlockPrice(content["openInGems"].get<int>(), *end, DurationMilliseconds(TextOf(content, "openInTime")), now);
  // Too few gems answers 421, while the other refusals in this method use 422, so a caller can
  // tell them apart by the code alone.
  if (user.value("gems", 0) < cost) throw Refusal(421, "not enough gems");
  user["gems"] = user.value("gems", 0) - cost;
  AdvanceCycle(user, cycle, index);
  return OpenAtOnce(call, user, content, "unlock");
}

// Gives a chest without opening it: the record is stored with an empty "opened", and the player
// opens it later through OpenChest. The flag in the settings limits this to one chest per player.
Answer Game::FormChestToUser(Call& call) {
  RequireSelf(call, call.Param("userId"));
  Json settings = Settings(call.UserId);
  if (settings.value("feedbackFormCompleted", false)) throw Refusal(422, "feedback chest already given");
  const Json* content = seed_.ChestReward(seed_.FeedbackChest);
  if (content == nullptr) throw Refusal(422, "no feedback chest");
  settings["feedbackFormCompleted"] = true;
  SaveSettings(call.UserId, settings);
  Json chest = ChestInstance(call.UserId, *content, "form");
  chest.erase("srv_origin");
  return {200, {{"chest", chest}, {"settings", settings}, {"userActions", Actions(call.UserId)}}};
}

Answer Game::ChestCycle(Call& call) {
  const Json user = User(call.UserId);
  const Json cycle = CycleOf(user);
  Json list = Json::array();
  for (const auto& id : cycle.value("chests", Json::array())) {
    // An id without content is left out here, whereas CurrentCycleChest refuses it when the player
    // tries to open that chest.
    if (const Json* content = seed_.ChestReward(id)) list.push_back(*content);
  }
  const int index = user.value("srv_chestIndex", 0);
  const Json* bravery = seed_.ChestReward(cycle.value("bravery", ""));
  return {200, {{"chestsRewards", list}, {"currentChestReward", list.empty() ? Json(nullptr) : list[static_cast<std::size_t>(index) % list.size()]},
                {"braveryChest", bravery ? *bravery : Json(nullptr)}, {"chestIndex", index}}};
}

Answer Game::ChestById(Call& call) {
  auto chest = store_.Get("chest", call.PathId(1));
  if (!chest || chest->value("userId", "") != call.UserId) throw Refusal(404, "chest not found");
  // Changes only the copy for the reply; nothing is stored afterwards.
  chest->erase("srv_origin");
  return {200, *chest};
}

Answer Game::ChestRewardById(Call& call) {
  const Json* content = seed_.ChestReward(call.PathId(1));
  if (content == nullptr) throw Refusal(404, "chest content not found");
  return {200, *content};
}

Answer Game::ChestRewards(Call&) { return {200, {{"chestsRewards", seed_.ChestRewards}}}; }

Answer Game::TrophyRoad(Call&) { return {200, {{"ArenaTrophyRoad", seed_.Arenas}}}; }

Answer Game::TrophyRewardsClaimed(Call& call) {
  const Json claimed = Actions(call.UserId).value("trophyRoadRewardsClaimed", Json::array());
  Json rewards = Json::array();
  // Walks the seed rather than the claimed ids, so the rewards come out in road order with their
  // full data, and a claimed id that is no longer on the road is dropped.
  for (const auto& arena : seed_.Arenas) {
    for (const auto& step : arena.value("TrophyRoads", Json::array())) {
      for (const auto& reward : step.value("Rewards", Json::array())) {
        if (Contains(claimed, reward.value("_id", ""))) rewards.push_back(reward);
      }
    }
  }
  return {200, {{"reward", rewards}}};
}

Answer Game::XpRoad(Call&) { return {200, {{"xpRoadsData", seed_.XpRoad}}}; }

Answer Game::XpRewardsClaimed(Call& call) {
  const Json claimed = Actions(call.UserId).value("playerXpRewardsClaimed", Json::array());
  Json rewards = Json::array();
  for (const auto& slot : seed_.XpRoad) {
    for (const auto& reward : slot.value("Rewards", Json::array())) {
      if (Contains(claimed, reward.value("_id", ""))) rewards.push_back(reward);
    }
  }
  // The member is "Reward" here but "reward" in TrophyRewardsClaimed. The two replies have
  // different shapes, so they cannot be merged without changing what callers read.
  return {200, {{"Reward", rewards}}};
}

Answer Game::ClaimTrophyReward(Call& call) {
  const std::string rewardId = call.Param("rewardId");
  Json user = User(call.UserId);
  Json actions = Actions(call.UserId);
  for (const auto& arena : seed_.Arenas) {
    for (const auto& step : arena.value("TrophyRoads", Json::array())) {
      for (const auto& item : step.value("Rewards", Json::array())) {
        if (item.value("_id", "") != rewardId) continue;
        // Compares the trophies held now: a player who has dropped from 520 to 480 cannot claim a
        // step at 500. The step must contain "trophyRoad", because [] on a constant Json does not
        // allow a missing key.
        const bool reached = user.value("trophies", 0) >= step["trophyRoad"].value("TrophyRequirement", 0);
        return ClaimOnce(call, user, actions, item, reached, "trophyRoadRewardsClaimed");
      }
    }
  }
  throw Refusal(404, "reward not found");
}

Answer Game::ClaimXpReward(Call& call) {
  const std::string rewardId = call.Param("rewardId");
  Json user = User(call.UserId);
  Json actions = Actions(call.UserId);
  for (const auto& slot : seed_.XpRoad) {
    for (const auto& item : slot.value("Rewards", Json::array())) {
      if (item.value("_id", "") != rewardId) continue;
      // Both sides fall back to 1, so a player without a stored level reaches the slots that need
      // level 1 or name no level. "RoadInfo" itself must be present.
      const bool reached = user.value("playerLevel", 1) >= slot["RoadInfo"].value("PlayerLevel", 1);
      return ClaimOnce(call, user, actions, item, reached, "playerXpRewardsClaimed");
    }
  }
  throw Refusal(404, "reward not found");
}

// Joins the player's missions, which hold progress and status, with the seed's definitions, which
// hold type, group, target and reward.
Answer Game::DailyMissions(Call& call) {
  const Json actions = Actions(call.UserId);
  Json current = Json::array();
  for (const auto& mission : actions.value("currentMissions", Json::array())) {
    // Stays empty when no definition matches. The mission is still listed, with the defaults
    // below: no type or group, amount "1" and reward "0".
    Json definition = Json::object();
    for (const auto& d : seed_.Missions.value("definitions", Json::array())) {
      if (d.value("_id", "") == mission.value("missionId", "")) definition = d;
    }
    // The amounts and the reward go out as texts, not numbers. The outer amount is the player's
    // progress, the one inside "mission" is the target.
    current.push_back({{"amount", std::to_string(mission.value("amount", 0))},
                       {"status", mission.value("status", "")},
                       {"reference", {{"type", definition.value("type", "")}, {"group", definition.value("group", "")}}},
                       {"mission", {{"_id", mission.value("missionId", "")},
                                    {"amount", std::to_string(definition.value("amount", 1))},
                                    {"reward", std::to_string(definition.value("reward", 0))}}},
                       {"ref_id", mission.value("_id", "")}});
  }
  return {200, {{"missionRoads", {{"missionRoadsDaily", seed_.Missions.value("missionRoadsDaily", Json::array())},
                                  {"missionRoadsWeekly", seed_.Missions.value("missionRoadsWeekly", Json::array())}}},
                {"missionSettings", seed_.Missions.value("settings", Json::object())},
                {"currentMissions", current}}};
}

namespace {
// Marks one completed mission claimed and adds its tokens; a refusal otherwise.
void ClaimMission(const Seed& seed, Json& user, Json& actions, const std::string& missionId) {
  // If the player has no missions, [] leaves null here, the loop runs zero times and the claim
  // ends in the 404 below.
  for (auto& mission : actions["currentMissions"]) {
    if (mission.value("missionId", "") != missionId) continue;
    // Because a claimed mission has the status "Claimed", this also refuses a second claim.
    if (mission.value("status", "") != "Completed") throw Refusal(422, "mission not ready to claim");
    for (const auto& d : seed.Missions.value("definitions", Json::array())) {
      if (d.value("_id", "") != missionId) continue;
      // A group other than "Weekly", or none at all, pays daily tokens.
      const char* tokens = d.value("group", "Daily") == "Weekly" ? "weeklyTokens" : "dailyTokens";
      user[tokens] = user.value(tokens, 0) + d.value("reward", 0);
    }
    mission["status"] = "Claimed";
    return;
  }
  throw Refusal(404, "mission not found");
}
}  // namespace

Answer Game::ClaimMissionToken(Call& call) {
  Json user = User(call.UserId);
  Json actions = Actions(call.UserId);
  ClaimMission(seed_, user, actions, call.Param("missionId"));
  SaveUser(user);
  store_.Put("actions", call.UserId, call.UserId, actions);
  return {200, {{"user", RenderUser(call.UserId, call.Token)}}};
}

// Claims several missions as one step: the changes gather in the two copies and are stored after
// the loop, so one refused id leaves all of them unclaimed. An id listed twice is refused as well,
// since its second turn finds the status "Claimed".
Answer Game::ClaimManyMissionTokens(Call& call) {
  const Json body = call.Body();
  if (!body.contains("missionIds") || !body["missionIds"].is_array()) throw Refusal(400, "missionIds is required");
  Json user = User(call.UserId);
  Json actions = Actions(call.UserId);
  for (const auto& id : body["missionIds"]) {
    if (!id.is_string()) throw Refusal(400, "mission ids are texts");
    ClaimMission(seed_, user, actions, id.get<std::string>());
  }
  SaveUser(user);
  store_.Put("actions", call.UserId, call.UserId, actions);
  return {200, {{"user", RenderUser(call.UserId, call.Token)}}};
}

namespace {
// The names that must be used together for one mission road: `Road` is a list in the seed,
// `Claimed` a list in the player's actions and `Tokens` a counter on the user. Mixing the kinds
// would check one road's tokens against the other road's steps.
struct RoadKind {
  const char* Road;
  const char* Claimed;
  const char* Tokens;
};
// The match is exact, so "daily" is refused. The names are literals, so the pointers in the result
// stay valid.
RoadKind RoadOf(const std::string& type) {
  if (type == "Daily") return {"missionRoadsDaily", "missionRoadRewardsClaimedDaily", "dailyTokens"};
  if (type == "Weekly") return {"missionRoadsWeekly", "missionRoadRewardsClaimedWeekly", "weeklyTokens"};
  throw Refusal(400, "missionRoadType must be Daily or Weekly");
}
}  // namespace

Answer Game::ClaimMissionReward(Call& call) {
  const RoadKind kind = RoadOf(call.Param("missionRoadType"));
  const std::string rewardId = call.Param("rewardId");
  Json user = User(call.UserId);
  Json actions = Actions(call.UserId);
  for (const auto& step : seed_.Missions.value(kind.Road, Json::array())) {
    for (const auto& item : step.value("rewards", Json::array())) {
      if (item.value("_id", "") != rewardId) continue;
      // Tokens are a threshold and are not spent: a player with 30 tokens can claim the steps at
      // 10 and at 30, each once.
      const bool reached = user.value(kind.Tokens, 0) >= step["missionRoad"].value("amountRequirement", 0);
      return ClaimOnce(call, user, actions, item, reached, kind.Claimed);
    }
  }
  throw Refusal(404, "reward not found");
}

Answer Game::ClaimManyMissionRewards(Call& call) {
  const Json body = call.Body();
  const RoadKind kind = RoadOf(body::Text(body, "missionRoadType"));
  if (!body.contains("rewardIds") || !body["rewardIds"].is_array()) throw Refusal(400, "rewardIds is required");
  Json user = User(call.UserId);
  Json actions = Actions(call.UserId);
  Json claimed = Json::array();
  for (const auto& id : body["rewardIds"]) {
    const std::string rewardId = id.is_string() ? id.get<std::string>() : "";
    const Json* found = nullptr;
    const Json* foundStep = nullptr;
    // Member is used instead of value because `found` and `foundStep` outlive these loops. value
    // would return a copy, and the pointers into it would dangle.
    for (const auto& step : Member(seed_.Missions, kind.Road)) {
      for (const auto& item : Member(step, "rewards")) {
        if (item.value("_id", "") == rewardId) {
          found = &item;
          foundStep = &step;
        }
      }
    }
    if (found == nullptr) throw Refusal(404, "reward not found");
    if (user.value(kind.Tokens, 0) < (*foundStep)["missionRoad"].value("amountRequirement", 0)) throw Refusal(422, "reward not reached");
    // Reads the list that earlier turns of this loop have added to, so an id sent twice in one
    // request is refused.
    if (Contains(actions[kind.Claimed], rewardId)) throw Refusal(422, "reward already claimed");
    Json reward = NewReward();
    // No card choice is passed on, so a "CardChoice" reward is refused in a batch and has to be
    // claimed singly through ClaimMissionReward.
    GiveRoadReward(user, actions, *found, "", reward);
    actions[kind.Claimed].push_back(rewardId);
    claimed.push_back(reward);
  }
  SaveUser(user);
  store_.Put("actions", call.UserId, call.UserId, actions);
  // Done in a second pass, after the saving, because FinishReward builds its user, cards and
  // actions from the user id. Each entry therefore shows the state after the whole batch, not
  // after its own reward.
  for (auto& reward : claimed) reward = FinishReward(reward, call.UserId, call.Token);
  return {200, {{"rewardsClaimed", claimed}, {"user", RenderUser(call.UserId, call.Token)}, {"userActions", actions}}};
}

Answer Game::Leaderboard(Call& call) {
  RequireSelf(call, call.PathId(1));
  const Json self = User(call.UserId);
  const std::string ownRegion = self.value("region", "");
  // The rows change only with the ranks: read again once their version moved.
  const std::int64_t version = store_.RanksVersion();
  // Gives the rows of one board as finished JSON text; an empty region stands for the global
  // board.
  auto rows = [&](const std::string& region) {
    BoardCache& cache = setup_.Boards;
    {
      // The lock covers just the lookup and the copying of the text, not the store query below, so
      // a slow query does not hold up other requests. Two requests may then build the same rows,
      // and the later one simply replaces the entry.
      std::lock_guard lock(cache.Mutex);
      if (auto it = cache.Rows.find(region); it != cache.Rows.end() && it->second.first == version) return it->second.second;
    }
    Json list = Json::array();
    for (const auto& rank : store_.TopRanks(region, 50)) {
      list.push_back({{"userId", rank.UserId}, {"userName", rank.Name}, {"medals", rank.Medals}, {"_id", rank.UserId},
                      {"region", rank.Region}});
    }
    std::string text = list.dump();
    std::lock_guard lock(cache.Mutex);
    // Replaces the entry for the region, so the cache holds one text per region, whatever the
    // number of versions.
    cache.Rows[region] = {version, text};
    return text;
  };
  // Written as the JSON of {"currentPositionGlobal", "currentPositionLocal", "leaderboardGlobal",
  // "leaderboardLocal"} would be, members in order.
  const std::string now = Json(Now()).dump();
  auto board = [&](const std::string& region) {
    // Dumping through Json adds the quotes and escapes special characters, which plain joining of
    // the region name would not. For a region "eu" the id becomes "local-eu".
    return R"({"_id":)" + Json(region.empty() ? "global" : "local-" + region).dump() + R"(,"createdAt":)" + now +
           R"(,"parentLeaderboard":"","region":)" + Json(region.empty() ? "global" : region).dump() +
           R"(,"rewards":[],"users":)" + rows(region) + "}";
  };
  auto position = [&](bool local) {
    const auto at = store_.Position(call.UserId, local);
    // The word null is written without quotes, so a player without a rank gets a JSON null.
    return at ? std::to_string(*at) : std::string("null");
  };
  Answer answer;
  // A player without a region gets the global position and the global board in the local members
  // too, so those members are present in either case.
  answer.Text = R"({"currentPositionGlobal":)" + position(false) + R"(,"currentPositionLocal":)" + position(!ownRegion.empty()) +
                R"(,"leaderboardGlobal":)" + board("") + R"(,"leaderboardLocal":)" + board(ownRegion) + "}";
  return answer;
}

Answer Game::LeaderboardRewards(Call&) { return {200, {{"leaderboards", seed_.LeaderboardRewards}}}; }

Answer Game::ClaimLeaderboardRewards(Call& call) {
  Json user = User(call.UserId);
  // A copy, which is why it can still be read while GiveRoadReward changes `user`.
  const Json prize = user.value("leaderboardRewards", Json(nullptr));
  if (!prize.is_object() || prize.value("given", false) || prize.value("inAppPurchaseId", Json::array()).empty()) {
    throw Refusal(422, "no leaderboard prize to claim");
  }
  // Needed only for the parameter of GiveRoadReward, which does not use it; that is why it is not
  // stored again below.
  Json actions = Actions(call.UserId);
  Json reward = NewReward();
  for (const auto& offerId : prize["inAppPurchaseId"]) {
    const Json* offer = seed_.Offer(offerId.get<std::string>());
    // A prize offer that is no longer in the seed is passed over, and the remaining offers are
    // still given.
    if (offer == nullptr) continue;
    for (const auto& item : offer->value("items", Json::array())) GiveRoadReward(user, actions, item, "", reward);
  }
  // Removing the prize before the save is what stops a second claim: the next request finds no
  // object and is refused.
  user.erase("leaderboardRewards");
  SaveUser(user);
  // The totals cover all the offers together and go out under other names than in NewReward:
  // "gold" as softCoins, "gems" as hardCoins and "scrolls" as summonScrolls.
  return {200, {{"result", {{"rewards", {{"summonScrolls", reward["scrolls"]}, {"eventTickets", reward["eventTickets"]},
                                        {"hardCoins", reward["gems"]}, {"softCoins", reward["gold"]},
                                        {"cardsFromChests", reward["cardRewards"]}}},
                            {"user", RenderUser(call.UserId, call.Token)}, {"userCards", Cards(call.UserId)}}}}};
}

}  // namespace services
