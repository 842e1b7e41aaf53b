#!/usr/bin/env python3
"""scripts/check-includes on small trees with includes planted: the ones the
include table forbids fail with the line named, the ones it allows pass. Besides
a few named cases, a tree plants one include for every pair of the table's
folders, so the test follows the table wherever it goes; and the table itself
must stay layered, with no folder reaching back up to one that uses it.

  check_includes_test.py CHECK_INCLUDES_SCRIPT
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv[1] if len(sys.argv) > 1 else None

# Every folder the named cases use, each with one header of its own.
HEADERS = ["app/ModeController.h", "app/Signals.h", "link/WireForm.h", "presets/PresetBook.h",
           "leds/StatusLights.h", "leds/StatusLeds.h", "platform/Clock.h", "util/Utf8.h",
           "probe/Probe.h", "tools/check/Check.h", "tools/cli/Options.h", "tools/sim/Session.h",
           "tools/sim/camera/Service.h",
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
    ("util includes a part", "util/Utf8.cpp", "link/WireForm.h", False),
    ("the link includes the LEDs", "link/Connection.cpp", "leds/StatusLights.h", False),
    ("the LEDs include the presets", "leds/Tick.cpp", "presets/PresetBook.h", False),
    ("the presets include the lights", "presets/Effect.cpp", "leds/StatusLights.h", False),
    ("the simulator includes the program", "tools/sim/Framer.cpp", "util/Utf8.h", False),
    ("the program includes the simulator", "leds/Tick.cpp", "tools/sim/Session.h", False),
    ("the program includes the checker", "presets/Rules.cpp", "tools/check/Check.h", False),
    ("the page includes the program's signals", "studio/StudioSession.cpp", "app/Signals.h",
     False),
    ("a test includes another test folder's helper", "tests/link/ReceiveTest.cpp",
     "tests/faults/FaultRun.h", False),
    ("an end-to-end test includes the program", "tests/e2e/StartTest.cpp", "app/Signals.h",
     False),
    ("the run loop includes a part", "app/ModeController.cpp", "leds/StatusLights.h", True),
    ("a part includes the platform", "link/Connection.cpp", "platform/Clock.h", True),
    ("the platform includes util", "platform/SocketLink.cpp", "util/Utf8.h", True),
    ("the presets include the LED table", "presets/Effect.h", "leds/StatusLeds.h", True),
    ("the simulator includes the shared command line", "tools/sim/Main.cpp", "tools/cli/Options.h",
     True),
    ("the page runs the controller", "studio/StudioSession.cpp", "app/ModeController.h", True),
    ("the page includes the desk simulator", "studio/StudioSession.cpp", "tools/sim/Session.h",
     False),
    ("the page includes the simulator's camera", "studio/StudioSession.cpp",
     "tools/sim/camera/Service.h", True),
    ("the simulator's camera includes the desk simulator", "tools/sim/camera/Service.cpp",
     "tools/sim/Session.h", False),
    ("the desk simulator includes its camera", "tools/sim/Session.cpp",
     "tools/sim/camera/Service.h", True),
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


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def table():
    run = subprocess.run([SCRIPT, "--table"], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise AssertionError(run.stdout + run.stderr)
    return json.loads(run.stdout)


# The folders of the generated tree: each row's own, except that tests/ is
# planted from and into test folders of their own.
INCLUDING_TEST = "tests/planted"
INCLUDED_TEST = "tests/another"


def planted_folder(row, including):
    if row == "tests":
        return INCLUDING_TEST if including else INCLUDED_TEST
    return row


def row_of(path, rows):
    return max((row for row in rows if within(path, row)), key=len)


def pairs(rows):
    """(including file, included header, allowed) for every ordered pair of the
    table's folders (its rows and the folders inside a row its entries name, as
    tests/support), and for each header an entry names, that header too."""
    named = {entry for entries in rows.values() for entry in entries}
    folders = set(rows) | {entry for entry in named if not entry.endswith(".h")
                           and entry != "{own}" and any(within(entry, row) for row in rows)}
    found = []
    for row, entries in rows.items():
        source = planted_folder(row, True) + "/Planted.cpp"
        own = os.path.dirname(source)
        entries = [own if entry == "{own}" else entry for entry in entries]
        headers = [folder + "/Planted.h" for folder in
                   sorted(planted_folder(other, False) for other in folders) if folder != own]
        headers += [entry for entry in entries if entry.endswith(".h")]
        for header in headers:
            found.append((source, header, any(within(header, entry) for entry in entries)))
    return found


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

    def test_every_forbidden_pair_of_folders_fails_and_every_allowed_one_passes(self):
        rows = table()
        planted = pairs(rows)
        forbidden = [pair for pair in planted if not pair[2]]
        self.assertTrue(forbidden)
        for kept in (planted, [pair for pair in planted if pair[2]]):
            with tempfile.TemporaryDirectory() as root:
                lines = {}
                for source, header, _ in kept:
                    if not os.path.exists(os.path.join(root, header)):
                        write(root, header, "#pragma once\n")
                    lines.setdefault(source, []).append(header)
                for source, headers in lines.items():
                    write(root, source, "".join('#include "%s"\n' % h for h in headers))
                result = self.run_on(root)
                expected = sorted("%s:%d: includes %s" % (source, lines[source].index(header) + 1,
                                                          header)
                                  for source, header, allowed in kept if not allowed)
                # Each fault's line up to the rule it breaks; any other line of
                # the report stays whole, so that it shows as unexpected.
                reported = sorted(re.sub(r"^(\S+:\d+: includes \S+): .*", r"\1", line)
                                  for line in result.stdout.splitlines()
                                  if line and not line.startswith("check-includes:"))
                with self.subTest(tree="every pair" if kept is planted else "allowed pairs"):
                    self.assertEqual(expected, reported, result.stdout + result.stderr)
                    self.assertEqual(1 if expected else 0, result.returncode, result.stderr)

    def test_the_table_runs_in_no_circle(self):
        rows = table()
        uses = {row: set() for row in rows}
        for row, entries in rows.items():
            for entry in entries:
                if entry == "{own}":
                    continue
                # A header or folder belongs to the row that would hold it; a
                # folder entry covers the rows inside it as well.
                held = [row_of(entry, rows)] if any(within(entry, r) for r in rows) else []
                held += [other for other in rows if within(other, entry)]
                uses[row].update(other for other in held if other != row)

        def circle_from(row, path):
            if row in path:
                return path[path.index(row):] + [row]
            for other in sorted(uses[row]):
                found = circle_from(other, path + [row])
                if found:
                    return found
            return None

        for row in rows:
            with self.subTest(row=row):
                self.assertIsNone(circle_from(row, []))

    def test_a_source_in_a_folder_with_no_row_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            for path in HEADERS:
                write(root, path, "#pragma once\n")
            write(root, "tools/newtool/Tool.cpp", "int tool();\n")
            result = self.run_on(root)
            self.assertEqual(1, result.returncode, result.stdout + result.stderr)
            self.assertIn("tools/newtool/Tool.cpp: no row", result.stdout)

    def test_a_clean_tree_passes_and_a_tree_with_no_program_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            for path in HEADERS:
                write(root, path, "#pragma once\n")
            self.assertEqual(self.run_on(root).returncode, 0)
            os.rename(os.path.join(root, "app"), os.path.join(root, "moved"))
            self.assertEqual(self.run_on(root).returncode, 2)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
