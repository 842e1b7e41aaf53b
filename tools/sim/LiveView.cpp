#include "tools/sim/LiveView.h"

#include <unistd.h>

#include "tools/sim/Terminal.h"

void LiveView::onEvent(const SimEvent& event) {
  switch (event.kind) {
    case EventKind::Recv:
      history_.received.push_back({event.text, ""});
      if (history_.received.size() > kShownMessages) history_.received.pop_front();
      break;
    case EventKind::Log:
      history_.log.push_back(event.text);
      if (history_.log.size() > kKeptLogLines) history_.log.pop_front();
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
        history_.received.back().refusal = event.text.substr(0, event.text.find(": "));
      }
      break;
    case EventKind::Send:
    case EventKind::Led:
      break;
  }
}

void LiveView::redraw() {
  if (!status_) return;
  const TerminalSize size = terminalSize(outputFd_);
  const std::vector<std::string> rows =
      renderLiveScreen(*status_, history_, size.columns, size.rows);
  // Overwrite in place rather than clear first, so the view does not flicker.
  std::string frame = "\x1b[H";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    frame += rows[i];
    frame += "\x1b[K";
    if (i + 1 < rows.size()) frame += "\r\n";
  }
  frame += "\x1b[J";
  if (frame == shown_) return;
  shown_ = frame;
  const char* data = frame.data();
  std::size_t left = frame.size();
  while (left > 0) {
    const ssize_t count = write(outputFd_, data, left);
    if (count <= 0) return;
    data += count;
    left -= static_cast<std::size_t>(count);
  }
}
