#include "tools/sim/TimelineSvg.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/sim/Utf8Text.h"

namespace {

// Per kLeds entry: bluepower, redpower, shutter, wifi.
const char* const kLedColours[kLedCount] = {"#1f5fe0", "#e02020", "#f0a000", "#10a040"};
constexpr const char* kLedOffColour = "#d0d0d0";

constexpr int kPlotLeft = 120;  // room for the row names
constexpr int kPlotWidth = 900;
constexpr int kWidth = kPlotLeft + kPlotWidth + 30;
constexpr int kTitleHeight = 34;
constexpr int kRowHeight = 26;
constexpr int kLedBarHeight = 18;
constexpr int kLabelLanes = 3;  // lines of text a row of labels may use
constexpr int kLaneHeight = 14;
constexpr int kLabelRowHeight = kLabelLanes * kLaneHeight + 6;
constexpr double kCharWidth = 6.2;  // of 11 px sans-serif text, roughly

// Text as the content of an element of the document, declared UTF-8, whatever
// bytes it came in.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : xmlCharacters(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A step between scale marks that gives at most about twelve of them.
int scaleStepMs(int spanMs) {
  for (const int step : {100, 200, 500, 1000, 2000, 5000, 10000, 20000, 30000, 60000}) {
    if (spanMs / step <= 12) return step;
  }
  return 120000;
}

std::string secondsText(int ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return number(ms / 1000.0) + " s";
}

class Drawing {
 public:
  explicit Drawing(int spanMs) : spanMs_(spanMs) {}

  double x(int ms) const { return kPlotLeft + double(ms) * kPlotWidth / spanMs_; }

  void line(double x1, double y1, double x2, double y2, const std::string& style) {
    out_ += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
            "\" y2=\"" + number(y2) + "\" " + style + "/>\n";
  }
  void rect(double left, double top, double width, double height, const std::string& fill) {
    out_ += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" + number(width) +
            "\" height=\"" + number(height) + "\" fill=\"" + fill + "\"/>\n";
  }
  void text(double left, double baseline, const std::string& content,
            const std::string& extra = "") {
    out_ += "<text x=\"" + number(left) + "\" y=\"" + number(baseline) + "\"" +
            (extra.empty() ? "" : " " + extra) + ">" + escaped(content) + "</text>\n";
  }

  // A row of labelled ticks; a label goes on the first line of the row where it
  // does not run into the one before it.
  void labelRow(const std::string& name, const std::vector<TimelineMark>& marks, int top,
                const std::string& colour) {
    text(10, top + kLaneHeight, name, "class=\"row-name\"");
    double freeFrom[kLabelLanes];
    std::fill(freeFrom, freeFrom + kLabelLanes, 0.0);
    for (const TimelineMark& mark : marks) {
      const double at = x(mark.ms);
      int lane = 0;
      while (lane + 1 < kLabelLanes && freeFrom[lane] > at) ++lane;
      freeFrom[lane] = at + mark.label.size() * kCharWidth + 8;
      const double baseline = top + (lane + 1) * kLaneHeight;
      line(at, baseline - 10, at, top + kLabelRowHeight,
           "stroke=\"" + colour + "\" stroke-width=\"1.5\"");
      text(at + 3, baseline, mark.label, "fill=\"" + colour + "\"");
    }
  }

  std::string out_;

 private:
  int spanMs_;
};

}  // namespace

std::string timelineSvg(const TimelineMarks& marks, const std::string& title) {
  const int spanMs = std::max(marks.endMs, 1);
  const int step = scaleStepMs(spanMs);
  Drawing d(spanMs);

  const int presetsTop = kTitleHeight;
  const int ledsTop = presetsTop + kLabelRowHeight + 4;
  const int ledsBottom = ledsTop + kLedCount * kRowHeight;

  // Faint lines at each mark of the scale, behind the LED rows.
  for (int ms = 0; ms <= spanMs; ms += step) {
    d.line(d.x(ms), ledsTop, d.x(ms), ledsBottom, "stroke=\"#000000\" stroke-opacity=\"0.15\"");
  }
  d.labelRow("presets", marks.presets, presetsTop, "#202020");
  for (int i = 0; i < kLedCount; ++i) {
    const double middle = ledsTop + i * kRowHeight + kRowHeight / 2.0;
    d.text(10, middle + 4, kLeds[i].name, "class=\"led-name\"");
    for (const LedStretch& s : marks.leds[i]) {
      d.rect(d.x(s.fromMs), middle - kLedBarHeight / 2.0, d.x(s.toMs) - d.x(s.fromMs),
             kLedBarHeight, s.lit ? kLedColours[i] : kLedOffColour);
    }
  }
  // Where each preset took over, across the LED rows.
  for (const TimelineMark& mark : marks.presets) {
    d.line(d.x(mark.ms), presetsTop + kLabelRowHeight, d.x(mark.ms), ledsBottom,
           "stroke=\"#202020\" stroke-dasharray=\"3,3\"");
  }
  int top = ledsBottom + 4;
  d.labelRow("sent", marks.messages, top, "#5a3ea0");
  top += kLabelRowHeight + 4;
  // Only when there is something to show: a session the camera took whole
  // looks as it did.
  if (!marks.refusals.empty()) {
    d.labelRow("refused", marks.refusals, top, "#c00000");
    top += kLabelRowHeight + 4;
  }
  d.labelRow("camera", marks.cameraSwitches, top, "#707070");
  top += kLabelRowHeight + 4;

  const int axis = top + 4;
  d.line(kPlotLeft, axis, kPlotLeft + kPlotWidth, axis, "stroke=\"#000000\"");
  for (int ms = 0; ms <= spanMs; ms += step) {
    d.line(d.x(ms), axis, d.x(ms), axis + 6, "stroke=\"#000000\"");
    d.text(d.x(ms), axis + 19, secondsText(ms), "class=\"scale\" text-anchor=\"middle\"");
  }
  const int height = axis + 30;

  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(kWidth) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
         std::to_string(kWidth) + " " + std::to_string(height) +
         "\" font-family=\"sans-serif\" font-size=\"11\">\n"
         "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
         "<text x=\"10\" y=\"22\" font-size=\"14\" font-weight=\"bold\">" +
         escaped(title) + "</text>\n" + d.out_ + "</svg>\n";
}

bool writeTimelineSvg(const std::string& path, const std::vector<SimEvent>& events,
                      const std::string& title, std::string& problem) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << timelineSvg(timelineMarks(events), title);
  if (!out.flush()) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
