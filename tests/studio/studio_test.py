#!/usr/bin/env python3
"""The studio page in a real browser (headless Chromium), opened from disk.

  studio_test.py PAGE CHECKER ROWS_WRITER SIM PREVIEW SAMPLE CAMERA AXE

CAMERA is the default camera's settings document, the one the page's camera
plays when it is given none. AXE is axe-core's axe.min.js.

SESSION_PRESETS (session-presets.json beside this file) are the presets of the
scripted sessions.

- For the sample and every row of the checker's finding table (written out by
  ROWS_WRITER), the findings and the preset list the page shows for a file opened
  with its file picker equal what CHECKER prints for the same file.
- Scripted sessions played with the page's buttons and its step control show, at
  given times, the LED states and the messages the camera received and answered
  that SIM shows for the same script with PREVIEW (the desktop build of the same
  program) and the same presets.
- The findings against a camera settings document equal CHECKER --camera's, and
  the page's camera plays the document.
- A link (the checked #f= form, or the older #z= and #config=) opens with its
  file loaded, and the page's own link carries the file's bytes exactly and no
  folder; a damaged link (one character changed anywhere, or unpacking past
  4 MiB) says what is wrong and loads nothing; edits survive a reload, each
  tab keeps a draft of its own and the drafts are offered back; loading over
  edits asks first; camera settings that are empty or not a settings document
  are refused and the camera kept; Save downloads the file as edited, under
  its name; a finding's link puts the caret on its line and column.
- Work stays bounded: the timeline shows a window, long steps run in slices
  with no task of 100 ms, the panes keep the newest lines, idle work after an
  hour of the session is as after a minute; nothing is wider than a phone's
  screen.
- Throughout, the console has no error or warning and the page makes no request
  but for itself.
"""

import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    sys.exit("studio_test: needs python3-selenium (scripts/test installs it)")

PAGE, CHECKER, ROWS_WRITER, SIM, PREVIEW, SAMPLE, CAMERA, AXE = (
    [os.path.abspath(arg) for arg in sys.argv[1:9]] if len(sys.argv) >= 9 else [None] * 8)
PAGE_URL = "file://" + PAGE if PAGE else None
SESSION_PRESETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "session-presets.json")
# What the page lists as the camera's traffic, as the simulator's timeline names it.
TRAFFIC = ("recv", "send", "refused")

browser = None


def start_browser():
    options = Options()
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_argument("--user-data-dir=" + tempfile.mkdtemp(prefix="studio-profile-"))
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver), options=options)


def setUpModule():
    global browser
    browser = start_browser()


def tearDownModule():
    browser.quit()


def wait_for(condition, what, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


def open_page(fragment=""):
    # A fragment alone does not reload a page that is already open.
    browser.get("about:blank")
    browser.get(PAGE_URL + fragment)
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready"), "the page")


def element(element_id):
    return browser.find_element(By.ID, element_id)


def checks_drawn():
    return int(browser.execute_script("return document.body.dataset.checks || '0'"))


def open_with_picker(path):
    before = checks_drawn()
    element("file-input").send_keys(path)
    wait_for(lambda: checks_drawn() > before, "the findings for " + path)


def page_findings():
    return [item.text for item in browser.find_elements(By.CSS_SELECTOR, "#findings li")]


def checker_output(folder, name, camera=None):
    """What tovrin-check --camera CAMERA prints for FOLDER/NAME, run from FOLDER:
    (findings, presets). The page checks against its camera's settings always."""
    result = subprocess.run([CHECKER, "--camera", camera or CAMERA, name], cwd=folder,
                            capture_output=True, timeout=30)
    lines = result.stdout.decode("utf-8", "replace").split("\n")
    findings = []
    while lines and re.match(re.escape(name) + r":\d+:\d+: (error|warning): ", lines[0]):
        findings.append(lines.pop(0))
    rest = "\n".join(lines)
    if findings and rest.startswith("\n"):
        rest = rest[1:]
    return findings, rest


def base64url(data):
    return base64.urlsafe_b64encode(data).decode("ascii").rstrip("=")


def from_base64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def deflated(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def short_link(data):
    """The older short form: raw DEFLATE, which carries no check."""
    return "#z=" + base64url(deflated(data))


def checked_link(data):
    """The form the page makes: raw DEFLATE and a CRC-32 of the packed bytes."""
    packed = deflated(data)
    return "#f=" + base64url(packed + zlib.crc32(packed).to_bytes(4, "big"))


def share_line():
    """The page's share line once it is drawn for the file as it stands."""
    return element("share-link").get_attribute("value")


def linked_file(line):
    """The file a share line carries."""
    fragment = line.split("#", 1)[1]
    assert fragment.startswith("f="), line
    return unpacked(fragment[2:].split("&", 1)[0])


def unpacked(text):
    """The bytes of one part of a link the page made."""
    data = from_base64url(text)
    assert zlib.crc32(data[:-4]).to_bytes(4, "big") == data[-4:], text
    return zlib.decompress(data[:-4], -15)


class Findings(unittest.TestCase):
    def test_sample_and_every_finding_table_row_match_the_checker(self):
        folder = tempfile.mkdtemp(prefix="studio-rows-")
        subprocess.run([ROWS_WRITER, folder], check=True, timeout=60)
        shutil.copy(SAMPLE, os.path.join(folder, "tovrin.json"))
        names = sorted(os.listdir(folder))
        self.assertGreater(len(names), 10, "the finding table should have rows")
        open_page()
        with_findings = 0
        for name in names:
            with self.subTest(file=name):
                open_with_picker(os.path.join(folder, name))
                findings, presets = checker_output(folder, name)
                self.assertEqual(page_findings(), findings)
                # textContent: the preset list as printed, spaces and all.
                shown = element("presets").get_attribute("textContent")
                self.assertEqual(shown.rstrip("\n"), presets.rstrip("\n"))
                with_findings += bool(findings)
        self.assertGreater(with_findings, len(names) // 2, "most rows should have findings")

    LINK_CASES = [
        ("on a later line", '{\n  "record": { "modes": [ { "leds": [\n    { "id": "redpowr",'
         ' "pattern": "1", "interval": 100 } ] } ] }\n}\n'),
        ("after a byte-order mark and wide letters", '\ufeff{ "record": { "modes": [ { "name":'
         ' "\U0001f4f7\u00e9", "leds": [ { "id": "redpowr", "pattern": "1", "interval": 100 } ] } ] } }'),
    ]

    def test_a_finding_links_to_its_line_and_column(self):
        folder = tempfile.mkdtemp(prefix="studio-link-")
        open_page()
        for number, (what, text) in enumerate(self.LINK_CASES):
            with self.subTest(case=what):
                # A name of its own: choosing the same file again changes nothing.
                path = os.path.join(folder, "near%d.json" % number)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(text)
                open_with_picker(path)
                link = browser.find_element(By.CSS_SELECTOR, "#findings li a")
                line, column = re.match(r"near\d\.json:(\d+):(\d+):", link.text).groups()
                link.click()
                # Where the caret is, in the checker's terms: the line, and the
                # column in code points, a leading byte-order mark taking none.
                caret = browser.execute_script(
                    "return [codeEditor.hasFocus(), ...codeEditor.caret()];")
                self.assertEqual(caret, [True, int(line), int(column)])
                # The editor marks the same place: underlined, and in the gutter.
                severity = re.search(r": (error|warning): ", link.text).group(1)
                self.assertIn([int(line), int(column), severity],
                              browser.execute_script("return codeEditor.marks()"))
                self.assertTrue(browser.find_elements(
                    By.CSS_SELECTOR, "#editor .cm-lintRange-" + severity))
                self.assertTrue(browser.find_elements(
                    By.CSS_SELECTOR, "#editor .cm-lint-marker-" + severity))


# Script lines the page plays with its controls: wait, switch, double, disconnect.
DEMO_SCRIPT = """wait 1630
switch record
wait 2000
double
wait 1930
switch capture
wait 2100
double
wait 2500
"""
# Away from every script event and from every LED step edge of the session's
# presets as they fall in this session (a double switch takes its 100 ms gap), so
# a few ms of lag on either side do not change what is seen. The waits keep each
# preset's start off the step edges of the one before: where they meet, which
# comes first is a race in the native program too.
DEMO_TIMES = [1250, 2400, 3300, 4100, 5350, 5850, 6400, 7400, 8235, 9735]

DISCONNECT_SCRIPT = """wait 1000
disconnect
wait 3200
switch record
wait 3000
"""
# The program asks again for a session 5 s after the disconnect, at about 6000.
DISCONNECT_TIMES = [875, 2250, 4350, 5400, 6500, 7100]
DOUBLE_GAP_MS = 100


def native_session(script):
    """(timeline events after the connection, as (ms, kind, text)) of SIM with PREVIEW."""
    folder = tempfile.mkdtemp(prefix="studio-native-")
    shutil.copy(PREVIEW, os.path.join(folder, "tovrin-preview"))
    shutil.copy(SESSION_PRESETS, os.path.join(folder, "tovrin.json"))
    script_path = os.path.join(folder, "session.sim")
    with open(script_path, "w") as out:
        out.write(script + "close\n")
    # A network of its own, so the fixed camera port is free whatever else runs.
    world = ["unshare", "--net"] if os.geteuid() == 0 else ["unshare", "--map-root-user", "--net"]
    inner = 'ip link set lo up && exec "$0" --script "$1" --run "$2"'
    result = subprocess.run(world + ["sh", "-c", inner, SIM, script_path,
                                     os.path.join(folder, "tovrin-preview")],
                            capture_output=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError("tovrin-sim failed: " + result.stderr.decode("utf-8", "replace"))
    events = []
    for line in result.stdout.decode("utf-8", "replace").split("\n"):
        match = re.match(r"T\+(\d+) (\w+) ?(.*)$", line)
        if match:
            events.append((int(match.group(1)), match.group(2), match.group(3)))
    connected = next(ms for ms, kind, _ in events if kind == "connected")
    return [(ms - connected, kind, text) for ms, kind, text in events]


LED_NAMES = ["bluepower", "redpower", "shutter", "wifi"]
LED_WORDS = {"lit": "lit", "dark": "dark", "not driven yet": None}


def native_view(events, at):
    leds = dict.fromkeys(LED_NAMES)
    messages = []
    for ms, kind, text in events:
        if ms > at:
            break
        if kind == "led":
            name, state = text.split(" ")
            leds[name] = "lit" if state == "on" else "dark"
        elif kind in TRAFFIC:
            messages.append(kind + " " + text)
    return leds, messages


def page_view():
    leds = {}
    for name in LED_NAMES:
        label = browser.find_element(By.CSS_SELECTOR, "#led-%s .label" % name).text
        leds[name] = LED_WORDS[label.split(": ", 1)[1]]
    messages = [re.sub(r"^T\+\d+ ", "", item.text)
                for item in browser.find_elements(By.CSS_SELECTOR, "#messages li")]
    return leds, messages


def page_clock():
    return int(element("clock").text)


def step_to(ms):
    gap = ms - page_clock()
    if gap <= 0:
        return
    browser.execute_script("document.getElementById('step-ms').value = arguments[0]", str(gap))
    element("step").click()
    wait_for(lambda: page_clock() == ms, "the clock at %d" % ms)


def fresh_session():
    """The page with the session presets, its clock stopped at 0 for step_to."""
    with open(SESSION_PRESETS, "rb") as presets:
        open_page("#config=" + base64url(presets.read()))
    if element("real-time").is_selected():
        element("real-time").click()
    element("restart").click()
    wait_for(lambda: page_clock() == 0, "a fresh session")


def play_on_page(script, times):
    """What the page shows at each of `times`, playing `script` with its controls."""
    fresh_session()
    views = {}
    pending = sorted(times)
    at = 0
    buttons = {"switch capture": "act-capture", "switch record": "act-record",
               "double": "act-double", "disconnect": "act-disconnect"}

    def look_until(until):
        while pending and pending[0] <= until:
            step_to(pending[0])
            views[pending.pop(0)] = page_view()
        step_to(until)

    for line in script.strip().split("\n"):
        if line.startswith("wait "):
            at += int(line.split()[1])
            look_until(at)
        else:
            element(buttons[line]).click()
            # The script's next line comes after the double switch is over.
            if line == "double":
                at += DOUBLE_GAP_MS
                look_until(at)
    look_until(max(times))
    return views


class ScriptedSessions(unittest.TestCase):
    def compare(self, script, times):
        native = native_session(script)
        page = play_on_page(script, times)
        for at in times:
            with self.subTest(ms=at):
                native_leds, native_messages = native_view(native, at)
                page_leds, page_messages = page[at]
                self.assertEqual(page_leds, native_leds)
                self.assertEqual(page_messages, native_messages)
        # The session did something worth comparing.
        self.assertTrue(any(state == "lit" for state in page[times[-1]][0].values()))

    def test_mode_switches_and_double_switches(self):
        self.compare(DEMO_SCRIPT, DEMO_TIMES)

    def test_a_client_disconnect_and_the_new_session_after_it(self):
        self.compare(DISCONNECT_SCRIPT, DISCONNECT_TIMES)

    def test_a_key_switches_the_camera_as_its_button_does(self):
        fresh_session()
        step_to(200)
        body = browser.find_element(By.TAG_NAME, "body")
        body.send_keys("r")
        step_to(800)
        log = element("log").text
        self.assertIn("Switching record to: video", log)
        sent = [item.text for item in browser.find_elements(By.CSS_SELECTOR, "#messages li")]
        # In the firmware's own text, as the page's camera writes what it sends.
        self.assertIn('send { "msg_id": 7, "type": "switch_to_rec_mode" }',
                      [re.sub(r"^T\+\d+ ", "", s) for s in sent])

    def test_single_key_shortcuts_can_be_switched_off(self):
        fresh_session()
        element("shortcuts").click()
        step_to(200)
        browser.find_element(By.TAG_NAME, "body").send_keys("r")
        step_to(800)
        self.assertNotIn("switch_to_rec_mode", element("messages").text)
        self.assertIn("capture", element("camera-status").text)
        # The choice stays for the next visit, and is put back for the tests after.
        open_page()
        self.assertFalse(element("shortcuts").is_selected())
        element("shortcuts").click()

    def test_another_client_taking_the_session_leaves_the_program_without_one(self):
        fresh_session()
        step_to(500)
        element("act-other").click()
        self.assertEqual(element("act-other").get_attribute("aria-pressed"), "true")
        step_to(6500)
        log = element("log").text
        self.assertIn("CLIENT DISCONNECTED", log)
        # The program asked again and was refused: one grant, at the start.
        self.assertEqual(log.count(" GOT A TOKEN!!! "), 1)
        self.assertEqual(log.count("TOKEN RESPONSE"), 2)
        # Refused once more, the program waits twice as long before it asks again.
        self.assertIn("Next token request in 10 s: the camera refused a session", log)
        element("act-other").click()
        step_to(12000)
        self.assertEqual(element("log").text.count(" GOT A TOKEN!!! "), 1)
        step_to(17000)
        self.assertEqual(element("log").text.count(" GOT A TOKEN!!! "), 2)


class Links(unittest.TestCase):
    CASES = [
        ("plain", b'{ "record": { "modes": [] } }\n'),
        ("byte-order mark, non-ASCII, CRLF",
         "\ufeff{\r\n  // caf\u00e9 \u65e5\u672c \U0001f4f7\r\n  \"capture\": { \"modes\": [ "
         "{ \"name\": \"\u00e9t\u00e9\" } ] }\r\n}\r\n".encode("utf-8")),
        ("bytes that are not UTF-8", b'{ "capture": { "modes": [ { "name": "\xff\xfe" } ] } }'),
        ("empty", b""),
    ]

    def test_a_link_opens_its_file_and_the_page_link_carries_the_bytes(self):
        folder = tempfile.mkdtemp(prefix="studio-links-")
        for what, data in self.CASES:
            for form, fragment in (("long form", "#config=" + base64url(data)),
                                   ("older short form", short_link(data)),
                                   ("checked form", checked_link(data))):
                with self.subTest(case=what, form=form):
                    open_page(fragment)
                    link = share_line()
                    # The page's name and the fragment: no folder of the sharer's.
                    self.assertTrue(link.startswith(os.path.basename(PAGE) + "#f="), link)
                    self.assertEqual(linked_file(link), data)
                    self.assertNotIn("=", link.split("#f=", 1)[1])
                    with open(os.path.join(folder, "tovrin.json"), "wb") as out:
                        out.write(data)
                    findings, _ = checker_output(folder, "tovrin.json")
                    self.assertEqual(page_findings(), findings)
                    # The page's own link opens the same file again.
                    open_page("#" + link.split("#", 1)[1])
                    self.assertEqual(share_line(), link)

    def test_an_edit_changes_the_link_and_keeps_the_line_ends(self):
        data = b'{\r\n  "record": { "modes": [] }\r\n}\r\n'
        open_page("#config=" + base64url(data))
        before = checks_drawn()
        editor = editor_input()
        editor.send_keys("\ue010")  # End of the text
        editor.send_keys("// \u00e9\n")
        wait_for(lambda: checks_drawn() > before, "the findings after the edit")
        expected = data + "// \u00e9\r\n".encode("utf-8")
        wait_for(lambda: linked_file(share_line()) == expected, "the link of the edited file")
        # The address follows the edit, so a reload brings it back.
        self.assertEqual(linked_file(browser.current_url), expected)


def write_file(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb" if isinstance(data, bytes) else "w") as out:
        out.write(data)
    return path


def editor_text():
    return browser.execute_script("return codeEditor.text()")


def editor_input():
    """Where the editor takes keys."""
    return browser.find_element(By.CSS_SELECTOR, "#editor .cm-content")


def set_editor(text):
    """Puts `text` in the editor as typing would, and waits for its findings."""
    before = checks_drawn()
    # A click first, as a person's edit has one: the browser asks before
    # leaving only a page that had one.
    editor_input().click()
    browser.execute_script(
        "const view = codeEditor.view;"
        "view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: arguments[0] } });",
        text)
    wait_for(lambda: checks_drawn() > before, "the findings after the edit")


def counter(name):
    return int(browser.execute_script("return document.body.dataset[arguments[0]] || '0'", name))


def leaving_asks():
    """Whether leaving the page now would ask first."""
    return browser.execute_script(
        "const e = new Event('beforeunload', {cancelable: true});"
        "window.dispatchEvent(e); return e.defaultPrevented;")


class DamagedLinks(unittest.TestCase):
    GOOD = b'{ "record": { "modes": [] } }\n'
    CASES = [
        ("a bracket a chat program added", short_link(GOOD) + ")", "')' at character"),
        ("an escaped space in the long form",
         "#config=" + base64url(GOOD)[:8] + "%20" + base64url(GOOD)[8:], "'%'"),
        ("the packed file cut short", short_link(GOOD)[:14], "does not unpack"),
        ("a last character alone", "#config=AAAAA", "cut short"),
        ("damaged camera settings", short_link(GOOD) + "&camera=" + base64url(b"xx") + ".",
         "camera settings is damaged"),
        # The middle of the packed bytes: the checksum no longer matches.
        ("one character changed", checked_link(GOOD)[:12] + (
            "B" if checked_link(GOOD)[12] == "A" else "A") + checked_link(GOOD)[13:],
         "fails its checksum"),
        ("a part no link has", checked_link(GOOD) + "&cmaera=" + base64url(b"x"),
         "a part no link of this page has"),
        ("two files", checked_link(GOOD) + "&" + short_link(GOOD)[1:], "more than one file"),
    ]

    def test_a_damaged_link_says_what_is_wrong_and_loads_nothing(self):
        for what, fragment, says in self.CASES:
            with self.subTest(case=what):
                open_page(fragment)
                problem = element("link-problem")
                self.assertTrue(problem.is_displayed())
                self.assertIn(says, problem.text)
                self.assertIn("Nothing was loaded", problem.text)
                # Not the sample, and no "No findings." for a file never read.
                self.assertEqual(editor_text(), "")
                self.assertEqual(page_findings(), [])
                self.assertEqual(element("findings-summary").text, "")
                self.assertEqual(counter("starts"), 0)

    def read_fragments(self, fragments):
        """What the page's link reader makes of each fragment: the file's size,
        or its problem."""
        return browser.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "(async () => { const out = [];"
            " for (const f of arguments[0]) { const r = await readFragment(f);"
            "  out.push(r === null ? null : r.problem || r.file.length); }"
            " return out; })().then(done, (e) => done(String(e)));", fragments)

    def test_a_link_changed_at_any_one_character_is_refused(self):
        open_page()
        fragment = share_line().split("#", 1)[1]
        alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
        changed = []
        for at, was in enumerate(fragment):
            where = alphabet.find(was)
            # The next letter, and one that turns over the letter's top bit.
            for now in ({"A", "="} - {was} if where < 0 else
                        {alphabet[(where + 1) % 64], alphabet[(where + 32) % 64]}):
                changed.append(fragment[:at] + now + fragment[at + 1:])
        results = self.read_fragments([fragment] + changed)
        with open(SAMPLE, "rb") as sample:
            self.assertEqual(results[0], len(sample.read()))
        # A problem, or no link at all (a "=" changed): never a file.
        loaded = [(changed[i], size) for i, size in enumerate(results[1:])
                  if isinstance(size, int)]
        self.assertEqual(loaded, [])

    def test_a_link_that_unpacks_past_4_mib_is_refused_and_the_editor_keeps_its_text(self):
        limit = 4 * 1024 * 1024
        rows = [("at the limit", limit, limit), ("a byte past it", limit + 1, None)]
        for form, link in (("checked", checked_link), ("older", short_link)):
            sizes = self.read_fragments([link(b"x" * size)[1:] for _, size, _ in rows])
            for (what, _, loads), size in zip(rows, sizes):
                with self.subTest(form=form, case=what):
                    if loads:
                        self.assertEqual(size, loads)
                    else:
                        self.assertIn("unpacks to more than 4 MiB", size)
        # Some 700 KB of link that would unpack to 512 MiB: it stops at once.
        open_page()
        sample = editor_text()
        bomb = checked_link(b" " * (512 << 20))
        browser.execute_script("document.getElementById('paste-link').value = arguments[0]", bomb)
        started = time.monotonic()
        element("open-link").click()
        wait_for(lambda: element("link-problem").is_displayed(), "the problem")
        self.assertLess(time.monotonic() - started, 5)
        self.assertIn("more than 4 MiB, more than the program loads", element("link-problem").text)
        self.assertEqual(editor_text(), sample)

    def test_a_pasted_link_or_bare_fragment_opens_its_file(self):
        data = '{ "capture": { "modes": [ { "name": "pasted \u00e9" } ] } }\n'
        short = short_link(data.encode("utf-8"))
        rows = [
            ("a whole link from another folder",
             "file:///C:/Users/someone/Downloads/tovrin-studio.html" + short),
            ("the page's name and the fragment", "tovrin-studio.html" + short),
            ("a bare fragment", short[1:]),
            ("the long form", "#config=" + base64url(data.encode("utf-8"))),
        ]
        for what, pasted in rows:
            with self.subTest(case=what):
                open_page()
                element("paste-link").send_keys(pasted)
                element("open-link").click()
                wait_for(lambda: editor_text() == data, "the pasted link's file")
                self.assertFalse(element("link-problem").is_displayed())
        with self.subTest(case="text that is no link"):
            open_page()
            sample = editor_text()
            element("paste-link").send_keys("see the preset I posted yesterday")
            element("open-link").click()
            wait_for(lambda: element("link-problem").is_displayed(), "the problem")
            self.assertIn("holds no file", element("link-problem").text)
            self.assertEqual(editor_text(), sample)


def kept_drafts():
    """The drafts in this browser: {key: file}."""
    stored = browser.execute_script(
        "const out = {}; for (let i = 0; i < localStorage.length; ++i) {"
        " const k = localStorage.key(i); if (k.startsWith('tovrin-studio-draft'))"
        " out[k] = JSON.parse(localStorage.getItem(k)); } return out;")
    return {key: from_base64url(draft["file"]) for key, draft in stored.items()}


def draft_key(data):
    return wait_for(lambda: next((key for key, file in kept_drafts().items() if file == data),
                                 None), "the draft of the edit")


def offered(key):
    """The offer of the draft `key` on the page, or None."""
    items = browser.find_elements(By.CSS_SELECTOR, "#drafts li[data-key='%s']" % key)
    if items and not browser.execute_script("return document.getElementById('draft-offer').open"):
        browser.find_element(By.ID, "draft-summary").click()
    return items[0] if items else None


def replace_question_open():
    return browser.execute_script("return document.getElementById('replace-question').open")


class NothingLost(unittest.TestCase):
    DATA = b'{\n  "record": { "modes": [] }\n}\n'

    def edited_page(self, text="kept"):
        open_page(short_link(self.DATA))
        # Each its own, as drafts from the tests before stay in the browser.
        expected = self.DATA + ("// %s %d\n" % (text, time.time_ns())).encode()
        set_editor(expected.decode())
        wait_for(lambda: linked_file(browser.current_url) == expected, "the address")
        return expected

    def test_a_reload_brings_the_edits_back(self):
        expected = self.edited_page()
        self.assertTrue(leaving_asks())
        browser.refresh()
        wait_for(lambda: browser.execute_script("return document.body.dataset.ready"), "the page")
        self.assertEqual(editor_text().encode(), expected)

    def test_a_draft_is_offered_back_on_the_next_visit(self):
        expected = self.edited_page()
        key = draft_key(expected)
        open_page()
        self.assertNotEqual(editor_text().encode(), expected)
        self.assertTrue(element("draft-offer").is_displayed())
        item = offered(key)
        # With the time it was kept, as this browser writes times.
        at = browser.execute_script(
            "return new Date(JSON.parse(localStorage.getItem(arguments[0])).at).toLocaleString()",
            key)
        self.assertIn("from " + at, item.text)
        item.find_element(By.CSS_SELECTOR, ".draft-open").click()
        self.assertEqual(editor_text().encode(), expected)
        self.assertIsNone(offered(key))
        # Forgotten, it is not offered again.
        open_page()
        offered(key).find_element(By.CSS_SELECTOR, ".draft-forget").click()
        self.assertNotIn(key, kept_drafts())
        open_page()
        self.assertIsNone(offered(key))

    def test_an_opened_draft_undoes_the_edits_it_kept(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        mine = self.edited_page("undo")
        editor_input().send_keys(Keys.END + "// typed")
        typed = mine + b"// typed"
        key = draft_key(typed)
        open_page()
        offered(key).find_element(By.CSS_SELECTOR, ".draft-open").click()
        self.assertEqual(editor_text().encode(), typed)
        editor_input().click()
        ActionChains(browser).key_down(Keys.CONTROL).send_keys("z").key_up(Keys.CONTROL).perform()
        wait_for(lambda: editor_text().encode() == mine, "the typing undone")

    def test_two_tabs_keep_two_drafts(self):
        first = self.edited_page("tab A")
        first_tab = browser.current_window_handle
        browser.switch_to.new_window("tab")
        try:
            second = self.edited_page("tab B")
            keys = {draft_key(first), draft_key(second)}
            self.assertEqual(len(keys), 2)
            # The next visit offers both.
            open_page()
            for key in keys:
                self.assertIsNotNone(offered(key))
        finally:
            browser.close()
            browser.switch_to.window(first_tab)

    def test_loading_over_edits_asks_first(self):
        other = b'{ "capture": { "modes": [ { "name": "other" } ] } }\n'
        folder = tempfile.mkdtemp(prefix="studio-over-")
        path = write_file(folder, "other.json", other)

        def paste():
            element("paste-link").clear()
            element("paste-link").send_keys(checked_link(other))
            element("open-link").click()

        ways = [
            ("a pasted link", paste),
            ("a file", lambda: element("file-input").send_keys(path)),
            ("another address", lambda: browser.execute_script(
                "location.hash = arguments[0]", checked_link(other))),
        ]
        for what, load in ways:
            with self.subTest(way=what):
                mine = self.edited_page()
                load()
                wait_for(replace_question_open, "the question")
                element("replace-no").click()
                self.assertFalse(replace_question_open())
                self.assertEqual(editor_text().encode(), mine)
                wait_for(lambda: linked_file(browser.current_url) == mine, "the address back")
                self.assertTrue(leaving_asks())
                load()
                wait_for(replace_question_open, "the question again")
                element("replace-yes").click()
                wait_for(lambda: editor_text().encode() == other, "the other file")
                # The edits it replaced are still a draft, to their last key.
                self.assertIn(mine, kept_drafts().values())

    def test_leaving_asks_first_only_with_edits_not_saved(self):
        open_page(short_link(self.DATA))
        self.assertFalse(leaving_asks())
        set_editor(self.DATA.decode() + "// more\n")
        self.assertTrue(leaving_asks())
        browser.execute_cdp_cmd("Browser.setDownloadBehavior",
                                {"behavior": "allow", "downloadPath": tempfile.mkdtemp()})
        element("save-button").click()
        self.assertFalse(leaving_asks())


class SharedLinks(unittest.TestCase):
    def test_the_sample_link_is_short_and_carries_no_folder(self):
        open_page()
        line = wait_for(share_line, "the share line")
        self.assertEqual(line.split("#")[0], os.path.basename(PAGE))
        with open(SAMPLE, "rb") as sample:
            data = sample.read()
        self.assertEqual(linked_file(line), data)
        # The long form of the same file, for comparison.
        self.assertLess(len(line), len(base64url(data)) // 2)

    def test_copy_says_it_copied(self):
        open_page()
        element("copy-link").click()
        status = wait_for(lambda: element("copy-status").text, "the copy's answer")
        self.assertIn(status, ("Copied", "Selected: press Ctrl+C (or \u2318C) to copy"))
        selected = browser.execute_script(
            "const e = document.getElementById('share-link');"
            "return e.value.slice(e.selectionStart, e.selectionEnd);")
        self.assertEqual(selected, share_line())

    def test_a_file_too_large_for_a_link_gets_none_and_says_how_to_share_it(self):
        folder = tempfile.mkdtemp(prefix="studio-large-")
        # Bytes that do not pack: their link would pass the address limit.
        path = write_file(folder, "large.json", os.urandom(1700000))
        open_page()
        before = counter("links")
        open_with_picker(path)
        wait_for(lambda: counter("links") > before, "the link for the large file")
        self.assertEqual(share_line(), "")
        self.assertFalse(element("copy-link").is_enabled())
        self.assertIn("too large for a link", element("link-note").text)
        self.assertIn("Save it and send the file itself", element("link-note").text)
        self.assertNotIn("#", browser.current_url)


def open_camera_settings(path):
    before = checks_drawn()
    element("camera-input").send_keys(path)
    wait_for(lambda: checks_drawn() > before, "the findings against " + path)


# A preset that asks for a resolution written without its aspect, which the
# default camera refuses, and a setting the probe listed with no values.
REFUSED_VALUE = """{
  "capture": { "modes": [ { "name": "photo", "messages": [
    { "msg_id": 2, "type": "video_resolution", "param": "1920x1080 30P" },
    { "msg_id": 2, "type": "camera_clock", "param": "13:00" }
  ] } ] }
}
"""
# What tovrin-probe writes for a camera that offers that resolution and does not
# list the clock's values; a member this version does not know is left alone.
PROBE_DOCUMENT = """{
  "format": "tovrin-camera-settings", "version": 1, "probed": "by hand",
  "settings": [
    { "name": "system_mode", "value": "capture", "permission": "settable",
      "options": ["capture", "record"] },
    { "name": "video_resolution", "value": "1920x1080 30P", "permission": "settable",
      "options": ["1920x1080 30P", "1280x720 60P"] },
    { "name": "camera_clock", "value": "12:00", "permission": "settable", "options": [] }
  ]
}
"""


def settings_of(document):
    return {s["name"]: s for s in json.loads(document)["settings"]}


def offered_at(text, mark="|"):
    """The values the editor offers, asked for (Ctrl+Space) where `mark` stands in `text`."""
    at = text.index(mark)
    text = text.replace(mark, "", 1)
    editor_input().click()
    browser.execute_script(
        "const view = codeEditor.view; view.dispatch({ changes: { from: 0, to:"
        " view.state.doc.length, insert: arguments[0] }, selection: { anchor: arguments[1] } });",
        text, len(text[:at].encode("utf-16-le")) // 2)
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    ActionChains(browser).key_down(Keys.CONTROL).send_keys(" ").key_up(Keys.CONTROL).perform()
    labels = wait_for(lambda: [e.get_attribute("textContent") for e in browser.find_elements(
        By.CSS_SELECTOR, ".cm-tooltip-autocomplete .cm-completionLabel")], "the offered values")
    ActionChains(browser).send_keys(Keys.ESCAPE).perform()
    return labels


def a_setting_message(before_it, param="|"):
    return ('{ "capture": { "modes": [ { "name": "m", "messages": [ %s'
            '{ "msg_id": 2, "type": "video_resolution", "param": "%s" } ] } ] } }\n'
            % (before_it, param))


class Completion(unittest.TestCase):
    def test_a_param_offers_the_values_in_force_on_the_camera_played(self):
        with open(CAMERA) as own:
            own_document = own.read()
        pal_document = own_document.replace(
            '{"name": "video_standard", "value": "NTSC"', '{"name": "video_standard", "value": "PAL"')
        self.assertNotEqual(pal_document, own_document)
        by_standard = {when["value"]: when["options"] for when in
                       settings_of(own_document)["video_resolution"]["options_when"]}
        folder = tempfile.mkdtemp(prefix="studio-offer-")
        pal_path = write_file(folder, "pal-camera.json", pal_document)
        switch_to_pal = '{ "msg_id": 2, "type": "video_standard", "param": "PAL" }, '
        rows = [
            ("the page's own camera", None, "", "NTSC"),
            ("a PAL document", pal_path, "", "PAL"),
            ("after a message that sets PAL", None, switch_to_pal, "PAL"),
        ]
        for what, camera, before_it, standard in rows:
            with self.subTest(case=what):
                open_page()
                if camera:
                    open_camera_settings(camera)
                # In the editor's order, which is by name.
                self.assertEqual(sorted(offered_at(a_setting_message(before_it))),
                                 sorted(by_standard[standard]))
        # The second family names its settings with spaces.
        second_family = os.path.join(os.path.dirname(CAMERA), "second-family-camera.json")
        with open(second_family) as document:
            gyro = settings_of(document.read())["Gyro Stabilizer"]
        open_page()
        open_camera_settings(second_family)
        self.assertEqual(sorted(offered_at(
            '{ "capture": { "modes": [ { "name": "m", "messages": [ '
            '{ "msg_id": 2, "type": "Gyro Stabilizer", "param": "|" } ] } ] } }\n')),
            sorted(gyro["options"]))

    def test_type_and_id_offer_the_cameras_names_and_hover_tells_a_setting(self):
        with open(CAMERA) as own:
            settings = settings_of(own.read())
        open_page()
        names = offered_at('{ "capture": { "modes": [ { "name": "m", "messages": [ '
                           '{ "msg_id": 2, "type": "|" } ] } ] } }')
        self.assertEqual(set(names), {name for name, s in settings.items()
                                      if s["permission"] != "readonly"})
        leds = offered_at('{ "capture": { "modes": [ { "name": "m", "leds": [ { "id": "|" } ] } ] } }')
        self.assertEqual(sorted(leds), LED_NAMES)
        # The pointer over a setting's name in the editor.
        from selenium.webdriver.common.action_chains import ActionChains
        set_editor('{ "capture": { "modes": [ { "name": "m", "messages": [\n'
                   '  { "msg_id": 2, "type": "video_standard", "param": "PAL" } ] } ] } }\n')
        name = next(span for span in browser.find_elements(By.CSS_SELECTOR, "#editor .cm-line span")
                    if span.text == '"video_standard"')
        ActionChains(browser).move_to_element(name).perform()
        # Its text once shown: before that the tooltip is there and reads empty.
        told = wait_for(lambda: [e.text for e in browser.find_elements(
            By.CSS_SELECTOR, "#editor .studio-hover") if e.text], "the hover text")[0]
        self.assertIn('now "%s"' % settings["video_standard"]["value"], told)
        self.assertIn(", ".join(settings["video_standard"]["options"]), told)


    def test_a_section_offers_the_mode_names_and_a_pattern_the_usual_ones(self):
        folder = tempfile.mkdtemp(prefix="studio-offer-")
        # A camera that reports a third mode.
        playback = write_file(folder, "camera-settings.json", PROBE_DOCUMENT.replace(
            '"options": ["capture", "record"]', '"options": ["capture", "record", "playback"]'))
        second_family = os.path.join(os.path.dirname(CAMERA), "second-family-camera.json")
        with open(second_family) as document:
            its_modes = settings_of(document.read())["camera_mode"]["options"]
        rows = [
            ("the page's own camera", None, ["capture", "record"]),
            ("a camera with a third mode", playback, ["capture", "playback", "record"]),
            ("the second family, its modes in camera_mode", second_family,
             sorted(set(["capture", "record"] + its_modes))),
        ]
        for what, camera, modes in rows:
            with self.subTest(case=what):
                open_page()
                if camera:
                    open_camera_settings(camera)
                self.assertEqual(sorted(offered_at('{ "capture": { "modes": [] },\n  "|" }')), modes)
        patterns = offered_at('{ "capture": { "modes": [ { "leds": [ { "id": "wifi", "pattern": "|" },'
                              ' { "id": "shutter", "pattern": "1110" } ] } ] } }')
        self.assertTrue({"0", "1", "10", "1110"} <= set(patterns), patterns)
        # A member's name anywhere but the outer object is no mode, nor is a
        # quote in a comment or a value.
        for before in ['{ "capture": { "', '{ "capture": { "modes": [ { "leds": [ { "',
                       '{ // a, "', '{ "a": "{, "']:
            with self.subTest(place=before):
                self.assertIsNone(browser.execute_script(
                    "return completeAt(arguments[0], '\"');", before))


class TheirCamera(unittest.TestCase):
    def test_the_findings_are_the_checkers_against_the_camera(self):
        folder = tempfile.mkdtemp(prefix="studio-camera-")
        refused = write_file(folder, "refused.json", REFUSED_VALUE)
        probe = write_file(folder, "camera-settings.json", PROBE_DOCUMENT)
        shutil.copy(SAMPLE, os.path.join(folder, "tovrin.json"))
        rows = [
            ("the sample on the page's camera", "tovrin.json", None),
            ("a refused value on the page's camera", "refused.json", None),
            ("the sample on a probed camera", "tovrin.json", probe),
            ("a refused value on a probed camera", "refused.json", probe),
        ]
        seen = {}
        for what, name, camera in rows:
            with self.subTest(case=what):
                open_page()
                if camera:
                    open_camera_settings(camera)
                open_with_picker(os.path.join(folder, name))
                findings, _ = checker_output(folder, name, camera)
                self.assertEqual(page_findings(), findings)
                seen[what] = findings
        # The page's camera refuses the value; the probed one takes it and
        # lists nothing for the clock.
        self.assertTrue(any("\"1920x1080 30P\" is not among the camera's values" in line
                            for line in seen["a refused value on the page's camera"]))
        self.assertFalse(any("1920x1080 30P" in line
                             for line in seen["a refused value on a probed camera"]))
        self.assertTrue(any("it lists none" in line
                            for line in seen["a refused value on a probed camera"]))

    NOT_SETTINGS = [
        # What a probe that failed leaves behind.
        ("an empty file", b"", "the file is empty"),
        ("another document", b'{"format": "something else"}', "cannot use these camera settings"),
        ("not JSON", b'{ "format": ', "cannot use these camera settings"),
    ]

    def test_a_document_that_is_not_one_is_refused_and_the_camera_kept(self):
        folder = tempfile.mkdtemp(prefix="studio-camera-")
        probe = write_file(folder, "camera-settings.json", PROBE_DOCUMENT)
        refused = write_file(folder, "refused.json", REFUSED_VALUE)
        for camera, camera_name in ((None, "the page's own camera"), (probe, "camera-settings.json")):
            for what, data, says in self.NOT_SETTINGS:
                with self.subTest(camera=camera_name, case=what):
                    open_page()
                    if camera:
                        open_camera_settings(camera)
                    open_with_picker(refused)
                    findings = page_findings()
                    self.assertTrue(findings)
                    before = counter("cameraProblems")
                    element("camera-input").send_keys(write_file(folder, "bad.json", data))
                    wait_for(lambda: counter("cameraProblems") > before, "the refusal")
                    problem = element("camera-problem")
                    self.assertTrue(problem.is_displayed())
                    self.assertIn("bad.json: " + "cannot use these camera settings", problem.text)
                    self.assertIn(says, problem.text)
                    self.assertIn("still plays", problem.text)
                    # The findings and the camera are those of before.
                    self.assertEqual(page_findings(), findings)
                    self.assertEqual(element("camera-name").text, camera_name)

    def camera_answers(self, camera):
        """The refusals the camera sends in the first seconds of REFUSED_VALUE."""
        folder = tempfile.mkdtemp(prefix="studio-camera-")
        open_page(short_link(REFUSED_VALUE.encode()))
        if element("real-time").is_selected():
            element("real-time").click()
        # Either starts the program afresh, on the clock as it is stopped.
        if camera:
            open_camera_settings(write_file(folder, "camera-settings.json", camera))
        else:
            element("restart").click()
        wait_for(lambda: page_clock() == 0, "a fresh session")
        step_to(3000)
        return [item.text for item in browser.find_elements(By.CSS_SELECTOR, "#messages li.refused")]

    def test_the_camera_plays_the_document(self):
        refused = self.camera_answers(None)
        self.assertTrue(any("1920x1080 30P" in line for line in refused), refused)
        # The page's own camera takes the clock as free text, as real ones do.
        self.assertFalse(any("camera_clock" in line for line in refused), refused)
        taken = self.camera_answers(PROBE_DOCUMENT)
        self.assertFalse(any("1920x1080 30P" in line for line in taken), taken)
        # It does list the clock, if with no values: it refuses the change.
        self.assertTrue(any("camera_clock" in line for line in taken), taken)

    def test_a_link_carries_the_camera_too(self):
        folder = tempfile.mkdtemp(prefix="studio-camera-")
        open_page(short_link(REFUSED_VALUE.encode()))
        before = counter("links")
        open_camera_settings(write_file(folder, "camera-settings.json", PROBE_DOCUMENT))
        wait_for(lambda: counter("links") > before, "the link with the camera")
        line = share_line()
        self.assertIn("&c=", line)
        camera = unpacked(line.split("&c=", 1)[1])
        self.assertEqual(camera.decode(), PROBE_DOCUMENT)
        findings = page_findings()
        open_page("#" + line.split("#", 1)[1])
        self.assertEqual(page_findings(), findings)
        self.assertFalse(any("1920x1080 30P" in line for line in findings))


def large_file():
    """Twelve thousand presets: a little over a megabyte."""
    presets = ",\n".join(
        '  { "name": "preset %d", "leds": [ { "id": "wifi", "pattern": "10",'
        ' "interval": 500 } ] }' % i for i in range(12000))
    return '{ "capture": { "modes": [\n' + presets + '\n] } }\n'


def watch_long_tasks():
    """From now on, window.longestTask is the longest task the page ran, in ms."""
    browser.execute_script(
        "window.longestTask = 0; new PerformanceObserver((list) => { for (const e of"
        " list.getEntries()) longestTask = Math.max(longestTask, e.duration); })"
        ".observe({type: 'longtask'});")


def start_step(ms):
    browser.execute_script("document.getElementById('step-ms').value = arguments[0]", str(ms))
    element("step").click()


def busy_share(seconds):
    """The page's main thread's busy time per wall second, over `seconds`."""
    def metrics():
        values = browser.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return {m["name"]: m["value"] for m in values}
    browser.execute_cdp_cmd("Performance.enable", {})
    before = metrics()
    time.sleep(seconds)
    after = metrics()
    return (after["TaskDuration"] - before["TaskDuration"]) / (after["Timestamp"] - before["Timestamp"])


def scale_marks():
    return [float(text.get_attribute("textContent").split(" ")[0]) for text in
            browser.find_elements(By.CSS_SELECTOR, "#timeline text.scale")]


# A preset whose messages are long: every switch sends each of them, and the
# camera refuses each (no such setting), so the panes fill quickly.
def long_messages_presets(count, size):
    message = '{ "msg_id": 2, "type": "long_one", "param": "%s" }' % ("x" * size)
    preset = '{ "name": "long", "messages": [ %s ] }' % ", ".join([message] * count)
    return ('{ "capture": { "modes": [ %s ] }, "record": { "modes": [ %s ] } }\n'
            % (preset, preset)).encode()


class BoundedWork(unittest.TestCase):
    def test_the_timeline_shows_the_last_30_s_or_all_of_a_short_session(self):
        fresh_session()
        step_to(65000)
        window = scale_marks()
        self.assertGreaterEqual(min(window), 35)
        self.assertEqual(max(window), 65)
        select = element("timeline-window")
        select.find_element(By.CSS_SELECTOR, "option[value='0']").click()
        whole = scale_marks()
        self.assertEqual(min(whole), 0)
        self.assertEqual(max(whole), 60)

    def test_a_long_step_runs_in_slices_that_keep_the_page_answering(self):
        open_page()
        element("real-time").click()
        watch_long_tasks()
        end = page_clock() + 3600000
        start_step(3600000)
        self.assertTrue(element("step-progress-row").is_displayed())
        wait_for(lambda: page_clock() == end, "an hour's step", 120)
        self.assertFalse(element("step-progress-row").is_displayed())
        longest = browser.execute_script("return longestTask")
        self.assertLess(longest, 100)

    def test_stop_ends_a_step_where_it_stands(self):
        open_page()
        element("real-time").click()
        start_step(86400000)
        wait_for(lambda: page_clock() > 60000, "the step under way")
        element("step-stop").click()
        stopped = page_clock()
        self.assertLess(stopped, 86400000)
        time.sleep(0.5)
        self.assertEqual(page_clock(), stopped)
        self.assertFalse(element("step-progress-row").is_displayed())

    def test_enter_in_the_step_field_steps(self):
        open_page()
        element("real-time").click()
        before = page_clock()
        field = element("step-ms")
        field.clear()
        field.send_keys("2500\n")
        wait_for(lambda: page_clock() == before + 2500, "the step")

    def test_idle_work_stays_as_it_was_after_ten_seconds_a_minute_and_an_hour(self):
        # The page's idle work, running in real time, after 10 s, then after a
        # minute, ten minutes and an hour of the session's time: the stored events
        # and the timeline's window are bounded, so it must not grow.
        open_page()
        time.sleep(10)
        shares = {"10 s": busy_share(4)}
        for name, ms in (("a minute", 60000), ("ten minutes", 600000), ("an hour", 3600000)):
            element("real-time").click()
            start_step(ms - page_clock())
            wait_for(lambda: page_clock() >= ms, name, 120)
            element("real-time").click()
            shares[name] = busy_share(4)
        # Two hundredths of a core besides, for a machine that is busy elsewhere.
        for name in ("ten minutes", "an hour"):
            self.assertLess(shares[name], shares["10 s"] * 1.5 + 0.02, shares)
        self.assertLess(shares["an hour"], shares["a minute"] * 1.5 + 0.02, shares)

    def test_a_large_file_paints_at_once_and_typing_in_it_stays_quick(self):
        large = large_file()
        self.assertGreater(len(large), 1000000)
        for what, fragment in (("the sample", ""), ("a 1 MB file", short_link(large.encode()))):
            with self.subTest(case=what):
                open_page(fragment)
                # The browser records a paint some time after it happens, later
                # still on a loaded machine: wait for the record, then read when
                # the paint was.
                painted = wait_for(lambda: browser.execute_script(
                    "return performance.getEntriesByType('paint').map(e => e.startTime)"),
                    "the first paint's record")
                self.assertLess(min(painted), 1000)
        # Keys typed at the end of the megabyte: the work each key's events
        # take in the page (the editor's and the page's own); the check waits
        # for a pause in typing.
        editor_input().click()
        browser.execute_script(
            "codeEditor.view.dispatch({ selection: { anchor: codeEditor.view.state.doc.length } });"
            "window.keyWork = []; new PerformanceObserver((list) => { for (const e of"
            " list.getEntries()) keyWork.push([e.name, e.processingEnd - e.processingStart,"
            " e.duration]); }).observe({ type: 'event', durationThreshold: 16 });")
        before = checks_drawn()
        editor_input().send_keys("// typed")
        self.assertEqual(checks_drawn(), before)
        time.sleep(0.2)
        slow = browser.execute_script("return keyWork")
        print("key events of 16 ms or more, [event, work, to the next paint]:", slow,
              file=sys.stderr)
        # The click that put the caret there is no key.
        keys = [entry for entry in slow if entry[0] in ("keydown", "keypress", "keyup",
                                                         "beforeinput", "input")]
        self.assertTrue(keys, slow)
        self.assertEqual([entry for entry in keys if entry[1] >= 16], [])
        # Then the check, the link, the draft and the program's restart on the
        # edit, each its own short task.
        watch_long_tasks()
        wait_for(lambda: checks_drawn() > before, "the findings after typing")
        time.sleep(1.5)
        self.assertLess(browser.execute_script("return longestTask"), 100)
        self.assertTrue(editor_text().endswith("// typed"))

    def test_a_key_typed_while_a_megabyte_is_checked_waits_under_16_ms(self):
        open_page(short_link(large_file().encode()))
        wait_for(lambda: checks_drawn() > 0, "the first findings")
        editor_input().click()
        # The main thread's tasks, as the gaps between the turns of a message
        # loop, and when each check was asked and drawn: a key that arrives
        # while a check runs waits for the task the page is in.
        browser.execute_script("""
            codeEditor.view.dispatch({ selection: { anchor: codeEditor.view.state.doc.length } });
            window.gaps = []; window.checkWindows = []; window.beating = true;
            let last = performance.now();
            const loop = new MessageChannel();
            loop.port1.onmessage = () => {
              const now = performance.now();
              gaps.push([last, now]);
              last = now;
              if (beating) loop.port2.postMessage(0);
            };
            loop.port2.postMessage(0);
            new MutationObserver((changes) => {
              for (const change of changes) {
                if (change.attributeName === "data-checks-asked") checkWindows.push([performance.now()]);
                if (change.attributeName === "data-checks" && checkWindows.length) {
                  checkWindows[checkWindows.length - 1][1] = performance.now();
                }
              }
            }).observe(document.body, { attributes: true });""")
        for key in "abc":
            before = checks_drawn()
            editor_input().send_keys(key)
            wait_for(lambda: checks_drawn() > before, "the findings after typing")
        browser.execute_script("beating = false")
        gaps = browser.execute_script("return gaps")
        windows = browser.execute_script("return checkWindows")
        self.assertEqual(len(windows), 3, windows)
        during = [end - start for start, end in gaps
                  if any(start <= drawn and end >= asked for asked, drawn in windows)]
        print("longest task while a check ran: %.1f ms, at all: %.1f ms"
              % (max(during), max(end - start for start, end in gaps)), file=sys.stderr)
        self.assertLess(max(during), 16)
        self.assertTrue(editor_text().endswith("abc"))

    def test_four_leds_stepping_every_5_ms_keep_a_button_quick(self):
        leds = ", ".join('{ "id": "%s", "pattern": "10", "interval": 5 }' % name
                         for name in LED_NAMES)
        busy = '{ "capture": { "modes": [ { "name": "busy", "leds": [ %s ] } ] } }\n' % leds
        open_page(short_link(busy.encode()))
        element("real-time").click()
        element("restart").click()
        start_step(240000)
        wait_for(lambda: page_clock() >= 240000, "four minutes", 120)
        took = browser.execute_script(
            "const start = performance.now(); document.getElementById('act-double').click();"
            "return performance.now() - start;")
        self.assertLess(took, 1000)
        # Some 190000 LED writes: the oldest were let go, so all that is kept
        # begins well after the start.
        element("timeline-window").find_element(By.CSS_SELECTOR, "option[value='0']").click()
        self.assertGreater(min(scale_marks()), 60)

    def test_a_megabyte_message_on_every_switch_neither_stalls_nor_grows_the_page(self):
        open_page(short_link(long_messages_presets(1, 1400000)))
        element("real-time").click()
        element("restart").click()
        step_to(2000)
        watch_long_tasks()
        heap = []
        for _ in range(6):
            took = browser.execute_script(
                "const start = performance.now(); document.getElementById('act-double').click();"
                "return performance.now() - start;")
            self.assertLess(took, 1000)
            step_to(page_clock() + 1500)
            heap.append(browser.execute_script(
                "return performance.memory.usedJSHeapSize + studio.HEAPU8.length"))
        # No call waits a second, and six more switches take no more memory
        # than the first did (each used to add some 17 MB).
        self.assertLess(browser.execute_script("return longestTask"), 1000)
        self.assertLess(heap[-1] - heap[0], 8 << 20, heap)

    def test_long_lines_are_shortened_and_the_panes_kept_short(self):
        open_page(short_link(long_messages_presets(20, 3000)))
        element("real-time").click()
        element("restart").click()
        step_to(2000)
        for switch in range(12):
            element("act-record" if switch % 2 == 0 else "act-capture").click()
            step_to(page_clock() + 1000)
        items = browser.find_elements(By.CSS_SELECTOR, "#messages li")
        self.assertLessEqual(len(items), 500)
        self.assertGreater(len(items), 400)
        # The last switch's answers are there: the oldest went, not the newest.
        self.assertIn("refused", items[-1].get_attribute("class"))
        received = browser.find_elements(By.CSS_SELECTOR, "#messages li.recv")[-1]
        self.assertLess(len(received.text), 800)
        more = received.find_element(By.CSS_SELECTOR, "button.more")
        whole = int(re.search(r"(\d+) bytes in all", more.text).group(1))
        self.assertGreater(whole, 3000)
        more.click()
        self.assertGreater(len(received.text), 3000)
        self.assertLessEqual(len(browser.find_elements(By.CSS_SELECTOR, "#log > span")), 1000)


def named_preset(name):
    return ('{ "capture": { "modes": [ { "name": "%s", "leds": [ { "id": "wifi",'
            ' "pattern": "10", "interval": 200 } ] } ] } }\n' % name)


class CameraFollowsTheFile(unittest.TestCase):
    def session_on(self, text):
        open_page(short_link(text.encode()))
        element("real-time").click()
        element("restart").click()
        step_to(1500)

    def test_a_clean_edit_restarts_the_program_on_the_new_file(self):
        self.session_on(named_preset("first"))
        self.assertEqual(element("current-presets").text, "capture: first")
        starts = counter("starts")
        set_editor(named_preset("second"))
        self.assertIn("previous version", element("running-note").text)
        wait_for(lambda: counter("starts") > starts, "the program started again")
        self.assertEqual(element("running-note").text, "")
        step_to(1500)
        self.assertEqual(element("current-presets").text, "capture: second")
        self.assertIn("blinking: 200 ms lit, 200 ms dark", element("led-wifi").text)

    def test_an_edit_with_errors_leaves_the_camera_on_the_previous_file_and_says_so(self):
        self.session_on(named_preset("first"))
        starts = counter("starts")
        set_editor(named_preset("second")[:-5])
        self.assertIn("the edited file has errors", element("running-note").text)
        time.sleep(1.5)
        self.assertEqual(counter("starts"), starts)
        self.assertEqual(element("current-presets").text, "capture: first")

    def test_with_the_switch_off_an_edit_waits_for_a_restart(self):
        self.session_on(named_preset("first"))
        element("follow-file").click()
        starts = counter("starts")
        set_editor(named_preset("second"))
        self.assertIn("start the program again to try the edit", element("running-note").text)
        time.sleep(1.5)
        self.assertEqual(counter("starts"), starts)


class Layout(unittest.TestCase):
    SCREENS = [
        ("laptop", 1366, 768),
        ("full HD", 1920, 1080),
        ("phone", 390, 844),
        ("narrow phone", 360, 740),
    ]

    def on_screen(self, width, height):
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1,
            "mobile": width < 600})
        open_page()

    def tearDown(self):
        browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_nothing_is_wider_than_the_screen(self):
        for what, width, height in self.SCREENS:
            with self.subTest(screen=what):
                self.on_screen(width, height)
                element("act-double").click()
                time.sleep(0.3)
                # What stands in a box that scrolls or clips its content (the
                # panes, the editor) cannot widen the page; the boxes can.
                wide = browser.execute_script(
                    "const held = (e) => { for (let p = e.parentElement; p; p = p.parentElement)"
                    " if (getComputedStyle(p).overflowX !== 'visible') return true; return false; };"
                    "return Array.from(document.querySelectorAll('body *'))"
                    ".filter(e => e.getBoundingClientRect().right > innerWidth + 0.5 && !held(e))"
                    ".map(e => e.tagName + '#' + e.id + '.' + e.className + ' in #' +"
                    " e.parentElement.id + ': ' + e.textContent.slice(0, 40));")
                self.assertEqual(wide, [])
                self.assertLessEqual(
                    browser.execute_script("return document.documentElement.scrollWidth"), width)

    def test_on_wide_screens_the_editor_and_the_camera_share_one_screen(self):
        for what, width, height in self.SCREENS[:2]:
            with self.subTest(screen=what):
                self.on_screen(width, height)
                for part in ("editor", "act-capture", "act-double", "leds", "current-presets",
                             "camera-status"):
                    box = element(part).rect
                    self.assertLess(box["y"], height, part)
                    self.assertLessEqual(box["y"] + box["height"], height, part)

    def test_the_findings_are_in_view_beside_the_editor(self):
        folder = tempfile.mkdtemp(prefix="studio-seen-")
        broken = write_file(folder, "broken.json", REFUSED_VALUE)
        for what, width, height in (("laptop", 1366, 768), ("phone", 390, 844)):
            with self.subTest(screen=what):
                self.on_screen(width, height)
                open_with_picker(broken)
                if width > 600:
                    # On the first screen, with no scrolling: an edit's new
                    # finding is seen where it is made.
                    first = browser.find_element(By.CSS_SELECTOR, "#findings li")
                    for part in (element("findings-summary"), first):
                        box = part.rect
                        self.assertLessEqual(box["y"] + box["height"], height, part.text)
                # Kept for a person to look at: the test's output.
                shot = os.path.join(os.getcwd(), "studio-%dx%d.png" % (width, height))
                browser.save_screenshot(shot)
                print("screenshot:", shot, file=sys.stderr)

    def test_on_a_phone_boxes_sit_by_their_labels_and_the_timeline_is_readable(self):
        for what, width, height in self.SCREENS[2:]:
            with self.subTest(screen=what):
                self.on_screen(width, height)
                apart = browser.execute_script(
                    "return Array.from(document.querySelectorAll('input[type=checkbox]'))"
                    ".filter(box => { const b = box.getBoundingClientRect(), l ="
                    " document.querySelector('label[for=' + box.id + ']').getBoundingClientRect();"
                    " return l.top > b.bottom || l.bottom < b.top || l.left < b.right; })"
                    ".map(box => box.id);")
                self.assertEqual(apart, [])
                element("act-double").click()
                heights = browser.execute_script(
                    "return Array.from(document.querySelectorAll('#timeline text'))"
                    ".map(t => t.getBoundingClientRect().height);")
                self.assertTrue(heights)
                self.assertGreaterEqual(min(heights), 9)

    # Text the page colours itself: the status colours, the buttons, the muted
    # lines, the findings.
    COLOURED = ["#findings li a", "#findings-summary", "#running-note", "#camera-status",
                "header p", "h1 .version", "#step", "#camera-default", "#leds .pattern",
                "#messages li", "#camera-problem"]

    def test_coloured_text_passes_contrast_in_the_light_and_the_dark_scheme(self):
        folder = tempfile.mkdtemp(prefix="studio-contrast-")
        broken = write_file(folder, "broken.json", REFUSED_VALUE)
        empty = write_file(folder, "empty.json", b"")
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                self.on_screen(1366, 768)
                open_with_picker(broken)
                element("camera-input").send_keys(empty)
                later = page_clock() + 1500
                wait_for(lambda: page_clock() >= later, "the session under way")
                ratios = browser.execute_script(CONTRAST_SCRIPT, self.COLOURED)
                self.assertEqual(set(ratios), set(self.COLOURED))
                low = {what: ratio for what, ratio in ratios.items() if ratio < 4.5}
                self.assertEqual(low, {})
                page = browser.execute_script(
                    "return getComputedStyle(document.documentElement).backgroundColor")
                self.assertEqual(page == "rgb(250, 250, 250)", scheme == "light", page)
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    def test_axe_finds_nothing_on_a_laptop_or_a_phone_light_or_dark(self):
        with open(AXE) as source:
            axe = source.read()
        folder = tempfile.mkdtemp(prefix="studio-axe-")
        broken = write_file(folder, "broken.json", REFUSED_VALUE)
        empty = write_file(folder, "empty.json", b"")
        for scheme in ("light", "dark"):
            for what, width, height in (self.SCREENS[0], self.SCREENS[2]):
                with self.subTest(scheme=scheme, screen=what):
                    browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                        "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                    self.on_screen(width, height)
                    # With findings in the editor and a refused camera document.
                    open_with_picker(broken)
                    element("camera-input").send_keys(empty)
                    wait_for(lambda: element("camera-problem").is_displayed(), "the refusal")
                    browser.execute_script(axe)
                    found = browser.execute_async_script(
                        "const done = arguments[0]; axe.run(document).then((r) => done("
                        "r.violations.map((v) => [v.id, v.nodes.map((n) => n.target.join(' '))])),"
                        " (e) => done(String(e)));")
                    self.assertEqual(found, [])
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    def test_the_text_boxes_are_read_with_their_names(self):
        open_page()
        root = browser.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
        for box, name in (("presets", "Presets per mode"), ("log", "The program's log")):
            with self.subTest(box=box):
                node = browser.execute_cdp_cmd(
                    "DOM.querySelector", {"nodeId": root, "selector": "#" + box})["nodeId"]
                tree = browser.execute_cdp_cmd(
                    "Accessibility.getPartialAXTree", {"nodeId": node, "fetchRelatives": False})
                # A plain <pre> is "generic", whose name screen readers do not read.
                self.assertEqual(tree["nodes"][0]["role"]["value"], "region")
                self.assertEqual(tree["nodes"][0]["name"]["value"], name)

    def test_on_a_phone_the_leds_wrap_and_the_log_is_compact(self):
        self.on_screen(360, 740)
        rows = {round(item.rect["y"]) for item in
                browser.find_elements(By.CSS_SELECTOR, "#leds li")}
        self.assertGreater(len(rows), 1)
        # The configuration's dump is left out until the full log is asked for.
        compact = element("log").get_attribute("textContent")
        self.assertNotIn('"capture" :', compact)
        element("full-log").click()
        self.assertIn('"capture" :', element("log").get_attribute("textContent"))


# {selector: the contrast of the first element it finds against what is behind
# it} (WCAG 2's ratio), the background taken from the nearest box that has one.
CONTRAST_SCRIPT = """
const channels = (text) => text.match(/[\\d.]+/g).map(Number);
const luminance = ([r, g, b]) => {
  const lin = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
};
const behind = (e) => {
  for (; e; e = e.parentElement) {
    const c = channels(getComputedStyle(e).backgroundColor);
    if (c.length < 4 || c[3] > 0) return c;
  }
  return [255, 255, 255];
};
const out = {};
for (const selector of arguments[0]) {
  const e = document.querySelector(selector);
  if (!e) continue;
  const a = luminance(channels(getComputedStyle(e).color)), b = luminance(behind(e));
  out[selector] = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}
return out;
"""


class Saving(unittest.TestCase):
    def test_save_downloads_the_file_as_edited_under_its_name(self):
        folder = tempfile.mkdtemp(prefix="studio-save-")
        source = os.path.join(folder, "mine.json")
        data = "\ufeff{\r\n  \"record\": { \"modes\": [] }\r\n}\r\n".encode("utf-8")
        with open(source, "wb") as out:
            out.write(data)
        downloads = os.path.join(folder, "downloads")
        os.mkdir(downloads)
        browser.execute_cdp_cmd("Browser.setDownloadBehavior",
                                {"behavior": "allow", "downloadPath": downloads})
        open_page()
        open_with_picker(source)
        editor_input().send_keys("\ue010// caf\u00e9\n")
        element("save-button").click()
        saved = os.path.join(downloads, "mine.json")
        wait_for(lambda: os.path.exists(saved) and not any(
            name.endswith(".crdownload") for name in os.listdir(downloads)), "the download")
        with open(saved, "rb") as result:
            self.assertEqual(result.read(), data + "// caf\u00e9\r\n".encode("utf-8"))


class ZQuiet(unittest.TestCase):
    """Last (unittest sorts by name): looks back over everything the tests did."""

    def test_no_console_message_and_no_request_but_the_page(self):
        open_page()
        element("act-double").click()
        time.sleep(0.5)
        console = browser.get_log("browser")
        self.assertEqual([entry["message"] for entry in console], [])
        # The browser's own pages (chrome://) are not the page's doing; anything
        # on a network is, whoever asked for it.
        ours, network = set(), set()
        for entry in browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] != "Network.requestWillBeSent":
                continue
            url = message["params"]["request"]["url"]
            if re.match(r"(https?|wss?|ftp):", url):
                network.add(url)
            # The editor draws its finding marks from data: pictures it holds.
            if (message["params"].get("documentURL", "").split("#")[0] == PAGE_URL
                    and not url.startswith("data:")):
                ours.add(url.split("#")[0])
        self.assertEqual(network, set())
        self.assertEqual(ours, {PAGE_URL})

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
