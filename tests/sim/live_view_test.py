#!/usr/bin/env python3
"""tovrin-sim's live view on a real terminal (a pseudo-terminal), with the preview
build of the program connected through --config: with TERM=dumb it writes no escape sequence at
all, with NO_COLOR it sets no colour or text attribute, and either way it names
the LEDs' states and the current preset in words.

  live_view_test.py TOVRIN_SIM TOVRIN_PREVIEW

Runs in a network namespace of its own (needs root; skipped otherwise, exit 77).
"""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time
import unittest

SIM, PREVIEW = sys.argv[1:3] if len(sys.argv) >= 3 else [None] * 2
SKIP = 77
PRESETS = """{ "capture": { "modes": [ { "name": "mine",
  "leds": [ { "id": "bluepower", "pattern": "1", "interval": 100 } ] } ] } }"""
# An SGR sequence that sets something: a colour, bold, dim, inverse. "ESC [ 0 m"
# and "ESC [ m" only reset.
SETS_ATTRIBUTE = re.compile(rb"\x1b\[[0-9;]*[1-9][0-9;]*m")


def live_session(env_changes):
    """What the live view wrote in about two seconds, then 'q'; and its status."""
    env = dict(os.environ)
    env.pop("NO_COLOR", None)
    env.update(env_changes)
    scratch = tempfile.TemporaryDirectory()
    presets = os.path.join(scratch.name, "presets.json")
    with open(presets, "w") as f:
        f.write(PRESETS)
    main, child = pty.openpty()
    process = subprocess.Popen(
        ["unshare", "--net", "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
         SIM, "--config", presets, PREVIEW],
        stdin=child, stdout=child, stderr=child, env=env, close_fds=True)
    os.close(child)
    output = b""
    quit_at = time.monotonic() + 2.0
    deadline = quit_at + 15
    sent_quit = False
    while time.monotonic() < deadline:
        if not sent_quit and time.monotonic() >= quit_at:
            os.write(main, b"q")
            sent_quit = True
        ready, _, _ = select.select([main], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(main, 65536)
            except OSError:  # the terminal's other side has closed
                break
            if not chunk:
                break
            output += chunk
        elif process.poll() is not None and sent_quit:
            break
    process.wait(timeout=15)
    os.close(main)
    scratch.cleanup()
    return output, process.returncode


class LiveViewTest(unittest.TestCase):
    def test_dumb_terminal_gets_no_escape_sequence(self):
        output, status = live_session({"TERM": "dumb"})
        self.assertEqual(0, status, output)
        self.assertNotIn(b"\x1b", output)
        self.assertIn(b"LEDs bluepower on, redpower never set, shutter never set, wifi never set",
                      output)
        self.assertIn(b"presets capture: mine", output)

    def test_no_color_sets_no_colour_or_attribute(self):
        output, status = live_session({"TERM": "xterm", "NO_COLOR": "1"})
        self.assertEqual(0, status, output)
        self.assertIsNone(SETS_ATTRIBUTE.search(output), output[:400])
        self.assertIn(b"LEDs      bluepower on, redpower never set", output)
        self.assertIn(b"presets   capture: mine", output)

    def test_colour_terminal_gets_colour(self):
        output, status = live_session({"TERM": "xterm"})
        self.assertEqual(0, status, output)
        self.assertIsNotNone(SETS_ATTRIBUTE.search(output))


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: needs root for a private network namespace")
        sys.exit(SKIP)
    unittest.main(argv=sys.argv[:1])
