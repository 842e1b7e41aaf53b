#!/usr/bin/env python3
"""scripts/install-deps installs only what is missing, and says in one line what
to install when it cannot: not root and no sudo, or no apt-get at all. Stand-ins
for dpkg-query, apt-get, sudo and id on a PATH of their own play each machine.

  install_deps_test.py SCRIPT
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv[1] if len(sys.argv) > 1 else None
# What the script needs of a real system besides the stand-ins.
BASICS = ["bash", "env", "grep", "sed"]

STANDINS = {
    # Says "install ok installed" for the packages named in $INSTALLED.
    "dpkg-query": 'for p in $INSTALLED; do [ "$p" = "${!#}" ] && { echo -n "install ok installed"; exit 0; }; done; exit 1',
    "apt-get": 'echo "apt-get $*" >>"$CALLS"',
    "sudo": 'echo "sudo $*" >>"$CALLS"; "$@"',
    "id": 'echo "$USER_ID"',
}


class Machine:
    """A PATH with the basics and the stand-ins named, for one run."""

    def __init__(self, standins):
        self.folder = tempfile.mkdtemp()
        self.bin = os.path.join(self.folder, "bin")
        os.mkdir(self.bin)
        for tool in BASICS:
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        for name in standins:
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write("#!/bin/bash\n" + STANDINS[name] + "\n")
            os.chmod(path, 0o755)
        self.calls = os.path.join(self.folder, "calls")

    def run(self, packages, installed=(), user_id="1000"):
        env = {"PATH": self.bin, "CALLS": self.calls, "INSTALLED": " ".join(installed),
               "USER_ID": user_id}
        done = subprocess.run([SCRIPT] + packages, env=env, capture_output=True, text=True,
                              timeout=30)
        calls = []
        if os.path.exists(self.calls):
            with open(self.calls) as f:
                calls = f.read().splitlines()
        return done, calls

    def close(self):
        shutil.rmtree(self.folder)


class InstallDepsTest(unittest.TestCase):
    def test_what_it_does_on_each_machine(self):
        rows = [
            # name, stand-ins, user id, installed, status, stderr, calls
            ("nothing missing does nothing", ["dpkg-query", "apt-get", "id"], "1000",
             ["cmake", "g++", "libjsoncpp-dev"], 0, "", []),
            ("root installs the missing ones only", ["dpkg-query", "apt-get", "id"], "0",
             ["g++"], 0, "",
             ["apt-get update -q", "apt-get install -y -q cmake libjsoncpp-dev"]),
            ("a user installs through sudo", ["dpkg-query", "apt-get", "sudo", "id"], "1000",
             ["g++"], 0, "",
             ["sudo apt-get update -q", "apt-get update -q",
              "sudo apt-get install -y -q cmake libjsoncpp-dev",
              "apt-get install -y -q cmake libjsoncpp-dev"]),
            ("a user without sudo is told what to install", ["dpkg-query", "apt-get", "id"],
             "1000", ["g++"], 1,
             "install-deps: not root and no sudo: as root, run apt-get install cmake "
             "libjsoncpp-dev\n", []),
            ("no apt-get: the packages are named", ["id"], "0", [], 1,
             "install-deps: no apt-get here: install the equivalents of these Debian packages: "
             "cmake g++ libjsoncpp-dev\n", []),
        ]
        for name, standins, user_id, installed, status, stderr, calls in rows:
            with self.subTest(name):
                machine = Machine(standins)
                try:
                    done, made = machine.run(["cmake", "g++", "libjsoncpp-dev"], installed,
                                             user_id)
                finally:
                    machine.close()
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertEqual(done.stderr, stderr)
                self.assertEqual(made, calls)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
