// The drafts kept in this browser: one for each file a tab edits, so that two
// tabs, or a file opened over another's edits, never write over each other's;
// the page offers them back on the next visit.

const DRAFT_PREFIX = "tovrin-studio-draft:";
// Where drafts were kept before each had its own: still offered back.
const SHARED_DRAFT_KEY = "tovrin-studio-draft";
// The draft this tab writes, so that a reload goes on with it.
const TAB_DRAFT_KEY = "tovrin-studio-tab-draft";
// The oldest go first past this many.
const KEPT_DRAFTS = 20;
// A draft keeps its undo history up to this size (characters of JSON).
const KEPT_UNDO = 512 * 1024;
let draftTimer = 0;
// The key of the draft the edits go to; null until the file is edited.
let draftKey = null;

// A file opened from elsewhere gets a draft of its own at its first edit; the
// draft of the file it replaces takes its last keys first.
function newDraft() {
  if (edited || cameraChosen) {
    syncEditor();
    writeDraft();
  }
  draftKey = null;
}

// Only what the user changed: a file opened or linked is still where it came from.
function keepDraft() {
  if (!edited && !cameraChosen) return;
  clearTimeout(draftTimer);
  draftTimer = setTimeout(writeDraft, 300);
}

function writeDraft() {
  clearTimeout(draftTimer);
  // The file as the editor holds it now, so that the undo history kept with
  // it is the history of these very bytes.
  syncEditor();
  // Only a tab's first draft adds one to those kept; reading them all to
  // count weighs a megabyte each.
  const added = !draftKey;
  if (!draftKey) {
    draftKey = DRAFT_PREFIX + Date.now().toString(36) + "-" +
      Math.random().toString(36).slice(2, 8);
    sessionStorage.setItem(TAB_DRAFT_KEY, draftKey);
  }
  const draft = {
    name: fileName, file: toBase64Url(fileBytes), at: Date.now(),
    camera: cameraBytes ? toBase64Url(cameraBytes) : null, cameraName,
    undo: codeEditor.history(KEPT_UNDO),
  };
  try {
    localStorage.setItem(draftKey, JSON.stringify(draft));
    if (added) forgetOldDrafts();
    $("link-note").dataset.draft = "kept";
  } catch (e) {
    $("link-note").hidden = false;
    $("link-note").textContent = "This browser did not keep a draft of the file (" + e.name +
      "): save it before you close the page.";
  }
}

function readDraft(key) {
  try {
    const draft = JSON.parse(localStorage.getItem(key) || "null");
    if (!draft || typeof draft.file !== "string") return null;
    const file = fromBase64Url(draft.file);
    const camera = draft.camera ? fromBase64Url(draft.camera) : null;
    if (typeof file === "string" || typeof camera === "string") return null;
    return {
      key, name: String(draft.name || LINK_NAME), file, camera, cameraName: draft.cameraName,
      at: Number(draft.at) || 0, undo: typeof draft.undo === "string" ? draft.undo : null,
    };
  } catch (e) {
    return null;
  }
}

// Every draft kept, newest first.
function readDrafts() {
  const drafts = [];
  for (let i = 0; i < localStorage.length; ++i) {
    const key = localStorage.key(i);
    if (key !== SHARED_DRAFT_KEY && !key.startsWith(DRAFT_PREFIX)) continue;
    const draft = readDraft(key);
    if (draft) drafts.push(draft);
  }
  return drafts.sort((a, b) => b.at - a.at);
}

function forgetOldDrafts() {
  // Reading a draft weighs what it holds: only when there may be too many.
  let kept = 0;
  for (let i = 0; i < localStorage.length; ++i) {
    const key = localStorage.key(i);
    if (key === SHARED_DRAFT_KEY || key.startsWith(DRAFT_PREFIX)) ++kept;
  }
  if (kept <= KEPT_DRAFTS) return;
  for (const draft of readDrafts().slice(KEPT_DRAFTS)) localStorage.removeItem(draft.key);
}

function isOnPage(draft) {
  return sameBytes(draft.file, fileBytes) && sameBytes(draft.camera, cameraBytes);
}

// After a reload the address brought this tab's file back: its edits go on
// into the draft they went to.
function resumeTabDraft() {
  const [navigation] = performance.getEntriesByType("navigation");
  if (!navigation || navigation.type !== "reload") return;
  const key = sessionStorage.getItem(TAB_DRAFT_KEY);
  const draft = key && readDraft(key);
  if (draft && isOnPage(draft)) {
    draftKey = key;
    edited = true;
    if (draft.undo) codeEditor.restoreHistory(draft.undo);
  }
}

// The offer says how many drafts there are and when the newest is from.
function showDraftCount() {
  const items = $("drafts").children;
  $("draft-offer").hidden = items.length === 0;
  if (items.length === 0) return;
  $("draft-summary").textContent = (items.length === 1 ? "A draft is" : items.length +
    " drafts are") + " kept in this browser, the newest from " + items[0].dataset.when +
    ": open one, or forget it.";
}

function offerDrafts() {
  const list = $("drafts");
  list.replaceChildren();
  for (const draft of readDrafts()) {
    if (draft.key === draftKey || isOnPage(draft)) continue;
    const item = document.createElement("li");
    const when = new Date(draft.at).toLocaleString();
    item.dataset.when = when;
    item.dataset.key = draft.key;
    const text = document.createElement("span");
    text.textContent = `${draft.name}, ${draft.file.length} bytes, from ${when}` +
      (draft.camera ? ", with camera settings " + (draft.cameraName || "") : "");
    const open = document.createElement("button");
    open.type = "button";
    open.className = "draft-open";
    open.textContent = "Open it";
    open.addEventListener("click", async () => {
      if (!(await mayReplace("the draft of " + draft.name))) return;
      item.remove();
      showDraftCount();
      loadFile(draft.name, draft.file, draft.camera, draft.cameraName);
      if (draft.undo) codeEditor.restoreHistory(draft.undo);
      // Its edits go on in the draft they came from.
      draftKey = draft.key;
      sessionStorage.setItem(TAB_DRAFT_KEY, draftKey);
      edited = true;
      showRunning();
    });
    const forget = document.createElement("button");
    forget.type = "button";
    forget.className = "draft-forget";
    forget.textContent = "Forget it";
    forget.addEventListener("click", () => {
      localStorage.removeItem(draft.key);
      item.remove();
      showDraftCount();
    });
    item.append(text, " ", open, " ", forget);
    list.appendChild(item);
  }
  showDraftCount();
}
