#include "tools/sim/Options.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "tools/cli/OptionTable.h"

namespace tovrin::sim {

// The macro must expand to a string literal, because usageText() also joins it to the literals
// around it.
const char kPreviewGpioFile[] = TOVRIN_PREVIEW_GPIO_FILE;

namespace {

bool parseToken(const std::string& text, int64_t& token) {
  // strtoll() would skip leading blanks and accept a sign, so the first character has to be a
  // digit: "5" goes on, while "", " 5", "+5" and "-1" are refused.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  // strtoll() reports overflow through errno and does not clear it on success, so an old error
  // would otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // `end` points at the first character not used: "12a" stops at 'a' and is refused. A number too
  // large for long long leaves ERANGE in errno.
  if (errno != 0 || *end != '\0') return false;
  // Written only after the checks, so a refused text leaves the caller's token as it was.
  token = value;
  return true;
}

// The simulator's options; `options` is filled as they are read.
// One of two words for an option: its value into `into`, or what is wrong.
template <typename Value>
bool chooseWord(const std::string& word, const char* option,
                const std::pair<const char*, Value> (&words)[2], std::optional<Value>& into,
                std::string& problem) {
  for (const auto& choice : words) {
    if (word == choice.first) into = choice.second;
  }
  if (!into) {
    // Names both words, as in "--replies takes firmware or compact, not 'short'".
    problem = std::string(option) + " takes " + words[0].first + " or " + words[1].first +
              ", not '" + word + "'";
  }
  return into.has_value();
}

std::vector<cli::ToolOption> optionTable(Options& options) {
  return {
      {"script", 's', "FILE",
       "play FILE, a regular file (- for standard input), and\n"
       "print a timeline; without it, a terminal gets the live\n"
       "view and anything else a short built-in script",
       [&options](const char* value, std::string&) {
         options.scriptPath = value;
         return true;
       }},
      {"config", 'c', "FILE",
       "run a copy of PROGRAM (default: the preview build\n"
       "tovrin-preview) in a private folder, with FILE beside it\n"
       "as its tovrin.json",
       [&options](const char* value, std::string& problem) {
         if (!*value) problem = "--config needs a preset file";
         options.configPath = value;
         return *value != '\0';
       }},
      {"mode", 'm', "MODE", "the camera's mode at the start: capture (default)\nor record",
       [&options](const char* value, std::string& problem) {
         const auto mode = parseMode(value);
         if (!mode) problem = "--mode takes capture or record, not '" + std::string(value) + "'";
         if (mode) options.mode = *mode;
         return mode.has_value();
       }},
      {"token", 't', "N", "the first session token granted (default 1), then\nN+1, ...",
       [&options](const char* value, std::string& problem) {
         if (parseToken(value, options.firstToken)) return true;
         problem = "--token takes a whole number from 0 on, not '" + std::string(value) + "'";
         return false;
       }},
      {"other-client", 0, "READING",
       "what a token request gets while another client holds\n"
       "the session: question (the holder is sent 1793 and\n"
       "keeps the session by answering it within 1 s) or\n"
       "refusal (-3; only a takeover sends 1793); default: the\n"
       "camera document's \"session_sharing\", else question",
       [&options](const char* value, std::string& problem) {
         return chooseWord(
             value, "--other-client",
             {{"question", SessionReading::Question}, {"refusal", SessionReading::Refusal}},
             options.reading, problem);
       }},
      {"replies", 0, "TEXT",
       "how the camera writes what it sends: firmware (a space\n"
       "after '{', ':' and ',', rval first, '/' as \"\\/\") or\n"
       "compact; default: the camera document's \"reply_text\",\n"
       "else firmware",
       [&options](const char* value, std::string& problem) {
         return chooseWord(value, "--replies",
                           {{"firmware", ReplyStyle::Firmware}, {"compact", ReplyStyle::Compact}},
                           options.replies, problem);
       }},
      {"gpio", 'g', "PATH",
       "make PATH a FIFO and show the pin writes the program\n"
       "sends into it as LEDs",
       [&options](const char* value, std::string& problem) {
         if (!*value) problem = "--gpio needs a path";
         options.gpioPath = value;
         return *value != '\0';
       }},
      {"svg", 0, "FILE",
       "with --script: also draw the session into FILE, an SVG\n"
       "picture of the LEDs, the presets the program switched\n"
       "to, the messages it sent and the camera's switches",
       [&options](const char* value, std::string&) {
         options.svgPath = value;
         return true;
       }},
      {"camera", 0, "FILE",
       "play the camera whose settings FILE holds (a camera\n"
       "settings document, \"format\": \"tovrin-camera-settings\",\n"
       "as tovrin-probe prints it) instead of the built-in one;\n"
       "the mode still comes from --mode",
       [&options](const char* value, std::string& problem) {
         if (!*value) problem = "--camera needs a settings file";
         options.cameraPath = value;
         return *value != '\0';
       }},
      cli::flagOption("log", 'l',
                      "show every line of the program's log in the timeline;\n"
                      "without it the configuration the program logs and its\n"
                      "echoes of messages (the recv and send lines already\n"
                      "show them) are left out",
                      options.fullLog),
      {"run", 'r', nullptr,
       "the rest of the command line is PROGRAM and its\n"
       "arguments (the word may be left out when PROGRAM does\n"
       "not start with '-')",
       [&options](const char*, std::string&) {
         options.runGiven = true;
         return true;
       },
       true},
      cli::flagOption("help", 'h', "print this help and exit", options.help),
      cli::flagOption("version", 'V', "print the version and exit", options.version),
  };
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, std::string& problem) {
  if (!cli::parseCommandLine(argc, argv, optionTable(options), true, options.run, problem)) {
    return false;
  }
  if (options.help || options.version) return true;
  if (options.runGiven && options.run.empty()) {
    problem = "--run needs a program";
    return false;
  }
  if (options.svgPath && !options.scriptPath) {
    problem = "--svg draws a scripted session: give --script FILE too";
    return false;
  }
  return true;
}

const std::string& usageText() {
  static Options unused;
  static const std::string text =
      "Usage: tovrin-sim [OPTIONS] [--run] PROGRAM [ARGS...]\n"
      "       tovrin-sim [OPTIONS]\n"
      "\n"
      "A simulated camera for tovrin: serves the firmware's JSON command service on\n"
      "127.0.0.1:7878 to any number of connections, starts PROGRAM once listening and shows what\n"
      "it does. Without --gpio, PROGRAM runs in a private folder that holds the FIFO\n"
      "\"" TOVRIN_PREVIEW_GPIO_FILE
      "\", where the preview build writes its pin records.\n"
      "Options take their value as --script=FILE or --script FILE, -s FILE or -sFILE,\n"
      "and come before PROGRAM; \"--\" ends them.\n"
      "\n" +
      cli::optionsHelp(optionTable(unused)) +
      "\n"
      "Script commands, one a line ('#' starts a comment; for send only at the start\n"
      "of the line), played from the moment the program connects:\n"
      "  wait MS                 wait, still answering the program (MS up to a day,\n"
      "                          86400000)\n"
      "  switch capture|record   notify a switch of the mode switch\n"
      "  double [GAP]            switch away and back GAP ms later (default 100)\n"
      "  disconnect              report that the client session ended (1793)\n"
      "  mode NAME               change the mode the camera reports without notifying;\n"
      "                          NAME may be any word, such as a third section's\n"
      "  send TEXT               send the rest of the line as it stands\n"
      "  client ACTION           another client (the phone app): ask asks for the\n"
      "                          session, take asks and under --other-client refusal\n"
      "                          takes it over, answer or ignore (the default is\n"
      "                          answer) what it does with 1793, send TEXT sends a\n"
      "                          command with its token, leave ends its session\n"
      "  notify TYPE [PARAM]     send a notification (msg_id 7) of any type, e.g.\n"
      "                          notify battery 81\n"
      "  close                   close the connection; the script ends\n"
      "  reset                   close it with a TCP reset; the script ends\n"
      "A script that runs out closes the connection. Mistakes are reported as\n"
      "FILE:LINE:COLUMN: error: message, all of them, before anything starts.\n"
      "\n"
      "The camera answers as the firmware does: 257 grants a new token (then N+1,\n"
      "...), 258 ends the session, a request without the current token gets -4, an\n"
      "unknown msg_id -23, a setting it lacks -9, a value it does not offer or a\n"
      "read-only setting -13; 1, 2, 3 and 9 read, set, list and describe settings.\n"
      "259 and 260 start and stop the viewfinder (vf_start, vf_stop), 513 and 514\n"
      "recording (start_video_record, video_record_complete with the file; -1 when\n"
      "already recording or not recording), 515 says how long it records, in\n"
      "seconds (-14 when not recording), and 769 takes a photo (start_photo_capture,\n"
      "photo_taken with the file; -1 while recording). A camera document may make\n"
      "it refuse settings while recording or while the viewfinder runs, and answer\n"
      "-21 for a while after each mode switch.\n"
      "\n"
      "The timeline on standard output: \"listening on 127.0.0.1:7878\", then one\n"
      "line per event, \"T+<ms since listening> <kind> <text>\", the kinds being\n"
      "connected, recv, send, refused (\"<rval>, <why>: <request>\" after each\n"
      "answer that is not 0), client (what another client or connection did and\n"
      "got), led, log, closed (\"closed by program\" when the\n"
      "program closed first), reset and exit (the started program's status).\n"
      "\n"
      "Live view keys: c capture, r record, d double switch, x client disconnected,\n"
      "q quit. It uses colour only on a terminal, and none with NO_COLOR set or\n"
      "TERM=dumb.\n"
      "\n"
      "Exit status: the status the session ended with (0 for a normal end), 1 when\n"
      "something failed on the way (the port, a file), 2 for a usage mistake or a\n"
      "script that cannot be read or has errors.\n";
  return text;
}

bool cameraFromOptions(const Options& options, CameraState& camera, std::string& problem) {
  CameraSettings settings = defaultCameraSettings();
  if (options.cameraPath && !loadCameraSettings(*options.cameraPath, settings, problem)) {
    return false;
  }
  camera = cameraPlaying(std::move(settings), options.mode);
  camera.nextToken = options.firstToken;
  // The options over the camera's document.
  if (options.reading) camera.reading = *options.reading;
  if (options.replies) camera.replies = *options.replies;
  return true;
}

}  // namespace tovrin::sim
