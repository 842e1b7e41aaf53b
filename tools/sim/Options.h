#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/camera/CameraMode.h"
#include "tools/sim/camera/CameraProtocol.h"

namespace tovrin::sim {

// The file name the preview build of the program writes its pin records to, in
// its working directory. CMake sets it once (TOVRIN_PREVIEW_GPIO_FILE) for both.
extern const char kPreviewGpioFile[];

struct Options {
  std::optional<std::string> scriptPath;  // "-" for standard input
  // A preset file the program gets as its tovrin.json, in a private folder.
  std::optional<std::string> configPath;
  CameraMode mode = CameraMode::Capture;
  int64_t firstToken = 1;
  // How a token request is treated while another client holds the session; none
  // given: the camera document's, else the question reading.
  std::optional<SessionReading> reading;
  // The text of the camera's replies; none given: the camera document's, else the
  // firmware's.
  std::optional<ReplyStyle> replies;
  std::optional<std::string> gpioPath;
  // With a script: the file the timeline is drawn into, as an SVG picture.
  std::optional<std::string> svgPath;
  // A camera settings document to play instead of the built-in camera.
  std::optional<std::string> cameraPath;
  bool fullLog = false;          // every line of the program's log in the timeline
  std::vector<std::string> run;  // PROGRAM and its arguments
  bool runGiven = false;         // --run, which must have a PROGRAM after it
  bool help = false;
  bool version = false;
};

// Reads the command line; false, with one line on what is wrong in `problem`,
// for a bad one.
bool parseOptions(int argc, char** argv, Options& options, std::string& problem);

const std::string& usageText();

// The camera the options describe: the --camera document's settings (else the
// built-in camera's) and the mode and first token given, with --reading and
// --replies over the document's own words; false, with the reason in `problem`,
// when the document cannot be read.
bool cameraFromOptions(const Options& options, CameraState& camera, std::string& problem);

}  // namespace tovrin::sim
