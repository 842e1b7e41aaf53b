"use strict";
// The page: the editor and the checker's findings, the camera's controls and
// displays, and the #config= link. The program, the checker and the camera run
// in the module; this script only moves bytes and texts between it and the page.

const ACTIONS = { capture: 0, record: 1, double: 2, disconnect: 3, other: 4 };
const KEYS = { c: "capture", r: "record", d: "double", x: "disconnect", o: "other" };
const LINK_NAME = "tovrin.json";
const CHECK_DELAY_MS = 150;
const TIMELINE_EVERY_MS = 500;
const REAL_TIME_TICK_MS = 50;
// A tab left in the background comes back to a long gap; it is not played.
const REAL_TIME_MAX_STEP_MS = 1000;

const $ = (id) => document.getElementById(id);
const utf8 = new TextEncoder();
const utf8Text = new TextDecoder("utf-8", { ignoreBOM: true });

let studio = null;
let fileName = LINK_NAME;
let fileBytes = new Uint8Array(0);
let lineEnd = "\n";
let checkTimer = 0;
let eventCount = 0;
let lastTimelineAt = 0;
let lastRealTime = 0;
let realTimeCarry = 0;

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

// --- base64url (RFC 4648 section 5), without padding --------------------

function toBase64Url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// null for text that is not base64url.
function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const padded = text.replace(/-/g, "+").replace(/_/g, "/") + "===".slice((text.length + 3) % 4);
  let binary;
  try {
    binary = atob(padded);
  } catch (e) {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function fromHex(hex) {
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(i * 2, 2), 16);
  return bytes;
}

// --- the file -----------------------------------------------------------

function loadFile(name, bytes) {
  fileName = name;
  fileBytes = bytes;
  const text = utf8Text.decode(bytes);
  // The editor knows only "\n"; an edit puts the file's own line end back.
  lineEnd = /\r\n/.test(text) ? "\r\n" : "\n";
  $("editor").value = text;
  $("file-name").value = name;
  checkNow();
  restart();
}

function editorChanged() {
  fileBytes = utf8.encode($("editor").value.replace(/\n/g, lineEnd));
  clearTimeout(checkTimer);
  checkTimer = setTimeout(checkNow, CHECK_DELAY_MS);
}

function shareLink() {
  const here = location.href.split("#")[0];
  return here + "#config=" + toBase64Url(fileBytes);
}

function checkNow() {
  clearTimeout(checkTimer);
  const result = JSON.parse(
    withText(fileName, (name) =>
      withBytes(fileBytes, (at, size) => studio.UTF8ToString(studio._studio_check(name, at, size)))));
  const list = $("findings");
  list.replaceChildren();
  const prefix = fileName + ":";
  for (const line of result.findings) {
    const item = document.createElement("li");
    const place = /^(\d+):(\d+): (error|warning):/.exec(line.slice(prefix.length));
    if (place) item.className = place[3];
    const link = document.createElement("a");
    link.href = "#";
    link.textContent = line;
    if (place) {
      link.dataset.line = place[1];
      link.dataset.column = place[2];
    }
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
  $("share-link").value = shareLink();
  // How many times the findings were drawn, so a reader can tell a fresh list.
  document.body.dataset.checks = String(Number(document.body.dataset.checks || 0) + 1);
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
  const blob = new Blob([fileBytes], { type: "application/json" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

async function openChosen(file) {
  if (!file) return;
  loadFile(file.name, new Uint8Array(await file.arrayBuffer()));
}

// false when the address carries no file.
function loadFromAddress() {
  const hash = location.hash;
  if (!hash.startsWith("#config=")) return false;
  const bytes = fromBase64Url(hash.slice("#config=".length));
  if (bytes === null) {
    $("findings-summary").textContent = "The link's #config= is not base64url; the file was not loaded.";
    return false;
  }
  loadFile(LINK_NAME, bytes);
  return true;
}

// --- the camera ---------------------------------------------------------

function restart() {
  eventCount = 0;
  $("messages").replaceChildren();
  $("log").textContent = "";
  withBytes(fileBytes, (at, size) => studio._studio_start(at, size, Number($("start-mode").value)));
  realTimeCarry = 0;
  lastRealTime = performance.now();
  refresh(true);
}

function act(name) {
  studio._studio_act(ACTIONS[name]);
  refresh(true);
}

function advance(ms) {
  if (ms > 0) studio._studio_advance(ms);
  refresh(false);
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
    item.append(lamp, label);
    list.appendChild(item);
  }
}

const LED_WORDS = { lit: "lit", dark: "dark", unset: "not driven yet" };

function refresh(redrawTimeline) {
  const state = JSON.parse(studio.UTF8ToString(studio._studio_state(eventCount)));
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
  let logText = "";
  for (const event of state.events) {
    // What the camera received, what it sent, and any refusal, as the simulator
    // shows them.
    if (event.kind === "recv" || event.kind === "send" || event.kind === "refused") {
      const item = document.createElement("li");
      item.className = event.kind;
      item.textContent = event.line;
      messages.appendChild(item);
    } else if (event.kind === "log") {
      logText += event.line.slice(event.line.indexOf(" log") + 5) + "\n";
    }
  }
  if (logText) $("log").append(logText);
  if (state.events.length) {
    messages.scrollTop = messages.scrollHeight;
    $("log").scrollTop = $("log").scrollHeight;
  }
  eventCount = state.eventCount;
  const now = performance.now();
  if (redrawTimeline || now - lastTimelineAt >= TIMELINE_EVERY_MS) {
    lastTimelineAt = now;
    drawTimeline();
  }
}

function drawTimeline() {
  const svg = withText("tovrin studio: " + fileName,
    (title) => studio.UTF8ToString(studio._studio_timeline(title)));
  const picture = new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
  $("timeline").replaceChildren(document.importNode(picture, true));
}

function realTimeTick() {
  const now = performance.now();
  const passed = Math.min(REAL_TIME_MAX_STEP_MS, now - lastRealTime + realTimeCarry);
  lastRealTime = now;
  if (!$("real-time").checked) return;
  const whole = Math.floor(passed);
  realTimeCarry = passed - whole;
  advance(whole);
}

function step() {
  const ms = Math.floor(Number($("step-ms").value));
  if (!(ms >= 1 && ms <= 86400000)) {
    $("step-ms").setCustomValidity("A whole number of milliseconds from 1 to 86400000");
    $("step-ms").reportValidity();
    return;
  }
  $("step-ms").setCustomValidity("");
  advance(ms);
  refresh(true);
}

// --- wiring -------------------------------------------------------------

function wire() {
  const editor = $("editor");
  editor.addEventListener("input", editorChanged);
  editor.addEventListener("dragover", (event) => {
    event.preventDefault();
    editor.classList.add("dragging");
  });
  editor.addEventListener("dragleave", () => editor.classList.remove("dragging"));
  editor.addEventListener("drop", (event) => {
    event.preventDefault();
    editor.classList.remove("dragging");
    openChosen(event.dataTransfer.files[0]);
  });
  $("file-input").addEventListener("change", (event) => openChosen(event.target.files[0]));
  $("save-button").addEventListener("click", save);
  $("copy-link").addEventListener("click", () => {
    $("share-link").select();
    if (navigator.clipboard) navigator.clipboard.writeText($("share-link").value).catch(() => {});
  });
  $("restart").addEventListener("click", () => {
    checkNow();
    restart();
  });
  for (const name of Object.keys(ACTIONS)) {
    $("act-" + name).addEventListener("click", () => act(name));
  }
  $("step").addEventListener("click", step);
  $("real-time").addEventListener("change", () => {
    lastRealTime = performance.now();
    realTimeCarry = 0;
  });
  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const tag = event.target.tagName;
    if (tag === "TEXTAREA" || tag === "INPUT" || tag === "SELECT") return;
    const name = KEYS[event.key.toLowerCase()];
    if (!name) return;
    event.preventDefault();
    act(name);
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
(typeof made.then === "function" ? made : Promise.resolve(made)).then((module) => {
  studio = module;
  wire();
  if (!loadFromAddress()) loadFile(LINK_NAME, fromHex(sampleHex));
  document.body.dataset.ready = "true";
});
