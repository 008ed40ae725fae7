#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>

namespace backend_tests {

// One TCP connection to 127.0.0.1 that sends bytes as given, for clients that break the rules.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Close();
  }
  ~RawClient() { Close(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // False when the server closed the connection or stopped taking bytes.
  bool Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
  }
  // One answer (head and Content-Length body); empty when none came within `wait`.
  std::string ReadAnswer(std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (true) {
      const auto end = received_.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::size_t length = 0;
        const auto header = Lower(received_.substr(0, end)).find("content-length:");
        if (header != std::string::npos) length = std::stoul(received_.substr(header + 15));
        if (received_.size() >= end + 4 + length) {
          std::string answer = received_.substr(0, end + 4 + length);
          received_.erase(0, end + 4 + length);
          return answer;
        }
      }
      if (!Receive(until)) return "";
    }
  }
  // The head of the next answer alone (a HEAD answer's Content-Length has no body after it);
  // empty when none came within `wait`.
  std::string ReadHead(std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (true) {
      if (const auto end = received_.find("\r\n\r\n"); end != std::string::npos) {
        std::string head = received_.substr(0, end + 4);
        received_.erase(0, end + 4);
        return head;
      }
      if (!Receive(until)) return "";
    }
  }
  // The status of the next answer, 0 when none came.
  int ReadStatus(std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
    const std::string answer = ReadAnswer(wait);
    return answer.size() > 12 ? std::stoi(answer.substr(9, 3)) : 0;
  }
  // True when the server closed the connection within `wait`.
  bool ClosedWithin(std::chrono::milliseconds wait) {
    if (fd_ < 0) return true;
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buffer[4096];
    return ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
  }

 private:
  // Appends what arrives before `until`; false when nothing did or the connection closed.
  bool Receive(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (fd_ < 0 || left.count() <= 0) return false;
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[16384];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  static std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  std::string received_;
};

}  // namespace backend_tests
