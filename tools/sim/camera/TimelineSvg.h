#pragma once

#include <string>
#include <vector>

#include "tools/sim/camera/TimelineMarks.h"

namespace tovrin::sim {

// The picture of a session as a standalone SVG document: a row per LED with its
// on and off stretches, the presets the program switched to, the messages it sent
// and the camera's mode switches on one time axis, with a scale in seconds.
//
// What a reader of the picture (or a test) finds things by: the scale's marks are
// text elements of class "scale" ("2 s") centred on their time, and each LED row's
// label is a text element of class "led-name" with its baseline 4 px below the
// middle of the row's bar. A lit stretch is drawn in the LED's colour (blue, red,
// amber, green in kLeds order), a dark one in grey; before its first write an LED
// has nothing drawn. Two or more stretches in a row each narrower than a pixel
// are one bar in half the LED's colour (class "led-fast"), so that an LED
// stepping every few milliseconds costs one element, not thousands. A legend at
// the foot says so. Every stretch and mark has a
// tooltip (<title>) with its times; labels (class "label") stay inside the
// picture, moved left or shortened with an ellipsis when they would not.
std::string timelineSvg(const TimelineMarks& marks, const std::string& title);

// Draws the session's events into the file at `path`; false, with the reason in
// `problem`, when the file cannot be written.
bool writeTimelineSvg(const std::string& path, const std::vector<SimEvent>& events,
                      const std::string& title, std::string& problem);

}  // namespace tovrin::sim
