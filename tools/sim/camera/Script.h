#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/sim/camera/CameraMode.h"

namespace tovrin::sim {

// What a script line tells the simulated camera to do.
enum class CommandKind {
  Wait,        // wait MS
  Switch,      // switch capture|record: notify a mode switch
  Double,      // double [GAP]: switch away and back, GAP ms apart
  Disconnect,  // disconnect: report the client session ended
  SetMode,     // mode NAME: change the mode the camera reports, without notifying
  Send,        // send TEXT: raw bytes
  Client,      // client ACTION: what the other client a script plays does (ClientAction)
  Notify,      // notify TYPE [PARAM]: a notification (msg_id 7) of any type
  Close,       // close: end the connection normally
  Reset,       // reset: end it with a TCP reset
};

// What the other client (the phone app) does: asks for the session, takes it
// (the short form: asks, and under the refusal reading takes it over), answers
// or ignores the camera's 1793, sends a command, or leaves.
enum class ClientAction { Take, Leave, Ask, Answer, Ignore, Send };

struct ScriptCommand {
  CommandKind kind = CommandKind::Wait;
  int lineNumber = 0;
  int ms = 0;                             // Wait, Double
  CameraMode mode = CameraMode::Capture;  // Switch, SetMode to capture or record
  std::string modeName;                   // SetMode: any other name, else empty
  std::string text;                       // Send, client send; Notify: the type
  std::string param;                      // Notify: the param, "" for none
  ClientAction client = ClientAction::Leave;
};

constexpr int kDefaultDoubleGapMs = 100;

// What is wrong at a place in the script; `column` counts characters from 1.
struct ScriptProblem {
  int line = 0;
  int column = 0;
  std::string message;
};

// A script with more mistakes than this is surely no script: the rest go unsaid.
constexpr std::size_t kMostScriptErrors = 20;

struct ParsedScript {
  std::vector<ScriptCommand> commands;  // empty when there are errors
  // Every bad line, in order, up to kMostScriptErrors.
  std::vector<ScriptProblem> errors;
  int errorsLeftOut = 0;  // bad lines beyond those
  // Lines that are fine but never run, e.g. after close.
  std::vector<ScriptProblem> warnings;
};

// "NAME:LINE:COLUMN: error: message", as compilers and the checker write it.
std::string formatScriptProblem(const std::string& name, const ScriptProblem& problem,
                                const char* severity);

// One command per line, lines ended by "\n", "\r\n" or a lone "\r"; '#' starts a
// comment (for send, only at the start of the line: its text is sent as it
// stands). Words are separated by white space (space, tab, vertical tab, form
// feed), and a line of nothing else is ignored.
ParsedScript parseScript(const std::string& text);

// Played when there is no script and no terminal to drive the camera from.
const char* defaultScriptText();

}  // namespace tovrin::sim
