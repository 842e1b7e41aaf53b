// The links that carry the file (and the camera settings): making them,
// reading them back and saying what is wrong with a damaged one.

// Chromium opens no address longer than 2 MiB; some room for the reader's folder.
const LINK_LIMIT = 2 * 1024 * 1024 - 4096;
let linkVersion = 0;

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

// --- packing: the browser's own DEFLATE ---------------------------------

// Packing and unpacking a link at most this: what the program loads.
const LARGEST_FILE_BYTES = 4 * 1024 * 1024;

async function throughStream(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

const deflateRaw = (bytes) => throughStream(bytes, new CompressionStream("deflate-raw"));

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

// CRC-32 as zlib and PNG have it.
function crc32(bytes) {
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// What a link carries: the packed bytes and a CRC-32 of them, big-endian. The
// CRC covers every bit of the link, so any change of one character (six bits)
// is found, where DEFLATE ignores the bits after its last code.
async function pack(bytes) {
  const packed = await deflateRaw(bytes);
  const out = new Uint8Array(packed.length + 4);
  out.set(packed);
  new DataView(out.buffer).setUint32(packed.length, crc32(packed));
  return out;
}

// The unpacked bytes, or null past `limit`: a small link may unpack to
// gigabytes, so the unpacking stops as soon as it passes.
async function inflate(bytes, format, limit) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream(format)).getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  const unpacked = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    unpacked.set(chunk, at);
    at += chunk.length;
  }
  return unpacked;
}

// A fragment's parts: #f=FILE[&c=SETTINGS], both packed (see pack) in
// base64url. Older links: #z=FILE[&camera=SETTINGS] in raw DEFLATE with no
// check, and #config=FILE with the bytes themselves.
const LINK_PARTS = {
  f: { what: "file", format: "deflate-raw", checked: true },
  c: { what: "camera settings", format: "deflate-raw", checked: true },
  z: { what: "file", format: "deflate-raw" },
  camera: { what: "camera settings", format: "deflate-raw" },
  config: { what: "file", format: null },
};

async function makeFragment() {
  let fragment = "f=" + toBase64Url(await pack(fileBytes));
  if (cameraBytes) fragment += "&c=" + toBase64Url(await pack(cameraBytes));
  return fragment;
}

const COPY_AGAIN = " Copy it again from where it came from.";

// The bytes of one part of a link; throws what is wrong with it.
async function readLinkPart(key, text) {
  const { what, format, checked } = LINK_PARTS[key];
  const damaged = `The link's ${what} is damaged: `;
  let bytes = fromBase64Url(text);
  if (typeof bytes === "string") throw new Error(damaged + bytes);
  // Base64url's last character may carry bits no byte holds; this page
  // writes them as zeros, so another last character is a change too.
  const lastChanged = toBase64Url(bytes) !== text;
  const changedAtTheEnd = damaged + "its last character was changed on its way." + COPY_AGAIN;
  if (checked) {
    if (lastChanged) throw new Error(changedAtTheEnd);
    const crcAt = bytes.length - 4;
    if (crcAt < 0 || new DataView(bytes.buffer).getUint32(crcAt) !== crc32(bytes.subarray(0, crcAt))) {
      throw new Error(damaged + "it fails its checksum (cut short or changed on its way)." +
        COPY_AGAIN);
    }
    bytes = bytes.subarray(0, crcAt);
  }
  let unpacked = bytes;
  if (format) {
    try {
      unpacked = await inflate(bytes, format, LARGEST_FILE_BYTES);
    } catch (e) {
      throw new Error(damaged + "it does not unpack (cut short or changed on its way)." +
        COPY_AGAIN);
    }
  }
  if (unpacked === null || unpacked.length > LARGEST_FILE_BYTES) {
    throw new Error(`The link's ${what} unpacks to more than 4 MiB, more than the program` +
      " loads: the page stopped unpacking it.");
  }
  if (lastChanged) throw new Error(changedAtTheEnd);
  return unpacked;
}

// { file, camera } or { problem } for a fragment (without its "#"); null for
// one that is no link of this page's (no "=" in it).
async function readFragment(fragment) {
  if (!fragment.includes("=")) return null;
  const parts = new Map();
  try {
    for (const part of fragment.split("&")) {
      const at = part.indexOf("=");
      const key = part.slice(0, Math.max(0, at));
      // A link this page made has only its own parts, each once: anything else
      // is a link changed on its way, however little.
      if (at <= 0 || !Object.hasOwn(LINK_PARTS, key) || parts.has(key)) {
        throw new Error("The link is damaged: it holds '" + part.slice(0, 20) +
          (part.length > 20 ? "\u2026" : "") + "', a part no link of this page has." + COPY_AGAIN);
      }
      parts.set(key, part.slice(at + 1));
    }
    const files = ["f", "z", "config"].filter((key) => parts.has(key));
    const cameras = ["c", "camera"].filter((key) => parts.has(key));
    if (files.length !== 1 || cameras.length > 1) {
      throw new Error(files.length === 0 ? "The link holds no file: a link of this page has" +
        " #f=, #z= or #config= in it." : "The link is damaged: it holds more than one file.");
    }
    const file = await readLinkPart(files[0], parts.get(files[0]));
    const camera = cameras.length ? await readLinkPart(cameras[0], parts.get(cameras[0])) : null;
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

function showLinkProblem(text) {
  $("link-problem").textContent = text;
  $("link-problem").hidden = !text;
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

// true when `fragment` carried a file: loaded, or its problem shown and nothing
// loaded, or kept out by the owner's edits.
async function openFragment(fragment) {
  const read = await readFragment(fragment);
  if (read === null) return false;
  if (read.problem) {
    // Nothing of the damaged link, and nothing in its place either.
    showLinkProblem(read.problem + " Nothing was loaded.");
    mark("linkProblems");
    return true;
  }
  if (!(await mayReplace("the link's file"))) {
    // The address goes back to the file the editor keeps.
    updateLink();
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
    showLinkProblem("That holds no file: a link of this page has #f=, #z= or #config= in it." +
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
