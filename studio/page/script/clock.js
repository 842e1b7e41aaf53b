// The page's clock: real time, or steps in slices that keep the page answering.

const REAL_TIME_TICK_MS = 50;
// A tab left in the background comes back to a long gap; it is not played.
const REAL_TIME_MAX_STEP_MS = 1000;
// A long step runs in slices of about this much work, so the page answers between them.
const SLICE_BUDGET_MS = 25;
const MAX_STEP_MS = 86400000;
let lastRealTime = 0;
let realTimeCarry = 0;
let stepping = null;

function realTimeTick() {
  const now = performance.now();
  const passed = Math.min(REAL_TIME_MAX_STEP_MS, now - lastRealTime + realTimeCarry);
  lastRealTime = now;
  if (!$("real-time").checked || stepping) return;
  const whole = Math.floor(passed);
  realTimeCarry = passed - whole;
  if (whole > 0) studio._studio_advance(whole);
  refresh(false);
}

// A step runs in slices sized to take about SLICE_BUDGET_MS each, with the page
// drawn and answering between them; Stop ends it where it stands.
function step() {
  const field = $("step-ms");
  const ms = Math.floor(Number(field.value));
  if (!(ms >= 1 && ms <= MAX_STEP_MS)) {
    field.setCustomValidity(`A whole number of milliseconds from 1 to ${MAX_STEP_MS}`);
    field.reportValidity();
    return;
  }
  field.setCustomValidity("");
  stopStepping();
  const run = { total: ms, left: ms, slice: 50 };
  stepping = run;
  $("step-progress").max = ms;
  $("step-progress").value = 0;
  $("step-progress-row").hidden = false;
  const slice = () => {
    if (stepping !== run) return;
    const started = performance.now();
    const now = Math.min(run.slice, run.left);
    studio._studio_advance(now);
    run.left -= now;
    const took = performance.now() - started;
    // Aim the next slice at the budget, growing it at most fourfold at a time.
    run.slice = Math.max(1, Math.min(run.slice * 4, Math.floor(now * SLICE_BUDGET_MS / Math.max(1, took))));
    $("step-progress").value = run.total - run.left;
    refresh(run.left === 0);
    if (run.left > 0) {
      setTimeout(slice, 0);
    } else {
      stepping = null;
      $("step-progress-row").hidden = true;
      mark("steps");
    }
  };
  slice();
}

function stopStepping() {
  if (!stepping) return;
  stepping = null;
  $("step-progress-row").hidden = true;
  lastRealTime = performance.now();
  mark("steps");
}
