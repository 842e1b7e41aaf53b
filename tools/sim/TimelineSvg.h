#pragma once

#include <string>
#include <vector>

#include "tools/sim/TimelineMarks.h"

// Colours of the LEDs in the picture, per kLeds entry, and of an LED that is off.
extern const char* const kLedColours[kLedCount];
constexpr const char* kLedOffColour = "#d0d0d0";

// The picture of a session as a standalone SVG document: a row per LED with its
// on and off stretches, the presets the program switched to, the messages it sent
// and the camera's mode switches on one time axis, with a scale in seconds.
//
// The layout is fixed so a reader (or a test) can find things: the time axis
// starts at x = kPlotLeft and has kPlotWidth pixels; the LED rows' labels are
// text elements holding the LED's name, drawn at the row's middle.
constexpr int kPlotLeft = 120;
constexpr int kPlotWidth = 900;
std::string timelineSvg(const TimelineMarks& marks, const std::string& title);

// Draws the session's events into the file at `path`; false, with the reason in
// `problem`, when the file cannot be written.
bool writeTimelineSvg(const std::string& path, const std::vector<SimEvent>& events,
                      const std::string& title, std::string& problem);
