// battle-analytics: the analytics collector as a process.

#include <cstdlib>
#include <iostream>
#include <string>

#include "services/analytics/Collector.h"
#include "services/common/StopSignals.h"

namespace {

int Usage(const char* message) {
  if (message != nullptr) std::cerr << "battle-analytics: " << message << '\n';
  std::cerr << "usage: battle-analytics --port N --db FILE [--jsonl FILE] [--api-key KEY] [--hmac-key KEY]\n"
               "       battle-analytics --db FILE --dump [--source S] [--event E]\n"
               "Collects the client's analytics packages, health metrics and SDK calls on 127.0.0.1:N,\n"
               "keeping each event in the SQLite file FILE and, with --jsonl, one JSON line per event.\n"
               "--port 0 takes a free port and prints it first on standard output. --api-key and\n"
               "--hmac-key replace the build's keys. --dump writes the stored events (of one source\n"
               "and one event name when given) as JSON lines and exits.\n"
               "Exit status: 0 after a stop signal or a dump, 1 when it cannot start, 2 for bad arguments.\n";
  return message == nullptr ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  services::CollectorOptions options;
  bool dump = false;
  bool dbGiven = false;
  std::string source;
  std::string event;
  bool filtered = false;
  bool listenOnly = false;  // an option that only a listening collector takes
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (arg == "--dump") {
      dump = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      const long parsed = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || parsed < 0 || parsed > 65535) return Usage("--port takes 0 to 65535");
      port = static_cast<int>(parsed);
    } else if (arg == "--db") {
      if (value.empty()) return Usage("--db takes a file");
      options.DbPath = value;
      dbGiven = true;
    } else if (arg == "--jsonl") {
      if (value.empty()) return Usage("--jsonl takes a file");
      options.JsonlPath = value;
      listenOnly = true;
    } else if (arg == "--api-key") {
      if (value.empty()) return Usage("--api-key takes a key");
      options.ApiKey = value;
      listenOnly = true;
    } else if (arg == "--hmac-key") {
      if (value.empty()) return Usage("--hmac-key takes a key");
      options.HmacKey = value;
      listenOnly = true;
    } else if (arg == "--source") {
      source = value;
      filtered = true;
    } else if (arg == "--event") {
      event = value;
      filtered = true;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (!dbGiven) return Usage("--db is required");
  if (dump) {
    if (port >= 0 || listenOnly) return Usage("--dump takes only --db, --source and --event");
    try {
      services::DumpStored(options.DbPath, source, event, std::cout);
    } catch (const std::exception& error) {
      std::cerr << "battle-analytics: " << error.what() << '\n';
      return 1;
    }
    std::cout.flush();
    return 0;
  }
  if (filtered) return Usage("--source and --event go with --dump");
  if (port < 0) return Usage("--port is required");
  options.Port = port;

  // Blocked before the collector starts its threads, so only the stop thread takes them.
  services::BlockStopSignals();
  try {
    services::Collector collector(options);
    const services::StopSignalThread stopper([&] { collector.Stop(); });
    const bool listened = collector.Listen([](int bound) {
      // The port first, alone on its line, so whoever started the process can read it.
      std::cout << bound << std::endl;
      std::cerr << "battle-analytics: listening on 127.0.0.1:" << bound << '\n';
    });
    if (!listened) {
      std::cerr << "battle-analytics: cannot listen on 127.0.0.1:" << port << '\n';
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << "battle-analytics: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
