#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace client {

// What `battle-client` is asked to do.
struct ClientOptions {
  std::string backend;                  // --backend URL (required)
  std::string identity;                 // --identity URL: the identity service (required)
  std::filesystem::path data;           // --data DIR: the persistent folder (required)
  int frames = 0;                       // --frames N: frames to run without a script (required, > 0)
  std::filesystem::path screenshots;    // --screenshots SHOTS (required)
  bool window = false;                  // --window
  std::optional<std::filesystem::path> script;  // --script F
  std::optional<std::filesystem::path> report;  // --report R (with --script)
  // --commands F: a match script (the `battle` tool's format) whose entries of this side's slot
  // are sent on their ticks.
  std::optional<std::filesystem::path> commands;
  // --time-scale K: the engine's clock runs K times real time; none: frames run back to back.
  std::optional<double> timeScale;
  // --match-shots S: a screenshot every S seconds of match time while a match runs.
  std::optional<double> matchShots;
  std::optional<int> ramMb;             // --ram-mb N
  // --identity-key FILE: the identity service's public key file (FILE.pub of battle-identity),
  // which the Google ID-token check holds; none: no ID token passes, so nothing links.
  std::string idTokenPublicKey;
  // --google / --apple OUTCOME: what the scripted sign-ins do ("account:ID", "cancel",
  // "error:TEXT"); none: cancel.
  std::string googleScript, appleScript;
  std::string rooms;                    // --rooms HOST:PORT: the room server, over the settings' regions
  std::string analytics;                // --analytics URL: the analytics collector (none: nothing is sent)
  std::filesystem::path content;        // where the client's content is read (the build's by default)
};

// Parses the command line; the error names what is wrong (empty on success).
[[nodiscard]] std::optional<ClientOptions> ParseClientArgs(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] const char* ClientUsage();

struct ClientRunResult {
  int exitStatus = 0;
  int framesRun = 0;
  // Engine scene names in the order they became active, and the screenshots written.
  std::vector<std::string> scenes;
  // Every engine scene loaded, additive ones included, in load order.
  std::vector<std::string> loadedScenes;
  std::vector<std::filesystem::path> shots;
  std::string lastScene;
  // The stage scene of the last match the match manager started; empty when none was.
  std::string matchScene;
  // At the end of the run: the current scene is a stage scene turned Active, and the predicted
  // tick of the match's session (0 without one).
  bool matchActive = false;
  int matchTick = 0;
  int settingsUpdatesSent = 0;
  bool signedIn = false;
  // The sound manager's log at the end of the run, a line each (empty without a sound manager).
  std::string soundLog;
};

// Runs the client headless at 1/60 s a frame (or in a window): bootstrap scene first; with a
// script its steps, else the given frames. Exit status 0, or 1 when a script step failed.
ClientRunResult RunClient(const ClientOptions& options);

}  // namespace client
