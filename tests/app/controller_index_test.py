#!/usr/bin/env python3
"""The index in app/ModeController.h against the code: every operation the
controller declares sits under the file that defines it, every part the
controller holds lists each call the controller's files make on it, and every
name the index gives is defined in the file it names. Planted faults in a copy of
the tree must each be found.

  controller_index_test.py SOURCE_DIR
"""

import os
import re
import shutil
import sys
import tempfile
import unittest

SOURCE = sys.argv[1] if len(sys.argv) > 1 else None
HEADER = "app/ModeController.h"
CLASS = "ModeController"

PATH = r"[a-z]+(?:/[A-Za-z]+)+\.cpp"
# A member function's declaration: its name and the opening parenthesis.
DECLARATION = re.compile(r"^\s*(?:static\s+|inline\s+)*(?:[\w:<>,]+[\s&*]+)+(~?\w+)\(")
DATA_MEMBER = re.compile(r"^\s*(?:const\s+)?(\w+)\s+(\w+)\s*(?:=[^;]*)?;")


def read(root, path):
    with open(os.path.join(root, path)) as source:
        return source.read()


def without_comments(text):
    return re.sub(r"//[^\n]*", "", text)


def class_body(text):
    start = text.index("class %s {" % CLASS)
    return text[start:text.index("\n};", start)]


def entries(body):
    """The class body as (comment block, declaration line) pairs, in order."""
    comment = []
    for line in body.split("\n")[1:]:
        stripped = line.strip()
        if stripped.startswith("//"):
            comment.append(stripped[2:].strip())
        elif stripped in ("public:", "private:", "protected:", ""):
            # A comment apart from the next declaration is not its own.
            comment = []
        else:
            yield " ".join(comment), line
            comment = []


def defines(root, path, owner, name):
    return re.search(r"\b%s::%s\(" % (owner, name), read(root, path)) is not None


def defined_inline(header_text, name):
    return re.search(r"\b%s\([^;{]*\)\s*(?:const\s*)?\{" % name, header_text) is not None


def index_problems(root):
    header = read(root, HEADER)
    problems = []
    operations = {}  # name -> file heading it sits under
    parts = {}  # member -> (type, files named, names listed)
    heading = None
    for comment, line in entries(class_body(header)):
        first = re.match(r"(%s)\b" % PATH, comment)
        declaration = DECLARATION.match(line)
        member = DATA_MEMBER.match(line)
        if declaration and not member:
            if first:
                heading = first.group(1)
            name = declaration.group(1)
            if name in (CLASS, "~" + CLASS) or name.startswith("testOnly"):
                continue
            operations.setdefault(name, heading)
        elif member and first:
            listed = set()
            for group in re.findall(r"\(([^()]*)\)", comment):
                listed.update(n.strip() for n in group.split(",") if n.strip())
            parts[member.group(2)] = (member.group(1), re.findall(PATH, comment), listed)

    controller_files = sorted({f for f in operations.values() if f})
    for name, path in sorted(operations.items(), key=lambda item: item[0]):
        if path is None:
            problems.append("%s: %s is under no file of the index" % (HEADER, name))
        elif not os.path.exists(os.path.join(root, path)):
            problems.append("%s: %s is listed in %s, which does not exist" % (HEADER, name, path))
        elif not defines(root, path, CLASS, name):
            problems.append("%s: %s is listed in %s, which does not define it" %
                            (HEADER, name, path))

    includes = re.findall(r'#include "([^"]+\.h)"', header)
    for member, (kind, paths, listed) in sorted(parts.items()):
        part_header = next((h for h in includes if os.path.basename(h) == kind + ".h"), None)
        header_text = read(root, part_header) if part_header else ""
        existing = [p for p in paths if os.path.exists(os.path.join(root, p))]
        for path in sorted(set(paths) - set(existing)):
            problems.append("%s: %s names %s, which does not exist" % (HEADER, member, path))
        for name in sorted(listed):
            if not any(defines(root, p, kind, name) for p in existing) and \
                    not defined_inline(header_text, name):
                problems.append("%s: %s lists %s, which neither %s nor %s defines" %
                                (HEADER, member, name, " nor ".join(existing) or "no file",
                                 part_header or kind + ".h"))

    members = {m.group(2) for _, line in entries(class_body(header))
               for m in [DATA_MEMBER.match(line)] if m}
    for path in controller_files:
        if not os.path.exists(os.path.join(root, path)):
            continue
        code = without_comments(read(root, path))
        for member, name in sorted(set(re.findall(r"\b(\w+)\.(\w+)\(", code))):
            if member not in members:
                continue
            if member not in parts:
                problems.append("%s: %s calls %s.%s, and the index lists no file for %s" %
                                (path, CLASS, member, name, member))
            elif name not in parts[member][2]:
                problems.append("%s calls %s.%s, which the index of %s leaves out" %
                                (path, member, name, HEADER))
    return problems


def edit(root, path, old, new):
    text = read(root, path)
    if old not in text:
        raise AssertionError("%s no longer holds %r; the planted fault needs a new place" %
                             (path, old))
    with open(os.path.join(root, path), "w") as out:
        out.write(text.replace(old, new, 1))


# (what, the edits that plant it as (file, text, its replacement), words the
# problem found must hold)
PLANTED = [
    ("a part call the loop makes is left out",
     [(HEADER, "sendWaiting,", "")], "app/ModeController.cpp calls camera_.sendWaiting"),
    ("a part's due time the loop reads is left out",
     [(HEADER, "// and when the open window ends (msUntilDue).", "//.")],
     "calls clicks_.msUntilDue"),
    ("the controller makes a part call the index does not give",
     [("app/Dispatch.cpp", "camera_.requestSystemMode();",
       "camera_.requestSystemMode();\n      camera_.detach();")],
     "app/Dispatch.cpp calls camera_.detach"),
    ("an operation moves under a file that does not define it",
     [(HEADER, "  void endSession(SessionSetback why);\n", ""),
      (HEADER, "  void runPass();\n", "  void runPass();\n  void endSession(SessionSetback why);\n")],
     "endSession is listed in app/ModeController.cpp, which does not define it"),
    ("a new operation is declared under no file",
     [(HEADER, "  ModeController();\n", "  ModeController();\n  void forgetEverything();\n")],
     "forgetEverything is under no file"),
    ("a new operation is listed with a file that does not define it",
     [(HEADER, "  void handleMessage(const Json::Value& message);\n",
       "  void handleMessage(const Json::Value& message);\n  void dispatchLater();\n")],
     "dispatchLater is listed in app/Dispatch.cpp, which does not define it"),
    ("a part's file does not hold the names it lists",
     [(HEADER, "// presets/ClickWindow.cpp: the double-click rule",
       "// presets/PresetBook.cpp: the double-click rule")],
     "clicks_ lists switchAt"),
    ("a part names a file that does not exist",
     [(HEADER, "// leds/StatusLights.cpp:", "// leds/Lights.cpp:")],
     "leds/Lights.cpp, which does not exist"),
]


class ControllerIndexTest(unittest.TestCase):
    def test_the_index_matches_the_code(self):
        self.assertEqual(index_problems(SOURCE), [])

    def test_each_planted_fault_is_found(self):
        for what, edits, expected in PLANTED:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for folder in ("app", "link", "presets", "leds"):
                    shutil.copytree(os.path.join(SOURCE, folder), os.path.join(root, folder))
                self.assertEqual(index_problems(root), [], "the copy starts clean")
                for path, old, new in edits:
                    edit(root, path, old, new)
                problems = index_problems(root)
                self.assertTrue(any(expected in p for p in problems), problems)


if __name__ == "__main__":
    if not SOURCE:
        sys.exit("usage: controller_index_test.py SOURCE_DIR")
    unittest.main(argv=sys.argv[:1])
