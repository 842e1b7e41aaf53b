#!/usr/bin/env python3
"""tovrin-sim's live view on a real terminal (a pseudo-terminal), with the preview
build of the program connected through --config: with TERM=dumb it writes no escape sequence at
all, with NO_COLOR it sets no colour or text attribute, and either way it names
the LEDs' states and the current preset in words.

  live_view_test.py TOVRIN_SIM TOVRIN_PREVIEW

Runs in a network namespace of its own (needs root; skipped otherwise, exit 77).
"""

import os
import re
import sys
import tempfile
import unittest

# The shared helper is imported from the source tree, which gets no bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from terminal_session import on_terminal  # noqa: E402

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
    output, status = on_terminal([SIM, "--config", presets, PREVIEW], env)
    scratch.cleanup()
    return output, status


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
