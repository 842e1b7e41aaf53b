// The camera on the desk: the settings it plays, the program's start on the
// file, its controls and what the camera shows (LEDs, status, presets).

const ACTIONS = { capture: 0, record: 1, double: 2, disconnect: 3, other: 4 };
const KEYS = { c: "capture", r: "record", d: "double", x: "disconnect", o: "other" };
// A clean edit restarts the program once typing has paused this long.
const RESTART_DELAY_MS = 1000;
// A pattern with no change for this long is steady.
const STEADY_AFTER_MS = 3000;
// The camera settings document the page's camera plays, or null for its own.
let cameraBytes = null;
let cameraName = "";
// What the program runs now, to tell when the editor has moved on.
let runningBytes = null;
let runningCamera = null;
// The user chose a camera settings document: kept in the draft with the file.
let cameraChosen = false;
let restartTimer = 0;
let nextEvent = 0;
const ledHistory = {};
const currentPresets = new Map();

async function openCamera(file) {
  if (!file) return;
  setCamera(new Uint8Array(await file.arrayBuffer()), file.name);
}

function setCamera(bytes, name) {
  $("camera-input").value = "";
  if (bytes && !acceptCamera(bytes, name)) return;
  if (!bytes) $("camera-problem").hidden = true;
  cameraBytes = bytes;
  cameraName = bytes ? name : "";
  cameraChosen = true;
  checkNow();
  restart();
}

// Whether `bytes` is a camera settings document the checker reads; if not, the
// page says why and keeps the camera it has. An empty file is no document
// (the page's own camera is the one given none).
function acceptCamera(bytes, name) {
  let problem = bytes.length === 0 ? "the file is empty, not a camera settings document" : "";
  if (!problem) {
    // The checker reads the document before the file, and stops at its problem.
    problem = JSON.parse(withText(name, (fileNameAt) =>
      withBytes(noBytes, (at, size) => withBytes(bytes, (camera, cameraSize) =>
        studio.UTF8ToString(studio._studio_check(fileNameAt, at, size, camera, cameraSize))))))
      .cameraProblem || "";
  }
  const shown = $("camera-problem");
  shown.hidden = !problem;
  shown.textContent = problem ? `${name}: cannot use these camera settings: ${problem}. The page` +
    " still plays " + (cameraBytes ? cameraName : "its own camera") + "." : "";
  if (problem) mark("cameraProblems");
  return !problem;
}

function sameAsRunning() {
  return sameBytes(runningBytes, fileBytes) && sameBytes(runningCamera, cameraBytes);
}

function showRunning() {
  let note = "";
  if (runningBytes && !sameAsRunning()) {
    note = "The camera runs the previous version of the file" +
      (lastFindingsClean && $("follow-file").checked ? "; it starts again on the edit in a moment." :
        lastFindingsClean ? ": start the program again to try the edit." :
          ": the edited file has errors.");
  }
  $("running-note").textContent = note;
}

function restart() {
  clearTimeout(restartTimer);
  syncEditor();
  stopStepping();
  nextEvent = 0;
  $("messages").replaceChildren();
  logLines.length = 0;
  $("log").textContent = "";
  currentPresets.clear();
  for (const name of Object.keys(ledHistory)) delete ledHistory[name];
  const problem = withBytes(fileBytes, (at, size) =>
    withBytes(cameraBytes || noBytes, (camera, cameraSize) => studio.UTF8ToString(
      studio._studio_start(at, size, Number($("start-mode").value), camera, cameraSize))));
  $("camera-name").value = cameraBytes ? cameraName + (problem ? " (cannot be read: " + problem + ")" : "")
    : "the page's own camera";
  if (problem) return;
  runningBytes = fileBytes;
  runningCamera = cameraBytes;
  realTimeCarry = 0;
  lastRealTime = performance.now();
  refresh(true);
  showRunning();
  mark("starts");
}

function act(name) {
  studio._studio_act(ACTIONS[name]);
  refresh(true);
}

function buildLeds(leds) {
  const list = $("leds");
  for (const led of leds) {
    const item = document.createElement("li");
    item.id = "led-" + led.name;
    const lamp = document.createElement("span");
    lamp.className = "lamp " + led.name;
    lamp.setAttribute("aria-hidden", "true");
    const label = document.createElement("span");
    label.className = "label";
    const pattern = document.createElement("span");
    pattern.className = "pattern";
    item.append(lamp, label, pattern);
    list.appendChild(item);
  }
}

const LED_WORDS = { lit: "lit", dark: "dark", unset: "not driven yet" };

// What an LED is doing, in words, from its last changes.
function ledPattern(name, now) {
  const seen = ledHistory[name];
  if (!seen || seen.length === 0) return "";
  const last = seen[seen.length - 1];
  if (now - last.ms >= STEADY_AFTER_MS || seen.length < 3) return last.lit ? "(steady)" : "(off)";
  const [a, b, c] = seen.slice(-3);
  const first = b.ms - a.ms;
  const second = c.ms - b.ms;
  const lit = a.lit ? first : second;
  const dark = a.lit ? second : first;
  return `(blinking: ${lit} ms lit, ${dark} ms dark)`;
}

function noteLed(line, ms) {
  const match = /^T\+\d+ led (\S+) (on|off)$/.exec(line);
  if (!match) return;
  const seen = ledHistory[match[1]] || (ledHistory[match[1]] = []);
  const lit = match[2] === "on";
  if (seen.length && seen[seen.length - 1].lit === lit) return;
  seen.push({ ms, lit });
  if (seen.length > 3) seen.shift();
}

function refresh(redrawTimeline) {
  const state = JSON.parse(studio.UTF8ToString(studio._studio_state(nextEvent)));
  if ($("leds").children.length === 0) buildLeds(state.leds);
  for (const led of state.leds) {
    const item = $("led-" + led.name);
    item.dataset.state = led.state;
    item.querySelector(".lamp").classList.toggle("lit", led.state === "lit");
    item.querySelector(".label").textContent = led.name + ": " + LED_WORDS[led.state];
  }
  // Not a live region: it changes many times a second.
  $("clock").textContent = String(state.now);
  $("camera-status").value = state.mode + ", " +
    (state.connected ? "program connected" : state.running ? "program running" : "program ended") +
    (state.otherClient ? ", another client holds the session" : "");
  $("act-other").setAttribute("aria-pressed", String(state.otherClient));

  const presetsChanged = showEvents(state);
  for (const led of state.leds) {
    $("led-" + led.name).querySelector(".pattern").textContent = ledPattern(led.name, state.now);
  }
  if (presetsChanged) {
    $("current-presets").textContent =
      Array.from(currentPresets, ([mode, preset]) => mode + ": " + preset).join("; ");
  } else if (currentPresets.size === 0) {
    $("current-presets").textContent = "none applied yet";
  }
  nextEvent = state.nextEvent;
  const now = performance.now();
  if (redrawTimeline || now - lastTimelineAt >= TIMELINE_EVERY_MS) {
    lastTimelineAt = now;
    drawTimeline();
  }
}
