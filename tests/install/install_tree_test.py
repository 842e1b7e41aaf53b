#!/usr/bin/env python3
"""What `cmake --install` puts in a prefix for the desk tools: the tools, their
manual pages, made from each tool's --help so they say what the tool does, and
the README, CHANGELOG and LICENSE under share/doc/tovrin.

  install_tree_test.py BUILD_DIR SOURCE_DIR TOOL=EXE...
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

BUILD = sys.argv[1] if len(sys.argv) > 1 else None
SOURCE = sys.argv[2] if len(sys.argv) > 2 else None
# Each tool with a manual page, and its built executable.
TOOLS = dict(arg.split("=", 1) for arg in sys.argv[3:])


def rendered(page, width=200):
    """The page as man(1) shows it, or None without man; plain text either way."""
    try:
        out = subprocess.run(["man", "-l", page], capture_output=True, text=True,
                             env=dict(os.environ, MANWIDTH=str(width), MAN_KEEP_FORMATTING="",
                                      MANPAGER="cat", PAGER="cat"), timeout=60)
    except FileNotFoundError:
        return None
    # Bold and underline as man draws them on a terminal.
    return re.sub(r".\x08", "", out.stdout) if out.returncode == 0 else None


class InstallTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp()
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix],
                       check=True, capture_output=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_docs_are_the_sources(self):
        for name in ["README.md", "CHANGELOG.md", "LICENSE"]:
            with self.subTest(name=name):
                with open(self.path("share", "doc", "tovrin", name), "rb") as installed, \
                        open(os.path.join(SOURCE, name), "rb") as original:
                    self.assertEqual(installed.read(), original.read())

    def test_each_tool_has_a_page_from_its_help(self):
        self.assertEqual(sorted(TOOLS), ["tovrin", "tovrin-check", "tovrin-probe", "tovrin-sim"])
        for tool, exe in TOOLS.items():
            with self.subTest(tool=tool):
                page = self.path("share", "man", "man1", tool + ".1")
                self.assertTrue(os.path.isfile(page), page)
                with open(page, encoding="utf-8") as f:
                    source = f.read()
                self.assertTrue(source.startswith(".TH " + tool.upper().replace("-", "\\-") +
                                                  " 1 "), source[:80])
                help_text = subprocess.run([exe, "--help"], capture_output=True, text=True,
                                           check=True).stdout
                shown = rendered(page)
                if shown is None:
                    self.skipTest("man cannot render pages here")
                # Every line of --help, spaces aside, is in the page as man shows it.
                words = " ".join(shown.split())
                for line in help_text.splitlines():
                    line = " ".join(line.split()).replace("Usage: ", "")
                    if line:
                        self.assertIn(line, words, tool)
                # Filled to the reader's terminal, not laid out as --help is.
                long_lines = [line for line in rendered(page, 80).splitlines() if len(line) > 80]
                self.assertEqual([], long_lines, tool)

    def test_every_page_has_its_program_and_every_program_its_page(self):
        pages = sorted(name[:-2] for name in os.listdir(self.path("share", "man", "man1")))
        programs = sorted(os.listdir(self.path("bin")))
        # The program's own page, tovrin.1, is the preview's, the program built for
        # the desk, which is installed in its place.
        self.assertEqual(sorted(set(programs) | {"tovrin"}), pages)
        with open(self.path("share", "man", "man1", "tovrin-preview.1")) as f:
            self.assertEqual(".so man1/tovrin.1\n", f.read())

    def test_the_tools_are_installed(self):
        for tool in ["tovrin-check", "tovrin-sim", "tovrin-preview", "tovrin-probe"]:
            with self.subTest(tool=tool):
                self.assertTrue(os.access(self.path("bin", tool), os.X_OK))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
