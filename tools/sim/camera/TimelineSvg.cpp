#include "tools/sim/camera/TimelineSvg.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/sim/camera/Utf8Text.h"

namespace tovrin::sim {

namespace {

// Per kLeds entry: bluepower, redpower, shutter, wifi.
const char* const kLedColours[kLedCount] = {"#1f5fe0", "#e02020", "#f0a000", "#10a040"};
constexpr const char* kLedOffColour = "#d0d0d0";

constexpr int kPlotLeft = 120;  // room for the row names
constexpr int kPlotWidth = 900;
// An LED stretch narrower than this many pixels is drawn with its neighbours.
constexpr double kNarrowestStretch = 1.0;
constexpr int kWidth = kPlotLeft + kPlotWidth + 30;
constexpr int kTitleHeight = 34;
constexpr int kRowHeight = 26;
constexpr int kLedBarHeight = 18;
constexpr int kLabelLanes = 3;  // lines of text a row of labels may use
constexpr int kLaneHeight = 14;
constexpr int kLabelRowHeight = kLabelLanes * kLaneHeight + 6;
constexpr double kCharWidth = 6.2;      // of 11 px sans-serif text, roughly: a little wide
constexpr int kRightEdge = kWidth - 6;  // no label runs past this
constexpr int kLegendHeight = 28;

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

// Characters, not bytes: a UTF-8 sequence is drawn as one.
std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return count;
}

// The first `count` characters of `text`.
std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && seen++ == count) {
      return text.substr(0, i);
    }
  }
  return text;
}

std::string timeText(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", ms / 1000.0);
  return text;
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
  Drawing(int startMs, int spanMs) : startMs_(startMs), spanMs_(spanMs) {}

  double x(int ms) const { return kPlotLeft + double(ms - startMs_) * kPlotWidth / spanMs_; }

  void line(double x1, double y1, double x2, double y2, const std::string& style) {
    out_ += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
            "\" y2=\"" + number(y2) + "\" " + style + "/>\n";
  }
  // `tooltip`, when given, is shown on hovering over the rectangle.
  void rect(double left, double top, double width, double height, const std::string& fill,
            const std::string& extra = "", const std::string& tooltip = "") {
    out_ += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" + number(width) +
            "\" height=\"" + number(height) + "\" fill=\"" + fill + "\"" +
            (extra.empty() ? "" : " " + extra);
    out_ += tooltip.empty() ? "/>\n" : "><title>" + escaped(tooltip) + "</title></rect>\n";
  }
  void text(double left, double baseline, const std::string& content,
            const std::string& extra = "") {
    out_ += "<text x=\"" + number(left) + "\" y=\"" + number(baseline) + "\"" +
            (extra.empty() ? "" : " " + extra) + ">" + escaped(content) + "</text>\n";
  }

  // A row of labelled ticks; a label goes on the first line of the row where it
  // does not run into the one before it. One that would run past the right edge
  // starts further left, and one wider than the whole plot is shortened; the
  // tooltip has it whole, with its time.
  void labelRow(const std::string& name, const std::vector<TimelineMark>& marks, int top,
                const std::string& colour) {
    text(10, top + kLaneHeight, name, "class=\"row-name\"");
    double freeFrom[kLabelLanes];
    std::fill(freeFrom, freeFrom + kLabelLanes, 0.0);
    const std::size_t longest = static_cast<std::size_t>((kRightEdge - kPlotLeft) / kCharWidth);
    for (const TimelineMark& mark : marks) {
      const double at = x(mark.ms);
      std::string label = mark.label;
      if (characters(label) > longest) label = firstCharacters(label, longest - 1) + "\xe2\x80\xa6";
      const double width = characters(label) * kCharWidth;
      const double left = std::min(at + 3, kRightEdge - width);
      int lane = 0;
      while (lane + 1 < kLabelLanes && freeFrom[lane] > left) ++lane;
      freeFrom[lane] = left + width + 8;
      const double baseline = top + (lane + 1) * kLaneHeight;
      out_ += "<g class=\"mark\"><title>" +
              escaped(mark.label + " at " + timeText(mark.ms) +
                      (mark.detail.empty() ? "" : " (" + mark.detail + ")")) +
              "</title>\n";
      line(at, baseline - 10, at, top + kLabelRowHeight,
           "stroke=\"" + colour + "\" stroke-width=\"1.5\"");
      text(left, baseline, label, "fill=\"" + colour + "\" class=\"label\"");
      out_ += "</g>\n";
    }
  }

  // What the colours mean, on one line at `top`.
  // LED `led`'s stretches on the row whose middle is at `middle`.
  void ledRow(int led, const std::vector<LedStretch>& stretches, double middle) {
    for (std::size_t k = 0; k < stretches.size();) {
      const LedStretch& s = stretches[k];
      const auto narrow = [&](std::size_t at) {
        return at < stretches.size() &&
               x(stretches[at].toMs) - x(stretches[at].fromMs) < kNarrowestStretch;
      };
      if (!narrow(k) || !narrow(k + 1)) {
        rect(x(s.fromMs), middle - kLedBarHeight / 2.0, x(s.toMs) - x(s.fromMs), kLedBarHeight,
             s.lit ? kLedColours[led] : kLedOffColour, "",
             std::string(kLeds[led].name) + (s.lit ? " on" : " off") + " from " +
                 timeText(s.fromMs) + " to " + timeText(s.toMs));
        ++k;
        continue;
      }
      // A run of stretches too short to see, one bar in half the LED's colour:
      // an LED stepping every 5 ms for a minute would be 12000 of them.
      std::size_t end = k;
      while (narrow(end)) ++end;
      const int toMs = stretches[end - 1].toMs;
      rect(x(s.fromMs), middle - kLedBarHeight / 2.0, x(toMs) - x(s.fromMs), kLedBarHeight,
           kLedColours[led], "fill-opacity=\"0.5\" class=\"led-fast\"",
           std::string(kLeds[led].name) + " changing " + std::to_string(end - k) +
               " times, too fast to draw, from " + timeText(s.fromMs) + " to " + timeText(toMs));
      k = end;
    }
  }

  void legend(int top) {
    double left = kPlotLeft;
    const double middle = top + kLegendHeight / 2.0;
    text(10, middle + 4, "legend", "class=\"row-name\"");
    for (int i = 0; i < kLedCount; ++i) {
      rect(left + i * 14, middle - 6, 12, 12, kLedColours[i], "class=\"legend-lit\"");
    }
    left += kLedCount * 14 + 4;
    text(left, middle + 4, "LED on (its own colour)", "class=\"legend\"");
    left += 23 * kCharWidth + 16;
    rect(left, middle - 6, 12, 12, kLedOffColour, "class=\"legend-off\"");
    text(left + 16, middle + 4, "off", "class=\"legend\"");
    left += 16 + 3 * kCharWidth + 16;
    rect(left, middle - 6, 12, 12, "#ffffff", "stroke=\"#909090\" class=\"legend-unset\"");
    text(left + 16, middle + 4, "never written", "class=\"legend\"");
    left += 16 + 13 * kCharWidth + 16;
    line(left, middle - 7, left, middle + 7, "stroke=\"#202020\" stroke-dasharray=\"3,3\"");
    text(left + 6, middle + 4, "a preset applied", "class=\"legend\"");
  }

  std::string out_;

 private:
  int startMs_;
  int spanMs_;
};

}  // namespace

std::string timelineSvg(const TimelineMarks& marks, const std::string& title) {
  const int spanMs = std::max(marks.endMs - marks.startMs, 1);
  const int step = scaleStepMs(spanMs);
  Drawing d(marks.startMs, spanMs);
  // The scale's marks at whole steps of the session's time, the first at or
  // after the picture's start.
  const int firstMark = (marks.startMs + step - 1) / step * step;
  const int lastMark = marks.startMs + spanMs;

  const int presetsTop = kTitleHeight;
  const int ledsTop = presetsTop + kLabelRowHeight + 4;
  const int ledsBottom = ledsTop + kLedCount * kRowHeight;

  // Faint lines at each mark of the scale, behind the LED rows.
  for (int ms = firstMark; ms <= lastMark; ms += step) {
    d.line(d.x(ms), ledsTop, d.x(ms), ledsBottom, "stroke=\"#000000\" stroke-opacity=\"0.15\"");
  }
  d.labelRow("presets", marks.presets, presetsTop, "#202020");
  for (int i = 0; i < kLedCount; ++i) {
    const double middle = ledsTop + i * kRowHeight + kRowHeight / 2.0;
    d.text(10, middle + 4, kLeds[i].name, "class=\"led-name\"");
    d.ledRow(i, marks.leds[i], middle);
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
  for (int ms = firstMark; ms <= lastMark; ms += step) {
    d.line(d.x(ms), axis, d.x(ms), axis + 6, "stroke=\"#000000\"");
    d.text(d.x(ms), axis + 19, secondsText(ms), "class=\"scale\" text-anchor=\"middle\"");
  }
  d.legend(axis + 28);
  const int height = axis + 28 + kLegendHeight + 6;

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

}  // namespace tovrin::sim
