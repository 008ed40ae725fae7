// battle-relay-load: N pairs of raw room clients, each side sending 60 inputs a second through the
// lock-step relay of one battle-rooms process; reports the service's CPU per match, the relay's
// latency (send to receipt by the other side) and the inputs that never arrived.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/Wire.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Side : realtime::ClientListener {
  explicit Side(const std::string& user, realtime::Protocol protocol) : Client(protocol) {
    Client.AuthValues.UserId = user;
    Client.AddCallbackTarget(this);
  }
  void OnSessionStarted(std::int32_t) override { Started = true; }
  void OnJoinRoomFailed(realtime::ErrorCode, const std::string& m) override { std::cerr << "join failed: " << m << '\n'; }
  realtime::Client Client;
  bool Started = false;
  std::int32_t Tick = 0;
  std::uint64_t Sent = 0;
  std::uint64_t Received = 0;
  std::vector<realtime::Bytes> Frames;
  lockstep::SessionMessage Message;
  std::vector<std::uint8_t> Out;
};

// CPU seconds a process has used (user and system).
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int Usage(const char* message) {
  if (message != nullptr) std::cerr << "battle-relay-load: " << message << '\n';
  std::cerr << "usage: battle-relay-load --rooms BINARY [--pairs N] [--seconds S] [--threads T] [--tcp]\n"
               "Starts BINARY --port 0 (battle-rooms), meets N pairs of clients in relay rooms and has\n"
               "each side send 60 inputs a second for S seconds (default 10), then prints the\n"
               "service's CPU per match, the p50 and p99 relay latency and the inputs lost.\n";
  return message == nullptr ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary;
  int pairs = 100;
  int seconds = 10;
  int threads = 4;
  bool tcp = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") return Usage(nullptr);
    if (arg == "--tcp") { tcp = true; continue; }
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--rooms") binary = value;
    else if (arg == "--pairs") pairs = std::atoi(value.c_str());
    else if (arg == "--seconds") seconds = std::atoi(value.c_str());
    else if (arg == "--threads") threads = std::atoi(value.c_str());
    else return Usage(("unknown option " + arg).c_str());
  }
  if (binary.empty()) return Usage("--rooms is required");
  if (pairs < 1 || pairs > 5000 || seconds < 1 || seconds > 600 || threads < 1 || threads > 64) return Usage("a value is out of range");

  int out[2];
  if (pipe(out) != 0) return 1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(binary.c_str(), binary.c_str(), "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char ch = 0;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  const int port = std::atoi(line.c_str());
  if (port <= 0) {
    std::cerr << "battle-relay-load: the service printed no port\n";
    return 1;
  }

  const auto protocol = tcp ? realtime::Protocol::Tcp : realtime::Protocol::Udp;
  realtime::AppSettings settings = realtime::MakeAppSettings(realtime::RealtimeSettings::Default(), "127.0.0.1:" + std::to_string(port));
  settings.Protocol = protocol;
  std::vector<std::unique_ptr<Side>> sides;
  for (int p = 0; p < pairs; ++p) {
    sides.push_back(std::make_unique<Side>("load-a-" + std::to_string(p), protocol));
    sides.push_back(std::make_unique<Side>("load-b-" + std::to_string(p), protocol));
  }
  auto pumpAll = [&](const auto& done, int limitSeconds) {
    const auto until = Clock::now() + std::chrono::seconds(limitSeconds);
    while (Clock::now() < until) {
      bool all = true;
      for (auto& s : sides) {
        s->Client.Service();
        all = all && done(*s);
      }
      if (all) return true;
    }
    return false;
  };
  for (auto& s : sides) s->Client.ConnectUsingSettings(settings);
  if (!pumpAll([](Side& s) { return s.Client.State() == realtime::ClientState::ConnectedToMaster; }, 60)) {
    std::cerr << "battle-relay-load: not every client connected\n";
    kill(pid, SIGTERM);
    return 1;
  }
  realtime::EnterRoomParams room;
  room.RoomOptions.MaxPlayers = 2;
  room.RoomOptions.Plugins = std::vector<std::string>{"LockstepRelay"};
  room.RoomOptions.CustomRoomProperties = {{"MatchStarted", false}};
  for (int p = 0; p < pairs; ++p) {
    room.RoomName = "load-" + std::to_string(p);
    sides[2 * p]->Client.OpCreateRoom(room);
  }
  pumpAll([](Side& s) { return s.Client.InRoom() || s.Client.AuthValues.UserId.rfind("load-b", 0) == 0; }, 60);
  for (int p = 0; p < pairs; ++p) {
    room.RoomName = "load-" + std::to_string(p);
    sides[2 * p + 1]->Client.OpJoinRoom(room);
  }
  pumpAll([](Side& s) { return s.Client.InRoom(); }, 60);
  for (int p = 0; p < pairs; ++p) {
    sides[2 * p]->Client.SetRoomProperties({{"MatchConfig", realtime::Bytes{1}}, {"MatchStarted", true}, {"MatchReady", true}, {"Timeout", std::int32_t{0}}},
                                          {{"MatchStarted", false}});
  }
  pumpAll([](Side& s) { return realtime::Has(s.Client.CurrentRoom()->CustomProperties, "MatchReady"); }, 60);
  for (auto& s : sides) s->Client.JoinSession();
  if (!pumpAll([](Side& s) { return s.Started; }, 60)) {
    std::cerr << "battle-relay-load: not every session started\n";
    kill(pid, SIGTERM);
    return 1;
  }

  // The run: each thread owns a share of the pairs.
  std::vector<std::vector<std::int64_t>> latencies(static_cast<std::size_t>(threads));
  const double cpuBefore = CpuSeconds(pid);
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      auto& mine = latencies[static_cast<std::size_t>(t)];
      mine.reserve(static_cast<std::size_t>(pairs * 2 * 60 * seconds / threads + 1024));
      std::vector<Side*> owned;
      for (std::size_t i = static_cast<std::size_t>(t); i < sides.size(); i += static_cast<std::size_t>(threads)) owned.push_back(sides[i].get());
      // A second more to take in the last inputs.
      while (Clock::now() < end + std::chrono::seconds(1)) {
        const auto now = Clock::now();
        const auto due = now < end ? static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() * 60 / 1000) + 1 : 0;
        for (Side* s : owned) {
          while (s->Tick < due) {
            s->Message.Type = lockstep::SessionMessage::Kind::Input;
            s->Message.Tick = ++s->Tick;
            s->Message.Commands.resize(8);
            const std::int64_t stamp = NowNs();
            std::memcpy(s->Message.Commands.data(), &stamp, 8);
            realtime::wire::WriteSession(s->Message, s->Out);
            s->Client.SendSessionMessage(s->Out);
            ++s->Sent;
          }
          s->Client.Service();
          const std::size_t count = s->Client.TakeSessionFrames(s->Frames);
          const std::int64_t at = NowNs();
          for (std::size_t f = 0; f < count; ++f) {
            try {
              realtime::wire::ReadSession(s->Frames[f], s->Message);
            } catch (const realtime::wire::WireError&) {
              continue;
            }
            if (s->Message.Commands.size() != 8) continue;
            std::int64_t stamp = 0;
            std::memcpy(&stamp, s->Message.Commands.data(), 8);
            mine.push_back(at - stamp);
            ++s->Received;
          }
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  const double cpu = CpuSeconds(pid) - cpuBefore;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);

  std::vector<std::int64_t> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  std::uint64_t sent = 0, received = 0;
  for (auto& s : sides) {
    sent += s->Sent;
    received += s->Received;
  }
  auto quantile = [&](double q) { return all.empty() ? 0.0 : static_cast<double>(all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]) / 1000.0; };
  const double coresUsed = cpu / seconds;
  std::printf("pairs=%d seconds=%d protocol=%s inputs_sent=%llu inputs_received=%llu dropped=%llu\n", pairs, seconds, tcp ? "tcp" : "udp",
              static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received), static_cast<unsigned long long>(sent - received));
  std::printf("service_cpu_s=%.3f cores_used=%.4f cpu_per_match=%.6f matches_per_core=%.0f p50_us=%.1f p99_us=%.1f\n", cpu, coresUsed,
              coresUsed / pairs, coresUsed > 0 ? pairs / coresUsed : 0.0, quantile(0.5), quantile(0.99));
  return 0;
}
