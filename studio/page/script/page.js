"use strict";
// What every part of the page's script shares: the module the program, the
// checker and the camera run in, and the ways bytes and texts go in and out
// of it. The parts follow in the order the build puts them in; the page starts
// in main.js, the last of them.

const $ = (id) => document.getElementById(id);
const utf8 = new TextEncoder();
const utf8Text = new TextDecoder("utf-8", { ignoreBOM: true });

let studio = null;

function mark(name) {
  document.body.dataset[name] = String(Number(document.body.dataset[name] || 0) + 1);
}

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

function fromHex(hex) {
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(i * 2, 2), 16);
  return bytes;
}

function sameBytes(a, b) {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}
