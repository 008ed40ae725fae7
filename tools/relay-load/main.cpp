// battle-relay-load: N pairs of raw room clients, each side sending 60 inputs a second through the
// lock-step relay of one battle-rooms process; reports the service's CPU per match, the relay's
// latency (send to receipt by the other side, one monotonic clock) and the inputs that never
// arrived. The service and the clients can be pinned to cores of their own.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/Wire.h"

namespace {

using Clock = std::chrono::steady_clock;

// Inputs are stamped and received in this one process on the same steady clock, so subtracting two
// readings gives a true duration.
std::int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Integer division gives 16,666,666 ns, so sixty periods are 40 ns short of a second.
constexpr std::int64_t PeriodNs = 1'000'000'000 / 60;

// One simulated player with its counters. It registers its own address as a callback target, so it
// must stay where it was made; main keeps the sides behind unique_ptr and moves only the pointers.
// During the run a side belongs to a single worker thread, which is why the counters need no lock.
// Frames, Message and Out are members so that their memory is reused from one input to the next.
struct Side : realtime::ClientListener {
  explicit Side(const std::string& user, realtime::Protocol protocol) : Client(protocol) {
    Client.AuthValues.UserId = user;
    Client.AddCallbackTarget(this);
  }
  void OnSessionStarted(std::int32_t) override { Started = true; }
  void OnJoinRoomFailed(realtime::ErrorCode, const std::string& m) override { std::cerr << "join failed: " << m << '\n'; }
  void OnErrorInfo(realtime::ErrorCode, const std::string& m) override { std::cerr << Client.AuthValues.UserId << ": " << m << '\n'; }
  realtime::Client Client;
  bool Started = false;
  std::int64_t PhaseNs = 0;  // when in each period this side sends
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
  // The process name stands in parentheses and may itself hold blanks or parentheses, so the
  // fields are counted from the last closing one.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // The remaining text starts at field 3, the process state; fields 14 and 15 are the user and
  // system time in clock ticks. At 100 ticks a second, 250 ticks are 2.5 seconds.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
  // RUSAGE_SELF adds up all threads of this process, those already finished included.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// "11,12,14" or "11-14".
bool ParseCpus(const std::string& text, std::vector<int>& cpus) {
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    const auto dash = item.find('-');
    char* end = nullptr;
    // For "11-14" the first strtol stops at the dash with 11, and the second starts behind it and
    // stops at the end with 14. For a plain "11" both bounds are 11.
    const long low = std::strtol(item.c_str(), &end, 10);
    long high = low;
    if (end == item.c_str()) return false;
    if (dash != std::string::npos) high = std::strtol(item.c_str() + dash + 1, &end, 10);
    // Text left after the number, a negative core or a reversed range is refused. The upper bound
    // is the size of the fixed set that CpuSet fills.
    if (*end != '\0' || low < 0 || high < low || high >= CPU_SETSIZE) return false;
    for (long c = low; c <= high; ++c) cpus.push_back(static_cast<int>(c));
  }
  return !cpus.empty();
}

cpu_set_t CpuSet(const std::vector<int>& cpus) {
  cpu_set_t set;
  // The set starts with undefined contents and has to be cleared before cores are added.
  CPU_ZERO(&set);
  for (const int c : cpus) CPU_SET(c, &set);
  return set;
}

int Usage(const char* message) {
  if (message != nullptr) std::cerr << "battle-relay-load: " << message << '\n';
  std::cerr << "usage: battle-relay-load --rooms BINARY [--pairs N] [--seconds S] [--threads T] [--tcp]\n"
               "                         [--server-cpus LIST] [--client-cpus LIST] [--aligned] [--client-sleep]\n"
               "Starts BINARY --port 0 (battle-rooms), meets N pairs of clients in relay rooms and has\n"
               "each side send 60 inputs a second for S seconds (default 10), then prints the\n"
               "service's CPU per match, the p50 and p99 relay latency and the inputs lost.\n"
               "Each side sends at its own seeded point of the 1/60 s period; --aligned has every\n"
               "side send at the same instant. --server-cpus and --client-cpus (\"11,12\" or\n"
               "\"11-14\") pin the service and the client threads (one thread per client core by\n"
               "default, else 4). The client threads poll without sleeping, so the service's sends\n"
               "never pay for waking them; --client-sleep has them sleep until a socket has data.\n";
  return message == nullptr ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary;
  int pairs = 100;
  int seconds = 10;
  int threads = 0;
  bool tcp = false;
  bool aligned = false;
  bool sleep = false;
  std::vector<int> serverCpus, clientCpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") return Usage(nullptr);
    // The switches are handled before the test for a missing value, since they take none and may
    // come last.
    if (arg == "--tcp") { tcp = true; continue; }
    if (arg == "--aligned") { aligned = true; continue; }
    if (arg == "--client-sleep") { sleep = true; continue; }
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--rooms") binary = value;
    else if (arg == "--pairs") pairs = std::atoi(value.c_str());
    else if (arg == "--seconds") seconds = std::atoi(value.c_str());
    else if (arg == "--threads") threads = std::atoi(value.c_str());
    else if (arg == "--server-cpus") { if (!ParseCpus(value, serverCpus)) return Usage("--server-cpus takes a list of cores"); }
    else if (arg == "--client-cpus") { if (!ParseCpus(value, clientCpus)) return Usage("--client-cpus takes a list of cores"); }
    else return Usage(("unknown option " + arg).c_str());
  }
  // Zero means that no thread count was given: one thread per client core, or four without a core
  // list.
  if (threads == 0) threads = clientCpus.empty() ? 4 : static_cast<int>(clientCpus.size());
  if (binary.empty()) return Usage("--rooms is required");
  if (pairs < 1 || pairs > 5000 || seconds < 1 || seconds > 600 || threads < 1 || threads > 64) return Usage("a value is out of range");

  // The pipe brings the service's standard output back to this process, which reads the port from
  // its first line.
  int out[2];
  if (pipe(out) != 0) return 1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (!serverCpus.empty()) {
      const cpu_set_t set = CpuSet(serverCpus);
      // Pinned before the exec, because the new program inherits the affinity. _exit leaves
      // without flushing the output buffers copied from the parent.
      if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
    }
    dup2(out[1], 1);
    close(out[0]);
    execl(binary.c_str(), binary.c_str(), "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent has to close its copy of the write end; otherwise a service that exits without
  // printing would leave the read below waiting for an end of file that does not come.
  close(out[1]);
  if (!clientCpus.empty()) {
    const cpu_set_t set = CpuSet(clientCpus);
    // This is done before any worker exists, so the workers inherit the set and then each narrow
    // it to one core. A failure only prints a warning.
    if (sched_setaffinity(0, sizeof set, &set) != 0) std::cerr << "battle-relay-load: cannot pin the clients\n";
  }
  std::string line;
  char ch = 0;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  // An empty or non-numeric line gives 0, which is treated as no port.
  const int port = std::atoi(line.c_str());
  if (port <= 0) {
    std::cerr << "battle-relay-load: the service printed no port\n";
    return 1;
  }

  const auto protocol = tcp ? realtime::Protocol::Tcp : realtime::Protocol::Udp;
  realtime::AppSettings settings = realtime::MakeAppSettings(realtime::RealtimeSettings::Default(), "127.0.0.1:" + std::to_string(port));
  settings.Protocol = protocol;
  std::vector<std::unique_ptr<Side>> sides;
  // The fixed seed gives the same sending points on each run, so results can be compared.
  std::mt19937_64 random(1);
  for (int p = 0; p < pairs; ++p) {
    // Partners sit next to each other: side 2p creates the room and side 2p + 1 joins it. The
    // later loops depend on this order.
    sides.push_back(std::make_unique<Side>("load-a-" + std::to_string(p), protocol));
    sides.push_back(std::make_unique<Side>("load-b-" + std::to_string(p), protocol));
  }
  for (auto& s : sides) s->PhaseNs = aligned ? 0 : static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(PeriodNs));
  // Services all clients from this one thread until the condition holds for each of them in the
  // same pass, or the time is up. Once one side is not ready the condition is skipped for the rest
  // of the pass, but Service() still runs for them.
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
  // Reports how far the clients got, stops the service and waits for it to exit. It returns 1 so
  // that the caller can return its result as the exit status.
  auto fail = [&](const char* what) {
    std::size_t connected = 0, joined = 0, started = 0;
    for (auto& s : sides) {
      connected += s->Client.IsConnected();
      joined += s->Client.InRoom();
      started += s->Started;
    }
    std::cerr << "battle-relay-load: " << what << " (of " << sides.size() << " clients " << connected << " connected, " << joined << " in a room, "
              << started << " in a started session)\n";
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 1;
  };
  for (auto& s : sides) s->Client.ConnectUsingSettings(settings);
  if (!pumpAll([](Side& s) { return s.Client.State() == realtime::ClientState::ConnectedToMaster; }, 60)) return fail("not every client connected");
  realtime::EnterRoomParams room;
  room.RoomOptions.MaxPlayers = 2;
  room.RoomOptions.Plugins = std::vector<std::string>{"LockstepRelay"};
  room.RoomOptions.CustomRoomProperties = {{"MatchStarted", false}};
  for (int p = 0; p < pairs; ++p) {
    room.RoomName = "load-" + std::to_string(p);
    sides[2 * p]->Client.OpCreateRoom(room);
  }
  // The joining sides count as done by their user name, since they can enter only once the rooms
  // exist. A timeout here is not tested; a pair that fell behind is sorted out after the wait for
  // started sessions.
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
  // Sessions are joined only after the wait for "MatchReady" in each side's own copy of the room
  // properties.
  for (auto& s : sides) s->Client.JoinSession();
  if (!pumpAll([](Side& s) { return s.Started; }, 60)) {
    // A pair of which a side is not in a started session sits the run out.
    std::vector<std::unique_ptr<Side>> running;
    for (std::size_t p = 0; p < sides.size(); p += 2) {
      // Both partners are needed, because an input is counted only when the other side receives
      // it.
      if (!sides[p]->Started || !sides[p + 1]->Started) continue;
      running.push_back(std::move(sides[p]));
      running.push_back(std::move(sides[p + 1]));
    }
    std::cerr << "battle-relay-load: " << (sides.size() - running.size()) / 2 << " pairs did not start their session and sit the run out\n";
    // With nothing in `running` no pointer was moved out of `sides`, so fail() can still walk
    // through them.
    if (running.empty()) return fail("no session started");
    // After the swap the old vector holds the pairs left out, and their clients are destroyed at
    // the end of this block.
    sides.swap(running);
  }
  // The figures per match are divided by the pairs that really ran, not by the number asked for.
  const int running = static_cast<int>(sides.size() / 2);

  // The run: each thread owns a share of the sides, sends each one's inputs at its point of the
  // period and otherwise polls their sockets without waiting: on loopback the sender of a
  // datagram pays for telling a waiting receiver, which a remote client does on its own
  // machine. --client-sleep has the threads wait until a socket has something.
  std::vector<std::vector<std::int64_t>> latencies(static_cast<std::size_t>(threads));
  const std::string loadBefore = LoadAverage();
  // The starting values are read after the set-up, so connecting and joining do not count towards
  // the run.
  const double cpuBefore = CpuSeconds(pid);
  const double ownBefore = OwnCpuSeconds();
  // The start lies 20 ms ahead to give the threads time to come up before the first input is due.
  const std::int64_t start = NowNs() + 20'000'000;
  const std::int64_t end = start + std::int64_t{seconds} * 1'000'000'000;
  // A second more to take in the last inputs.
  const std::int64_t drained = end + 1'000'000'000;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      if (!clientCpus.empty()) {
        // Cores are dealt out in turn: with cores 11 and 12 and three threads, the threads get 11,
        // 12 and 11.
        const cpu_set_t set = CpuSet({clientCpus[static_cast<std::size_t>(t) % clientCpus.size()]});
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
      }
      auto& mine = latencies[static_cast<std::size_t>(t)];
      // Room is set aside beforehand so that growing the list does not disturb the timing: 100
      // pairs, 10 seconds and 4 threads give 30000 entries and 1024 spare.
      mine.reserve(static_cast<std::size_t>(pairs * 2 * 60 * seconds / threads + 1024));
      std::vector<Side*> owned;
      // Sides are dealt out by stride: with 4 threads, thread 1 owns sides 1, 5, 9 and so on.
      for (std::size_t i = static_cast<std::size_t>(t); i < sides.size(); i += static_cast<std::size_t>(threads)) owned.push_back(sides[i].get());
      // In order of their sending points, so that `next` can walk through the sides once per
      // period.
      std::sort(owned.begin(), owned.end(), [](const Side* a, const Side* b) { return a->PhaseNs < b->PhaseNs; });
      // Polled, not registered with epoll: a socket that no thread waits on costs its sender
      // nothing past the delivery.
      std::vector<pollfd> sockets;
      // Entry i belongs to owned[i], so the order of `owned` must not change after this.
      for (Side* s : owned) sockets.push_back(pollfd{s->Client.SocketHandle(), POLLIN, 0});
      auto pump = [&](Side& s) {
        s.Client.Service();
        const std::size_t count = s.Client.TakeSessionFrames(s.Frames);
        // One reading serves all frames taken in this call.
        const std::int64_t at = NowNs();
        for (std::size_t f = 0; f < count; ++f) {
          try {
            realtime::wire::ReadSession(s.Frames[f], s.Message);
          } catch (const realtime::wire::WireError&) {
            continue;
          }
          // Inputs of this program carry exactly eight bytes, the sender's stamp; messages of
          // another size are not counted.
          if (s.Message.Commands.size() != 8) continue;
          std::int64_t stamp = 0;
          // Copied bytewise because the buffer need not be aligned for a 64-bit integer.
          std::memcpy(&stamp, s.Message.Commands.data(), 8);
          mine.push_back(at - stamp);
          ++s.Received;
        }
      };
      std::size_t next = 0;       // the side that sends next
      std::int64_t period = start;  // the period it sends in
      for (;;) {
        std::int64_t now = NowNs();
        if (now >= drained) break;
        // A loop, so a thread that was held up sends all the inputs that have come due instead of
        // skipping them.
        while (period + owned[next]->PhaseNs <= now && period < end) {
          Side& s = *owned[next];
          // Receiving reads into the same Message, so type, tick and size are set again before
          // each send.
          s.Message.Type = lockstep::SessionMessage::Kind::Input;
          s.Message.Tick = ++s.Tick;
          s.Message.Commands.resize(8);
          // The stamp is taken at the actual send, not at the planned time, so a late client
          // thread does not add to the relay's latency.
          const std::int64_t stamp = NowNs();
          std::memcpy(s.Message.Commands.data(), &stamp, 8);
          realtime::wire::WriteSession(s.Message, s.Out);
          s.Client.SendSessionMessage(s.Out);
          ++s.Sent;
          // Receiving after each send keeps arrived inputs from waiting, and so looking slower,
          // while a burst of sends goes on.
          pump(s);
          if (++next == owned.size()) {
            next = 0;
            period += PeriodNs;
          }
          now = NowNs();
        }
        // Wakes for the next send, or for the end of the extra second once all periods are done.
        const std::int64_t wake = period < end ? std::min(period + owned[next]->PhaseNs, drained) : drained;
        // Without --client-sleep the wait is zero and ppoll returns at once, which makes this a
        // busy loop. The next send may already be due, hence the lower bound of zero.
        const std::int64_t wait = sleep ? std::max<std::int64_t>(0, wake - now) : 0;
        // ppoll takes nanoseconds; whole milliseconds would be coarse against a period of about
        // 16.7 ms.
        const timespec timeout{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
        if (ppoll(sockets.data(), sockets.size(), &timeout, nullptr) <= 0) continue;
        for (std::size_t i = 0; i < sockets.size(); ++i) {
          if (sockets[i].revents != 0) pump(*owned[i]);
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  // Read before the service is stopped: its /proc entry goes away once it has been waited for, and
  // its shutdown should not count.
  const double cpu = CpuSeconds(pid) - cpuBefore;
  const double own = OwnCpuSeconds() - ownBefore;
  const std::string loadAfter = LoadAverage();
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
  // Nanoseconds in, microseconds out, with the index rounded down; a quantile of 1.0 gives the
  // largest value. Without any latency it is 0.
  auto quantile = [&](double q) { return all.empty() ? 0.0 : static_cast<double>(all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]) / 1000.0; };
  // With 5 CPU seconds over a 10 second run and 100 matches this is 0.5 cores, which prints as
  // 0.005 per match and 200 matches per core.
  const double coresUsed = cpu / seconds;
  // An input counts as dropped if its receiver had not read it by the end of the extra second.
  std::printf("pairs=%d seconds=%d protocol=%s sends=%s clients=%s inputs_sent=%llu inputs_received=%llu dropped=%llu\n", running, seconds, tcp ? "tcp" : "udp",
              aligned ? "aligned" : "spread", sleep ? "sleep" : "poll", static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
              static_cast<unsigned long long>(sent - received));
  std::printf("service_cpu_s=%.3f cores_used=%.4f cpu_per_match=%.6f matches_per_core=%.0f p50_us=%.1f p99_us=%.1f max_us=%.1f\n", cpu, coresUsed,
              coresUsed / running, coresUsed > 0 ? running / coresUsed : 0.0, quantile(0.5), quantile(0.99), quantile(1.0));
  // The clients' CPU time was measured across the extra second too, hence the one added to the
  // divisor.
  std::printf("clients_cores_used=%.3f load_average_before=\"%s\" load_average_after=\"%s\"\n", own / (seconds + 1), loadBefore.c_str(), loadAfter.c_str());
  return 0;
}
