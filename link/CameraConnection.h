#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "link/MessageFramer.h"
#include "link/MessageQueue.h"
#include "util/DueTime.h"
#include "util/WireForm.h"

namespace tovrin {

// How a session ended, or why none was had: what the wait before the next token
// request becomes.
enum class SessionSetback {
  Ended,         // the camera said the session is over (1793): another client wants it
  Refused,       // the token request was refused (-3): another client holds it
  TokenInvalid,  // a command's token was refused (-4)
};

// The program's end of the camera's command service: the link, the session's
// token and the upkeep of asking for one, and the bytes received until they
// make messages. Times are the controller's elapsed milliseconds.
class CameraConnection {
 public:
  // Most bytes that wait for a camera that reads slowly or not at all; a longer
  // message still goes when nothing else waits. So what is held for sending is
  // at most this and the part already sent of the message under way, whatever
  // the camera does, and a preset that replaces another drops the messages of
  // the one before that have not started (dropReplacedPresetMessages), so
  // switching on does not pile presets up.
  static constexpr std::size_t kMostWaitingBytes = 4 * 1024 * 1024;

  // Opens the link through platform/CameraLink.h; false, having logged why, when
  // there is none.
  bool connect();
  // Takes over a link already connected (connect() attaches the one it opens).
  void attach(int link);
  // Closes the link for good and raises the stop flag: the run loop ends.
  void close();
  // The messages the camera completed since the last call, into `queue`; false
  // when none. Waits up to `waitMs` (kNothingDue: with no limit) for the
  // camera's bytes (or for room to send what waits), cut short by a signal. A
  // failed or closed link is closed.
  bool receive(MessageQueue& queue, uint32_t waitMs);

  // Sends `message` in its wire form, stamped with the session's token unless it
  // names one or there is none. What the camera does not take at once waits, in
  // order, for sendWaiting(); a message that would take what waits past
  // kMostWaitingBytes, with something else waiting, is dropped whole, and the
  // log says so.
  void send(const Json::Value& message);
  // The same for a message of a preset, which the next preset replaces.
  void sendPresetMessage(const Json::Value& message, const StampableWireForm* form = nullptr);
  // Drops every preset message that waits and has not started, and logs how
  // many: a preset about to be applied replaces them, so that the camera ends
  // with the settings of the preset whose LEDs it shows. A message partly sent
  // is finished; the program's own requests stay.
  void dropReplacedPresetMessages();
  // Hands the camera as much of what waits as it takes now, without waiting.
  void sendWaiting();
  // Bytes handed to send() that the camera has not taken yet.
  std::size_t waitingBytes() const { return waitingBytes_; }
  // Asks for a token unless one was asked for (or a session ended) no longer than
  // the wait in force before `nowMs`: 5000 ms, or more after setbacks.
  void requestToken(uint32_t nowMs);
  // How long from `nowMs` until requestToken would ask; kNothingDue with a token.
  uint32_t msUntilTokenRequest(uint32_t nowMs) const;
  void requestSystemMode();

  // The token the camera granted; -1 for none.
  void useToken(int32_t granted) { token_ = granted; }
  // Forgets the token; the next request waits longer than the wait in force from
  // `nowMs`, which it logs. Another client that wants the camera (an end or a
  // refusal) doubles that wait each time, from 5 s to at most 2 min, so the
  // program neither pesters it nor keeps taking the camera away; a session held
  // for 2 min first brings it back to 5 s.
  void endSession(uint32_t nowMs, SessionSetback why);

  int32_t token() const { return token_; }
  bool hasToken() const { return token_ != -1; }

  // Doors for tests, which read the connection's state directly; the program
  // never opens them.
  // The link, or -1.
  int testOnlyLink() const { return link_; }
  // Gives the link up without closing it, for a test that closes it itself.
  void testOnlyDetach() { link_ = -1; }
  // When the last token request went out (or the session ended); none counts
  // until testOnlyTokenRequestMade.
  bool testOnlyTokenRequestMade() const { return requestMade_; }
  uint32_t testOnlyLastTokenRequestMs() const { return lastRequestMs_; }
  // The wait in force before the next token request, in ms.
  uint32_t testOnlyTokenRetryWaitMs() const { return retryWaitMs(); }
  // The bytes received and not yet cut into messages.
  MessageFramer& testOnlyFramer() { return framer_; }

 private:
  // The one retry rule: the wait in force before the next token request.
  uint32_t retryWaitMs() const;
  void queue(std::string text, bool ofPreset);
  // The message's wire form, stamped with the session's token unless it names one.
  std::string stampedText(const Json::Value& message) const;

  // One message on its way, whole in its wire form.
  struct Outgoing {
    std::string bytes;
    bool ofPreset;
  };

  int32_t link_ = -1;
  int32_t token_ = -1;
  bool requestMade_ = false;
  uint32_t lastRequestMs_ = 0;
  // What send() was handed and the camera has not taken, in order, message by
  // message: each is given back once the camera has taken all of it, the first
  // from outgoingSent_ on.
  std::deque<Outgoing> outgoing_;
  std::size_t outgoingSent_ = 0;
  std::size_t waitingBytes_ = 0;
  // Setbacks since the last long session: the first keeps the 5 s wait, each
  // later one doubles it.
  uint32_t setbacks_ = 0;
  // The bytes received from the camera until they are cut into messages or
  // dropped (link/MessageFramer.h).
  MessageFramer framer_;
};

}  // namespace tovrin
