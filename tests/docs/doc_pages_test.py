#!/usr/bin/env python3
"""The pages a user reads (README.md, CONTRIBUTING.md, docs/*.md and any other
Markdown page of the tree) hold no command that nothing runs, no example the
tools would refuse, no link that leads nowhere and no file of the tree that is
not there; and each is reached by links from README.md.

  doc_pages_test.py SOURCE_DIR BUILD_DIR [--desk-camera]

A command written into a sentence is not run, but each option in it must be one
the tool's --help lists. Every line of a `sh` block is a row of COMMANDS below, and every row stands in a
page: a row says how the command is run here, which test or script runs it
elsewhere (the text that runs it is looked up there), or why it cannot run in a
test at all. The commands run here run in a scratch tree beside the source, with
`build` leading to BUILD_DIR, so what they write lands in the scratch tree.

With --desk-camera only the commands that talk to the simulator run, each in a
network namespace of its own (the simulator's port is the camera's fixed one);
that needs root, and the run is skipped without it (exit 77).
"""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

# The shared helper is imported from the source tree, which gets no bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from terminal_session import IN_OWN_NETWORK, on_terminal  # noqa: E402

SOURCE, BUILD = ([os.path.abspath(path) for path in sys.argv[1:3]] if len(sys.argv) >= 3
                 else [None, None])
DESK_CAMERA = "--desk-camera" in sys.argv[3:]
SKIP = 77


def pages():
    """Every Markdown page of the tree, by its path from the top: README.md and
    CONTRIBUTING.md first, then docs/, then any a folder keeps of its own."""
    found = []
    for root, dirs, files in os.walk(SOURCE):
        dirs[:] = [d for d in dirs if not d.startswith(("build", ".")) and d != "dist"]
        found += [os.path.relpath(os.path.join(root, name), SOURCE) for name in files
                  if name.endswith(".md")]
    first = ["README.md", "CONTRIBUTING.md"]
    return first + sorted((name for name in found if name not in first),
                          key=lambda name: (not name.startswith("docs/"), name))


def read(path):
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        return f.read()


FENCE = re.compile(r"^( *)```(\S*)\n(.*?)^\1```$", re.S | re.M)
HEADING = re.compile(r"^#+ +(.*)$", re.M)


def fenced_blocks(page):
    """(language, text, heading above it) of each fenced block of a page."""
    text = read(page)
    blocks = []
    for match in FENCE.finditer(text):
        headings = HEADING.findall(text[:match.start()])
        body = "\n".join(line[len(match.group(1)):] for line in match.group(3).splitlines())
        blocks.append((match.group(2), body, headings[-1] if headings else ""))
    return blocks


def commands(page):
    """The command lines of a page's sh blocks, a trailing comment and runs of
    spaces taken out."""
    found = []
    for language, body, _ in fenced_blocks(page):
        if language != "sh":
            continue
        for line in body.splitlines():
            line = re.sub(r"\s+#\s.*$", "", line).strip()
            if line and not line.startswith("#"):
                found.append(re.sub(r"\s+", " ", line))
    return found


# --- what a command's run must show -------------------------------------------------

def exits(status):
    def check(test, run, tree):
        test.assertEqual(status, run.returncode, run.stdout + run.stderr)
    return check


def all_of(*checks):
    def check(test, run, tree):
        for each in checks:
            each(test, run, tree)
    return check


def prints(pattern):
    def check(test, run, tree):
        test.assertRegex(run.stdout, pattern)
    return check


def prints_no(text):
    def check(test, run, tree):
        test.assertNotIn(text, run.stdout + run.stderr)
    return check


def json_names_file(name):
    def check(test, run, tree):
        document = json.loads(run.stdout)
        test.assertEqual([name], [entry["file"] for entry in document["files"]])
    return check


def writes_svg(path):
    def check(test, run, tree):
        root = ElementTree.parse(os.path.join(tree, path)).getroot()
        test.assertEqual("{http://www.w3.org/2000/svg}svg", root.tag)
    return check


def installs(*paths):
    def check(test, run, tree):
        for path in paths:
            test.assertTrue(os.path.isfile(os.path.join(tree, "home", path)), path)
    return check


def selects_tests(test, run, tree):
    """A CTest listing that selects at least one test."""
    test.assertEqual(0, run.returncode, run.stdout + run.stderr)
    counted = re.search(r"Total Tests: (\d+)", run.stdout)
    test.assertIsNotNone(counted, run.stdout)
    test.assertGreater(int(counted.group(1)), 0, run.stdout)


def lists_labels(test, run, tree):
    test.assertEqual(0, run.returncode, run.stdout + run.stderr)
    test.assertIn("All Labels:", run.stdout)


TIMELINE_EXIT = r"(?m)^T\+\d+ exit 0$"


# --- how each command is run -----------------------------------------------------

def run_here(check, desk_camera=False, terminal=False, listing=False):
    """Run in the scratch tree. desk_camera: it talks to the simulator, in a
    network namespace of its own; terminal: on a pseudo-terminal, 'q' after two
    seconds; listing: a CTest run, given -N, since running the suite from inside
    the suite would run it twice."""
    return {"how": "here", "check": check, "desk_camera": desk_camera or terminal,
            "terminal": terminal, "listing": listing}


def run_elsewhere(why, *witnesses):
    """Run by another test or script: each (file, text) names a file of the tree
    that holds the text that runs it."""
    return {"how": "elsewhere", "why": why, "witnesses": witnesses}


def not_in_a_test(why, *witnesses):
    """Cannot run in a test; each (file, text) is what can still be checked."""
    return {"how": "nowhere", "why": why, "witnesses": witnesses}


def presets_named(name):
    """CMakePresets.json has configure, build and test presets of this name."""
    def check(test):
        with open(os.path.join(SOURCE, "CMakePresets.json")) as f:
            document = json.load(f)
        for kind in ["configurePresets", "buildPresets", "testPresets"]:
            test.assertIn(name, [preset["name"] for preset in document.get(kind, [])], kind)
    return check


CHECKER = "build/tools/check/tovrin-check"
SIM = "build/tools/sim/tovrin-sim"

COMMANDS = {
    # README.md
    "scripts/demo": run_elsewhere(
        "installs packages and builds; the fresh-machine test runs it on a new Debian root",
        ("tests/fresh/fresh-machine.sh", "\nscripts/demo\n"),
        ("scripts/test", "tests/fresh/fresh-machine.sh")),
    "scripts/test": run_elsewhere(
        "the whole suite; CI runs it",
        (".ci/run", "exec scripts/test")),
    # docs/presets.md
    f"{CHECKER} tovrin.json": run_here(all_of(exits(0), prints(r'"capture": \d+ preset'))),
    f"{CHECKER} -q tovrin.json build/tovrin.json": run_here(
        all_of(exits(0), prints_no("preset"))),
    f"{CHECKER} - < tovrin.json": run_here(all_of(exits(0), prints(r'"record": \d+ preset'))),
    f"{CHECKER} --format=json tovrin.json": run_here(
        all_of(exits(0), json_names_file("tovrin.json"))),
    f"{CHECKER} --camera tools/sim/default-camera.json tovrin.json": run_here(
        all_of(exits(0), prints_no("warning"))),
    # The PAL camera refuses the record presets' NTSC resolutions.
    f"{CHECKER} --camera tools/sim/default-camera-pal.json tovrin.json": run_here(
        all_of(exits(0), prints('warning: "1280x720 120P 16:9" is not among the camera\'s '
                                'values for "video_resolution"'))),
    # camera-settings.json is the settings document shown in docs/formats.md, a
    # camera with two settings: the sample's other settings draw warnings.
    f"{CHECKER} --camera camera-settings.json tovrin.json": run_here(
        all_of(exits(0), prints('warning: the camera does not list a setting "photo_size"'))),
    # docs/simulator.md
    f"{SIM} build/tovrin-preview": run_here(all_of(exits(0), prints("LEDs")), terminal=True),
    f"{SIM} -s tools/sim/demo.sim build/tovrin-preview": run_here(
        all_of(exits(0), prints(TIMELINE_EXIT)), desk_camera=True),
    f"{SIM} --config tovrin.json": run_here(all_of(exits(0), prints("LEDs")), terminal=True),
    f"{SIM} --camera tools/sim/default-camera-pal.json --config tovrin.json": run_here(
        all_of(exits(0), prints("LEDs")), terminal=True),
    f"{SIM} --script tools/sim/demo.sim --svg build/demo-timeline.svg --run build/tovrin-preview":
        run_here(all_of(exits(0), prints(TIMELINE_EXIT), writes_svg("build/demo-timeline.svg")),
                 desk_camera=True),
    "cmake --install build --prefix ~/.local": run_here(all_of(
        exits(0),
        installs(".local/bin/tovrin-check", ".local/bin/tovrin-sim", ".local/bin/tovrin-preview",
                 ".local/share/tovrin/tovrin.json", ".local/share/tovrin/tovrin.schema.json",
                 ".local/share/tovrin/demo.sim"))),
    # The install example: the fresh-machine test types it as written, after the
    # plain build, on a new Debian root.
    'export PATH="$HOME/.local/bin:$PATH"': run_elsewhere(
        "the install example; the fresh-machine test runs it",
        ("tests/fresh/fresh-machine.sh", 'export PATH="$HOME/.local/bin:$PATH"\n')),
    "mkdir -p my-presets && cp ~/.local/share/tovrin/tovrin.json my-presets/": run_elsewhere(
        "the install example; the fresh-machine test runs it",
        ("tests/fresh/fresh-machine.sh",
         "mkdir -p my-presets && cp ~/.local/share/tovrin/tovrin.json my-presets/\n")),
    "cp ~/.local/bin/tovrin-preview my-presets/": run_elsewhere(
        "the install example; the fresh-machine test runs it",
        ("tests/fresh/fresh-machine.sh", "cp ~/.local/bin/tovrin-preview my-presets/\n")),
    "tovrin-sim --script ~/.local/share/tovrin/demo.sim --run my-presets/tovrin-preview":
        run_elsewhere(
            "the install example; the fresh-machine test runs it and checks the session's end",
            ("tests/fresh/fresh-machine.sh",
             "tovrin-sim --script ~/.local/share/tovrin/demo.sim --run my-presets/tovrin-preview")),
    # docs/studio.md
    "scripts/build-studio": run_elsewhere(
        "installs emscripten and fetches JsonCpp's source; scripts/test builds the page "
        "and the studio test opens it",
        ("scripts/test", "scripts/build-studio")),
    # docs/camera.md
    "TOVRIN_CROSS_PREFIX=arm-linux-gnueabihf- scripts/build-camera --target arm": not_in_a_test(
        "a cross build with a hard-float toolchain that no test installs",
        ("scripts/build-camera", "TOVRIN_CROSS_PREFIX")),
    "scripts/build-camera": run_elsewhere(
        "cross builds for both families; scripts/release runs it, and scripts/test the release",
        ("scripts/release", "scripts/build-camera"), ("scripts/test", "scripts/release")),
    "cmake --preset camera-arm && cmake --build --preset camera-arm": run_elsewhere(
        "a cross build; the fresh-machine test runs it as written",
        ("tests/fresh/fresh-machine.sh", "cmake --preset camera-arm "),
        ("tests/fresh/fresh-machine.sh", "cmake --build --preset camera-arm\n")),
    "cmake --preset camera-arm64 && cmake --build --preset camera-arm64": run_elsewhere(
        "a cross build; scripts/build-camera runs each family's preset",
        ("scripts/build-camera", 'cmake --preset "camera-$target"'),
        ("scripts/build-camera", 'cmake --build --preset "camera-$target"')),
    "scripts/install-camera my-tovrin.json /media/card": run_elsewhere(
        "writes to a card; the install test runs it against a card folder of its own",
        ("tests/install/CMakeLists.txt", "scripts/install-camera")),
    "(sleep 10; /mnt/card/tovrin > /mnt/card/tovrin.log 2>&1) &": not_in_a_test(
        "the camera's start-up script; the card's own guide shows the same line",
        ("README-CARD.txt", "(sleep 10; /mnt/card/tovrin > /mnt/card/tovrin.log 2>&1) &")),
    "/mnt/card/tovrin-probe > /mnt/card/camera-settings.json": not_in_a_test(
        "runs on the camera; the probe tests run tovrin-probe against a camera of their own",
        ("tests/probe/CMakeLists.txt", "TARGET_FILE:tovrin-probe")),
    "kill -HUP $(pidof tovrin)": not_in_a_test(
        "runs on the camera; the reload tests send the program SIGHUP",
        ("tests/e2e/ReloadTest.cpp", "sendSignal(SIGHUP)"),
        ("README-CARD.txt", "kill -HUP $(pidof tovrin)")),
    # CONTRIBUTING.md
    "scripts/install-deps cmake make g++ libjsoncpp-dev": run_elsewhere(
        "installs packages; the fresh-machine test runs it first on a new Debian root",
        ("tests/fresh/fresh-machine.sh", "scripts/install-deps cmake make g++ libjsoncpp-dev\n")),
    'cmake -S . -B build && cmake --build build -j"$(nproc)"': run_elsewhere(
        "a whole build; the fresh-machine test runs it as written, with only the packages above",
        ("tests/fresh/fresh-machine.sh", 'cmake -S . -B build && cmake --build build -j"$(nproc)"\n')),
    "cmake --preset host && cmake --build --preset host && ctest --preset host": not_in_a_test(
        "it is the suite itself; scripts/test runs the same build and tests"),
    "scripts/test --quick": run_elsewhere(
        "the host suite; the fresh-machine test runs it",
        ("tests/fresh/fresh-machine.sh", "scripts/test --quick\n")),
    "scripts/test-robustness": run_elsewhere(
        "three builds with sanitizers, fuzzers and valgrind; scripts/test runs it",
        ("scripts/test", "scripts/test-robustness")),
    "cmake --preset sanitize && cmake --build --preset sanitize && ctest --preset sanitize":
        run_elsewhere("a whole build with the sanitizers; scripts/test-robustness runs it",
                      ("scripts/test-robustness", "--preset sanitize")),
    "cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_camera_stream":
        run_elsewhere("a clang build with libFuzzer; scripts/test-robustness runs it",
                      ("scripts/test-robustness", "--preset fuzz")),
    "cmake --preset bench && cmake --build --preset bench --target tovrin_bench": not_in_a_test(
        "a Release build of the benchmarks; scripts/bench makes it", ("scripts/bench", "--preset bench")),
    "ctest --test-dir build -L unit": run_here(selects_tests, listing=True),
    "ctest --test-dir build -L e2e --output-on-failure": run_here(selects_tests, listing=True),
    "ctest --test-dir build -LE 'e2e|faults' -j4": run_here(selects_tests, listing=True),
    "ctest --test-dir build -N -L memcheck": run_here(selects_tests),
    "ctest --test-dir build --print-labels": run_here(lists_labels),
    # docs/performance.md
    "scripts/bench --quick": not_in_a_test(
        "a Release build with Google Benchmark and, as root, both camera builds under "
        "instruction counting: minutes of a quiet machine",
        ("scripts/bench", "--quick")),
    # RELEASING.md
    "scripts/release": run_elsewhere(
        "cross builds; scripts/test makes the release and the release tests check it",
        ("scripts/test", "scripts/release")),
}

# Checks of a row beyond its witnesses.
EXTRA_CHECKS = {
    "cmake --preset host && cmake --build --preset host && ctest --preset host":
        presets_named("host"),
    "cmake --preset sanitize && cmake --build --preset sanitize && ctest --preset sanitize":
        presets_named("sanitize"),
}


def shown_commands():
    """{command: [page, ...]} over every page."""
    shown = {}
    for page in pages():
        for command in commands(page):
            shown.setdefault(command, []).append(page)
    return shown


def block_under(page, heading, index):
    """The text of the index-th fenced block under a heading of a page."""
    return [body for _, body, under in fenced_blocks(page) if under == heading][index]


def scratch_tree(folder):
    """A tree beside the source: every top-level entry a link to the source's,
    `build` a link to BUILD_DIR, and `docs/`, a home, and the files the pages'
    commands take (my-presets/, camera-settings.json) its own."""
    # A user's clone may hold my-presets/ already (the install example makes it
    # there): the tree's own files are made fresh, never linked.
    own = (".git", "docs", "home", "my-presets", "camera-settings.json")
    for name in os.listdir(SOURCE):
        if name in own or name.startswith("build"):
            continue
        os.symlink(os.path.join(SOURCE, name), os.path.join(folder, name))
    os.symlink(os.path.abspath(BUILD), os.path.join(folder, "build"))
    os.mkdir(os.path.join(folder, "docs"))
    os.makedirs(os.path.join(folder, "home"))
    os.mkdir(os.path.join(folder, "my-presets"))
    shutil.copy(os.path.join(SOURCE, "tovrin.json"), os.path.join(folder, "my-presets"))
    with open(os.path.join(folder, "camera-settings.json"), "w") as f:
        f.write(block_under("docs/formats.md", "The camera settings document", 0))


def files_outside_build_and_home(tree):
    """{path: (size, mtime)} of the scratch tree's files but those under build/ and
    home/, the top-level links to the source's files followed."""
    seen = {}
    for root, dirs, files in os.walk(tree):
        if root == tree:
            dirs[:] = [d for d in dirs if d not in ("build", "home")]
        for name in files:
            path = os.path.join(root, name)
            info = os.stat(path)
            seen[os.path.relpath(path, tree)] = (info.st_size, info.st_mtime_ns)
    return seen


def environment(tree):
    env = dict(os.environ, HOME=os.path.join(tree, "home"), TERM="dumb")
    env.pop("NO_COLOR", None)
    env["PATH"] = os.path.join(tree, "home", ".local", "bin") + os.pathsep + env.get("PATH", "")
    return env


def run_on_terminal(command, tree):
    """What the command wrote to a pseudo-terminal, 'q' typed two seconds in."""
    output, status = on_terminal(["bash", "-c", command], environment(tree), cwd=tree)
    return subprocess.CompletedProcess(command, status, output.decode("utf-8", "replace"), "")


def run_command(command, row, tree):
    if row["terminal"]:
        return run_on_terminal(command, tree)
    line = command + " -N" if row["listing"] else command
    prefix = IN_OWN_NETWORK if row["desk_camera"] else []
    return subprocess.run(prefix + ["bash", "-c", line], cwd=tree, env=environment(tree), text=True,
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=120)


class PageCommandsTest(unittest.TestCase):
    def test_every_command_shown_has_a_row_and_every_row_is_shown(self):
        shown = shown_commands()
        self.assertEqual([], sorted(set(shown) - set(COMMANDS)), "commands with no row")
        self.assertEqual([], sorted(set(COMMANDS) - set(shown)), "rows no page shows")
        self.assertEqual([], sorted(set(EXTRA_CHECKS) - set(COMMANDS)))

    def test_blocks_say_their_language(self):
        for page in pages():
            for language, body, _ in fenced_blocks(page):
                with self.subTest(page=page, block=body[:40]):
                    self.assertIn(language, ["sh", "json"])

    def test_commands_run_elsewhere_are_there(self):
        for command, row in COMMANDS.items():
            if row["how"] == "here":
                continue
            with self.subTest(command=command):
                self.assertTrue(row["why"])
                for path, text in row["witnesses"]:
                    self.assertTrue(text in read(path), f"{path} no longer holds {text!r}")
                if command in EXTRA_CHECKS:
                    EXTRA_CHECKS[command](self)

    def test_commands_run_here(self):
        shown = shown_commands()
        with tempfile.TemporaryDirectory() as tree:
            scratch_tree(tree)
            before = files_outside_build_and_home(tree)
            # In page order: a command may use what one before it installed.
            for command in (c for page in pages() for c in commands(page)):
                row = COMMANDS.get(command)
                if row is None or row["how"] != "here":
                    continue
                with self.subTest(command=command, pages=shown[command]):
                    if row["desk_camera"] and not DESK_CAMERA:
                        continue  # the --desk-camera run has it
                    run = run_command(command, row, tree)
                    row["check"](self, run, tree)
            # A command shown on a page leaves the checkout as it was: what it
            # makes goes under build/ (or the home it installs into).
            self.assertEqual(before, files_outside_build_and_home(tree))


# Where a page shows a file with a mistake in it and what the checker prints for it.
CHECKER_OUTPUT_EXAMPLE = ("docs/formats.md", "The checker's JSON output")


class PageExamplesTest(unittest.TestCase):
    def test_json_blocks_are_json(self):
        for page in pages():
            for language, body, heading in fenced_blocks(page):
                if language == "json":
                    with self.subTest(page=page, heading=heading):
                        json.loads(body)

    def test_preset_examples_load_without_a_finding(self):
        """Each example of tovrin.json, checked against the camera the simulator plays."""
        checker = os.path.join(BUILD, "tools", "check", "tovrin-check")
        camera = os.path.join(SOURCE, "tools", "sim", "default-camera.json")
        examples = [(page, body) for page in pages()
                    for language, body, heading in fenced_blocks(page)
                    if language == "json" and re.search(r'"(record|capture)"\s*:\s*{', body)
                    and (page, heading) != CHECKER_OUTPUT_EXAMPLE]
        self.assertTrue(examples)
        for page, body in examples:
            with self.subTest(page=page, example=body[:60]):
                run = subprocess.run([checker, "-q", "--camera", camera, "-"], input=body,
                                     text=True, capture_output=True)
                self.assertEqual((0, ""), (run.returncode, run.stdout + run.stderr))

    def test_checker_output_example_is_what_the_checker_prints(self):
        """The JSON output shown for the file shown beside it, and a file that is not there."""
        page, heading = CHECKER_OUTPUT_EXAMPLE
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "my-tovrin.json"), "w") as f:
                f.write(block_under(page, heading, 0))
            run = subprocess.run(
                [os.path.join(BUILD, "tools", "check", "tovrin-check"), "--format=json",
                 "my-tovrin.json", "missing.json"], cwd=folder, text=True, capture_output=True)
        self.assertEqual(2, run.returncode, run.stderr)
        self.assertEqual(json.loads(block_under(page, heading, 1)), json.loads(run.stdout))


GITHUB_SLUG_DROPS = re.compile(r"[^\w\- ]")


def slug(heading):
    return GITHUB_SLUG_DROPS.sub("", heading.strip().lower()).replace(" ", "-")


def linked_files(page):
    """(link, the file it leads to, its anchor) of each link of a page into the tree."""
    found = []
    for target in re.findall(r"\]\(([^)\s]+)\)", read(page)):
        if re.match(r"[a-z]+:", target):
            continue
        path, _, anchor = target.partition("#")
        file = os.path.normpath(os.path.join(os.path.dirname(page), path or
                                             os.path.basename(page)))
        found.append((target, file, anchor))
    return found


class PageLinksTest(unittest.TestCase):
    def test_links_lead_to_a_file_and_a_heading(self):
        for page in pages():
            for target, file, anchor in linked_files(page):
                with self.subTest(page=page, link=target):
                    self.assertTrue(os.path.exists(os.path.join(SOURCE, file)), file)
                    if anchor:
                        headings = [slug(h) for h in HEADING.findall(read(file))]
                        self.assertIn(anchor, headings, file)

    def test_paths_named_in_the_text_are_in_the_tree(self):
        """A file or folder of the tree written into a sentence (`app/Signals.cpp`,
        `tests/support/FakeCamera` for its pair of files) is still there: a file
        moved or renamed takes the pages with it."""
        tops = {name for name in os.listdir(SOURCE) if not name.startswith(("build", "."))
                and name != "dist" and os.path.isdir(os.path.join(SOURCE, name))}
        for page in pages():
            for span in re.findall(r"`([^`]+)`", FENCE.sub("", read(page))):
                words = span.split()
                path = words[0] if words else ""
                if not re.fullmatch(r"[\w.-]+(/[\w.*-]*)+", path) or path.split("/")[0] not in tops:
                    continue
                with self.subTest(page=page, path=path):
                    full = os.path.join(SOURCE, path)
                    self.assertTrue(glob.glob(full) or glob.glob(full.rstrip("/") + ".*"),
                                    f"{page} names {path}, which the tree does not hold")

    def test_every_page_is_reached_from_the_readme(self):
        """A page moved or split off stays found: each is linked, in a chain of
        links from README.md (a link to a folder reaches nothing by itself)."""
        reached, waiting = set(), ["README.md"]
        while waiting:
            page = waiting.pop()
            if page in reached:
                continue
            reached.add(page)
            waiting += [file for _, file, _ in linked_files(page) if file.endswith(".md")
                        and os.path.isfile(os.path.join(SOURCE, file))]
        self.assertEqual([], [page for page in pages() if page not in reached])


def tool_help(tool):
    """The --help text of a desk tool or a script, by the name a page uses."""
    programs = {"tovrin-check": os.path.join(BUILD, "tools", "check", "tovrin-check"),
                "tovrin-sim": os.path.join(BUILD, "tools", "sim", "tovrin-sim"),
                "tovrin-probe": os.path.join(BUILD, "tovrin-probe")}
    program = programs.get(tool) or os.path.join(SOURCE, tool)
    run = subprocess.run([program, "--help"], text=True, capture_output=True, timeout=30)
    return run.returncode, run.stdout


# A span of inline code that starts with a tool: scripts/NAME, tovrin-check,
# tovrin-sim or tovrin-probe, by name or by its path in the build.
TOOL_SPAN = re.compile(r"^(?:build/\S*/)?(scripts/[\w-]+|tovrin-(?:check|sim|probe))\s+(.*)$", re.S)


class InlineOptionsTest(unittest.TestCase):
    def test_options_named_in_the_text_are_ones_the_tool_takes(self):
        """A command written into a sentence (`tovrin-check --camera FILE`) is not run,
        but each option in it must be one the tool's --help lists."""
        helps = {}
        for page in pages():
            prose = FENCE.sub("", read(page))
            for span in re.findall(r"`([^`]+)`", prose):
                used = TOOL_SPAN.match(re.sub(r"\s+", " ", span.strip()))
                if not used:
                    continue
                tool = used.group(1)
                if tool not in helps:
                    helps[tool] = tool_help(tool)
                status, text = helps[tool]
                options = [word.split("=")[0] for word in re.split(r"[\s\[\]|]+", used.group(2))
                           if re.match(r"-[\w-]", word)]
                for option in options:
                    with self.subTest(page=page, span=span, option=option):
                        self.assertEqual(0, status, tool)
                        listed = re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text)
                        self.assertTrue(listed, f"{tool} --help does not list {option}")


class LabelTableTest(unittest.TestCase):
    """The label table of CONTRIBUTING.md against the labels the tests carry."""

    def documented(self):
        text = read("CONTRIBUTING.md")
        section = text[text.index("### Labels and subsets"):]
        # To the next heading, or the end of the page.
        section = re.split(r"\n#+ ", section[1:], maxsplit=1)[0]
        return set(re.findall(r"^\| `([^`]+)` \|", section, re.M))

    def test_each_label_of_this_build_is_documented(self):
        run = subprocess.run(["ctest", "--test-dir", BUILD, "--print-labels"], text=True,
                             capture_output=True)
        self.assertEqual(0, run.returncode, run.stderr)
        labels = set(run.stdout.split("All Labels:", 1)[1].split())
        self.assertEqual(set(), labels - self.documented())

    def test_each_documented_label_is_given_to_tests(self):
        given = set()
        for root, _, files in os.walk(os.path.join(SOURCE, "tests")):
            for name in files:
                if name != "CMakeLists.txt":
                    continue
                with open(os.path.join(root, name)) as f:
                    text = f.read()
                for words in re.findall(r"\bLABELS ([\w\- ]+)", text):
                    given.update(words.split())
                for words in re.findall(r"tovrin_label_discovered\(\w+ ([\w\- ]+)\)", text):
                    given.update(words.split())
        self.assertEqual(set(), self.documented() - given)


class OwnersDownloadTest(unittest.TestCase):
    def test_the_readme_sends_owners_only_to_what_the_download_holds(self):
        # An owner has the archive, not a build: every file or program of ours
        # that "Onto a camera" names is one the card's guide lists in the folder.
        guide = read("README-CARD.txt")
        listing = guide[guide.index("The folder holds:"):guide.index("\n4. ")]
        in_folder = set(re.findall(r"^  (\S+)", listing, re.M))
        self.assertIn("tovrin-studio.html", in_folder)
        text = read("README.md")
        section = text[text.index("## Onto a camera"):]
        section = section[:section.index("\n## ", 1)]
        named = set(re.findall(r"`(tovrin[\w.-]*|[\w-]+\.(?:html|sh|txt))`", section))
        self.assertIn("tovrin-studio.html", named)
        self.assertEqual(set(), named - in_folder)


if __name__ == "__main__":
    if DESK_CAMERA:
        if os.geteuid() != 0:
            print("skipped: needs root for a private network namespace")
            sys.exit(SKIP)
        suite = unittest.TestSuite([PageCommandsTest("test_commands_run_here")])
        sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
    unittest.main(argv=sys.argv[:1])
