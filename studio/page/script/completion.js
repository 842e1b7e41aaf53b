// The camera's own values offered while typing, and told on hover: setting
// names for a settings message's "type", the values in force for its "param",
// the LEDs' names for "id" and patterns for "pattern", the mode names for a
// section of the file. The camera is the one the page plays: the owner's
// settings document, or the page's own.

const LED_NAMES = ["bluepower", "redpower", "shutter", "wifi"];
// The page's own camera's settings document, as the module's camera plays it.
const ownCameraBytes = fromHex(ownCameraHex);
// The settings message: the one whose "type" names a setting and "param" its value.
const SETTINGS_MESSAGE_ID = 2;
let settingsCache = { bytes: undefined, settings: new Map() };

// name -> { value, options, optionsWhen, permission, freeText } of the camera
// the page plays.
function cameraSettings() {
  const bytes = cameraBytes || ownCameraBytes;
  if (settingsCache.bytes === bytes) return settingsCache.settings;
  const settings = new Map();
  try {
    for (const s of JSON.parse(utf8Text.decode(bytes)).settings || []) {
      if (typeof s.name !== "string") continue;
      settings.set(s.name, {
        value: String(s.value ?? ""), options: Array.isArray(s.options) ? s.options.map(String) : [],
        optionsWhen: Array.isArray(s.options_when) ? s.options_when : [],
        permission: s.permission, freeText: s.free_text === true,
      });
    }
  } catch (e) {
    // A document the checker refused never becomes the camera; the page's own always reads.
  }
  settingsCache = { bytes, settings };
  return settings;
}

// The value `name` has after the messages written before this place: the last
// one that sets it, else the camera's.
function valueInForce(name, before) {
  const set = new RegExp(`"type"\\s*:\\s*"${name}"\\s*,\\s*"param"\\s*:\\s*"([^"]*)"`, "g");
  let value = null;
  for (let m = set.exec(before); m; m = set.exec(before)) value = m[1];
  const setting = cameraSettings().get(name);
  return value ?? (setting ? setting.value : null);
}

// A setting's values as the camera offers them after the messages before.
function optionsInForce(setting, before) {
  for (const when of setting.optionsWhen) {
    if (Array.isArray(when.options) && valueInForce(String(when.setting), before) === String(when.value)) {
      return when.options.map(String);
    }
  }
  return setting.options;
}

// The message object around the place: its text before and after it.
function messageAround(before, after) {
  const start = before.lastIndexOf("{");
  const end = after.indexOf("}");
  return before.slice(start < 0 ? 0 : start) + (end < 0 ? after : after.slice(0, end));
}

// Patterns an LED is mostly given, one step per character.
const LED_PATTERNS = [
  ["1", "on"], ["0", "off"], ["10", "blinks"], ["1100", "blinks slower"], ["1000", "flashes"],
];

// The sections a file may have: the modes every camera reports, and any other
// its mode setting lists (system_mode, or camera_mode on the second family,
// whose notifications name the mode itself).
function modeNames() {
  const names = new Set(["capture", "record"]);
  for (const setting of ["system_mode", "camera_mode"]) {
    const mode = cameraSettings().get(setting);
    if (mode) for (const name of mode.options) names.add(name);
  }
  return Array.from(names);
}

// How deep `text` ends inside objects and arrays, strings and comments
// skipped; -1 when it ends inside a string or a comment.
function depthAtEnd(text) {
  let depth = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c === 34 /* " */) {
      for (++i; i < text.length && text.charCodeAt(i) !== 34; ++i) {
        if (text.charCodeAt(i) === 92 /* \ */) ++i;
      }
      if (i >= text.length) return -1;
    } else if (c === 47 /* / */ && text[i + 1] === "/") {
      i = text.indexOf("\n", i);
      if (i < 0) return -1;
    } else if (c === 47 && text[i + 1] === "*") {
      i = text.indexOf("*/", i + 2);
      if (i < 0) return -1;
      ++i;
    } else if (c === 123 /* { */ || c === 91 /* [ */) {
      ++depth;
    } else if (c === 125 /* } */ || c === 93 /* ] */) {
      --depth;
    }
  }
  return depth;
}

// The name of a member of the file's outer object being typed at the end of
// `allBefore()`, or null.
function sectionNameTyped(before, allBefore) {
  const at = /[{,]\s*"([^"\\]*)$/.exec(before);
  if (!at) return null;
  const whole = allBefore();
  return depthAtEnd(whole.slice(0, whole.length - at[1].length - 1)) === 1 ? at[1] : null;
}

// { typed, options: [{ label, detail }] } for the string being typed at the
// end of `before` (`after` follows the place; `allBefore()` gives the text
// from the start of the file to it), or null.
function completeAt(before, after, allBefore = () => before) {
  const section = sectionNameTyped(before, allBefore);
  if (section !== null) {
    const options = modeNames().map((label) => ({ label, detail: "mode" }));
    return { typed: section, options };
  }
  const at = /"(type|param|id|pattern)"\s*:\s*"([^"\\]*)$/.exec(before);
  if (!at) return null;
  const [, key, typed] = at;
  const message = messageAround(before, after);
  const settings = cameraSettings();
  let options = [];
  if (key === "id") {
    options = LED_NAMES.map((label) => ({ label, detail: "LED" }));
  } else if (key === "pattern") {
    options = LED_PATTERNS.map(([label, detail]) => ({ label, detail }));
    // And those the file already gives, so a preset can show what another does.
    // The one being typed is left out.
    const around = before.slice(0, at.index) + after.slice(after.indexOf('"') + 1);
    const given = /"pattern"\s*:\s*"([^"\\]*)"/g;
    const seen = new Set(LED_PATTERNS.map(([label]) => label));
    for (let m = given.exec(around); m; m = given.exec(around)) {
      if (m[1] && !seen.has(m[1])) {
        seen.add(m[1]);
        options.push({ label: m[1], detail: "in this file" });
      }
    }
  } else if (new RegExp(`"msg_id"\\s*:\\s*${SETTINGS_MESSAGE_ID}\\b`).test(message)) {
    if (key === "type") {
      options = Array.from(settings).filter(([, s]) => s.permission !== "readonly")
        .map(([label, s]) => ({ label, detail: "now " + s.value }));
    } else {
      const type = /"type"\s*:\s*"([^"]*)"/.exec(message);
      const setting = type && settings.get(type[1]);
      if (setting) {
        const now = valueInForce(type[1], before.slice(0, before.lastIndexOf("{")));
        options = optionsInForce(setting, before).map((label) =>
          ({ label, detail: label === now ? "in force" : "" }));
      }
    }
  }
  return options.length ? { typed, options } : null;
}

// What hovering a setting's name tells: its value now and what it takes.
function settingHover(name) {
  const setting = cameraSettings().get(name);
  if (!setting) return null;
  const takes = setting.permission === "readonly" ? "read only"
    : setting.freeText ? "takes free text"
      : setting.options.length ? "takes " + setting.options.join(", ") : "lists no values";
  return `${name} on ${cameraBytes ? cameraName : "the page's own camera"}: now ` +
    `"${setting.value}"; ${takes}`;
}
