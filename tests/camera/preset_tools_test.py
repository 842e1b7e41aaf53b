#!/usr/bin/env python3
"""The camera presets and the cross tools: configured before those tools are
installed, a preset stops and names the package, and caches none of the host's
binutils; a build folder whose cache holds the host's strip or ar gets the
cross ones back at the next configure. Each configure goes into a folder of its
own, with a stand-in JsonCpp tree (only configured, never built).

  preset_tools_test.py SOURCE_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv[1] if len(sys.argv) > 1 else None
SKIP = 77
PRESETS = {"camera-arm": ("arm-linux-gnueabi-", "g++-arm-linux-gnueabi"),
           "camera-arm64": ("aarch64-linux-gnu-", "g++-aarch64-linux-gnu")}
BINUTILS = ["CMAKE_AR", "CMAKE_RANLIB", "CMAKE_STRIP", "CMAKE_OBJCOPY", "CMAKE_OBJDUMP",
            "CMAKE_NM", "CMAKE_READELF", "CMAKE_LINKER"]


def cached_tools(build):
    """{CMAKE_STRIP: path, ...} of the binutils a build folder's cache holds."""
    path = os.path.join(build, "CMakeCache.txt")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        entries = dict(re.findall(r"^(CMAKE_[A-Z]+):FILEPATH=(.*)$", f.read(), re.M))
    return {name: value for name, value in entries.items() if name in BINUTILS}


class PresetToolsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name
        jsoncpp = os.path.join(self.dir, "jsoncpp")
        for name in ["src/lib_json/json_reader.cpp", "include/json/json.h"]:
            os.makedirs(os.path.dirname(os.path.join(jsoncpp, name)), exist_ok=True)
            open(os.path.join(jsoncpp, name), "w").close()
        self.jsoncpp = jsoncpp

    def tearDown(self):
        self.scratch.cleanup()

    def path_without(self, prefix):
        """A PATH of every command on this one but the tools named PREFIX*."""
        folder = os.path.join(self.dir, "path-without-" + prefix.rstrip("-"))
        os.makedirs(folder, exist_ok=True)
        for directory in os.environ["PATH"].split(os.pathsep):
            if not os.path.isdir(directory):
                continue
            for name in os.listdir(directory):
                link = os.path.join(folder, name)
                if not name.startswith(prefix) and not os.path.lexists(link):
                    os.symlink(os.path.join(directory, name), link)
        return folder

    def configure(self, preset, build, path=None):
        env = {k: v for k, v in os.environ.items()
               if k not in ("TOVRIN_CROSS_PREFIX", "TOVRIN_JSONCPP_SOURCE_DIR")}
        if path:
            env["PATH"] = path
        return subprocess.run(
            ["cmake", "--preset", preset, "-B", build, f"-DTOVRIN_JSONCPP_SOURCE_DIR={self.jsoncpp}"],
            cwd=SOURCE, env=env, capture_output=True, text=True, timeout=300)

    def assert_cross_tools(self, prefix, build):
        tools = cached_tools(build)
        self.assertIn("CMAKE_STRIP", tools)
        for name, value in tools.items():
            self.assertTrue(os.path.basename(value).startswith(prefix), f"{name}={value}")

    def test_a_wrong_strip_is_never_cached_and_one_cached_is_mended(self):
        ran = 0
        for preset, (prefix, package) in PRESETS.items():
            if not shutil.which(prefix + "g++"):
                continue  # this machine has no such cross compiler
            ran += 1
            with self.subTest(preset=preset, before="configured without the cross tools"):
                build = os.path.join(self.dir, preset + "-first-without")
                run = self.configure(preset, build, path=self.path_without(prefix))
                self.assertNotEqual(0, run.returncode, run.stdout)
                self.assertIn(package, run.stderr)
                self.assertEqual({}, cached_tools(build))
                run = self.configure(preset, build)
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                self.assert_cross_tools(prefix, build)
            with self.subTest(preset=preset, before="a cache holding the host's binutils"):
                build = os.path.join(self.dir, preset + "-host-cached")
                os.makedirs(build)
                with open(os.path.join(build, "CMakeCache.txt"), "w") as f:
                    for name, tool in [("CMAKE_STRIP", "strip"), ("CMAKE_AR", "ar"),
                                       ("CMAKE_OBJCOPY", "objcopy")]:
                        f.write(f"{name}:FILEPATH={shutil.which(tool)}\n")
                run = self.configure(preset, build)
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                self.assert_cross_tools(prefix, build)
        if ran == 0:
            print("no cross compiler for a camera preset on PATH: skipped")
            sys.exit(SKIP)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
