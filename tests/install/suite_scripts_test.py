#!/usr/bin/env python3
"""scripts/test and scripts/test-robustness in a tree of their own, where every
group and tool they run is a stand-in that notes its call and fails when asked:
a failing group does not stop the others, each failure is named at the end and
the status is 1; each script asks for the packages its tests need.

  suite_scripts_test.py SCRIPTS_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = sys.argv[1] if len(sys.argv) > 1 else None

# Notes "NAME ARGUMENTS" and fails with status 3 when NAME is in $FAILING.
STAND_IN = """#!/bin/bash
name=$(basename "$0")
echo "$name $*" >> "$CALLS"
case " $FAILING " in *" $name "*) exit 3 ;; esac
exit 0
"""
# Drops sudo's options and runs the command.
SUDO = """#!/bin/bash
while [ "${1#--}" != "$1" ]; do shift; done
exec "$@"
"""
IN_TREE = ["scripts/install-deps", "scripts/release", "scripts/build-studio",
           "scripts/test-robustness", "scripts/check-format", "tests/fresh/fresh-machine.sh"]
ON_PATH = ["cmake", "ctest"]
GROUPS = {  # the command that stands for each group, and the name the summary gives it
    "release": "camera builds and the release",
    "build-studio": "studio page",
    "ctest": "host build and tests",
    "test-robustness": "robustness",
    "fresh-machine.sh": "fresh machine",
    "check-format": "formatting",
}
EVERY_COMMAND = {"install-deps", "release", "build-studio", "cmake", "ctest", "test-robustness",
                 "fresh-machine.sh", "check-format"}


class SuiteScriptsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.tree = os.path.join(self.scratch.name, "tree")
        self.bin = os.path.join(self.scratch.name, "bin")
        os.makedirs(os.path.join(self.tree, "scripts"))
        os.makedirs(os.path.join(self.tree, "tests", "fresh"))
        os.makedirs(self.bin)
        for name in ["test", "host-suite-packages"]:
            shutil.copy(os.path.join(SCRIPTS, name), os.path.join(self.tree, "scripts", name))
        for path, text in ([(os.path.join(self.tree, p), STAND_IN) for p in IN_TREE] +
                           [(os.path.join(self.bin, p), STAND_IN) for p in ON_PATH] +
                           [(os.path.join(self.bin, "sudo"), SUDO)]):
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.calls = os.path.join(self.scratch.name, "calls")

    def tearDown(self):
        self.scratch.cleanup()

    def run_test_script(self, *arguments, failing=(), env=None, script="test"):
        if os.path.exists(self.calls):
            os.remove(self.calls)
        # CI set, so the fresh-machine group runs (through the sudo stand-in) as
        # any user.
        environment = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"],
                           CALLS=self.calls, FAILING=" ".join(failing), CI="1")
        environment.pop("TOVRIN_FRESH_ROOT", None)
        environment.update(env or {})
        run = subprocess.run([os.path.join(self.tree, "scripts", script), *arguments],
                             env=environment, capture_output=True, text=True, timeout=60)
        with open(self.calls) as f:
            calls = [line.split(" ", 1) + [""] for line in f.read().splitlines()]
        return run, [(c[0], c[1]) for c in calls]

    def test_a_failing_group_does_not_stop_the_others(self):
        for failing in [(), ("release",), ("build-studio",), ("ctest",), ("test-robustness",),
                        ("fresh-machine.sh",), ("check-format",),
                        ("release", "ctest", "check-format")]:
            with self.subTest(failing=failing):
                run, calls = self.run_test_script(failing=failing)
                output = run.stdout + run.stderr
                self.assertEqual(EVERY_COMMAND, {name for name, _ in calls}, output)
                summary = run.stdout[run.stdout.rfind("== scripts/test:"):]
                if not failing:
                    self.assertEqual(0, run.returncode, output)
                    self.assertIn("every group passed", summary)
                    continue
                self.assertEqual(1, run.returncode, output)
                self.assertIn(f"{len(failing)} failed", summary.splitlines()[0])
                named = summary.splitlines()[1:]
                self.assertEqual(len(failing), len(named), summary)
                for command in failing:
                    self.assertTrue(any(GROUPS[command] in line for line in named), summary)

    def test_what_a_failed_group_leaves_out_of_the_host_suite(self):
        # A release or page that failed is not tested as if it had been made.
        for failing, option in [("release", "TOVRIN_CAMERA_ARM_EXE"),
                                ("release", "TOVRIN_RELEASE_DIR"),
                                ("build-studio", "TOVRIN_STUDIO_PAGE")]:
            with self.subTest(failing=failing, option=option):
                _, calls = self.run_test_script()
                configure = next(a for name, a in calls if name == "cmake")
                self.assertNotIn(f"-D{option}= ", configure + " ")
                _, calls = self.run_test_script(failing=[failing])
                configure = next(a for name, a in calls if name == "cmake")
                self.assertIn(f"-D{option}= ", configure + " ")

    def test_a_host_build_that_fails_is_not_tested(self):
        run, calls = self.run_test_script(failing=["cmake"])
        self.assertEqual(1, run.returncode)
        self.assertEqual(1, [name for name, _ in calls].count("cmake"), calls)
        self.assertNotIn("ctest", [name for name, _ in calls])
        self.assertIn("check-format", [name for name, _ in calls])

    def test_which_groups_run(self):
        for row, arguments, env, expected in [
            ("the fresh machine runs the whole suite", [], {},
             EVERY_COMMAND),
            ("in the fresh root, not the fresh machine again", [], {"TOVRIN_FRESH_ROOT": "1"},
             EVERY_COMMAND - {"fresh-machine.sh"}),
            ("--quick: the host suite and the layout", ["--quick"], {},
             {"install-deps", "cmake", "ctest", "check-format"}),
        ]:
            with self.subTest(row):
                run, calls = self.run_test_script(*arguments, env=env)
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                self.assertEqual(expected, {name for name, _ in calls})
                if "fresh-machine.sh" in expected:
                    self.assertIn(("fresh-machine.sh", "--camera --suite"), calls)

    def test_each_script_installs_what_its_tests_run(self):
        # Each script alone on a fresh machine: scripts/test-robustness builds the
        # same suite with sanitizers. The stand-in cmake stops each at its first build.
        shutil.copy(os.path.join(SCRIPTS, "test-robustness"),
                    os.path.join(self.tree, "scripts", "test-robustness"))
        for needed, package in [("ip, for the private network", "iproute2"),
                                ("the schema tests", "python3-jsonschema"),
                                ("unshare", "util-linux"), ("strace", "strace"), ("file", "file"),
                                ("rsvg-convert", "librsvg2-bin"), ("unzip", "unzip")]:
            for script, arguments in [("test", ["--quick"]), ("test-robustness", [])]:
                with self.subTest(needed, script=script):
                    _, calls = self.run_test_script(*arguments, script=script, failing=["cmake"])
                    before_build = calls[:[name for name, _ in calls].index("cmake")]
                    requested = {p for name, a in before_build if name == "install-deps"
                                 for p in a.split()}
                    self.assertIn(package, requested)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
