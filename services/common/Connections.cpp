#include "services/common/Connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

namespace services {

WorkerPool::WorkerPool(std::size_t workers) {
  for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

std::size_t WorkerPool::Waiting() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

namespace {

using Clock = std::chrono::steady_clock;
// The longest single wait, so a stop or a waiting connection is noticed.
constexpr std::chrono::milliseconds Slice{20};

const char* Reason(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    default: return "Request Header Fields Too Large";
  }
}

// One connection's bytes. Each request starts in its head, which ends at the first empty line;
// its body is then read up to its Content-Length (none: empty), a chunked one up to the body
// limit. What breaks a limit is answered here, once, and the connection closes after it.
class GuardedStream final : public httplib::Stream {
 public:
  GuardedStream(socket_t sock, const ConnectionLimits& limits, std::chrono::milliseconds readTime,
                std::chrono::milliseconds writeTime, const std::atomic<bool>& stopping)
      : sock_(sock), limits_(limits), readTime_(readTime), writeTime_(writeTime), stopping_(stopping) {}

  // Waits up to `wait` for the next request's first byte; false when none comes, the server
  // stops or `yield` asks for the worker while nothing has arrived.
  bool AwaitRequest(std::chrono::milliseconds wait, const std::function<bool()>& yield) {
    if (begin_ < end_) return true;
    const auto until = Clock::now() + wait;
    while (!stopping_) {
      const auto now = Clock::now();
      if (now >= until) return false;
      const auto slice = std::min<Clock::duration>(until - now, Slice);
      const int ready = Poll(POLLIN, std::chrono::duration_cast<std::chrono::milliseconds>(slice));
      if (ready != 0) return ready > 0;
      if (yield()) return false;
    }
    return false;
  }

  void StartRequest() {
    inHead_ = true;
    head_.clear();
    bodyLeft_ = 0;
    chunked_ = false;
    deadline_ = Clock::now() + limits_.RequestTime;
  }

  bool MustClose() const { return failed_ || closeAfter_; }
  // Drops what is left of a body the route did not read (a GET's), so the next request starts
  // at its own first byte; false when it does not come in time.
  bool SkipBody() {
    char skipped[4096];
    while (!failed_ && !inHead_ && !chunked_ && bodyLeft_ > 0) {
      if (read(skipped, sizeof skipped) <= 0) return false;
    }
    return !failed_;
  }
  // The status answered here for a broken limit, 0 when none.
  int Refused() const { return refused_; }

  bool is_readable() const override { return begin_ < end_ || Poll(POLLIN, readTime_) > 0; }
  bool is_writable() const override { return !failed_ && Poll(POLLOUT, writeTime_) > 0; }

  ssize_t read(char* ptr, std::size_t size) override {
    if (failed_) return -1;
    if (!inHead_) {
      if (bodyLeft_ == 0) {
        if (!chunked_) return 0;
        Refuse(413);
        return -1;
      }
      size = std::min(size, bodyLeft_);
    }
    if (begin_ == end_ && !Fill()) return -1;
    if (begin_ == end_) return 0;  // the client closed
    std::size_t taken = 0;
    if (inHead_) {
      // The head is taken byte by byte (as cpp-httplib reads it), so its end is seen exactly.
      while (taken < size && begin_ < end_ && inHead_) {
        const char c = buffer_[begin_++];
        ptr[taken++] = c;
        head_ += c;
        if (head_.size() > limits_.HeadBytes) {
          Refuse(431);
          return -1;
        }
        if (EndsHead()) {
          inHead_ = false;
          if (!ReadFraming()) return -1;
        }
      }
      return static_cast<ssize_t>(taken);
    }
    taken = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, taken);
    begin_ += taken;
    bodyLeft_ -= taken;
    return static_cast<ssize_t>(taken);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    if (failed_) return -1;
    return Send(ptr, size) ? static_cast<ssize_t>(size) : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  // 1 ready, 0 not within `wait`, -1 failed or hung up with nothing to read.
  int Poll(short events, std::chrono::milliseconds wait) const {
    pollfd entry{sock_, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(wait.count()));
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    return (entry.revents & events) != 0 ? 1 : -1;
  }

  // Reads what has arrived into the buffer, waiting within the request's deadline; false
  // when the connection failed or nothing came in time (answered 408).
  bool Fill() {
    const auto until = std::min(deadline_, Clock::now() + readTime_);
    while (!stopping_) {
      const auto now = Clock::now();
      if (now >= until) {
        Refuse(408);
        return false;
      }
      const auto slice = std::min<Clock::duration>(until - now, Slice);
      const int ready = Poll(POLLIN, std::chrono::duration_cast<std::chrono::milliseconds>(slice) + std::chrono::milliseconds(1));
      if (ready == 0) continue;
      const ssize_t got = ::recv(sock_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
      if (got < 0 && ready > 0 && (errno == EAGAIN || errno == EINTR)) continue;
      begin_ = end_ = 0;
      if (got < 0) return false;
      end_ = static_cast<std::size_t>(got);
      return true;  // nothing read: the client closed
    }
    return false;
  }

  bool EndsHead() const {
    const std::size_t n = head_.size();
    // The request line and each header line end the same way; a bare empty line ends the head.
    if (n >= 2 && head_.compare(n - 2, 2, "\n\n") == 0) return true;
    return n >= 4 && head_.compare(n - 4, 4, "\r\n\r\n") == 0;
  }

  // Reads the body's length from the head; false (answered 400) when it cannot be read.
  bool ReadFraming() {
    bool lengthSeen = false;
    std::size_t at = head_.find('\n');  // past the request line
    while (at != std::string::npos && at + 1 < head_.size()) {
      const std::size_t start = at + 1;
      at = head_.find('\n', start);
      std::string line = head_.substr(start, (at == std::string::npos ? head_.size() : at) - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t") + 1);
      if (name == "transfer-encoding") {
        chunked_ = true;
        bodyLeft_ = limits_.BodyBytes + 16 * 1024;  // the body and its chunks' framing
      } else if (name == "content-length") {
        if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
          Refuse(400);
          return false;
        }
        const std::size_t length = std::stoull(value);
        if (lengthSeen && length != bodyLeft_) {
          Refuse(400);
          return false;
        }
        lengthSeen = true;
        bodyLeft_ = length;
      }
    }
    if (chunked_ && lengthSeen) {
      Refuse(400);
      return false;
    }
    if (!chunked_ && bodyLeft_ > limits_.BodyBytes) {
      // Answered 413 before routing; the body stays unread and the connection closes.
      closeAfter_ = true;
      bodyLeft_ = 0;
    }
    return true;
  }

  void Refuse(int status) {
    if (failed_) return;
    refused_ = status;
    const std::string body = std::string(R"({"msg":")") + Reason(status) + "\"}";
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                               "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body;
    Send(answer.data(), answer.size());
    failed_ = true;
  }

  bool Send(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t sent = ::send(sock_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN || stopping_ || Poll(POLLOUT, writeTime_) <= 0) return false;
        continue;
      }
      data += sent;
      size -= static_cast<std::size_t>(sent);
    }
    return true;
  }

  template <class Call>
  void Address(Call call, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ip.clear();
    port = 0;
    if (call(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.ss_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  std::chrono::milliseconds readTime_, writeTime_;
  const std::atomic<bool>& stopping_;
  std::array<char, 16 * 1024> buffer_{};
  std::size_t begin_ = 0, end_ = 0;
  bool inHead_ = true, chunked_ = false, failed_ = false, closeAfter_ = false;
  int refused_ = 0;
  std::string head_;
  std::size_t bodyLeft_ = 0;
  Clock::time_point deadline_{};
};

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits, Logger log) : limits_(limits), log_(std::move(log)) {
  const auto seconds = [](std::chrono::milliseconds time) { return static_cast<time_t>(time.count() / 1000); };
  const auto micros = [](std::chrono::milliseconds time) { return static_cast<time_t>(time.count() % 1000 * 1000); };
  set_read_timeout(seconds(limits.ReadTime), micros(limits.ReadTime));
  set_write_timeout(seconds(limits.WriteTime), micros(limits.WriteTime));
  set_keep_alive_timeout(std::max<time_t>(1, seconds(limits.KeepAliveTime)));
  set_keep_alive_max_count(std::max<std::size_t>(1, limits.KeepAliveRequests));
  set_payload_max_length(limits.BodyBytes);
  set_tcp_nodelay(true);
  set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listening_ = sock;
  });
  new_task_queue = [this] {
    auto* pool = new WorkerPool(limits_.Workers);
    pool_ = pool;
    return pool;
  };
  // A body over the limit is refused before it is read, with or without a session.
  set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    const std::string length = request.get_header_value("Content-Length");
    if (length.empty() || std::stoull(length) <= payload_max_length_) return HandlerResponse::Unhandled;
    response.status = 413;
    response.set_content(R"({"msg":"the body is too large"})", "application/json");
    return HandlerResponse::Handled;
  });
}

int GuardedServer::Bind(int port) {
  const int bound = port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
  // cpp-httplib listens with a backlog of 5; listening again sets the limits' one.
  if (bound >= 0 && listening_ != INVALID_SOCKET) ::listen(listening_, limits_.Backlog);
  return bound;
}

GuardedServer::~GuardedServer() { Shutdown(); }

int GuardedServer::StartThread(int port) {
  const int bound = Bind(port);
  if (bound < 0) return -1;
  auto ended = std::make_shared<std::atomic<bool>>(false);
  listener_ = std::thread([this, ended] {
    listen_after_bind();
    *ended = true;
  });
  // A stop before the server runs would be lost: it returns once the server runs.
  while (!is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

bool GuardedServer::Serve(int port, const std::function<void(int)>& listening) {
  const int bound = Bind(port);
  if (bound < 0) return false;
  serving_ = true;
  if (listening) listening(bound);
  // A Shutdown that came after the port was announced but before the accept loop ran finds the
  // loop not yet running; it waits for this check or for the loop, so the stop is never lost.
  const bool served = stopping_ || listen_after_bind();
  serving_ = false;
  return served;
}

void GuardedServer::Shutdown() {
  Stopping();
  while (serving_ && !is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop();
  if (listener_.joinable() && listener_.get_id() != std::this_thread::get_id()) listener_.join();
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  const int on = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Room for a whole answer at once (the kernel starts a connection with 16 KiB).
  const int sendBuffer = 256 * 1024;
  setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  GuardedStream stream(sock, limits_, limits_.ReadTime, limits_.WriteTime, stopping_);
  const auto othersWait = [this] {
    WorkerPool* pool = pool_;
    return pool != nullptr && pool->Waiting() > 0;
  };
  for (std::size_t served = 0; served < keep_alive_max_count_; ++served) {
    const auto wait = served == 0 ? limits_.ReadTime : limits_.KeepAliveTime;
    if (!stream.AwaitRequest(wait, othersWait)) break;
    stream.StartRequest();
    bool closed = false;
    const bool ok = process_request(stream, served + 1 == keep_alive_max_count_, closed, nullptr);
    if (stream.Refused() != 0 && log_) {
      std::string ip;
      int port = 0;
      stream.get_remote_ip_and_port(ip, port);
      log_("refused a request from " + ip + ": " + std::to_string(stream.Refused()));
    }
    if (!ok || closed || stream.MustClose() || !stream.SkipBody()) break;
  }
  if (stream.MustClose()) {
    // What the client still sends is dropped for a moment, so closing does not reset the
    // connection before the client has read the refusal.
    ::shutdown(sock, SHUT_WR);
    std::array<char, 16 * 1024> drain;
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    while (Clock::now() < until) {
      pollfd entry{sock, POLLIN, 0};
      if (::poll(&entry, 1, 20) < 0) break;
      if (entry.revents == 0) continue;
      if (::recv(sock, drain.data(), drain.size(), MSG_DONTWAIT) <= 0) break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

}  // namespace services
