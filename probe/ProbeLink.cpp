#include "probe/ProbeLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "link/CameraProtocol.h"
#include "util/JsonSupport.h"
#include "util/WireForm.h"

namespace tovrin::probe {

namespace {

constexpr unsigned short kServicePort = 7878;

// Waits for `events` on `fd` until `deadline`: 1 ready, 0 time is up, -1 failed.
int waitFor(int fd, short events, ProbeClock::time_point deadline) {
  // An interrupted or early-ending poll comes back here and the time left is worked out afresh, so
  // signals can't stretch the wait.
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ProbeClock::now());
    if (left.count() <= 0) return 0;
    // The cast cuts 2.7 ms down to 2, so one is added and poll sleeps 3, not waking just short of
    // the deadline. Less than 1 ms left has already counted as time up.
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left.count()) + 1);
    if (ready > 0) return 1;
    if (ready < 0 && errno != EINTR) return -1;
  }
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A msg_id as the camera writes one: an integer. JsonCpp would also convert 3.9
// to 3 and true to 1, which would take another message for the reply.
bool writtenInteger(const Json::Value& value, int& out) {
  const bool integer = value.type() == Json::intValue || value.type() == Json::uintValue;
  // isInt() turns away an unsigned value beyond int, such as 3000000000, which asInt() would throw
  // on. `out` is then left as it was.
  if (!integer || !value.isInt()) return false;
  out = value.asInt();
  return true;
}

}  // namespace

// The callback captures `this`, so the object has to stay where it was built.
ProbeLink::ProbeLink()
    : framer_(kMaxReplyBytes, MessageFramer::OnDrop::Stop,
              [this](const FrameDrop& drop) { noteDrop(drop); }) {}

void ProbeLink::noteDrop(const FrameDrop& drop) {
  if (drop.reason == FrameScanner::DropReason::TooLong) {
    dropProblem_ =
        "the camera sent a message longer than " + std::to_string(kMaxReplyBytes) + " bytes";
    return;
  }
  // The framer kept what it stopped at.
  const std::string& head = framer_.pending();
  // At most 60 bytes are quoted: of 75 pending, the first 60 and then "...".
  dropProblem_ = "the camera sent something that is not a JSON message: " + head.substr(0, 60) +
                 (head.size() > 60 ? "..." : "");
}

ProbeLink::~ProbeLink() {
  // Also covers a failed connect, which returns with its socket still open.
  if (fd_ >= 0) close(fd_);
}

bool ProbeLink::connect(ProbeClock::time_point deadline, std::string& problem) {
  const std::string where =
      "cannot connect to the camera's command service on 127.0.0.1:" + std::to_string(kServicePort);
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    problem = systemError(where);
    return false;
  }
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(kServicePort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  if (errno != EINPROGRESS) {
    problem = systemError(where);
    return false;
  }
  // POLLOUT says only that the attempt is over, refused or not; SO_ERROR below tells which, and
  // hands the code over in `error`, not errno.
  const int ready = waitFor(fd_, POLLOUT, deadline);
  if (ready <= 0) {
    problem = ready == 0 ? where + ": no answer" : systemError(where);
    return false;
  }
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
    problem = systemError(where);
    return false;
  }
  if (error != 0) {
    problem = where + ": " + std::strerror(error);
    return false;
  }
  return true;
}

bool ProbeLink::send(const Json::Value& request, ProbeClock::time_point deadline,
                     std::string& problem) {
  const std::string text = wireForm(request);
  std::size_t sent = 0;
  while (sent < text.size()) {
    // MSG_NOSIGNAL: a camera that hangs up is a failure to report, not SIGPIPE.
    const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    // The kernel may take part of the text: of 300 bytes it takes 200, and the next round offers
    // the last 100.
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      problem = systemError("cannot send to the camera");
      return false;
    }
    const int ready = waitFor(fd_, POLLOUT, deadline);
    if (ready <= 0) {
      problem = ready == 0 ? "the camera stopped reading what the probe sends"
                           : systemError("cannot send to the camera");
      return false;
    }
  }
  return true;
}

int ProbeLink::takeMessage(Json::Value& message, std::string& problem) {
  // Queued messages go first, so a reply that arrived ahead of unreadable input still counts.
  if (!messages_.empty()) {
    message = std::move(messages_.front());
    messages_.pop_front();
    return 1;
  }
  if (!framer_.stopped()) return 0;
  problem = dropProblem_;
  return -1;
}

bool ProbeLink::awaitReply(int msgId, ProbeClock::time_point deadline, Json::Value& reply,
                           std::string& problem) {
  for (;;) {
    Json::Value message;
    const int taken = takeMessage(message, problem);
    if (taken < 0) return false;
    if (taken > 0) {
      int id = 0;
      if (!message.isObject() || !writtenInteger(memberOf(message, "msg_id"), id)) continue;
      if (id == msgId) {
        reply = std::move(message);
        return true;
      }
      if (id == kClientDisconnectedId) {
        problem = "the camera ended the session (msg_id 1793): another client may have taken it";
        return false;
      }
      continue;  // a notification or a message for someone else
    }
    const int ready = waitFor(fd_, POLLIN, deadline);
    if (ready == 0) {
      problem = "no answer in time (the probe waits " + std::to_string(kReplyWait.count()) +
                " s for a reply, " + std::to_string(kProbeWait.count()) + " s in all)";
      return false;
    }
    char chunk[4096];
    const ssize_t n = ready < 0 ? -1 : recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0) {
      problem = "the camera closed the connection";
      return false;
    }
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      problem = systemError("cannot read from the camera");
      return false;
    }
    received_ += static_cast<std::size_t>(n);
    if (received_ > kMaxReceived) {
      problem = "the camera sent more than " + std::to_string(kMaxReceived) +
                " bytes without finishing its answers";
      return false;
    }
    MessageQueue framed;
    framer_.receive(chunk, static_cast<std::size_t>(n), framed);
    for (; !framed.empty(); framed.pop()) messages_.push_back(std::move(framed.front()));
  }
}

}  // namespace tovrin::probe
