#!/usr/bin/env python3
"""scripts/check-includes on small trees, each with one include planted: the ones
the folder rules forbid fail with the line named, the ones they allow pass.

  check_includes_test.py CHECK_INCLUDES_SCRIPT
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv[1] if len(sys.argv) > 1 else None

# Every folder the rules name, each with one header of its own.
HEADERS = ["app/ModeController.h", "app/Signals.h", "link/WireForm.h", "presets/PresetBook.h",
           "leds/StatusLights.h", "platform/Clock.h", "util/Utf8.h", "probe/Probe.h",
           "tools/check/Check.h", "tools/cli/Options.h", "tools/sim/Camera.h",
           "studio/StudioSession.h", "tests/support/LogCapture.h", "tests/link/CameraPeer.h",
           "tests/faults/FaultRun.h"]

# (what, including file, included header, whether the rules allow it)
ROWS = [
    ("a part includes the controller", "link/Sending.cpp", "app/ModeController.h", False),
    ("the platform includes the controller", "platform/SocketLink.cpp", "app/ModeController.h",
     False),
    ("the checker includes the controller", "tools/check/Rules.cpp", "app/ModeController.h", False),
    ("the probe includes the controller", "probe/Probe.cpp", "app/ModeController.h", False),
    ("a part includes another header of app/", "presets/Clicks.cpp", "app/Signals.h", False),
    ("the platform includes a part", "platform/Clock.h", "link/WireForm.h", False),
    ("the simulator includes the program", "tools/sim/Framer.cpp", "util/Utf8.h", False),
    ("the program includes the simulator", "leds/Tick.cpp", "tools/sim/Camera.h", False),
    ("the program includes the checker", "presets/Rules.cpp", "tools/check/Check.h", False),
    ("a test includes another test folder's helper", "tests/link/ReceiveTest.cpp",
     "tests/faults/FaultRun.h", False),
    ("the run loop includes a part", "app/ModeController.cpp", "leds/StatusLights.h", True),
    ("a part includes the platform", "link/Connection.cpp", "platform/Clock.h", True),
    ("the platform includes util", "platform/SocketLink.cpp", "util/Utf8.h", True),
    ("the simulator includes the shared command line", "tools/sim/Main.cpp", "tools/cli/Options.h",
     True),
    ("the page runs the controller", "studio/StudioSession.cpp", "app/ModeController.h", True),
    ("a test drives the controller", "tests/link/DispatchTest.cpp", "app/ModeController.h", True),
    ("a test uses the support helpers", "tests/link/DispatchTest.cpp", "tests/support/LogCapture.h",
     True),
    ("a test uses a helper of its own folder", "tests/link/DispatchTest.cpp",
     "tests/link/CameraPeer.h", True),
    ("a header without a folder is generated", "app/main.cpp", "TovrinVersion.h", True),
]


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as out:
        out.write(text)


class CheckIncludesTest(unittest.TestCase):
    def run_on(self, root):
        return subprocess.run([SCRIPT, root], capture_output=True, text=True, timeout=60)

    def test_each_planted_include_is_judged_by_the_folder_rules(self):
        for what, source, header, allowed in ROWS:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for path in HEADERS:
                    write(root, path, "#pragma once\n")
                write(root, source, '#include <string>\n\n#include "%s"\n' % header)
                result = self.run_on(root)
                if allowed:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn("%s:3: includes %s" % (source, header), result.stdout)

    def test_a_clean_tree_passes_and_a_tree_with_no_program_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            for path in HEADERS:
                write(root, path, "#pragma once\n")
            self.assertEqual(self.run_on(root).returncode, 0)
            os.rename(os.path.join(root, "app"), os.path.join(root, "moved"))
            self.assertEqual(self.run_on(root).returncode, 2)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
