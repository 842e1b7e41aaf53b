#pragma once

#include <json/value.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

#include "link/MessageFramer.h"

namespace tovrin::probe {

using ProbeClock = std::chrono::steady_clock;

// The probe's one connection to the camera's command service: requests out in
// the program's wire form, whole replies in, whatever their framing, every wait
// bounded by a deadline. Failures come back as false with `problem` set.
class ProbeLink {
 public:
  ProbeLink();
  ~ProbeLink();
  ProbeLink(const ProbeLink&) = delete;
  ProbeLink& operator=(const ProbeLink&) = delete;

  // Connects to 127.0.0.1:7878, the service's fixed address.
  bool connect(ProbeClock::time_point deadline, std::string& problem);
  bool send(const Json::Value& request, ProbeClock::time_point deadline, std::string& problem);
  // The next message whose msg_id is `msgId`; notifications and other messages
  // before it are passed over, but "the session has ended" (1793) fails.
  bool awaitReply(int msgId, ProbeClock::time_point deadline, Json::Value& reply,
                  std::string& problem);

 private:
  // Takes the next whole message received: 1 taken, 0 none yet, -1 failed.
  int takeMessage(Json::Value& message, std::string& problem);
  void noteDrop(const FrameDrop& drop);

  int fd_ = -1;
  // Stops at the first thing that is not a reply the probe reads, and says why
  // in dropProblem_.
  MessageFramer framer_;
  std::string dropProblem_;
  std::deque<Json::Value> messages_;
  std::size_t received_ = 0;
};

// Bounds: a reply longer than this is not one the probe reads (the list of all
// settings is under 2 KiB on a real camera), and a camera that sends more than
// kMaxReceived bytes in all is not answering as a camera does.
constexpr std::size_t kMaxReplyBytes = 64 * 1024;
constexpr std::size_t kMaxReceived = 4 * 1024 * 1024;
// A camera that stops answering is given up on after kReplyWait for one reply,
// and the whole probe after kProbeWait, well within the 20 s a start-up script
// may wait for it.
constexpr std::chrono::seconds kReplyWait{5};
constexpr std::chrono::seconds kProbeWait{15};

}  // namespace tovrin::probe
