// The template members of SessionRunner<Game>; included by SessionRunner.h.

#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/Log.h"

namespace lockstep {

template <typename Game>
struct SessionRunner<Game>::State {
  StartParameters Parameters;
  GameFactory Factory;
  std::string ClientId;
  // Destroyed in reverse: the handle before the session, the session before its game.
  std::unique_ptr<Game> GameObject;
  std::optional<lockstep::Session<Game>> GameSession;
  std::unique_ptr<RunningSessionOf<Game>> Handle;
  bool GameStarted = false;
  bool VerifiedInstalled = false;
  // Ticks owed, in FixedPoint raw units times the update rate, and the seconds below one raw unit
  // not converted yet.
  __int128 Accumulator = 0;
  double Carry = 0;
  // The last closing tick announced to BeforeStep: a stalled step closes nothing and comes again.
  std::int32_t Announced = INT32_MIN;
  // Seconds an online start has waited for the relay's answer.
  double Waited = 0;
};

template <typename Game>
SessionRunner<Game>& SessionRunner<Game>::Start(StartParameters parameters, std::string id, GameFactory factory,
                                                std::string clientId) {
  std::unique_ptr<SessionRunner> made(new SessionRunner(std::move(parameters), std::move(id), std::move(factory), std::move(clientId)));
  auto& runner = static_cast<SessionRunner&>(Adopt(std::move(made)));
  if (runner.Mode() == GameMode::Multiplayer && !runner.state_->Parameters.NetworkClient->JoinSession()) {
    Log::Error("Session runner {0}: the session cannot be joined (not in a room)", runner.Id());
    runner.Shutdown();
  }
  return runner;
}

template <typename Game>
SessionRunner<Game>::SessionRunner(StartParameters parameters, std::string id, GameFactory factory, std::string clientId)
    : SessionRunnerBase(std::move(id), parameters.Mode), state_(std::make_unique<State>()) {
  const bool local = parameters.Mode == GameMode::Local;
  if (!factory) throw std::invalid_argument("no game factory");
  if (parameters.PlayerCount < 1 || parameters.LocalPlayerCount < 0 || parameters.LocalPlayerCount > parameters.PlayerCount) {
    throw std::invalid_argument("player counts out of range");
  }
  if (local && parameters.RuntimeConfig == nullptr) throw std::invalid_argument("a local start needs a configuration");
  if (!local) {
    if (parameters.NetworkClient == nullptr) throw std::invalid_argument("an online start needs a network client");
    if (parameters.FrameData.has_value() || parameters.IsRejoin) {
      throw std::invalid_argument("a session over a room starts from its first tick");
    }
  }
  parameters.SessionConfig.PlayerCount = parameters.PlayerCount;
  state_->Parameters = std::move(parameters);
  state_->Factory = std::move(factory);
  state_->ClientId = std::move(clientId);
  if (!local) return;
  StartParameters& p = state_->Parameters;
  state_->GameObject = state_->Factory(*p.RuntimeConfig);
  if (state_->GameObject == nullptr) throw std::invalid_argument("the game factory made no game");
  if (p.FrameData.has_value()) {
    state_->GameSession.emplace(lockstep::Session<Game>::LocalFrom(*state_->GameObject, p.SessionConfig, *p.FrameData));
  } else {
    state_->GameSession.emplace(lockstep::Session<Game>::Local(*state_->GameObject, p.SessionConfig));
  }
  Built();
}

template <typename Game>
void SessionRunner<Game>::Built() {
  state_->GameSession->OnChecksumMismatch(
      [this](std::int32_t tick, std::uint64_t local, std::uint64_t remote, const std::vector<std::uint8_t>& snapshot) {
        RaiseChecksumError(tick, local, remote, snapshot);
      });
  state_->Handle = std::make_unique<RunningSessionOf<Game>>(*state_->GameSession);
}

template <typename Game>
bool SessionRunner<Game>::Build(double seconds) {
  if (state_->GameSession.has_value()) return true;
  StartParameters& p = state_->Parameters;
  SessionNetwork& network = *p.NetworkClient;
  if (const std::string refusal = network.Refusal(); !refusal.empty()) {
    Log::Error("Session runner {0}: the relay refused the session: {1}", Id(), refusal);
    Shutdown();
    return false;
  }
  const std::optional<std::int32_t> slot = network.JoinedSlot();
  const std::vector<std::uint8_t>* bytes = network.JoinedConfig();
  if (!slot.has_value() || bytes == nullptr) {
    if (seconds > 0) state_->Waited += seconds;
    if (p.StartTimeoutSeconds.has_value() && state_->Waited >= *p.StartTimeoutSeconds) {
      Log::Error("Session runner {0}: the relay did not answer the session join in {1} s", Id(), *p.StartTimeoutSeconds);
      Shutdown();
    }
    return false;
  }
  // The relay's answer is outside input.
  std::optional<Config> decoded = Game::DecodeConfig(*bytes);
  if (!decoded.has_value()) {
    Log::Error("Session runner {0}: the relay's configuration ({1} bytes) does not decode", Id(), bytes->size());
    Shutdown();
    return false;
  }
  if (*slot < 0 || *slot >= p.PlayerCount) {
    Log::Error("Session runner {0}: the relay's slot {1} is not a player of {2}", Id(), *slot, p.PlayerCount);
    Shutdown();
    return false;
  }
  try {
    p.RuntimeConfig = std::make_shared<Config>(std::move(*decoded));
    state_->GameObject = state_->Factory(*p.RuntimeConfig);
    if (state_->GameObject == nullptr) throw std::invalid_argument("the game factory made no game");
    state_->GameSession.emplace(lockstep::Session<Game>::Peer(*state_->GameObject, p.SessionConfig, *slot, network.SessionTransport()));
  } catch (const std::exception& error) {
    Log::Error("Session runner {0}: the session cannot be built on the relay's configuration: {1}", Id(), error.what());
    state_->GameSession.reset();
    state_->GameObject.reset();
    Shutdown();
    return false;
  }
  Built();
  return true;
}

template <typename Game>
bool SessionRunner<Game>::Ready(double seconds) {
  if (IsShutDown() || !Build(seconds)) return false;
  if (state_->Handle->IsShutDown()) {
    // Its session was shut down from outside (RunningSession::ShutdownAll).
    Shutdown();
    return false;
  }
  if (!state_->GameStarted) {
    state_->GameStarted = true;
    RaiseGameStarted();
    if (IsShutDown()) return false;
  }
  // A local session computes checksums only while somebody reads them.
  const bool wanted = static_cast<bool>(Verified);
  if (wanted != state_->VerifiedInstalled) {
    state_->VerifiedInstalled = wanted;
    if (wanted) {
      state_->GameSession->OnVerified([this](std::int32_t tick, std::uint64_t checksum) {
        if (Verified) Verified(tick, checksum);
      });
    } else {
      state_->GameSession->OnVerified({});
    }
  }
  return true;
}

template <typename Game>
void SessionRunner<Game>::Advance(double seconds) {
  lockstep::Session<Game>& session = *state_->GameSession;
  const std::int64_t rate = session.Config().UpdateRate;
  if (seconds > 0 && std::isfinite(seconds)) {
    // Floating point stays on this side: the time becomes fixed point, rounded to the nearest unit
    // with the rounding carried, so many frames add up to their whole time.
    const double units = std::min(seconds * static_cast<double>(FixedPoint::One) + state_->Carry, 0x1p62);
    const double whole = std::nearbyint(units);
    state_->Carry = units - whole;
    const FixedPoint step = FixedPoint::FromRaw(static_cast<std::int64_t>(whole));
    state_->Accumulator += static_cast<__int128>(step.Raw) * rate;
  }
  // Within one unit of a tick counts as the tick: a frame time fixed point cannot hold exactly
  // (1/60 s) still gives it.
  while (state_->Accumulator >= FixedPoint::One - rate && !IsShutDown()) {
    state_->Accumulator -= FixedPoint::One;
    const std::int32_t closing = session.PredictedTick() + 1 + session.Config().InputDelay;
    if (BeforeStep && closing != state_->Announced) {
      state_->Announced = closing;
      BeforeStep(*this, closing);
      if (IsShutDown()) break;
    }
    session.Step();
  }
  if (!IsShutDown()) state_->GameObject->Dispatch(session);
}

template <typename Game>
void SessionRunner<Game>::Update(double frameSeconds) {
  if (!Ready(frameSeconds) || !SelfStepping()) return;
  Advance(DeltaTimeOverride.value_or(frameSeconds));
}

template <typename Game>
void SessionRunner<Game>::StepSeconds(double seconds) {
  if (!Ready(0)) return;
  Advance(seconds);
}

template <typename Game>
lockstep::Session<Game>& SessionRunner<Game>::RequireSession() const {
  if (!state_->GameSession.has_value()) throw std::logic_error("the session runner " + Id() + " has no session yet");
  return *state_->GameSession;
}

template <typename Game>
void SessionRunner<Game>::SendPlayerData(std::int32_t player, std::span<const std::uint8_t> data) {
  RequireSession().SetPlayerData(player, data);
}

template <typename Game>
void SessionRunner<Game>::SendCommand(std::int32_t player, std::span<const std::uint8_t> command) {
  RequireSession().SendCommand(player, command);
}

template <typename Game>
std::vector<std::uint8_t> SessionRunner<Game>::SerializeVerifiedFrame(std::int32_t& tick) {
  lockstep::Session<Game>& session = RequireSession();
  session.CatchUp();
  tick = session.VerifiedTick();
  return state_->GameObject->Snapshot(session.VerifiedFrame());
}

template <typename Game>
lockstep::Session<Game>* SessionRunner<Game>::GameSession() const {
  return state_->GameSession.has_value() ? &*state_->GameSession : nullptr;
}

template <typename Game>
Game* SessionRunner<Game>::GetGame() const {
  return state_->GameObject.get();
}

template <typename Game>
const typename SessionRunner<Game>::Config* SessionRunner<Game>::RuntimeConfig() const {
  // An online runner's configuration is the relay's, once it answered.
  if (Mode() == GameMode::Multiplayer && !state_->GameSession.has_value()) return nullptr;
  return state_->Parameters.RuntimeConfig.get();
}

template <typename Game>
const typename SessionRunner<Game>::StartParameters& SessionRunner<Game>::Parameters() const {
  return state_->Parameters;
}

template <typename Game>
const std::string& SessionRunner<Game>::ClientId() const {
  return state_->ClientId;
}

template <typename Game>
RunningSession* SessionRunner<Game>::Session() const {
  if (IsShutDown() || state_->Handle == nullptr || state_->Handle->IsShutDown()) return nullptr;
  return state_->Handle.get();
}

template <typename Game>
void SessionRunner<Game>::OnShutdown() {
  if (state_->Handle != nullptr) state_->Handle->Shutdown();
}

}  // namespace lockstep
