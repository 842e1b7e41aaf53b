// The draft kept in this browser, and offering it back on the next visit.

const DRAFT_KEY = "tovrin-studio-draft";
let draftTimer = 0;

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
