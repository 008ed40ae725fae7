/*
 * Reads a service's command line and writes its messages, turning bad arguments into exit status 2
 * and a failed start into 1. TakeOptions hands each option to the caller's taker, which can use
 * Whole to check a number; a std::invalid_argument from there becomes the complaint that Usage
 * prints. Standard output gets the bound port alone.
 */
#include "services/common/ServiceProcess.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace services {

std::optional<long long> ParseWhole(const std::string& text, long long least, long long most) {
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // The end pointer catches text without digits and trailing characters: "12x" stops at the x and
  // is refused.
  if (end == text.c_str() || *end != '\0' || errno == ERANGE || parsed < least || parsed > most) return std::nullopt;
  return parsed;
}

ServiceProcess::ServiceProcess(std::string name, std::string usage) : name_(std::move(name)), usage_(std::move(usage)) {}

std::optional<int> ServiceProcess::TakeOptions(int argc, char** argv, std::initializer_list<std::string_view> flags,
                                               const OptionTaker& take) const {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cerr << usage_;
      return 0;
    }
    bool flag = false;
    for (const std::string_view name : flags) flag = flag || option == name;
    // Names are judged by the taker, so an unknown option standing last is reported as lacking its
    // value.
    if (!flag && i + 1 >= argc) return Usage("missing value after " + option);
    try {
      // Advancing i consumes the value, so "--help" right after an option that takes a value is
      // that value, not a call for help.
      take(option, flag ? std::string() : std::string(argv[++i]));
    } catch (const std::invalid_argument& error) {
      return Usage(error.what());
    }
  }
  return std::nullopt;
}

long long ServiceProcess::Whole(const std::string& option, const std::string& value, long long least, long long most) {
  const auto parsed = ParseWhole(value, least, most);
  if (!parsed) throw std::invalid_argument(option + " takes " + std::to_string(least) + " to " + std::to_string(most));
  return *parsed;
}

int ServiceProcess::Usage(const std::string& message) const {
  std::cerr << name_ << ": " << message << '\n' << usage_;
  return 2;
}

int ServiceProcess::Fail(const std::string& what) const {
  std::cerr << name_ << ": " << what << '\n';
  return 1;
}

void ServiceProcess::Listening(int bound, const std::string& note) const {
  // The port first, alone on its line, so whoever started the process can read it.
  std::cout << bound << std::endl;
  std::cerr << name_ << ": listening on 127.0.0.1:" << bound << note << '\n';
}

}  // namespace services
