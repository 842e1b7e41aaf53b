// The page's controls wired to the parts, and its start.

const SHORTCUTS_KEY = "tovrin-studio-shortcuts";

function dropTarget(element, open) {
  element.addEventListener("dragover", (event) => {
    event.preventDefault();
    element.classList.add("dragging");
  });
  element.addEventListener("dragleave", () => element.classList.remove("dragging"));
  // Before the editor's own drop, which would type a dropped file's text in.
  element.addEventListener("drop", (event) => {
    if (!event.dataTransfer.files.length) return;
    event.preventDefault();
    event.stopPropagation();
    element.classList.remove("dragging");
    open(event.dataTransfer.files[0]);
  }, true);
}

function wire() {
  codeEditor = StudioEditor.create($("editor"), {
    onChange: editorChanged, labelledBy: "editor-label", complete: completeAt, hover: settingHover,
  });
  dropTarget($("editor"), openChosen);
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
  $("replace-yes").addEventListener("click", () => answerReplace(true));
  $("replace-no").addEventListener("click", () => answerReplace(false));
  // Escape closes the question: the edits stay.
  $("replace-question").addEventListener("close", () => answerReplace(false));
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
    if ($("replace-question").open) return;
    const tag = event.target.tagName;
    if (tag === "TEXTAREA" || tag === "INPUT" || tag === "SELECT") return;
    if (event.target.closest && event.target.closest(".cm-editor")) return;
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
  const fromLink = await loadFromAddress();
  if (!fromLink) loadFile(LINK_NAME, fromHex(sampleHex), null);
  resumeTabDraft();
  offerDrafts();
  // Ready with the findings of what it opened.
  await checkDrawn();
  document.body.dataset.ready = "true";
});
