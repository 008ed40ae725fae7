#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/script/Script.h"

namespace lockstep {
class SessionRunnerBase;
}

namespace client {

// battle-client's hand in a match, for scripted runs: sends this side's entries of a match script
// (the `battle` tool's format) on their ticks, and keeps what the run's report says of the match:
// its id, the slot played, the configuration bytes, every verified checksum, and the end tick,
// winner and lives read from the verified frame. It watches the runners started while it is
// installed; a later start replaces the record of an earlier one. Main thread only.
class ScriptedMatch {
 public:
  // The script's ready commands are left out: the stage scene sends every local player's once its
  // content is loaded.
  explicit ScriptedMatch(battle::Script script = {});
  ScriptedMatch(const ScriptedMatch&) = delete;
  ScriptedMatch& operator=(const ScriptedMatch&) = delete;
  ~ScriptedMatch();

  // Reads a script file against the client's simulation assets; the problems ("file: entry N:
  // ...") when it is not a good script.
  [[nodiscard]] static std::optional<battle::Script> LoadScript(const std::string& file, std::vector<std::string>& errors);

  // The last match started, as the report writes it; null when none started.
  [[nodiscard]] nlohmann::json Report() const;

  [[nodiscard]] bool Started() const { return started_; }
  [[nodiscard]] std::int32_t Slot() const { return slot_; }
  [[nodiscard]] const std::vector<std::pair<std::int32_t, std::uint64_t>>& Checksums() const { return checksums_; }
  [[nodiscard]] std::int32_t EndTick() const { return endTick_; }
  // Entries not sent because their tick had closed before the match started.
  [[nodiscard]] const std::vector<std::string>& Late() const { return late_; }

  // Once a frame: notes the result the HUD controller showed, kept after the stage scene.
  void ObserveResultScreen();

 private:
  void OnGameStarted(lockstep::SessionRunnerBase& runner);
  void BeforeStep(lockstep::SessionRunnerBase& runner, std::int32_t closingTick);
  void OnMatchEnded(std::int32_t tick);

  battle::Script script_;
  std::size_t next_ = 0;
  std::string runnerId_;
  bool started_ = false;
  std::string matchId_;
  std::int32_t slot_ = -1;
  std::vector<std::uint8_t> config_;
  std::vector<std::pair<std::int32_t, std::uint64_t>> checksums_;
  std::int32_t endTick_ = 0;
  std::int32_t winner_ = 0;
  std::vector<std::int32_t> lives_;
  std::optional<std::int32_t> resultWinner_;
  std::vector<std::string> late_;
};

}  // namespace client
