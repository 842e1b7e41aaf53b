#!/usr/bin/env python3
"""The simulator's camera (tools/sim/camera) is what the studio page and tovrin-sim
share, so it must build where there is no socket, process or terminal: no file of
it includes a header for one, nor anything of the desk program around it, and the
page includes nothing of tools/sim outside it. Checked on the tree, and on copies
with one include planted for each rule, which must fail.

  camera_library_rules_test.py SOURCE_ROOT
"""

import os
import re
import shutil
import sys
import tempfile
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else None

CAMERA = "tools/sim/camera"
SOURCE = re.compile(r"\.(cpp|cc|h|in)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# System headers the camera may not include, by what they reach: sockets and the
# network, waiting on descriptors, descriptors and processes, signals, terminals.
FORBIDDEN_SYSTEM = [
    "sys/socket.h", "sys/un.h", "netinet/", "arpa/", "netdb.h", "ifaddrs.h",
    "poll.h", "sys/poll.h", "sys/select.h", "sys/epoll.h",
    "unistd.h", "fcntl.h", "sys/wait.h", "spawn.h", "sys/prctl.h", "sys/resource.h",
    "signal.h", "csignal", "sys/signalfd.h",
    "termios.h", "sys/ioctl.h", "pty.h",
]
# What the camera's quoted includes may name: itself and the desk tools' shared
# libraries, which need nothing of the program either.
CAMERA_MAY_INCLUDE = [CAMERA + "/", "tools/settings/", "tools/text/"]


def forbidden_system(header):
    return any(header == f or (f.endswith("/") and header.startswith(f))
               for f in FORBIDDEN_SYSTEM)


def sources(root, folder):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
        dirnames.sort()
        for name in sorted(filenames):
            if SOURCE.search(name):
                full = os.path.join(dirpath, name)
                yield os.path.relpath(full, root).replace(os.sep, "/"), full


def includes(full):
    with open(full, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1) == "<", match.group(2)


def problems(root):
    found = []
    for path, full in sources(root, CAMERA):
        for number, system, header in includes(full):
            where = f"{path}:{number}: includes {header}"
            if system and forbidden_system(header):
                found.append(f"{where}: the camera touches no socket, process or terminal")
            elif not system and "/" in header and not any(
                    header.startswith(folder) for folder in CAMERA_MAY_INCLUDE):
                found.append(f"{where}: the camera may include only "
                             + ", ".join(CAMERA_MAY_INCLUDE))
    for path, full in sources(root, "studio"):
        for number, system, header in includes(full):
            if not system and header.startswith("tools/sim/") and not header.startswith(
                    CAMERA + "/"):
                found.append(f"{path}:{number}: includes {header}: the page may include only "
                             f"{CAMERA}/ of the simulator")
    return found


# (what, the file the include is planted in, the include line)
PLANTED = [
    ("the camera opens a socket", CAMERA + "/CameraService.cpp", "#include <sys/socket.h>"),
    ("the camera reaches the network", CAMERA + "/CameraService.cpp",
     "#include <netinet/tcp.h>"),
    ("the camera converts addresses", CAMERA + "/Script.cpp", "#include <arpa/inet.h>"),
    ("the camera waits on descriptors", CAMERA + "/ScriptPlayer.cpp", "#include <poll.h>"),
    ("the camera reads descriptors", CAMERA + "/GpioRecords.cpp", "#include <unistd.h>"),
    ("the camera waits for a child", CAMERA + "/GpioRecords.h", "#include <sys/wait.h>"),
    ("the camera handles signals", CAMERA + "/SimEvent.cpp", "#include <csignal>"),
    ("the camera handles signals the C way", CAMERA + "/SimEvent.cpp", "#include <signal.h>"),
    ("the camera sets the terminal", CAMERA + "/LiveKeys.cpp", "#include <termios.h>"),
    ("the camera asks the terminal's size", CAMERA + "/LiveKeys.cpp", "#include <sys/ioctl.h>"),
    ("the camera includes the desk session", CAMERA + "/CameraService.h",
     '#include "tools/sim/DeskSession.h"'),
    ("the camera includes the program", CAMERA + "/Utf8Text.cpp", '#include "util/Utf8.h"'),
    ("the camera includes the command line", CAMERA + "/Script.cpp",
     '#include "tools/cli/CommandLine.h"'),
    ("the page includes the desk program", "studio/StudioSession.cpp",
     '#include "tools/sim/ProgramWatch.h"'),
    ("the page includes the live view", "studio/Studio.cpp", '#include "tools/sim/LiveView.h"'),
]


class CameraLibraryRulesTest(unittest.TestCase):
    def test_the_tree_keeps_the_rules(self):
        self.assertEqual(problems(ROOT), [])

    def test_the_rules_see_what_they_are_about(self):
        # The folders exist and hold includes: an empty check passes trivially.
        self.assertTrue(any(True for _ in sources(ROOT, CAMERA)))
        self.assertTrue(any(header.startswith(CAMERA + "/")
                            for _, full in sources(ROOT, "studio")
                            for _, _, header in includes(full)))

    def test_each_planted_include_fails(self):
        with tempfile.TemporaryDirectory() as scratch:
            for what, path, line in PLANTED:
                with self.subTest(what):
                    copy = os.path.join(scratch, "tree")
                    shutil.rmtree(copy, ignore_errors=True)
                    for folder in (CAMERA, "studio"):
                        shutil.copytree(os.path.join(ROOT, folder), os.path.join(copy, folder))
                    target = os.path.join(copy, path)
                    self.assertTrue(os.path.isfile(target), path)
                    with open(target, "a") as out:
                        out.write("\n" + line + "\n")
                    found = problems(copy)
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(path + ":", found[0])

    def test_allowed_includes_pass(self):
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "tree")
            for folder in (CAMERA, "studio"):
                shutil.copytree(os.path.join(ROOT, folder), os.path.join(copy, folder))
            for path, line in [(CAMERA + "/Script.cpp", "#include <string>"),
                               (CAMERA + "/Script.cpp", '#include "tools/text/EditDistance.h"'),
                               ("studio/Studio.cpp", '#include "tools/sim/camera/Script.h"'),
                               ("studio/Studio.cpp", '#include "tools/check/Finding.h"')]:
                with open(os.path.join(copy, path), "a") as out:
                    out.write("\n" + line + "\n")
            self.assertEqual(problems(copy), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
