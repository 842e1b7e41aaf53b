// The session's timeline, drawn by the module as a picture.

const TIMELINE_EVERY_MS = 1000;
let lastTimelineAt = 0;

function drawTimeline() {
  const svg = withText("tovrin studio: " + fileName,
    (title) => studio.UTF8ToString(studio._studio_timeline(title, Number($("timeline-window").value))));
  const picture = new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
  $("timeline").replaceChildren(document.importNode(picture, true));
}
