// The session's panes: the messages the camera received with its answers, and
// the program's log.

// What the panes hold; the session keeps more (and says how long a line was).
const KEPT_MESSAGES = 500;
const KEPT_LOG_LINES = 1000;
const logLines = [];

// A pane line, shortened by the module with its length said; the whole of it
// a click away while the session keeps it.
function paneLine(event, text) {
  const line = document.createElement("span");
  line.textContent = text;
  if (event.length === undefined) return line;
  const whole = document.createElement("button");
  whole.type = "button";
  whole.className = "more";
  whole.textContent = `\u2026 ${event.length} bytes in all: show all`;
  whole.addEventListener("click", () => {
    const all = studio.UTF8ToString(studio._studio_event_line(event.number));
    whole.replaceWith(all ? "" : " (no longer kept)");
    if (all) line.textContent = all.slice(all.indexOf(" ") + 1);
  });
  const wrap = document.createElement("span");
  wrap.append(line, whole);
  return wrap;
}

function showLog() {
  const full = $("full-log").checked;
  const shown = logLines.filter((l) => full || l.readable);
  $("log").replaceChildren(...shown.slice(-KEPT_LOG_LINES).map((l) => l.node));
}

// The session's new events into the panes (and the LEDs' and presets' records);
// true when a preset was applied.
function showEvents(state) {
  const messages = $("messages");
  const log = $("log");
  const full = $("full-log").checked;
  let presetsChanged = false;
  if (state.skipped) {
    const item = document.createElement("li");
    item.className = "skipped";
    item.textContent = `(${state.skipped} events not shown: the panes show the newest)`;
    messages.appendChild(item);
  }
  for (const event of state.events) {
    // What the camera received, what it sent, and any refusal, as the simulator
    // shows them.
    if (event.kind === "recv" || event.kind === "send" || event.kind === "refused") {
      const item = document.createElement("li");
      item.className = event.kind;
      item.appendChild(paneLine(event, event.line));
      messages.appendChild(item);
    } else if (event.kind === "log") {
      const text = event.line.slice(event.line.indexOf(" log") + 5);
      const preset = /^Switching (\S+) to: (.*)$/.exec(text);
      if (preset) {
        currentPresets.set(preset[1], preset[2]);
        presetsChanged = true;
      }
      const node = document.createElement("span");
      node.append(paneLine(event, text), "\n");
      logLines.push({ node, readable: event.readable });
      if (full || event.readable) log.appendChild(node);
    } else if (event.kind === "led") {
      noteLed(event.line, event.ms);
    }
  }
  while (messages.childElementCount > KEPT_MESSAGES) messages.firstElementChild.remove();
  if (logLines.length > KEPT_LOG_LINES) logLines.splice(0, logLines.length - KEPT_LOG_LINES);
  while (log.childElementCount > KEPT_LOG_LINES) log.firstElementChild.remove();
  if (state.events.length) {
    messages.scrollTop = messages.scrollHeight;
    log.scrollTop = log.scrollHeight;
  }
  return presetsChanged;
}
