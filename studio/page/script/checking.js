// The checker's findings for the file as it stands, and the preset list.

const CHECK_DELAY_MS = 150;
let checkTimer = 0;
let lastFindingsClean = false;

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
}
