// The checker's findings for the file as it stands, and the preset list.

const CHECK_DELAY_MS = 150;
let checkTimer = 0;
let lastFindingsClean = false;

// The check runs in a worker where the page can start one, so a key typed
// while a megabyte is checked does not wait for it. The worker runs the page's
// own module, its text taken from the page: the page is one file, from disk.
let checker;
// Which check the findings drawn last answer; an answer to an older one is let go.
let checksAsked = 0;
let checkShown = 0;
let waitingForCheck = [];

// Settles once the findings of the last check asked are drawn.
function checkDrawn() {
  if (checkShown === checksAsked) return Promise.resolve();
  return new Promise((resolve) => waitingForCheck.push(resolve));
}

function checkerWorker() {
  try {
    const module = $("studio-module").textContent;
    const url = URL.createObjectURL(new Blob(
      [module, "\n(", checkerMain.toString(), ")();\n"], { type: "text/javascript" }));
    const worker = new Worker(url);
    worker.onmessage = (event) => {
      URL.revokeObjectURL(url);
      if (event.data.asked === checksAsked) showCheck(event.data.asked, JSON.parse(event.data.result));
    };
    // A worker that cannot run the module leaves the check to the page.
    worker.onerror = (event) => {
      event.preventDefault();
      URL.revokeObjectURL(url);
      worker.terminate();
      checker = null;
      checkNow();
    };
    return worker;
  } catch (e) {
    return null;
  }
}

// The worker's side; it shares nothing with the page but the module's text.
function checkerMain() {
  const encoder = new TextEncoder();
  let module = null;
  let waiting = null;
  function inModule(bytes, use) {
    const at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    try {
      return use(at);
    } finally {
      module._free(at);
    }
  }
  function check({ asked, name, file, camera }) {
    const nameBytes = encoder.encode(name + "\0");
    const result = inModule(nameBytes, (n) => inModule(file, (f) => inModule(camera, (c) =>
      module.UTF8ToString(module._studio_check(n, f, file.length, c, camera.length)))));
    postMessage({ asked, result });
  }
  self.onmessage = (event) => {
    if (module) check(event.data);
    else waiting = event.data;
  };
  const made = createStudio({ print: () => {}, printErr: () => {} });
  (typeof made.then === "function" ? made : Promise.resolve(made)).then((ready) => {
    module = ready;
    if (waiting) check(waiting);
  });
}

function checkNow() {
  clearTimeout(checkTimer);
  syncEditor();
  const asked = ++checksAsked;
  mark("checksAsked");
  if (checker === undefined) checker = checkerWorker();
  if (checker) {
    checker.postMessage({ asked, name: fileName, file: fileBytes, camera: cameraBytes || noBytes });
    return;
  }
  showCheck(asked, JSON.parse(
    withText(fileName, (name) =>
      withBytes(fileBytes, (at, size) =>
        withBytes(cameraBytes || noBytes, (camera, cameraSize) =>
          studio.UTF8ToString(studio._studio_check(name, at, size, camera, cameraSize)))))));
}

// The findings of a check and the presets per mode, drawn.
function showCheck(asked, result) {
  checkShown = asked;
  const list = $("findings");
  list.replaceChildren();
  $("findings-camera").textContent = cameraBytes
    ? "Checked against " + cameraName + "." : "Checked against the page's own camera.";
  if (result.cameraProblem !== undefined) {
    $("findings-summary").textContent =
      `${cameraName}: cannot read the camera's settings: ${result.cameraProblem}`;
    $("presets").textContent = "";
    codeEditor.setFindings([]);
    lastFindingsClean = false;
    afterCheck();
    return;
  }
  const prefix = fileName + ":";
  // Each finding at its place in the editor too: underlined, marked in the
  // gutter, its text on hover.
  const marks = [];
  for (const line of result.findings) {
    const item = document.createElement("li");
    const place = /^(\d+):(\d+): (error|warning): (.*)$/s.exec(line.slice(prefix.length));
    if (place) {
      item.className = place[3];
      marks.push({ line: Number(place[1]), column: Number(place[2]), severity: place[3],
        message: place[4] });
    }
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
  codeEditor.setFindings(marks);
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
  const waiting = waitingForCheck;
  waitingForCheck = [];
  for (const resolve of waiting) resolve();
}
