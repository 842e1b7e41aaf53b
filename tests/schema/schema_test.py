#!/usr/bin/env python3
"""The editor schema tovrin.schema.json against the checker.

  schema_test.py SCHEMA SAMPLE ROWS_WRITER CHECKER

The schema must be a valid JSON Schema, and the sample must validate. For every
row of the checker's finding table (written out by ROWS_WRITER), the checker
executable is asked what it finds, and:
  - a row with a finding that a value has the wrong kind, names an unknown LED, has
    a bad interval or misses a member the program needs must not validate: the
    program skips such a value, whatever severity the checker gives the finding;
  - any other row the checker finds free of errors must validate (ignored members,
    odd pattern steps and the like only draw warnings, and the schema allows them);
  - any other row with errors (the reader's own: syntax, nesting) must not be
    accepted: it must fail to load or fail to validate.
KNOWN_DIFFERENCES names the cases where the schema cannot say what the checker does.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

try:
    import jsonschema
except ImportError:
    sys.exit("schema_test: needs python3-jsonschema (scripts/test installs it)")

SCHEMA, SAMPLE, ROWS_WRITER, CHECKER = sys.argv[1:5] if len(sys.argv) >= 5 else [None] * 4



def has_real_msg_id(value):
    """Whether some "msg_id" in `value` is a whole number written as a real (2.0, 2e0)."""
    if isinstance(value, dict):
        msg_id = value.get("msg_id")
        if isinstance(msg_id, float) and msg_id.is_integer():
            return True
        return any(has_real_msg_id(member) for member in value.values())
    if isinstance(value, list):
        return any(has_real_msg_id(item) for item in value)
    return False


# Rows where the schema cannot say what the checker does, told apart by what they
# hold rather than by name, so that renamed or added rows keep their reason:
# (case, whether such a row validates, why, test on the loaded value).
KNOWN_DIFFERENCES = [
    ("a msg_id written as a real number, such as 2.0", True,
     "JSON Schema's integer takes any number with a zero fraction; the schema cannot see "
     "that the program sends the number as written, so the camera gets 2.0",
     has_real_msg_id),
]

# Findings whose value the program skips or cannot use: the schema rejects these.
SKIPPED_VALUE = re.compile(
    r'must be an? (object|array|string)|integer "msg_id"|unknown LED|"interval" must be|missing "'
)
FINDING = re.compile(r"^.*:(\d+):(\d+): (error|warning): (.*)$")


def strip_comments(text):
    """The text with // and /* */ comments (outside strings) blanked out, so that
    line and column numbers stay where they were."""
    out = []
    i, n = 0, len(text)
    in_string = False
    while i < n:
        c = text[i]
        if in_string:
            out.append(c)
            if c == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
            continue
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\r\n]", " ", text[i:end]))
            i = end
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def load_stripped(path):
    """The file as JSON with its comments (and a leading byte-order mark, which
    editors hide) stripped, or None if it does not load."""
    with open(path, encoding="utf-8-sig", errors="surrogateescape") as f:
        text = strip_comments(f.read())
    try:
        return json.loads(text)
    except (ValueError, RecursionError):
        return None


def check(path):
    """The checker's findings on `path`: a list of (severity, message)."""
    run = subprocess.run([CHECKER, path], capture_output=True, text=True, errors="replace")
    if run.returncode not in (0, 1):
        raise AssertionError(f"tovrin-check {path}: exit {run.returncode}\n{run.stderr}")
    findings = []
    for line in run.stdout.splitlines():
        match = FINDING.match(line)
        if match and line.startswith(path):
            findings.append((match.group(3), match.group(4)))
    if (run.returncode == 1) != any(s == "error" for s, _ in findings):
        raise AssertionError(f"tovrin-check {path}: exit {run.returncode} but findings {findings}")
    return findings


class SchemaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(SCHEMA, encoding="utf-8") as f:
            cls.schema = json.load(f)
        cls.validator = jsonschema.Draft202012Validator(cls.schema)

    def test_schema_is_a_valid_schema(self):
        jsonschema.Draft202012Validator.check_schema(self.schema)

    def test_sample_validates_and_the_checker_finds_no_errors(self):
        self.assertEqual([], [f for f in check(SAMPLE) if f[0] == "error"])
        sample = load_stripped(SAMPLE)
        self.assertIsNotNone(sample, "the sample does not load once comments are stripped")
        self.assertEqual([], [e.message for e in self.validator.iter_errors(sample)])

    def test_schema_agrees_with_the_checker_on_each_row_of_its_table(self):
        with tempfile.TemporaryDirectory() as rows:
            subprocess.run([ROWS_WRITER, rows], check=True)
            names = sorted(f[: -len(".json")] for f in os.listdir(rows))
            self.assertGreater(len(names), 0, "the finding table wrote no rows")
            seen = set()
            for name in names:
                path = os.path.join(rows, name + ".json")
                value = load_stripped(path)
                differences = [d for d in KNOWN_DIFFERENCES if value is not None and d[3](value)]
                seen |= {case for case, *_ in differences}
                with self.subTest(row=name):
                    self.check_row(path, value, differences)
            for case, *_ in KNOWN_DIFFERENCES:
                self.assertIn(case, seen, "no row of the table shows this known difference")

    def check_row(self, path, value, differences):
        findings = check(path)
        problems = [] if value is None else [e.message for e in self.validator.iter_errors(value)]
        verdict = f"checker: {findings}\nschema: {'does not load' if value is None else problems}"
        if differences:
            for case, validates, why, _ in differences:
                self.assertEqual(validates, not problems, f"{case}: {why}\n{verdict}")
        elif any(SKIPPED_VALUE.search(message) for _, message in findings):
            self.assertIsNotNone(value, f"the row should load as JSON\n{verdict}")
            self.assertNotEqual([], problems, f"the program skips a value here\n{verdict}")
        elif not any(severity == "error" for severity, _ in findings):
            self.assertIsNotNone(value, f"the row should load as JSON\n{verdict}")
            self.assertEqual([], problems, f"the checker finds no errors\n{verdict}")
        else:
            self.assertTrue(value is None or problems, f"the checker rejects the file\n{verdict}")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
