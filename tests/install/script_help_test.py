#!/usr/bin/env python3
"""Every script under scripts/ answers -h and --help with its usage and exits 0
having done nothing: no package tool, build tool or compiler is started (stand-ins
that record each call shadow them on PATH), and no file in the tree changes.

  script_help_test.py SCRIPTS_DIR
"""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = sys.argv[1] if len(sys.argv) > 1 else None
# Whatever a script might run to build, test, install or fetch.
TOOLS = ["apt-get", "sudo", "dpkg-query", "cmake", "ctest", "make", "g++", "clang", "clang-format",
         "git", "python3", "valgrind", "unshare", "qemu-arm", "qemu-aarch64", "rsvg-convert"]


def snapshot(folder):
    """(path, size, mtime) of every file under `folder`, build folders aside."""
    seen = set()
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not d.startswith("build") and d != ".git"]
        for name in files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            seen.add((path, info.st_size, info.st_mtime_ns))
    return seen


class ScriptHelpTest(unittest.TestCase):
    def test_each_script_prints_its_usage_and_does_nothing(self):
        scripts = sorted(name for name in os.listdir(SCRIPTS)
                         if os.access(os.path.join(SCRIPTS, name), os.X_OK))
        self.assertIn("demo", scripts)
        tree = os.path.dirname(os.path.abspath(SCRIPTS))
        before = snapshot(tree)
        with tempfile.TemporaryDirectory() as stubs:
            calls = os.path.join(stubs, "calls")
            for tool in TOOLS:
                path = os.path.join(stubs, tool)
                with open(path, "w") as f:
                    f.write(f'#!/bin/sh\necho "{tool} $*" >> "{calls}"\nexit 1\n')
                os.chmod(path, stat.S_IRWXU)
            env = dict(os.environ, PATH=stubs + os.pathsep + os.environ.get("PATH", ""))
            for name in scripts:
                for flag in ["-h", "--help"]:
                    if os.path.exists(calls):
                        os.remove(calls)
                    with self.subTest(script=name, flag=flag):
                        run = subprocess.run([os.path.join(SCRIPTS, name), flag], env=env,
                                             capture_output=True, text=True, timeout=30)
                        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                        self.assertIn(f"scripts/{name}", run.stdout)
                        self.assertEqual("", run.stderr)
                        self.assertFalse(os.path.exists(calls),
                                         open(calls).read() if os.path.exists(calls) else "")
        self.assertEqual(before, snapshot(tree), "a script changed the tree")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
