// battle-analytics: the analytics collector as a process.

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/analytics/Collector.h"
#include "services/common/ServiceProcess.h"

int main(int argc, char** argv) {
  const services::ServiceProcess process(
      "battle-analytics",
      "usage: battle-analytics --port N --db FILE [--jsonl FILE] [--api-key KEY] [--hmac-key KEY]\n"
      "       battle-analytics --db FILE --dump [--source S] [--event E]\n"
      "Collects the client's analytics packages, health metrics and SDK calls on 127.0.0.1:N,\n"
      "keeping each event in the SQLite file FILE and, with --jsonl, one JSON line per event.\n"
      "--port 0 takes a free port and prints it first on standard output. --api-key and\n"
      "--hmac-key replace the build's keys. --dump writes the stored events (of one source\n"
      "and one event name when given) as JSON lines and exits.\n"
      "Exit status: 0 after a stop signal or a dump, 1 when it cannot start, 2 for bad arguments.\n");
  services::CollectorOptions options;
  bool dump = false;
  bool dbGiven = false;
  std::string source;
  std::string event;
  bool filtered = false;
  bool listenOnly = false;  // an option that only a listening collector takes
  long long port = -1;
  // A file or key option's value, never empty.
  const auto given = [](const std::string& value, const char* complaint) {
    if (value.empty()) throw std::invalid_argument(complaint);
    return value;
  };
  const auto refused = process.TakeOptions(argc, argv, {"--dump"}, [&](const std::string& option, const std::string& value) {
    if (option == "--dump") {
      dump = true;
    } else if (option == "--port") {
      port = services::ServiceProcess::Whole(option, value, 0, 65535);
    } else if (option == "--db") {
      options.DbPath = given(value, "--db takes a file");
      dbGiven = true;
    } else if (option == "--jsonl") {
      options.JsonlPath = given(value, "--jsonl takes a file");
      listenOnly = true;
    } else if (option == "--api-key") {
      options.ApiKey = given(value, "--api-key takes a key");
      listenOnly = true;
    } else if (option == "--hmac-key") {
      options.HmacKey = given(value, "--hmac-key takes a key");
      listenOnly = true;
    } else if (option == "--source") {
      source = value;
      filtered = true;
    } else if (option == "--event") {
      event = value;
      filtered = true;
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  });
  if (refused) return *refused;
  if (!dbGiven) return process.Usage("--db is required");
  if (dump) {
    if (port >= 0 || listenOnly) return process.Usage("--dump takes only --db, --source and --event");
    try {
      services::DumpStored(options.DbPath, source, event, std::cout);
    } catch (const std::exception& error) {
      return process.Fail(error.what());
    }
    std::cout.flush();
    return 0;
  }
  if (filtered) return process.Usage("--source and --event go with --dump");
  if (port < 0) return process.Usage("--port is required");
  options.Port = static_cast<int>(port);

  return process.Run(
      port, [&] { return std::make_unique<services::Collector>(options); },
      [](services::Collector& collector, const std::function<void(int)>& listening) { return collector.Listen(listening); });
}
