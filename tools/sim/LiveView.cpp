#include "tools/sim/LiveView.h"

#include <unistd.h>

#include "tools/sim/Terminal.h"

namespace tovrin::sim {

namespace {

// Loops because write() may take only part of the text; the first error or zero count ends it.
bool writeAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t count = write(fd, data, left);
    if (count <= 0) return false;
    data += count;
    left -= static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

void LiveView::print(const std::string& line) { writeAll(outputFd_, shownAsText(line) + "\n"); }

void LiveView::onEvent(const SimEvent& event) {
  // Compared after the switch, so in the Lines look an event that leaves the text as it was prints
  // no line.
  const std::string lastEvent = history_.lastEvent;
  switch (event.kind) {
    case EventKind::Recv:
      history_.received.push_back({event.text, ""});
      if (history_.received.size() > kShownMessages) history_.received.pop_front();
      if (look_ == LiveLook::Lines) print("program sent " + withoutJsonSpace(event.text));
      break;
    case EventKind::Log:
      // A line the filter hides reaches neither the presets nor the kept log.
      if (!readable_.shows(event.text)) break;
      notePresetSwitch(event.text, history_);
      history_.log.push_back(event.text);
      if (history_.log.size() > kKeptLogLines) history_.log.pop_front();
      if (look_ == LiveLook::Lines) print("log " + event.text);
      break;
    case EventKind::Closed:
      history_.lastEvent = event.text.empty() ? "connection closed" : "closed " + event.text;
      break;
    case EventKind::Reset:
      history_.lastEvent = "connection reset";
      break;
    case EventKind::Exit:
      history_.lastEvent = "the program ended: exit " + event.text;
      break;
    case EventKind::Connected:
      history_.lastEvent = "the program connected";
      break;
    case EventKind::Refused:
      // Always the answer to the message received just before it.
      if (!history_.received.empty()) {
        // Keeps what stands before the first ": ", so "-13, read-only: {...}" becomes "-13,
        // read-only". Without one, find() gives npos and the whole text stays.
        history_.received.back().refusal = event.text.substr(0, event.text.find(": "));
      }
      break;
    case EventKind::Client:
      history_.lastEvent = event.text;
      break;
    case EventKind::Send:
    case EventKind::Led:
      break;
  }
  if (look_ == LiveLook::Lines && history_.lastEvent != lastEvent) print(history_.lastEvent);
}

void LiveView::redraw() {
  if (!status_) return;
  if (look_ == LiveLook::Lines) {
    const std::string state = "mode " + reportedMode(status_->camera) + "; LEDs " +
                              ledStatesText(*status_) + "; presets " + presetsText(history_);
    if (state != shown_) print(state);
    shown_ = state;
    return;
  }
  const TerminalSize size = terminalSize(outputFd_);
  const std::vector<std::string> rows =
      renderLiveScreen(*status_, history_, size.columns, size.rows, look_ == LiveLook::Colour);
  // Overwrite in place rather than clear first, so the view does not flicker.
  std::string frame = "\x1b[H";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    frame += rows[i];
    // Clears the rest of the row, where a longer earlier text may still stand.
    frame += "\x1b[K";
    // A line break after the last row would scroll the screen.
    if (i + 1 < rows.size()) frame += "\r\n";
  }
  frame += "\x1b[J";
  if (frame == shown_) return;
  shown_ = frame;
  writeAll(outputFd_, frame);
}

}  // namespace tovrin::sim
