"use strict";
// The page: the editor and the checker's findings, the camera's controls and
// displays, the links and the draft. The program, the checker and the camera
// run in the module; this script only moves bytes and texts between it and the
// page, and keeps every piece of work it starts small enough not to stall it.

const ACTIONS = { capture: 0, record: 1, double: 2, disconnect: 3, other: 4 };
const KEYS = { c: "capture", r: "record", d: "double", x: "disconnect", o: "other" };
const LINK_NAME = "tovrin.json";
const CHECK_DELAY_MS = 150;
// A clean edit restarts the program once typing has paused this long.
const RESTART_DELAY_MS = 1000;
const TIMELINE_EVERY_MS = 1000;
const REAL_TIME_TICK_MS = 50;
// A tab left in the background comes back to a long gap; it is not played.
const REAL_TIME_MAX_STEP_MS = 1000;
// A long step runs in slices of about this much work, so the page answers between them.
const SLICE_BUDGET_MS = 25;
const MAX_STEP_MS = 86400000;
// What the panes hold; the session keeps more (and says how long a line was).
const KEPT_MESSAGES = 500;
const KEPT_LOG_LINES = 1000;
// Chromium opens no address longer than 2 MiB; some room for the reader's folder.
const LINK_LIMIT = 2 * 1024 * 1024 - 4096;
const DRAFT_KEY = "tovrin-studio-draft";
const SHORTCUTS_KEY = "tovrin-studio-shortcuts";
// A pattern with no change for this long is steady.
const STEADY_AFTER_MS = 3000;

const $ = (id) => document.getElementById(id);
const utf8 = new TextEncoder();
const utf8Text = new TextDecoder("utf-8", { ignoreBOM: true });

let studio = null;
let fileName = LINK_NAME;
let fileBytes = new Uint8Array(0);
let lineEnd = "\n";
// The camera settings document the page's camera plays, or null for its own.
let cameraBytes = null;
let cameraName = "";
// What the program runs now, to tell when the editor has moved on.
let runningBytes = null;
let runningCamera = null;
// The file was edited since it was opened or saved: leaving asks first.
let edited = false;
// The user chose a camera settings document: kept in the draft with the file.
let cameraChosen = false;
let checkTimer = 0;
let restartTimer = 0;
let draftTimer = 0;
let nextEvent = 0;
let lastTimelineAt = 0;
let lastRealTime = 0;
let realTimeCarry = 0;
let stepping = null;
let linkVersion = 0;
let lastFindingsClean = false;
const logLines = [];
const ledHistory = {};
const currentPresets = new Map();

function mark(name) {
  document.body.dataset[name] = String(Number(document.body.dataset[name] || 0) + 1);
}

// --- bytes in and out of the module -------------------------------------

function withBytes(bytes, use) {
  const at = studio._malloc(Math.max(1, bytes.length));
  studio.HEAPU8.set(bytes, at);
  try {
    return use(at, bytes.length);
  } finally {
    studio._free(at);
  }
}

function withText(text, use) {
  const bytes = utf8.encode(text);
  const withNul = new Uint8Array(bytes.length + 1);
  withNul.set(bytes);
  return withBytes(withNul, (at) => use(at));
}

const noBytes = new Uint8Array(0);

// --- base64url (RFC 4648 section 5), without padding --------------------

function toBase64Url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// The bytes, or a string saying what is wrong with the text.
function fromBase64Url(text) {
  const stray = /[^A-Za-z0-9_-]/.exec(text);
  if (stray) {
    const shown = stray[0] === " " ? "a space" : stray[0] === "%" ? "'%' (an escaped character)"
      : "'" + stray[0] + "'";
    return `it holds ${shown} at character ${stray.index + 1}, which no link this page makes has:` +
      " the link was changed on its way (a chat program may add a bracket, a full stop or" +
      " spaces). Copy it again from where it came from.";
  }
  if (text.length % 4 === 1) return "it was cut short: its last character stands alone.";
  const padded = text.replace(/-/g, "+").replace(/_/g, "/") + "===".slice((text.length + 3) % 4);
  const binary = atob(padded);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function fromHex(hex) {
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(i * 2, 2), 16);
  return bytes;
}

// --- the short form: the browser's own raw DEFLATE ----------------------

async function throughStream(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

const deflate = (bytes) => throughStream(bytes, new CompressionStream("deflate-raw"));
const inflate = (bytes) => throughStream(bytes, new DecompressionStream("deflate-raw"));

// A fragment's parts: #z=FILE[&camera=SETTINGS], both deflated and in base64url;
// the older #config=FILE holds the bytes themselves.
async function makeFragment() {
  let fragment = "z=" + toBase64Url(await deflate(fileBytes));
  if (cameraBytes) fragment += "&camera=" + toBase64Url(await deflate(cameraBytes));
  return fragment;
}

// { file, camera } or { problem } for a fragment (without its "#"); null for
// one that carries no file.
async function readFragment(fragment) {
  const parts = new Map();
  for (const part of fragment.split("&")) {
    const at = part.indexOf("=");
    if (at > 0) parts.set(part.slice(0, at), part.slice(at + 1));
  }
  if (!parts.has("config") && !parts.has("z")) return null;
  const decode = async (key, packed, what) => {
    const bytes = fromBase64Url(parts.get(key));
    if (typeof bytes === "string") throw new Error(`The link's ${what} is damaged: ${bytes}`);
    if (!packed) return bytes;
    try {
      return await inflate(bytes);
    } catch (e) {
      throw new Error(`The link's ${what} is damaged: it does not unpack (cut short or` +
        " changed on its way). Copy it again from where it came from.");
    }
  };
  try {
    const file = parts.has("z") ? await decode("z", true, "file") : await decode("config", false, "file");
    const camera = parts.has("camera") ? await decode("camera", true, "camera settings") : null;
    return { file, camera };
  } catch (e) {
    return { problem: e.message };
  }
}

// What follows "#" in a pasted link, or the text itself when it is a bare fragment.
function fragmentOf(text) {
  const trimmed = text.trim();
  const at = trimmed.indexOf("#");
  return at >= 0 ? trimmed.slice(at + 1) : trimmed;
}

function pageName() {
  const path = location.pathname;
  return decodeURIComponent(path.slice(path.lastIndexOf("/") + 1)) || "tovrin-studio.html";
}

// --- the file -----------------------------------------------------------

function showLinkProblem(text) {
  $("link-problem").textContent = text;
  $("link-problem").hidden = !text;
}

function loadFile(name, bytes, camera, cameraFileName) {
  showLinkProblem("");
  fileName = name;
  fileBytes = bytes;
  if (camera !== undefined) {
    cameraBytes = camera;
    cameraName = camera ? cameraFileName || "the link's camera" : "";
  }
  const text = utf8Text.decode(bytes);
  // The editor knows only "\n"; an edit puts the file's own line end back.
  lineEnd = /\r\n/.test(text) ? "\r\n" : "\n";
  $("editor").value = text;
  editorAhead = false;
  $("file-name").value = name;
  edited = false;
  checkNow();
  restart();
}

// The editor's text as the file's bytes, taken when they are needed rather
// than on every key: a megabyte file would cost each key its encoding.
let editorAhead = false;

function syncEditor() {
  if (!editorAhead) return;
  editorAhead = false;
  fileBytes = utf8.encode($("editor").value.replace(/\n/g, lineEnd));
}

function editorChanged() {
  editorAhead = true;
  edited = true;
  clearTimeout(checkTimer);
  clearTimeout(restartTimer);
  // A larger file takes longer to check: wait for a longer pause in typing.
  checkTimer = setTimeout(checkNow, CHECK_DELAY_MS + Math.min(1000, fileBytes.length / 1000));
  $("running-note").textContent = runningBytes ? "The camera runs the previous version of the file" +
    " until the edit is checked." : "";
}

function checkNow() {
  clearTimeout(checkTimer);
  syncEditor();
  const result = JSON.parse(
    withText(fileName, (name) =>
      withBytes(fileBytes, (at, size) =>
        withBytes(cameraBytes || noBytes, (camera, cameraSize) =>
          studio.UTF8ToString(studio._studio_check(name, at, size, camera, cameraSize))))));
  const list = $("findings");
  list.replaceChildren();
  $("findings-camera").textContent = cameraBytes
    ? "Checked against " + cameraName + "." : "Checked against the page's own camera.";
  if (result.cameraProblem !== undefined) {
    $("findings-summary").textContent =
      `${cameraName}: cannot read the camera's settings: ${result.cameraProblem}`;
    $("presets").textContent = "";
    lastFindingsClean = false;
    afterCheck();
    return;
  }
  const prefix = fileName + ":";
  for (const line of result.findings) {
    const item = document.createElement("li");
    const place = /^(\d+):(\d+): (error|warning):/.exec(line.slice(prefix.length));
    if (place) item.className = place[3];
    const link = document.createElement("a");
    link.href = "#";
    link.textContent = line;
    link.addEventListener("click", (event) => {
      event.preventDefault();
      if (place) goTo(Number(place[1]), Number(place[2]));
    });
    item.appendChild(link);
    list.appendChild(item);
  }
  const errors = result.findings.filter((l) => / error: /.test(l)).length;
  const warnings = result.findings.length - errors;
  $("findings-summary").textContent = result.findings.length === 0
    ? "No findings."
    : `${errors} error(s), ${warnings} warning(s).`;
  $("presets").textContent = result.presets;
  lastFindingsClean = result.parsed && !result.errors;
  afterCheck();
}

function afterCheck() {
  updateLink();
  keepDraft();
  // How many times the findings were drawn, so a reader can tell a fresh list.
  mark("checks");
  if (edited && $("follow-file").checked && lastFindingsClean && !sameAsRunning()) {
    clearTimeout(restartTimer);
    restartTimer = setTimeout(restart, RESTART_DELAY_MS);
  }
  showRunning();
}

// The share line and the address follow the file; a file too large for a
// link gets none, and the page says how to share it instead.
async function updateLink() {
  const version = ++linkVersion;
  const fragment = await makeFragment();
  if (version !== linkVersion) return;
  const fits = fragment.length <= LINK_LIMIT;
  $("share-link").value = fits ? pageName() + "#" + fragment : "";
  $("copy-link").disabled = !fits;
  $("link-note").hidden = fits;
  $("link-note").textContent = fits ? "" :
    `This file is too large for a link (${fragment.length} characters; a browser opens` +
    " addresses of at most about 2 MB). Save it and send the file itself; the reader opens" +
    " it with \"Open a preset file\".";
  history.replaceState(null, "", fits ? "#" + fragment : location.pathname + location.search);
  $("copy-status").value = "";
  mark("links");
}

// Columns count characters (code points), as the checker does.
function goTo(line, column) {
  const editor = $("editor");
  const lines = editor.value.split("\n");
  let offset = 0;
  for (let i = 0; i < line - 1 && i < lines.length; ++i) offset += lines[i].length + 1;
  const text = lines[Math.min(line, lines.length) - 1] || "";
  // A byte-order mark takes no column.
  let units = line === 1 && text.startsWith("\ufeff") ? 1 : 0;
  for (let points = 1; points < column && units < text.length; ++points) {
    units += text.codePointAt(units) > 0xffff ? 2 : 1;
  }
  editor.focus();
  editor.setSelectionRange(offset + units, offset + units);
  const lineHeight = editor.scrollHeight / Math.max(1, lines.length);
  editor.scrollTop = Math.max(0, (line - 3) * lineHeight);
}

function save() {
  syncEditor();
  const blob = new Blob([fileBytes], { type: "application/json" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  edited = false;
}

async function openChosen(file) {
  if (!file) return;
  loadFile(file.name, new Uint8Array(await file.arrayBuffer()));
}

async function openCamera(file) {
  if (!file) return;
  setCamera(new Uint8Array(await file.arrayBuffer()), file.name);
}

function setCamera(bytes, name) {
  cameraBytes = bytes;
  cameraName = bytes ? name : "";
  cameraChosen = true;
  checkNow();
  restart();
}

// true when `fragment` carried a file: loaded, or its problem shown and nothing loaded.
async function openFragment(fragment) {
  const read = await readFragment(fragment);
  if (read === null) return false;
  if (read.problem) {
    // Nothing of the damaged link, and nothing in its place either.
    showLinkProblem(read.problem + " Nothing was loaded.");
    mark("linkProblems");
    return true;
  }
  loadFile(LINK_NAME, read.file, read.camera, read.camera ? "the link's camera" : "");
  return true;
}

async function loadFromAddress() {
  return openFragment(location.hash.slice(1));
}

async function openPasted() {
  const text = $("paste-link").value;
  if (!(await openFragment(fragmentOf(text)))) {
    showLinkProblem("That holds no file: a link of this page has #z= or #config= in it." +
      " Nothing was loaded.");
    mark("linkProblems");
  }
}

async function copyLink() {
  const line = $("share-link");
  line.select();
  try {
    await navigator.clipboard.writeText(line.value);
    $("copy-status").value = "Copied";
  } catch (e) {
    $("copy-status").value = "Selected: press Ctrl+C (or \u2318C) to copy";
  }
}

// --- the draft ----------------------------------------------------------

// Only what the user changed: a file opened or linked is still where it came from.
function keepDraft() {
  if (!edited && !cameraChosen) return;
  clearTimeout(draftTimer);
  draftTimer = setTimeout(() => {
    const draft = {
      name: fileName, file: toBase64Url(fileBytes), at: Date.now(),
      camera: cameraBytes ? toBase64Url(cameraBytes) : null, cameraName,
    };
    try {
      localStorage.setItem(DRAFT_KEY, JSON.stringify(draft));
      $("link-note").dataset.draft = "kept";
    } catch (e) {
      $("link-note").hidden = false;
      $("link-note").textContent = "This browser did not keep a draft of the file (" + e.name +
        "): save it before you close the page.";
    }
  }, 300);
}

function readDraft() {
  try {
    const draft = JSON.parse(localStorage.getItem(DRAFT_KEY) || "null");
    if (!draft || typeof draft.file !== "string") return null;
    const file = fromBase64Url(draft.file);
    const camera = draft.camera ? fromBase64Url(draft.camera) : null;
    if (typeof file === "string" || typeof camera === "string") return null;
    return { name: String(draft.name || LINK_NAME), file, camera, cameraName: draft.cameraName, at: draft.at };
  } catch (e) {
    return null;
  }
}

function sameBytes(a, b) {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

function offerDraft(draft) {
  if (!draft || (sameBytes(draft.file, fileBytes) && sameBytes(draft.camera, cameraBytes))) return;
  const when = new Date(draft.at).toLocaleString();
  $("draft-text").textContent = `Your draft of ${draft.name} (${draft.file.length} bytes, from ${when})` +
    " was kept in this browser.";
  $("draft-offer").hidden = false;
  $("draft-open").onclick = () => {
    $("draft-offer").hidden = true;
    loadFile(draft.name, draft.file, draft.camera, draft.cameraName);
    edited = true;
    showRunning();
  };
  $("draft-forget").onclick = () => {
    $("draft-offer").hidden = true;
    localStorage.removeItem(DRAFT_KEY);
  };
}

// --- the camera ---------------------------------------------------------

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
  for (const led of state.leds) {
    $("led-" + led.name).querySelector(".pattern").textContent = ledPattern(led.name, state.now);
  }
  if (presetsChanged) {
    $("current-presets").textContent =
      Array.from(currentPresets, ([mode, preset]) => mode + ": " + preset).join("; ");
  } else if (currentPresets.size === 0) {
    $("current-presets").textContent = "none applied yet";
  }
  if (state.events.length) {
    messages.scrollTop = messages.scrollHeight;
    log.scrollTop = log.scrollHeight;
  }
  nextEvent = state.nextEvent;
  const now = performance.now();
  if (redrawTimeline || now - lastTimelineAt >= TIMELINE_EVERY_MS) {
    lastTimelineAt = now;
    drawTimeline();
  }
}

function drawTimeline() {
  const svg = withText("tovrin studio: " + fileName,
    (title) => studio.UTF8ToString(studio._studio_timeline(title, Number($("timeline-window").value))));
  const picture = new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
  $("timeline").replaceChildren(document.importNode(picture, true));
}

function realTimeTick() {
  const now = performance.now();
  const passed = Math.min(REAL_TIME_MAX_STEP_MS, now - lastRealTime + realTimeCarry);
  lastRealTime = now;
  if (!$("real-time").checked || stepping) return;
  const whole = Math.floor(passed);
  realTimeCarry = passed - whole;
  if (whole > 0) studio._studio_advance(whole);
  refresh(false);
}

// A step runs in slices sized to take about SLICE_BUDGET_MS each, with the page
// drawn and answering between them; Stop ends it where it stands.
function step() {
  const field = $("step-ms");
  const ms = Math.floor(Number(field.value));
  if (!(ms >= 1 && ms <= MAX_STEP_MS)) {
    field.setCustomValidity(`A whole number of milliseconds from 1 to ${MAX_STEP_MS}`);
    field.reportValidity();
    return;
  }
  field.setCustomValidity("");
  stopStepping();
  const run = { total: ms, left: ms, slice: 50 };
  stepping = run;
  $("step-progress").max = ms;
  $("step-progress").value = 0;
  $("step-progress-row").hidden = false;
  const slice = () => {
    if (stepping !== run) return;
    const started = performance.now();
    const now = Math.min(run.slice, run.left);
    studio._studio_advance(now);
    run.left -= now;
    const took = performance.now() - started;
    // Aim the next slice at the budget, growing it at most fourfold at a time.
    run.slice = Math.max(1, Math.min(run.slice * 4, Math.floor(now * SLICE_BUDGET_MS / Math.max(1, took))));
    $("step-progress").value = run.total - run.left;
    refresh(run.left === 0);
    if (run.left > 0) {
      setTimeout(slice, 0);
    } else {
      stepping = null;
      $("step-progress-row").hidden = true;
      mark("steps");
    }
  };
  slice();
}

function stopStepping() {
  if (!stepping) return;
  stepping = null;
  $("step-progress-row").hidden = true;
  lastRealTime = performance.now();
  mark("steps");
}

// --- wiring -------------------------------------------------------------

function dropTarget(element, open) {
  element.addEventListener("dragover", (event) => {
    event.preventDefault();
    element.classList.add("dragging");
  });
  element.addEventListener("dragleave", () => element.classList.remove("dragging"));
  element.addEventListener("drop", (event) => {
    event.preventDefault();
    element.classList.remove("dragging");
    open(event.dataTransfer.files[0]);
  });
}

function wire() {
  const editor = $("editor");
  editor.addEventListener("input", editorChanged);
  dropTarget(editor, openChosen);
  dropTarget($("camera-section"), openCamera);
  $("file-input").addEventListener("change", (event) => openChosen(event.target.files[0]));
  $("camera-input").addEventListener("change", (event) => openCamera(event.target.files[0]));
  $("camera-default").addEventListener("click", () => setCamera(null, ""));
  $("save-button").addEventListener("click", save);
  $("copy-link").addEventListener("click", copyLink);
  $("open-link").addEventListener("click", openPasted);
  $("paste-link").addEventListener("keydown", (event) => {
    if (event.key === "Enter") openPasted();
  });
  $("restart").addEventListener("click", () => {
    checkNow();
    restart();
  });
  $("follow-file").addEventListener("change", showRunning);
  for (const name of Object.keys(ACTIONS)) {
    $("act-" + name).addEventListener("click", () => act(name));
  }
  $("step").addEventListener("click", step);
  $("step-ms").addEventListener("keydown", (event) => {
    if (event.key === "Enter") step();
  });
  $("step-stop").addEventListener("click", stopStepping);
  $("full-log").addEventListener("change", showLog);
  $("timeline-window").addEventListener("change", drawTimeline);
  $("real-time").addEventListener("change", () => {
    lastRealTime = performance.now();
    realTimeCarry = 0;
  });
  const shortcuts = $("shortcuts");
  shortcuts.checked = localStorage.getItem(SHORTCUTS_KEY) !== "off";
  shortcuts.addEventListener("change", () =>
    localStorage.setItem(SHORTCUTS_KEY, shortcuts.checked ? "on" : "off"));
  document.addEventListener("keydown", (event) => {
    if (!shortcuts.checked || event.ctrlKey || event.metaKey || event.altKey) return;
    const tag = event.target.tagName;
    if (tag === "TEXTAREA" || tag === "INPUT" || tag === "SELECT") return;
    const name = KEYS[event.key.toLowerCase()];
    if (!name) return;
    event.preventDefault();
    act(name);
  });
  // The address follows the file, so a reload brings the edits back; closing
  // the page with edits not saved still asks first.
  window.addEventListener("beforeunload", (event) => {
    if (!edited) return;
    event.preventDefault();
    event.returnValue = "";
  });
  window.addEventListener("hashchange", loadFromAddress);
  setInterval(realTimeTick, REAL_TIME_TICK_MS);
}

// Compiled at once (see the build), so the factory may hand back the module
// itself rather than a promise of it.
const made = createStudio({
  print: () => {},
  printErr: (text) => console.warn(text),
});
(typeof made.then === "function" ? made : Promise.resolve(made)).then(async (module) => {
  studio = module;
  wire();
  const draft = readDraft();
  const fromLink = await loadFromAddress();
  if (!fromLink) loadFile(LINK_NAME, fromHex(sampleHex), null);
  offerDraft(draft);
  document.body.dataset.ready = "true";
});
