// tovrin-probe: run once on the camera, it asks the camera's command service which
// settings it has and which values each takes, and prints them as a camera
// settings document, for tovrin-check --camera and tovrin-sim --camera on the desk.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "probe/Probe.h"
#include "probe/ProbeLink.h"
#include "probe/SettingsWriter.h"
#include "util/Utf8.h"
#include "util/Version.h"

namespace tovrin::probe {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: tovrin-probe [-h | --help | -V | --version]\n"
               "\n"
               "Asks the camera's command service on 127.0.0.1:7878 for its settings: takes a\n"
               "session, lists every setting with its current value, whether it can be set and\n"
               "the values it takes, and ends the session. It changes no setting.\n"
               "Prints one JSON document (format \"%s\", version %d) on standard\n"
               "output, for tovrin-check --camera FILE and tovrin-sim --camera FILE. Run it on\n"
               "the camera while no other client (the phone app) holds the session:\n"
               "\n"
               "  /mnt/card/tovrin-probe > /mnt/card/camera-settings.json\n"
               "\n"
               "A camera that stops answering is given up on after %d s for one reply, %d s in\n"
               "all.\n"
               "\n"
               "Exit status: 0 the document was printed; 1 the camera could not be asked (one\n"
               "line on standard error says why, and nothing is printed on standard output); 2\n"
               "the command line is wrong.\n",
               settings::kSettingsFormat, settings::kSettingsVersion,
               static_cast<int>(kReplyWait.count()), static_cast<int>(kProbeWait.count()));
}

// `text` as it may reach a terminal: a control byte (C0, DEL, or C1 written as
// UTF-8) or one that is not part of UTF-8 as \xNN, so that a setting name the
// camera sent cannot move the cursor, retitle the window or end the line.
std::string printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = utf8SequenceLength(text, i);
    const bool control =
        lead < 0x20 || lead == 0x7f ||
        (length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0);
    if (length > 0 && !control) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    // A C1 control is escaped byte by byte, as a stray byte is.
    if (length == 0) length = 1;
    for (std::size_t j = 0; j < length; ++j) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i + j]));
      out += escaped;
    }
    i += length;
  }
  return out;
}

// Writes all of `text` to standard output. On failure a regular file is cut back
// to where this run began, so that it holds no part of a document.
bool writeDocument(const std::string& text) {
  struct stat info;
  const bool regular = fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode);
  // In append mode the offset says nothing until the first write; the end does.
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  const off_t start = !regular                                ? 0
                      : flags >= 0 && (flags & O_APPEND) != 0 ? info.st_size
                                                              : lseek(STDOUT_FILENO, 0, SEEK_CUR);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + written, text.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    const int error = errno;
    if (regular && start >= 0 && ftruncate(STDOUT_FILENO, start) == 0) {
      lseek(STDOUT_FILENO, start, SEEK_SET);
    }
    errno = error;
    return false;
  }
  return true;
}

int runProbe(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "-h" || arg == "--help")) {
      printUsage(stdout);
      return kExitDone;
    }
    if (argc == 2 && (arg == "-V" || arg == "--version")) {
      std::printf("tovrin-probe %s\n", kVersionText);
      return kExitDone;
    }
    std::fprintf(stderr, "tovrin-probe: unexpected argument %s\n", argc == 2 ? argv[1] : argv[2]);
    printUsage(stderr);
    return kExitUsage;
  }

  std::vector<settings::CameraSetting> settings;
  std::string problem;
  if (!probeCamera(settings, problem)) {
    std::fprintf(stderr, "tovrin-probe: %s\n", printable(problem).c_str());
    return kExitFailed;
  }
  // All at once, only now: a failure above leaves standard output empty. Past
  // stdio, whose buffer would be written again at exit, after the cut.
  const std::string document = settingsDocument(settings);
  if (document.size() > settings::kMaxSettingsDocumentBytes) {
    std::fprintf(stderr,
                 "tovrin-probe: the camera's settings make a document of %zu bytes, more than "
                 "the %zu the desk tools read\n",
                 document.size(), settings::kMaxSettingsDocumentBytes);
    return kExitFailed;
  }
  if (!writeDocument(document)) {
    std::fprintf(stderr, "tovrin-probe: cannot write the document: %s\n", std::strerror(errno));
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace

}  // namespace tovrin::probe

int main(int argc, char** argv) { return tovrin::probe::runProbe(argc, argv); }
