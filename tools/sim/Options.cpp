#include "tools/sim/Options.h"

#include <cerrno>
#include <cstdlib>

const char kPreviewGpioFile[] = TOVRIN_PREVIEW_GPIO_FILE;

namespace {

bool parseToken(const std::string& text, int64_t& token) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  token = value;
  return true;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, std::string& problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    if (option == "--run") {
      if (i + 1 >= argc) {
        problem = "--run needs a program";
        return false;
      }
      options.run.assign(argv + i + 1, argv + argc);
      return true;
    }
    const bool takesValue = option == "--script" || option == "--mode" || option == "--token" ||
                            option == "--gpio" || option == "--svg" || option == "--camera";
    if (!takesValue) {
      problem = "unknown option " + option;
      return false;
    }
    if (i + 1 >= argc) {
      problem = option + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    if (option == "--script") {
      options.scriptPath = value;
    } else if (option == "--svg") {
      options.svgPath = value;
    } else if (option == "--camera") {
      options.cameraPath = value;
    } else if (option == "--gpio") {
      if (value.empty()) {
        problem = "--gpio needs a path";
        return false;
      }
      options.gpioPath = value;
    } else if (option == "--mode") {
      const auto mode = parseMode(value);
      if (!mode) {
        problem = "--mode takes capture or record";
        return false;
      }
      options.mode = *mode;
    } else if (!parseToken(value, options.firstToken)) {
      problem = "--token takes a whole number from 0 on";
      return false;
    }
  }
  return true;
}

const char* usageText() {
  return "usage: tovrin-sim [--script FILE] [--mode capture|record] [--token N]\n"
         "                  [--gpio PATH] [--svg FILE] [--camera FILE]\n"
         "                  [--run PROGRAM [ARGS...]]\n"
         "\n"
         "A simulated camera for tovrin: serves the firmware's JSON command service on\n"
         "127.0.0.1:7878 to one connection and shows what the program does.\n"
         "\n"
         "  --script FILE  play FILE, a regular file (- for standard input), and print\n"
         "                 a timeline; without it, a terminal gets the live view and\n"
         "                 anything else a short built-in script\n"
         "  --mode M       the camera's mode at the start (default capture)\n"
         "  --token N      the first session token granted (default 1), then N+1, ...\n"
         "  --gpio PATH    make PATH a FIFO and show the pin writes the program sends\n"
         "                 into it as LEDs\n"
         "  --svg FILE     with --script: also draw the timeline into FILE, an SVG\n"
         "                 picture with a row per LED, the presets the program\n"
         "                 switched to, the messages it sent and the camera's switches\n"
         "  --camera FILE  play the camera whose settings FILE holds (a camera settings\n"
         "                 document, \"format\": \"tovrin-camera-settings\") instead of\n"
         "                 the built-in one; the mode still comes from --mode\n"
         "  --run PROGRAM  start PROGRAM once listening and show its output; must come\n"
         "                 last. Without --gpio it runs in a private folder that holds\n"
         "                 the FIFO \"" TOVRIN_PREVIEW_GPIO_FILE
         "\", where the preview build writes.\n"
         "\n"
         "Script commands, one a line ('#' starts a comment; for send only at the start\n"
         "of the line), played from the moment the program connects:\n"
         "  wait MS                 wait, still answering the program (MS up to a day,\n"
         "                          86400000)\n"
         "  switch capture|record   notify a switch of the mode switch\n"
         "  double [GAP]            switch away and back GAP ms later (default 100)\n"
         "  disconnect              report that the client session ended (1793)\n"
         "  mode capture|record     change the mode without notifying\n"
         "  send TEXT               send the rest of the line as it stands\n"
         "  client take|leave       another client takes the session (the program gets\n"
         "                          1793, token requests get -3 until it leaves)\n"
         "  notify TYPE [PARAM]     send a notification (msg_id 7) of any type, e.g.\n"
         "                          notify battery 81\n"
         "  close                   close the connection; the script ends\n"
         "  reset                   close it with a TCP reset; the script ends\n"
         "A script that runs out closes the connection.\n"
         "\n"
         "The camera answers as the firmware does: 257 grants a new token (then N+1,\n"
         "...), 258 ends the session, a request without the current token gets -4, an\n"
         "unknown msg_id -23, a setting it lacks -9, a value it does not offer or a\n"
         "read-only setting -13; 1, 2, 3 and 9 read, set, list and describe settings.\n"
         "\n"
         "The timeline on standard output: \"listening on 127.0.0.1:7878\", then one\n"
         "line per event, \"T+<ms since listening> <kind> <text>\", the kinds being\n"
         "connected, recv, send, refused (\"<rval>, <why>: <request>\" after each\n"
         "answer that is not 0), led, log, closed (\"closed by program\" when the\n"
         "program closed first), reset and exit (the started program's status).\n"
         "\n"
         "Live view keys: c capture, r record, d double switch, x client disconnected,\n"
         "q quit.\n";
}
