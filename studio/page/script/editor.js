// The file in the editor: what it holds, its name and line end, and what
// opening, saving and moving to a place in it do.

const LINK_NAME = "tovrin.json";
let fileName = LINK_NAME;
let fileBytes = new Uint8Array(0);
let lineEnd = "\n";
// The file was edited since it was opened or saved: leaving asks first.
let edited = false;
// The code editor (StudioEditor, bundled into the page), made when the page starts.
let codeEditor = null;

// Loads a file, and with it the camera settings `camera` when it is not
// undefined (null: the page's own camera). The caller has asked first when
// there were edits (mayReplace).
function loadFile(name, bytes, camera, cameraFileName) {
  newDraft();
  showLinkProblem("");
  fileName = name;
  fileBytes = bytes;
  if (camera !== undefined) {
    const settingsName = camera ? cameraFileName || "the link's camera" : "";
    if (!camera || acceptCamera(camera, settingsName)) {
      cameraBytes = camera;
      cameraName = settingsName;
    }
  }
  const text = utf8Text.decode(bytes);
  // The editor knows only "\n"; an edit puts the file's own line end back.
  lineEnd = /\r\n/.test(text) ? "\r\n" : "\n";
  codeEditor.setText(text);
  editorAhead = false;
  $("file-name").value = name;
  edited = false;
  checkNow();
  restart();
}

// The editor's text as the file's bytes, taken when they are needed rather
// than on every key: a megabyte file would cost each key its encoding.
let editorAhead = false;

function syncEditor() {
  if (!editorAhead) return;
  editorAhead = false;
  fileBytes = utf8.encode(codeEditor.text().replace(/\n/g, lineEnd));
}

function editorChanged() {
  editorAhead = true;
  edited = true;
  clearTimeout(checkTimer);
  clearTimeout(restartTimer);
  // A larger file takes longer to check: wait for a longer pause in typing.
  checkTimer = setTimeout(checkNow, CHECK_DELAY_MS + Math.min(1000, fileBytes.length / 1000));
  $("running-note").textContent = runningBytes ? "The camera runs the previous version of the file" +
    " until the edit is checked." : "";
}

// Columns count characters (code points), as the checker does.
function goTo(line, column) {
  codeEditor.goTo(line, column);
}

function save() {
  syncEditor();
  const blob = new Blob([fileBytes], { type: "application/json" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  edited = false;
}

async function openChosen(file) {
  // The same file chosen again after "Keep my edits" is a change again.
  $("file-input").value = "";
  if (!file || !(await mayReplace(file.name))) return;
  loadFile(file.name, new Uint8Array(await file.arrayBuffer()));
}

let replaceAnswer = null;

// Whether the edits may give way to `what`: at once when there are none, else
// as the owner answers. Either way the edits' draft stays in this browser.
function mayReplace(what) {
  if (!edited) return Promise.resolve(true);
  const question = $("replace-question");
  $("replace-text").textContent = `Your edits to ${fileName} are not saved. Open ${what} in` +
    " their place? The draft of your edits stays in this browser and is offered on your next visit.";
  // A second question while one is open answers the first with no.
  if (replaceAnswer) replaceAnswer(false);
  return new Promise((resolve) => {
    replaceAnswer = (yes) => {
      replaceAnswer = null;
      if (question.open) question.close();
      resolve(yes);
    };
    if (!question.open) question.showModal();
    $("replace-no").focus();
  });
}

function answerReplace(yes) {
  if (replaceAnswer) replaceAnswer(yes);
}
