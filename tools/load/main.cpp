// battle-load: drives N keep-alive clients for T seconds against a battle-backend on
// 127.0.0.1 and reports requests per second and latencies per mix; after a mix that spends,
// it checks every client's balances against the answers it was given.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services/backend/Game.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// No client sends more than this many requests in one mix, however long it runs.
constexpr std::size_t MaxRequestsPerClient = 20'000'000;

struct Reply {
  int Status = 0;  // 0: no answer
  std::string Body;
};

// One keep-alive HTTP/1.1 connection to 127.0.0.1. A reused connection the server closed
// before answering is opened again and the request sent once more: the server closes only a
// connection with nothing unread on it.
class Connection {
 public:
  // Nothing is opened here; the first Send does that. The object owns its descriptor and closes it
  // at the end, so pass it by reference: a copy would close the same descriptor again.
  explicit Connection(int port) : port_(port) {}
  ~Connection() { Close(); }

  // Sends one request and blocks until its answer is complete or given up; Status 0 means no
  // usable answer. The path comes without its leading slash, and an empty token leaves out the
  // Authorization header.
  Reply Send(const std::string& method, const std::string& path, const std::string& token, const std::string& body = "",
             const std::string& type = "application/x-www-form-urlencoded") {
    std::string request = method + " /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
    // A request other than GET states its length even when the body is empty, so the server knows
    // that nothing follows the headers.
    if (!body.empty() || method != "GET") {
      request += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    request += "\r\n" + body;
    // The second attempt happens only if the first used an already open connection and not one
    // byte came back. Close() has then cleared the descriptor, so that attempt opens a new
    // connection and is the last. Once an answer has begun the request is not repeated, since a
    // purchase could then count twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool reused = fd_ >= 0;
      if (!reused && !Open()) return {};
      bool answered = false;
      Reply reply = Exchange(request, answered);
      if (reply.Status != 0) return reply;
      // After a failed exchange the connection cannot be kept: a late answer would be taken for
      // the answer to the next request.
      Close();
      if (!reused || answered) return {};
    }
    return {};
  }

 private:
  bool Open() {
    // A failed socket() needs no test of its own: connect() then fails on -1 and Close() skips it.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      Close();
      return false;
    }
    const int on = 1;
    // Small requests go out at once instead of being held back to be merged, which would show up
    // in the measured latencies.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Bytes left from the previous connection would otherwise be read as the start of the first
    // answer on this one.
    buffer_.clear();
    return true;
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    // The value -1 marks the connection as closed. It makes a second Close() do nothing and tells
    // Send to open a new one.
    fd_ = -1;
  }

  // `answered`: some byte of an answer came.
  Reply Exchange(const std::string& request, bool& answered) {
    std::size_t sent = 0;
    while (sent < request.size()) {
      // send() may take only part of the request, hence the loop. MSG_NOSIGNAL makes writing to a
      // closed connection return an error instead of raising SIGPIPE, which would end the whole
      // program.
      const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return {};
      sent += static_cast<std::size_t>(n);
    }
    // The ten seconds cover the entire answer, however many pieces it arrives in.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (true) {
      const auto end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::size_t length = 0;
        std::string head = buffer_.substr(0, end);
        // Header names are case-insensitive, so they are searched in a lower-case copy; the body
        // is cut from the untouched buffer.
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The searched text is 17 characters long with its line break and colon, so the number
        // starts right after it, and stoul skips the blank. Without this header the body counts as
        // empty.
        if (const auto at = head.find("\r\ncontent-length:"); at != std::string::npos) length = std::stoul(head.substr(at + 17));
        // The 4 is the blank line that ends the headers: with headers of 100 bytes and a body of
        // 20, the answer is complete at 124 bytes.
        if (buffer_.size() >= end + 4 + length) {
          // "HTTP/1.1 " takes nine characters, so the status begins at offset 9, and atoi stops at
          // the blank behind it.
          Reply reply{std::atoi(buffer_.c_str() + 9), buffer_.substr(end + 4, length)};
          buffer_.erase(0, end + 4 + length);
          // The server is about to close this connection, so it is dropped now and the next Send
          // opens a fresh one.
          if (head.find("\r\nconnection: close") != std::string::npos) Close();
          return reply;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd entry{fd_, POLLIN, 0};
      // The test of `left` comes first because poll() takes a negative timeout as waiting without
      // end.
      if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) return {};
      char chunk[65536];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      // Zero means that the server closed the connection, a negative value an error. `answered`
      // keeps what earlier pieces set, and Send decides by it whether to try again.
      if (n <= 0) return {};
      answered = true;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  int port_;
  int fd_ = -1;
  std::string buffer_;
};

// The three balances are this program's own bookkeeping: SignUp sets them, Drive adjusts them
// after successful answers, and main compares them with the backend's. The threads using an
// account are joined before main reads it.
struct Account {
  std::string UserId, Token;
  std::int64_t Gems = 0, Gold = 0, Scrolls = 0;  // as the answers say they must be
};

// A new anonymous account of battle-identity signed up on the backend with its access token.
std::optional<Account> SignUp(Connection& identity, Connection& connection) {
  const Reply created = identity.Send("POST", "v1/anonymous", "", "{}", "application/json");
  if (created.Status != 201) return std::nullopt;
  // With exceptions switched off, malformed JSON gives a discarded value, which the is_object test
  // turns away like any other wrong answer.
  const Json account = Json::parse(created.Body, nullptr, false);
  if (!account.is_object() || !account.contains("playerId") || !account.contains("accessToken")) return std::nullopt;
  const std::string playerId = account["playerId"], token = account["accessToken"];
  // Both are URL-safe as the identity service makes them.
  const Reply reply = connection.Send("POST", "users/new-user-guest", "", "playerId=" + playerId + "&unity-token=" + token + "&linked=guest");
  if (reply.Status != 200) return std::nullopt;
  const Json user = Json::parse(reply.Body)["user"];
  // The balances at sign-up are the starting point of the later comparison; one missing from the
  // answer counts as 0.
  return Account{user["_id"], user["token"], user.value("gems", 0), user.value("gold", 0), user.value("summonScrolls", 0)};
}

// The ports default to 0, which main's range check refuses, so both must be given. Seconds applies
// to each mix, not to the whole run, and an empty ReceiptKey turns the gem purchases off.
struct Options {
  int Port = 0;
  int IdentityPort = 0;
  int Clients = 8;
  double Seconds = 10;
  std::vector<std::string> Mixes = {"healthy"};
  int Accounts = 0;
  std::string ReceiptKey;
};

// One client's results for one mix. Each client thread fills its own, so no lock is needed. Micros
// gets an entry for failed requests too, and status 0 counts those without an answer.
struct Tally {
  std::vector<std::uint32_t> Micros;
  std::map<int, std::size_t> Statuses;
  std::size_t Errors = 0;
};

// One client's requests of a mix until the deadline.
void Drive(const Options& options, const std::string& mix, Connection& connection, Account& account, int client,
           Clock::time_point deadline, Tally& tally) {
  std::uint64_t step = 0;
  // Sends one request, records its time and status, and counts an error when the status is not
  // among the expected ones. No list contains 0, so a missing answer is an error. The time
  // includes any reconnecting done by Send.
  auto timed = [&](const std::string& method, const std::string& path, const std::string& body, std::initializer_list<int> expected) {
    const auto start = Clock::now();
    const Reply reply = connection.Send(method, path, method == "GET" && path == "healthy" ? "" : account.Token, body);
    tally.Micros.push_back(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
    ++tally.Statuses[reply.Status];
    if (std::find(expected.begin(), expected.end(), reply.Status) == expected.end()) ++tally.Errors;
    return reply;
  };
  // The deadline is looked at only between requests, so one under way is finished and the client
  // can run slightly past it.
  while (Clock::now() < deadline && tally.Micros.size() < MaxRequestsPerClient) {
    ++step;
    if (mix == "healthy") {
      timed("GET", "healthy", "", {200});
    } else if (mix == "read") {
      timed("GET", "admin-settings/", "", {200});
    } else if (mix == "leaderboard") {
      timed("GET", "logic/leaderboard-ui/" + account.UserId, "", {200});
    } else {
      // Buying and summoning: a gem pouch every eleventh purchase (a fresh receipt), gold for
      // gems otherwise, and a summon after each.
      if (step % 22 == 1 && !options.ReceiptKey.empty()) {
        const std::string transaction = "load-" + std::to_string(client) + "-" + std::to_string(step) + "-" + account.UserId;
        const Reply reply = timed("POST", "user-purchase/purchase-confirmation",
                                  "inAppPurchaseId=offer-gems&store=Google&receipt=" +
                                      services::SignReceipt(options.ReceiptKey, "gems_small", transaction),
                                  {200});
        // The amounts here and below repeat what the offers and the summon are expected to grant
        // and cost. If the backend's offers change, these must change with them, or the balance
        // check fails.
        if (reply.Status == 200) account.Gems += 100;
      } else if (step % 2 == 1) {
        // A 421 here, like the 422 of a summon, is an expected answer: it is no error and leaves
        // the expected balances as they were.
        const Reply reply = timed("POST", "user-purchase/purchase-confirmation", "inAppPurchaseId=offer-gold&store=Google&receipt=", {200, 421});
        if (reply.Status == 200) {
          account.Gems -= 10;
          account.Gold += 500;
        }
      } else {
        const Reply reply = timed("POST", "logic/events/event-summon/summon", "playAmount=1", {200, 422});
        if (reply.Status == 200) account.Scrolls -= 1;
      }
    }
  }
}

// Takes ascending microseconds and returns milliseconds. The index is rounded down: for 200 values
// and a share of 0.99 it is 197, from 197.01. An empty list is answered first, since its size
// minus one would wrap.
double Percentile(const std::vector<std::uint32_t>& sorted, double share) {
  if (sorted.empty()) return 0;
  const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
  return sorted[at] / 1000.0;
}

// A null message means that help was asked for and gives exit status 0; with a message the status
// is 2.
int Usage(const char* message) {
  if (message != nullptr) std::cerr << "battle-load: " << message << '\n';
  std::cerr << "usage: battle-load --port N --identity-port M [--clients 8] [--seconds 10] [--mix healthy,read,leaderboard,buy-summon]\n"
               "                   [--accounts K] [--receipt-key KEY]\n"
               "Drives the clients (one account each, signed up first) against battle-backend on 127.0.0.1:N,\n"
               "each account an anonymous one of the battle-identity on 127.0.0.1:M that the backend trusts,\n"
               "each mix for the given seconds, one after another; --accounts signs up K more accounts first.\n"
               "buy-summon buys gold with gems, summons, and with --receipt-key (the backend's) buys gem pouches;\n"
               "afterwards every client's gems, gold and scrolls must be what its answers said.\n"
               "Exit status: 0, 1 when a request failed or a balance is off, 2 for bad arguments.\n";
  return message == nullptr ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    // Apart from the help options each option takes a value, so the index moves on by two.
    const std::string value = argv[++i];
    if (arg == "--port") options.Port = std::atoi(value.c_str());
    else if (arg == "--identity-port") options.IdentityPort = std::atoi(value.c_str());
    else if (arg == "--clients") options.Clients = std::atoi(value.c_str());
    else if (arg == "--seconds") options.Seconds = std::atof(value.c_str());
    else if (arg == "--accounts") options.Accounts = std::atoi(value.c_str());
    else if (arg == "--receipt-key") options.ReceiptKey = value;
    else if (arg == "--mix") {
      // A given list replaces the default mix. The mixes run in the order written, and a repeated
      // name runs again.
      options.Mixes.clear();
      std::stringstream list(value);
      for (std::string mix; std::getline(list, mix, ',');) {
        if (mix != "healthy" && mix != "read" && mix != "leaderboard" && mix != "buy-summon") return Usage(("unknown mix " + mix).c_str());
        options.Mixes.push_back(mix);
      }
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (options.Port < 1 || options.Port > 65535) return Usage("--port takes 1 to 65535");
  if (options.IdentityPort < 1 || options.IdentityPort > 65535) return Usage("--identity-port takes 1 to 65535");
  if (options.Clients < 1 || options.Clients > 1024 || options.Seconds <= 0 || options.Seconds > 3600 || options.Accounts < 0 ||
      options.Accounts > 1'000'000) {
    return Usage("--clients takes 1 to 1024, --seconds up to 3600, --accounts up to 1000000");
  }

  std::vector<std::unique_ptr<Connection>> connections;
  // Sized up front, so each sign-up thread writes its own slot and the vector does not grow
  // meanwhile.
  std::vector<Account> accounts(static_cast<std::size_t>(options.Clients));
  std::atomic<int> nextAccount{0};
  std::atomic<bool> failed{false};
  {
    // The extra accounts and the clients' own, signed up by the clients side by side.
    std::vector<std::thread> signers;
    for (int c = 0; c < options.Clients; ++c) {
      connections.push_back(std::make_unique<Connection>(options.Port));
      signers.emplace_back([&, c] {
        Connection identity(options.IdentityPort);
        // The shared counter hands out the extra accounts one at a time. With 3 accounts and 2
        // clients, the values 0, 1 and 2 each lead to a sign-up, and 3 and 4 end the two loops.
        while (nextAccount++ < options.Accounts) {
          if (!SignUp(identity, *connections[static_cast<std::size_t>(c)])) failed = true;
        }
        auto own = SignUp(identity, *connections[static_cast<std::size_t>(c)]);
        if (own) accounts[static_cast<std::size_t>(c)] = *own;
        else failed = true;
      });
    }
    for (auto& signer : signers) signer.join();
  }
  // One failed sign-up ends the program before anything is measured, because a client without its
  // own account would have nothing to send as.
  if (failed) {
    std::cerr << "battle-load: a sign-up failed (are battle-identity on port " << options.IdentityPort << " and battle-backend on port "
              << options.Port << ", with its public key, running?)\n";
    return 1;
  }

  int status = 0;
  for (const auto& mix : options.Mixes) {
    // Tallies start afresh for each mix, while the accounts and connections carry over, so the
    // expected balances go on adding up.
    std::vector<Tally> tallies(static_cast<std::size_t>(options.Clients));
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    // All clients share one deadline. The conversion to microseconds keeps fractions: 0.5 seconds
    // becomes 500000.
    const auto deadline = start + std::chrono::microseconds(static_cast<std::int64_t>(options.Seconds * 1e6));
    for (int c = 0; c < options.Clients; ++c) {
      clients.emplace_back([&, c] {
        const auto i = static_cast<std::size_t>(c);
        Drive(options, mix, *connections[i], accounts[i], c, deadline, tallies[i]);
      });
    }
    for (auto& client : clients) client.join();
    // Taken after the joins, so requests that ran past the deadline count in the time as they do
    // in the number, and the rate stays true.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Tally all;
    for (auto& tally : tallies) {
      all.Micros.insert(all.Micros.end(), tally.Micros.begin(), tally.Micros.end());
      for (const auto& [code, count] : tally.Statuses) all.Statuses[code] += count;
      all.Errors += tally.Errors;
    }
    // Percentile and the maximum taken with back() both rely on this order.
    std::sort(all.Micros.begin(), all.Micros.end());
    std::string answers;
    for (const auto& [code, count] : all.Statuses) answers += (answers.empty() ? "" : " ") + std::to_string(code) + ":" + std::to_string(count);
    char line[512];
    std::snprintf(line, sizeof line, "%-11s clients %d  %.1f s  requests %zu  %.0f/s  p50 %.2f ms  p99 %.2f ms  max %.2f ms  errors %zu  answers %s",
                  mix.c_str(), options.Clients, elapsed, all.Micros.size(), static_cast<double>(all.Micros.size()) / elapsed,
                  Percentile(all.Micros, 0.5), Percentile(all.Micros, 0.99), all.Micros.empty() ? 0.0 : all.Micros.back() / 1000.0,
                  all.Errors, answers.c_str());
    // No line end yet: the buy-summon mix adds its balance count to the same line.
    std::cout << line;
    if (all.Errors > 0) status = 1;
    if (mix == "buy-summon") {
      int exact = 0;
      for (std::size_t c = 0; c < accounts.size(); ++c) {
        const Account& account = accounts[c];
        const Reply reply = connections[c]->Send("GET", "settings/user/" + account.UserId, account.Token);
        // A balance that cannot be read is not counted as exact, so it turns the exit status to 1
        // below.
        if (reply.Status != 200) continue;
        const Json user = Json::parse(reply.Body)["userData"];
        // A field missing from the answer reads as -1, which then shows up in the message below.
        if (user.value("gems", -1) == account.Gems && user.value("gold", -1) == account.Gold &&
            user.value("summonScrolls", -1) == account.Scrolls) {
          ++exact;
        } else {
          std::cerr << "battle-load: " << account.UserId << " holds gems " << user.value("gems", -1) << ", gold "
                    << user.value("gold", -1) << ", scrolls " << user.value("summonScrolls", -1) << "; its answers said "
                    << account.Gems << ", " << account.Gold << ", " << account.Scrolls << '\n';
        }
      }
      std::cout << "  balances exact " << exact << "/" << accounts.size();
      if (exact != static_cast<int>(accounts.size())) status = 1;
    }
    std::cout << std::endl;
  }
  return status;
}
