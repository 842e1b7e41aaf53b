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

Each description that states a rule of reading the file is held to the checker:
RULES gives, per description, the words that state the rule and small files with
what the checker must say about them; every other description is named in
NO_RULE, so a new one must be placed in one or the other.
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



def depth(value):
    """Levels of nesting in `value`: 1 for a scalar or an empty container."""
    if isinstance(value, dict):
        return 1 + max((depth(v) for v in value.values()), default=0)
    if isinstance(value, list):
        return 1 + max((depth(v) for v in value), default=0)
    return 1


def nests_too_deep(value):
    """Whether the file nests deeper than the program keeps: 13 levels in all, or 8
    in a message (at level 6, under a section's "modes", a preset and "messages")."""
    if depth(value) > 13:
        return True
    if not isinstance(value, dict):
        return False
    for section in value.values():
        presets = section.get("modes") if isinstance(section, dict) else None
        for preset in presets if isinstance(presets, list) else []:
            messages = preset.get("messages") if isinstance(preset, dict) else None
            for message in messages if isinstance(messages, list) else []:
                if isinstance(message, dict) and depth(message) > 8:
                    return True
    return False


def holds_undecodable_text(value):
    """Whether some string or name holds a byte that was not UTF-8 (read with
    surrogateescape) or a lone surrogate escape."""
    if isinstance(value, str):
        return any(0xD800 <= ord(c) <= 0xDFFF for c in value)
    if isinstance(value, dict):
        return any(holds_undecodable_text(k) or holds_undecodable_text(v) for k, v in value.items())
    if isinstance(value, list):
        return any(holds_undecodable_text(v) for v in value)
    return False


def holds_number_beyond_doubles(value):
    """Whether some number is too large for a double: Python reads it as infinity."""
    if isinstance(value, float):
        return value in (float("inf"), float("-inf"))
    if isinstance(value, dict):
        return any(holds_number_beyond_doubles(v) for v in value.values())
    if isinstance(value, list):
        return any(holds_number_beyond_doubles(v) for v in value)
    return False


def sets_mode(preset, mode):
    """Whether a preset holds a message that sets system_mode to `mode`."""
    messages = preset.get("messages") if isinstance(preset, dict) else None
    return isinstance(messages, list) and any(
        isinstance(m, dict) and m.get("msg_id") == 2 and m.get("type") == "system_mode"
        and m.get("param") == mode for m in messages)


def sets_each_others_mode(value):
    """Whether a capture preset sets record and a record preset sets capture."""
    if not isinstance(value, dict):
        return False
    def presets(mode):
        section = value.get(mode)
        modes = section.get("modes") if isinstance(section, dict) else None
        return modes if isinstance(modes, list) else []
    return (any(sets_mode(p, "record") for p in presets("capture"))
            and any(sets_mode(p, "capture") for p in presets("record")))


# Rows where the schema cannot say what the checker does, told apart by what they
# hold rather than by name, so that renamed or added rows keep their reason:
# (case, whether such a row validates, why, test on the loaded value).
KNOWN_DIFFERENCES = [
    ("a message or value nested deeper than the program keeps", True,
     "a schema has no bound on nesting; the program leaves such a message out, and the checker "
     "says so",
     nests_too_deep),
    ("text that is not UTF-8", True,
     "a schema sees characters, not the bytes of the file; the program does not send a message "
     "with such text, and the checker says which encoding the file looks like",
     holds_undecodable_text),
    ("a number too large for a double", True,
     "a schema sees a number's value, not whether a reader can hold it; the program's reader "
     "refuses the file, and the checker says so",
     holds_number_beyond_doubles),
    ("presets that set each other's system_mode", True,
     "a schema judges each value on its own, not two presets together; the checker says that "
     "on a camera that notifies the change the two switch it back and forth",
     sets_each_others_mode),
]

# Findings whose value the program skips or cannot use: the schema rejects these.
SKIPPED_VALUE = re.compile(
    r'must be an? (object|array|string)|unknown LED|"interval" must be|missing "'
)
# A spelling only the program's reader takes: JSON tools, the schema's among them,
# refuse the file, and the checker warns.
NOT_STANDARD_JSON = "not standard JSON"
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


def preset_with(leds="", messages="", extra=""):
    """A file whose capture mode has one preset with these LED entries and messages."""
    return ('{"capture": {"modes": [{"name": "p", "leds": [%s], "messages": [%s]%s}]}}'
            % (leds, messages, extra))


def led(pattern='"10"', interval="500", led_id='"wifi"'):
    return '{"id": %s, "pattern": %s, "interval": %s}' % (led_id, pattern, interval)


# (description's place in the schema, words of it that state the rule, cases):
# each case is a file and what the checker says on it: None for no finding at
# all, else a pattern one finding's "severity: message" must match.
RULES = [
    ("/$defs/ledEntry/properties/pattern", "One byte per step", [
        (preset_with(led('"10"')), None),
        (preset_with(led('"\u00e91"')),
         r"warning: pattern \"\u00e91\" plays as 3 steps, one per byte"),
    ]),
    ("/$defs/ledEntry/properties/pattern", "any other byte keeps the LED as it is", [
        (preset_with(led('"1x0"')), r"warning: .*\"x\" are neither '0' nor '1': the LED keeps"),
    ]),
    ("/$defs/ledEntry/properties/pattern", "An empty pattern leaves the LED at its last level", [
        (preset_with(led('""')), r"warning: empty pattern: the LED stays at its last level"),
    ]),
    ("/$defs/ledEntry/properties/interval", "a whole number from 1 to 2147483647", [
        (preset_with(led(interval="5")), None),
        (preset_with(led(interval="1")), r"warning: interval 1 ms is shorter than the LED tick"),
        (preset_with(led(interval="2147483647")), None),
        (preset_with(led(interval="0")), r'error: LED entry skipped: "interval" must be'),
        (preset_with(led(interval="2147483648")), r'error: LED entry skipped: "interval" must be'),
        (preset_with(led(interval="1.5")), r'error: LED entry skipped: "interval" must be'),
    ]),
    ("/$defs/ledEntry/properties/interval", "shorter than the 5 ms LED tick", [
        (preset_with(led(interval="4")), r"warning: interval 4 ms is shorter than the LED tick of 5 ms"),
    ]),
    ("/$defs/ledEntry/properties/id", '"bluepower", "redpower", "shutter" or "wifi"', [
        (preset_with(",".join(led(led_id='"%s"' % n)
                              for n in ["bluepower", "redpower", "shutter", "wifi"])), None),
        (preset_with(led(led_id='"Wifi"')), r"error: .*unknown LED"),
    ]),
    ("/$defs/ledEntry", 'skipped unless it has all of "id", "pattern" and "interval"', [
        (preset_with('{"id": "wifi", "pattern": "1"}'), r'error: LED entry skipped: .*"interval"'),
    ]),
    ("/$defs/ledEntry", "Other members are ignored", [
        (preset_with('{"id": "wifi", "pattern": "1", "interval": 5, "colour": 1}'),
         r'warning: "colour" is ignored'),
    ]),
    ("/$defs/preset", 'Members other than "name", "leds" and "messages" are ignored', [
        (preset_with(led(), extra=', "colour": 1'), r'warning: "colour" is ignored'),
    ]),
    ("/$defs/preset/properties/name", "the checker warns on any other kind of value", [
        ('{"capture": {"modes": [{"name": 7}]}}', r'warning: "name" is not a string'),
    ]),
    ("/$defs/preset/properties/name", "without a name the log names no preset", [
        ('{"capture": {"modes": [{}]}}', r'warning: preset 0 of "capture" has no "name"'),
    ]),
    ("/$defs/preset/properties/leds", "a later entry for the same LED wins", [
        (preset_with(led() + "," + led('"1"')),
         r'warning: second entry for "wifi" .*replaces the earlier one'),
    ]),
    ("/$defs/message/properties/msg_id", "written without a fraction or exponent", [
        (preset_with(messages='{"msg_id": 2}'), None),
        (preset_with(messages='{"msg_id": 2.0}'), r"warning: .*msg_id"),
    ]),
    ("/$defs/message/properties/token", "A message with its own token is sent unchanged", [
        (preset_with(messages='{"msg_id": 2, "token": 5}'),
         r'warning: message has its own "token": it is sent unchanged'),
    ]),
    ("/$defs/preset/properties/messages", 'a message with its own "token" is sent unchanged', [
        (preset_with(messages='{"msg_id": 2, "token": 5}'),
         r'warning: message has its own "token": it is sent unchanged'),
    ]),
    ("", "Comments are allowed in the file", [
        ('// presets\n{"capture": /* mine */ {"modes": [{"name": "p"}]}}\n', None),
    ]),
    ("/additionalProperties", "A member that is not an object is no section", [
        ('{"timelapse": 3}', r"warning: .*not a camera mode's section .*the program ignores it"),
    ]),
    ("/$defs/modeSection", 'Members other than "modes" are ignored', [
        ('{"capture": {"modes": [], "x": 1}}', r'warning: "x" is ignored'),
    ]),
]

# Descriptions that say what a part is for, with no rule a file could break.
NO_RULE = {
    "/properties/capture", "/properties/record", "/$defs/modeSection/properties/modes",
    "/$defs/message",
}


def descriptions(value, pointer=""):
    """{JSON pointer: description} of every schema in `value`."""
    found = {}
    if isinstance(value, dict):
        if isinstance(value.get("description"), str):
            found[pointer] = value["description"]
        for key, member in value.items():
            found.update(descriptions(member, pointer + "/" + key))
    elif isinstance(value, list):
        for index, item in enumerate(value):
            found.update(descriptions(item, pointer + "/" + str(index)))
    return found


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

    def test_each_description_that_states_a_rule_holds_for_the_checker(self):
        texts = descriptions(self.schema)
        ruled = {pointer for pointer, *_ in RULES}
        self.assertEqual(set(), set(texts) - ruled - NO_RULE,
                         "descriptions neither held to the checker nor said to state no rule")
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "case.json")
            for pointer, words, cases in RULES:
                with self.subTest(description=pointer, words=words):
                    self.assertIn(pointer, texts)
                    self.assertIn(words, texts[pointer])
                    for text, says in cases:
                        with open(path, "w", encoding="utf-8") as f:
                            f.write(text)
                        findings = [f"{severity}: {message}" for severity, message in check(path)]
                        if says is None:
                            self.assertEqual([], findings, text)
                        else:
                            self.assertTrue(any(re.match(says, f) for f in findings),
                                            f"{text}\nwants {says}\nchecker: {findings}")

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
        if value is None and any(NOT_STANDARD_JSON in message for _, message in findings):
            self.assertFalse(any(s == "error" for s, _ in findings), f"reads as JSON\n{verdict}")
        elif differences:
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


    def test_schema_and_checker_agree_on_msg_id(self):
        # The program sends every message object, whatever its msg_id: the checker
        # warns where the camera may not act on it, and the schema lets it be.
        spellings = ["2", "0", "4294967295", '"2"', "2.0", "2e0", "2.5", "true", "null", "[2]",
                     "-9223372036854775809", "18446744073709551616", "1793", "257"]
        with tempfile.TemporaryDirectory() as folder:
            for spelling in spellings + [None]:
                member = "" if spelling is None else f'"msg_id": {spelling}, '
                text = ('{"record": {"modes": [{"name": "v", "messages": [{' + member +
                        '"type": "x"}]}]}}')
                path = os.path.join(folder, "tovrin.json")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                with self.subTest(msg_id=spelling):
                    errors = [m for s, m in check(path) if s == "error"]
                    problems = [e.message for e in self.validator.iter_errors(json.loads(text))]
                    self.assertEqual([], errors)
                    self.assertEqual([], problems)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
