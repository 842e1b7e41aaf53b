#!/usr/bin/env python3
"""tovrin-sim --svg, read back as a person would: rendered to PNG by rsvg-convert,
then the pixels of each LED's row looked at when the scripted session had it lit,
dark, or never written.

  svg_picture_test.py TOVRIN_SIM TOVRIN_PREVIEW

The preview build of the program runs against the simulator in a network
namespace of its own (needs root; the test is skipped otherwise, exit 77), with
presets whose LEDs are known at each moment of the script. A second session,
with text that is not UTF-8, must still give a well-formed document and a UTF-8
timeline.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

SIM, PREVIEW = sys.argv[1:3] if len(sys.argv) >= 3 else [None] * 2
SKIP = 77

# Capture: redpower steady on, wifi steady off, bluepower blinking 400 ms on, 400
# ms off. Record: redpower off, wifi on; bluepower and shutter not named. Record's
# preset has a name far too long to fit after its mark near the right edge.
PRESETS = """{
  "capture": { "modes": [ { "name": "lit",
    "leds": [ { "id": "redpower", "pattern": "1", "interval": 1000 },
              { "id": "wifi", "pattern": "0", "interval": 1000 },
              { "id": "bluepower", "pattern": "10", "interval": 400 } ] } ] },
  "record": { "modes": [ { "name": "dark, with a name long enough to run past the right edge",
    "leds": [ { "id": "redpower", "pattern": "0", "interval": 1000 },
              { "id": "wifi", "pattern": "1", "interval": 1000 } ] } ] }
}
"""
# The program applies capture's preset on connecting; the switch at 1500 ms is a
# single one, so record's preset follows 500 ms later, at about 2000 ms. The double
# switch at 3500 ms applies it again at once (record has one preset), near the end.
SCRIPT = "wait 1500\nswitch record\nwait 2000\ndouble\nwait 300\nclose\n"
LONG_LABEL = "record: dark, with a name long enough to run past the right edge"

# (LED, ms after the connection, what the picture must show there). The times
# keep 150 ms or more from every change, against the program's start-up and its
# 5 ms LED tick.
EXPECTED = [
    ("redpower", 300, "lit"), ("redpower", 1200, "lit"), ("redpower", 1800, "lit"),
    ("redpower", 2300, "off"), ("redpower", 3200, "off"),
    ("wifi", 300, "off"), ("wifi", 1800, "off"), ("wifi", 2300, "lit"), ("wifi", 3200, "lit"),
    ("bluepower", 200, "lit"), ("bluepower", 600, "off"), ("bluepower", 1000, "lit"),
    ("bluepower", 1400, "off"),
    ("shutter", 300, "none"), ("shutter", 2500, "none"),
]


def lit_colour(led, r, g, b):
    """Whether the pixel is in the LED's own colour."""
    return {
        "bluepower": b > 150 and b > r + 80 and b > g + 40,
        "redpower": r > 150 and r > g + 100 and r > b + 100,
        "shutter": r > 180 and 90 < g < 210 and b < 80,  # amber
        "wifi": g > 110 and g > r + 60 and g > b + 40,
    }[led]


def looks(led, pixel):
    r, g, b = pixel
    if lit_colour(led, r, g, b):
        return "lit"
    if max(pixel) - min(pixel) < 16 and 120 < r < 235:
        return "off"  # grey
    if min(pixel) > 245:
        return "none"  # the background: nothing drawn
    return f"rgb{pixel}"


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def titles(svg_path):
    """The tooltip of every element that has one."""
    return ["".join(t.itertext()) for t in
            ElementTree.parse(svg_path).iter("{http://www.w3.org/2000/svg}title")]


def text_elements(svg_path):
    """(text, x, y, class) of every text element in the picture."""
    found = []
    for element in ElementTree.parse(svg_path).iter("{http://www.w3.org/2000/svg}text"):
        found.append(("".join(element.itertext()), float(element.get("x")),
                      float(element.get("y")), element.get("class")))
    return found


# A preset file saved in Latin-1, and a script that sends the program mode-switch
# notices whose type is no text at all: raw bytes that are not UTF-8 and control
# characters, and escapes that decode to a lone surrogate and U+FFFF, none of
# which an XML document may hold as they are.
LATIN1_PRESETS = (b'{ "capture": { "modes": [ { "name": "Caf\xe9 Rouge",\n'
                  b'  "leds": [ { "id": "redpower", "pattern": "1", "interval": 1000 } ] } ] } }\n')
ODD_TEXT_SCRIPT = (b'wait 300\n'
                   b'send {"msg_id":7,"type":"\xff\x01\xef\xbf\xbe"}\n'
                   b'send {"msg_id":7,"type":"\\udc00\\u0001\\uffff"}\n'
                   b'wait 300\nclose\n')


def run_in_private_network(*command, **options):
    return subprocess.run(["unshare", "--net", "--", "sh", "-c", 'ip link set lo up && exec "$@"',
                           "sh", *command], capture_output=True, timeout=60, **options)


class SvgPictureTest(unittest.TestCase):
    def test_text_in_any_encoding_gives_well_formed_output(self):
        with tempfile.TemporaryDirectory() as scratch:
            program = os.path.join(scratch, "tovrin-preview")
            shutil.copy(PREVIEW, program)
            with open(os.path.join(scratch, "tovrin.json"), "wb") as f:
                f.write(LATIN1_PRESETS)
            script = os.path.join(scratch, "odd-text.sim")
            with open(script, "wb") as f:
                f.write(ODD_TEXT_SCRIPT)
            svg = os.path.join(scratch, "timeline.svg")

            run = run_in_private_network(SIM, "--script", script, "--svg", svg, "--run", program)
            self.assertEqual(0, run.returncode, run.stdout + run.stderr)
            # Each byte that is not UTF-8, and each control byte a terminal would
            # act on, is written as \xNN on the timeline; the rest, U+FFFE
            # included, is UTF-8 as it stands.
            timeline = run.stdout.decode("utf-8")  # strict: raises on a bad byte
            self.assertIn("log Switching capture to: Caf\\xE9 Rouge\n", timeline)
            self.assertIn('send {"msg_id":7,"type":"\\xFF\\x01\ufffe"}\n', timeline)

            labels = {text for text, *_ in text_elements(svg)}  # raises unless well-formed
            for label in ["capture: Caf\\xE9 Rouge", "\\xFF\\x01\\xEF\\xBF\\xBE",
                          "\\xED\\xB0\\x80\\x01\\xEF\\xBF\\xBF"]:
                self.assertIn(label, labels)

    def test_picture_shows_each_led_lit_and_dark_when_it_was(self):
        with tempfile.TemporaryDirectory() as scratch:
            program = os.path.join(scratch, "tovrin-preview")
            shutil.copy(PREVIEW, program)
            with open(os.path.join(scratch, "tovrin.json"), "w") as f:
                f.write(PRESETS)
            script = os.path.join(scratch, "session.sim")
            with open(script, "w") as f:
                f.write(SCRIPT)
            svg = os.path.join(scratch, "timeline.svg")
            png = os.path.join(scratch, "timeline.png")

            run = subprocess.run(
                ["unshare", "--net", "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
                 SIM, "--script", script, "--svg", svg, "--run", program],
                capture_output=True, text=True, timeout=60)
            self.assertEqual(0, run.returncode, run.stdout + run.stderr)
            connected = int(re.search(r"^T\+(\d+) connected$", run.stdout, re.M).group(1))

            subprocess.run(["rsvg-convert", "-o", png, svg], check=True)
            width, height, pixels = read_png(png)

            texts = text_elements(svg)
            scale = sorted((float(t[:-2]) * 1000, x) for t, x, _, c in texts if c == "scale")
            self.assertGreaterEqual(len(scale), 3, "the picture has a time scale")
            (ms0, x0), (ms1, x1) = scale[0], scale[-1]
            rows = {t: y - 4 for t, _, y, c in texts if c == "led-name"}
            self.assertEqual({"bluepower", "redpower", "shutter", "wifi"}, set(rows))

            # The presets the program switched to, a message it sent and the camera's
            # switches are marked too, the double switch as one event.
            labels = [t for t, *_ in texts]
            for label in ["capture: lit", LONG_LABEL, "system_mode", "to record",
                          "double switch"]:
                self.assertIn(label, labels)
            self.assertNotIn("to capture", labels, "the double switch drawn as two switches")

            # Every mark and stretch tells its time on hovering.
            tips = titles(svg)
            self.assertTrue(any(re.fullmatch(r"capture: lit at \d+\.\d{3} s", t) for t in tips), tips)
            self.assertTrue(any(re.fullmatch(
                r"double switch at [\d.]+ s \(to capture at [\d.]+ s, to record at [\d.]+ s\)",
                t) for t in tips), tips)
            self.assertTrue(any(re.fullmatch(r"redpower on from 0\.\d{3} s to [\d.]+ s", t)
                                for t in tips), tips)

            # The legend says what on, off and never written look like, in the
            # colours the rows use.
            legend = {t: (x, y) for t, x, y, c in texts if c == "legend"}
            for words in ["LED on (its own colour)", "off", "never written"]:
                self.assertIn(words, legend)
            off_x, off_y = legend["off"]
            self.assertEqual("off", looks("wifi", pixels[round(off_y) - 4][round(off_x) - 10]))
            unset_x, unset_y = legend["never written"]
            self.assertEqual("none",
                             looks("wifi", pixels[round(unset_y) - 4][round(unset_x) - 10]))

            # No label is cut at the right edge: the last columns are background,
            # and the late long label starts left of its mark to fit.
            for x in range(width - 3, width):
                column = {pixels[y][x] for y in range(height)}
                self.assertEqual({(255, 255, 255)}, column, f"ink in column {x}")
            long_x = max(x for t, x, _, c in texts if t == LONG_LABEL)
            self.assertLess(long_x + len(LONG_LABEL) * 6.2, width)

            for led, after_connecting, want in EXPECTED:
                ms = connected + after_connecting
                x = round(x0 + (ms - ms0) * (x1 - x0) / (ms1 - ms0))
                y = round(rows[led])
                self.assertTrue(4 <= x < width - 4 and 0 <= y < height, (led, ms, x, y))
                # The most common look of nine pixels side by side: a faint line of the
                # time scale, a pixel or two wide, may cross the one in the middle.
                seen = [looks(led, pixels[y][x + dx]) for dx in range(-4, 5)]
                with self.subTest(led=led, ms=ms):
                    self.assertEqual(want, max(seen, key=seen.count), f"pixels around {x},{y}: {seen}")


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: needs root for a private network namespace")
        sys.exit(SKIP)
    unittest.main(argv=sys.argv[:1])
