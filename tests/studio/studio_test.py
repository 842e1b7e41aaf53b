#!/usr/bin/env python3
"""The studio page in a real browser (headless Chromium), opened from disk.

  studio_test.py PAGE CHECKER ROWS_WRITER SIM PREVIEW SAMPLE

SESSION_PRESETS (session-presets.json beside this file) are the presets of the
scripted sessions.

- For the sample and every row of the checker's finding table (written out by
  ROWS_WRITER), the findings and the preset list the page shows for a file opened
  with its file picker equal what CHECKER prints for the same file.
- Scripted sessions played with the page's buttons and its step control show, at
  given times, the LED states and the messages the camera received and answered
  that SIM shows for the same script with PREVIEW (the desktop build of the same
  program) and the same presets.
- A #config= link opens with its file loaded, and the page's own link carries the
  file's bytes exactly; Save downloads the file as edited, under its name; a
  finding's link puts the caret on its line and column.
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

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    sys.exit("studio_test: needs python3-selenium (scripts/test installs it)")

PAGE, CHECKER, ROWS_WRITER, SIM, PREVIEW, SAMPLE = (
    [os.path.abspath(arg) for arg in sys.argv[1:7]] if len(sys.argv) >= 7 else [None] * 6)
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


def checker_output(folder, name):
    """What tovrin-check prints for FOLDER/NAME, run from FOLDER: (findings, presets)."""
    result = subprocess.run([CHECKER, name], cwd=folder, capture_output=True, timeout=30)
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
                    "const e = document.getElementById('editor');"
                    "const before = e.value.slice(0, e.selectionStart).split('\\n');"
                    "const last = before.pop().replace(/^\\ufeff/, '');"
                    "return [document.activeElement === e, before.length + 1,"
                    " Array.from(last).length + 1];")
                self.assertEqual(caret, [True, int(line), int(column)])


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
        self.assertIn('send {"msg_id":7,"type":"switch_to_rec_mode"}',
                      [re.sub(r"^T\+\d+ ", "", s) for s in sent])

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
        element("act-other").click()
        step_to(12000)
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
            with self.subTest(case=what):
                open_page("#config=" + base64url(data))
                link = element("share-link").get_attribute("value")
                self.assertTrue(link.startswith(PAGE_URL + "#config="))
                self.assertEqual(from_base64url(link.split("#config=", 1)[1]), data)
                self.assertNotIn("=", link.split("#config=", 1)[1])
                with open(os.path.join(folder, "tovrin.json"), "wb") as out:
                    out.write(data)
                findings, _ = checker_output(folder, "tovrin.json")
                self.assertEqual(page_findings(), findings)
                # The page's own link opens the same file again.
                open_page("#" + link.split("#", 1)[1])
                self.assertEqual(element("share-link").get_attribute("value"), link)

    def test_an_edit_changes_the_link_and_keeps_the_line_ends(self):
        data = b'{\r\n  "record": { "modes": [] }\r\n}\r\n'
        open_page("#config=" + base64url(data))
        before = checks_drawn()
        editor = element("editor")
        editor.send_keys("\ue010")  # End of the text
        editor.send_keys("// \u00e9\n")
        wait_for(lambda: checks_drawn() > before, "the findings after the edit")
        link = element("share-link").get_attribute("value")
        self.assertEqual(from_base64url(link.split("#config=", 1)[1]),
                         data + "// \u00e9\r\n".encode("utf-8"))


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
        element("editor").send_keys("\ue010// caf\u00e9\n")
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
            if message["params"].get("documentURL", "").split("#")[0] == PAGE_URL:
                ours.add(url.split("#")[0])
        self.assertEqual(network, set())
        self.assertEqual(ours, {PAGE_URL})

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
