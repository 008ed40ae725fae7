/*
 * Plays one side of a match from a script and records what happened for a report. The constructor
 * subscribes to runner starts and gameplay state changes; a suitable start resets the record and
 * hooks the runner, whose callbacks then send commands and collect checksums. The end event reads
 * winner and lives from the verified frame, and ObserveResultScreen separately notes what the
 * player was shown. Report turns the record into JSON at any time.
 */
#include "client/app/ScriptedMatch.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "client/cards/SimulationAssets.h"
#include "client/session/GameUI.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchGame.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

namespace {

std::string Hex(std::uint64_t value) {
  // Sixteen digits and the terminator. Leading zeros are kept, so 255 becomes "00000000000000ff"
  // and all checksums have equal length.
  char text[17];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // High half first: byte 175 is 10 and 15, giving "af".
    text += Digits[byte >> 4];
    text += Digits[byte & 15];
  }
  return text;
}

}  // namespace

ScriptedMatch::ScriptedMatch(battle::Script script) {
  for (auto& entry : script.Entries) {
    if (entry.CommandName != "PlayerReady") script_.Entries.push_back(std::move(entry));
  }
  // Both subscriptions use this as their key and capture it, so the destructor has to remove them;
  // that is also why the class cannot be copied.
  lockstep::SessionRunnerBase::OnGameStarted(this, [this](lockstep::SessionRunnerBase& runner) { OnGameStarted(runner); });
  lockstep::EventDispatcher::Default().Subscribe<sim::EventGameplayStateChanged>(this, [this](const sim::EventGameplayStateChanged& event) {
    if (event.State == sim::EGameplayState::MatchEnd || event.State == sim::EGameplayState::Deactivate) OnMatchEnded(event.Tick);
  });
}

ScriptedMatch::~ScriptedMatch() {
  lockstep::SessionRunnerBase::Unsubscribe(this);
  lockstep::EventDispatcher::Default().Unsubscribe(this);
  // The runner is looked up by id because it may be gone already. If it still exists, its two
  // callbacks capture this and must be emptied.
  if (auto* runner = lockstep::SessionRunnerBase::Find(runnerId_); runner != nullptr && started_) {
    runner->BeforeStep = nullptr;
    runner->Verified = nullptr;
  }
}

// Problems are appended to errors, and entries already there stay. The simulation assets must be
// loaded first, since the parser needs them.
std::optional<battle::Script> ScriptedMatch::LoadScript(const std::string& file, std::vector<std::string>& errors) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.push_back(file + ": cannot be read");
    return std::nullopt;
  }
  const lockstep::AssetDatabase* assets = SimulationAssets::Get();
  if (assets == nullptr) {
    errors.push_back(file + ": no simulation content to read it against");
    return std::nullopt;
  }
  const std::string text(std::istreambuf_iterator<char>(in), {});
  auto parsed = battle::ParseScript(text, file, *assets);
  if (!parsed.Ok()) {
    errors.insert(errors.end(), parsed.Errors.begin(), parsed.Errors.end());
    return std::nullopt;
  }
  return std::move(parsed.Parsed);
}

void ScriptedMatch::OnGameStarted(lockstep::SessionRunnerBase& runner) {
  auto* match = dynamic_cast<MatchRunner*>(&runner);
  // Runners of another type, without a session or without a local player are ignored and leave any
  // earlier record as it is. The last test also makes the front() call below valid.
  if (match == nullptr || runner.Session() == nullptr || runner.Session()->LocalPlayers().empty()) return;
  started_ = true;
  runnerId_ = runner.Id();
  const auto& info = GameplayInfo::Current();
  matchId_ = info ? info->MatchId : std::string();
  // The relay's slot in a room match; a local match's human plays the first player.
  slot_ = runner.Session()->LocalPlayers().front();
  // The configuration the network session joined with takes precedence; otherwise the runner's own
  // is serialized, and with neither the bytes stay empty.
  const lockstep::SessionNetwork* network = match->Parameters().NetworkClient;
  if (network != nullptr && network->JoinedConfig() != nullptr) {
    config_ = *network->JoinedConfig();
  } else if (match->RuntimeConfig() != nullptr) {
    config_ = sim::RuntimeConfig::ToByteArray(*match->RuntimeConfig());
  } else {
    config_.clear();
  }
  // Everything from an earlier match is dropped, and next_ returns to 0 so that the script plays
  // from its beginning again.
  checksums_.clear();
  endTick_ = 0;
  winner_ = 0;
  lives_.clear();
  resultWinner_.reset();
  late_.clear();
  next_ = 0;
  runner.BeforeStep = [this](lockstep::SessionRunnerBase& stepped, std::int32_t closingTick) { BeforeStep(stepped, closingTick); };
  runner.Verified = [this](std::int32_t tick, std::uint64_t checksum) { checksums_.emplace_back(tick, checksum); };
}

void ScriptedMatch::BeforeStep(lockstep::SessionRunnerBase& runner, std::int32_t closingTick) {
  // Relies on entries being in ascending tick order, as it stops at the first later one. With a
  // closing tick of 60 and pending entries for this slot at 58, 60 and 75, the first is noted as
  // late, the second is sent and the third waits. The index moves past skipped entries too, so
  // none is handled twice in a match.
  for (; next_ < script_.Entries.size() && script_.Entries[next_].Tick <= closingTick; ++next_) {
    const battle::ScriptEntry& entry = script_.Entries[next_];
    // Another player's entry is passed over without being counted as late.
    if (entry.Player != slot_) continue;
    if (entry.Tick < closingTick) {
      engine::Logger::LogWarning("Scripted command not sent, its tick closed before the match started: " + entry.Text);
      late_.push_back(entry.Text);
      continue;
    }
    runner.SendCommand(slot_, CommandBytes(*entry.Command));
  }
}

void ScriptedMatch::OnMatchEnded(std::int32_t tick) {
  // Both MatchEnd and Deactivate lead here; a non-zero end tick means the match was already
  // recorded, so the first one wins.
  if (!started_ || endTick_ != 0) return;
  auto* runner = dynamic_cast<MatchRunner*>(lockstep::SessionRunnerBase::Find(runnerId_));
  lockstep::Session<MatchGame>* session = runner != nullptr ? runner->GameSession() : nullptr;
  if (session == nullptr) return;
  endTick_ = tick;
  // The result is written when the match ends and kept after it.
  session->CatchUp();
  // The cast serves the lookup alone; nothing is written to the verified frame. Without a Gameplay
  // singleton the end tick is still recorded and lives_ stays empty.
  auto& entities = const_cast<lockstep::EntityStore&>(session->VerifiedFrame().Entities());
  if (const auto* gameplay = entities.TryGetSingleton<sim::Gameplay>()) {
    winner_ = gameplay->Result.Winner;
    lives_ = {gameplay->Result.Player0Hearts, gameplay->Result.Player1Hearts};
  }
}

void ScriptedMatch::ObserveResultScreen() {
  // The first result seen is kept, so later polls cannot change it once the interface is gone.
  if (!started_ || resultWinner_) return;
  const GameUI* ui = GameUI::Instance();
  if (ui != nullptr && ui->ShownResult()) resultWinner_ = ui->ShownResult()->Winner;
}

nlohmann::json ScriptedMatch::Report() const {
  if (!started_) return nullptr;
  nlohmann::json checksums = nlohmann::json::array();
  // Each pair becomes a two-element array of tick and text. As text the 64-bit checksum keeps all
  // its digits even in readers that hold numbers as doubles.
  for (const auto& [tick, checksum] : checksums_) checksums.push_back({tick, Hex(checksum)});
  nlohmann::json report{{"matchId", matchId_}, {"slot", slot_}, {"config", Hex(config_)}, {"checksums", std::move(checksums)},
                        {"endTick", endTick_}};
  // The end tick decides, not the winner's value, because 0 is also what winner_ holds before a
  // match ends.
  report["winner"] = endTick_ != 0 ? nlohmann::json(winner_) : nlohmann::json(nullptr);
  report["lives"] = lives_.empty() ? nlohmann::json(nullptr) : nlohmann::json(lives_);
  // The winner the result screen was shown with; none when it was not shown.
  report["resultScreenWinner"] = resultWinner_ ? nlohmann::json(*resultWinner_) : nlohmann::json(nullptr);
  return report;
}

}  // namespace client
