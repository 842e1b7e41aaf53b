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
