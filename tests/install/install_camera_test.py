#!/usr/bin/env python3
"""scripts/install-camera against a card folder, with a stand-in camera binary
(TOVRIN_CAMERA_EXE), so no cross build is needed.

  install_camera_test.py INSTALL_SCRIPT CHECKER
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

INSTALL, CHECKER = sys.argv[1:3] if len(sys.argv) >= 3 else [None] * 2

CLEAN_CONFIG = b"""// presets
{ "record": { "modes": [ { "name": "video",
    "leds": [ { "id": "redpower", "pattern": "10", "interval": 500 } ] } ] } }
"""
# An LED entry with a pattern that is not a string: an error.
BAD_CONFIG = b'{ "record": { "modes": [ { "leds": [ { "id": "wifi", "pattern": 1, "interval": 5 } ] } ] } }'

OLD_BINARY = b"\x7fELF old camera binary " * 50
NEW_BINARY = b"\x7fELF new camera binary " * 4000
OLD_CONFIG = b'{ "capture": { "modes": [] } }\n'

STARTUP_LINE = "(sleep 10; /mnt/card/tovrin > /mnt/card/tovrin.log 2>&1) &"

# Commands the script writes the card with. Each stand-in counts its calls and, at
# the call numbered $STOP_AT, kills the script's whole process group; a dd killed
# so writes only half of its file first, as a card pulled in the middle would.
STAND_IN = """#!/bin/bash
n=$(( $(cat "$STEP_COUNTER") + 1 ))
echo "$n" > "$STEP_COUNTER"
if [ "$n" -eq "$STOP_AT" ]; then
  if [ "$(basename "$0")" = dd ]; then
    for a; do case "$a" in if=*) from="${a#if=}" ;; of=*) to="${a#of=}" ;; esac; done
    head -c $(( $(stat -c %s "$from") / 2 )) "$from" > "$to"
  fi
  kill -KILL 0
fi
exec {real} "$@"
"""
WRITING_COMMANDS = ["dd", "chmod", "sync", "mv"]


def snapshot(folder):
    """Every file in `folder` with its bytes, mode and modification time; a
    folder in it as its own snapshot; a symbolic link as where it points."""
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        info = os.lstat(path)
        if stat.S_ISLNK(info.st_mode):
            files[name] = ("link", os.readlink(path))
            continue
        if stat.S_ISDIR(info.st_mode):
            files[name] = ("folder", snapshot(path), info.st_mtime_ns)
            continue
        with open(path, "rb") as f:
            files[name] = (f.read(), stat.S_IMODE(info.st_mode), info.st_mtime_ns)
    return files


def version(content, old, new):
    """"old", "new", or what else the file holds, briefly."""
    if content == old:
        return "old"
    if content == new:
        return "new"
    return f"{len(content)} other bytes"


class InstallCameraTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name
        self.card = self.folder("card")
        self.binary = self.write("build/tovrin", NEW_BINARY)
        self.clean = self.write("clean.json", CLEAN_CONFIG)
        self.bad = self.write("bad.json", BAD_CONFIG)

    def tearDown(self):
        self.scratch.cleanup()

    def folder(self, name):
        path = os.path.join(self.dir, name)
        os.makedirs(path, exist_ok=True)
        return path

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def put_old_pair_on_card(self):
        self.write("card/tovrin", OLD_BINARY)
        self.write("card/tovrin.json", OLD_CONFIG)
        self.write("card/DCIM.txt", b"the camera's own files")

    def install(self, *arguments, env=None, **run_options):
        environment = dict(os.environ, TOVRIN_CHECK=CHECKER, TOVRIN_CAMERA_EXE=self.binary)
        environment.update(env or {})
        return subprocess.run([INSTALL, *arguments], env=environment, capture_output=True,
                              text=True, timeout=60, **run_options)

    def test_config_with_errors_leaves_the_card_untouched(self):
        self.put_old_pair_on_card()
        before = snapshot(self.card)
        for dry in ([], ["--dry-run"]):
            with self.subTest(dry_run=bool(dry)):
                run = self.install(*dry, self.bad, self.card)
                self.assertNotEqual(0, run.returncode)
                self.assertIn("error:", run.stdout + run.stderr)
                self.assertIn('"pattern" must be a string', run.stdout)
                self.assertEqual(before, snapshot(self.card))

    def test_clean_config_leaves_byte_identical_copies(self):
        for old_pair in (False, True):
            with self.subTest(old_pair_on_card=old_pair):
                if old_pair:
                    self.put_old_pair_on_card()
                run = self.install(self.clean, self.card)
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                files = snapshot(self.card)
                self.assertEqual(NEW_BINARY, files["tovrin"][0])
                self.assertEqual(CLEAN_CONFIG, files["tovrin.json"][0])
                self.assertEqual(0o755, files["tovrin"][1] & 0o777)
                self.assertEqual({"tovrin", "tovrin.json"} | ({"DCIM.txt"} if old_pair else set()),
                                 set(files), "no temporary file is left behind")
                self.assertIn(STARTUP_LINE, run.stdout)

    def test_dry_run_says_what_it_would_copy_and_changes_nothing(self):
        self.put_old_pair_on_card()
        before = snapshot(self.card)
        run = self.install("--dry-run", "--target", "arm64", self.clean, self.card)
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertIn(f"would copy {self.binary} to {self.card}/tovrin", run.stdout)
        self.assertIn(f"would copy {self.clean} to {self.card}/tovrin.json", run.stdout)
        self.assertIn(STARTUP_LINE, run.stdout)
        self.assertEqual(before, snapshot(self.card))

    def test_missing_binary_is_built_for_the_target(self):
        # A copy of the script in a tree of its own, whose scripts/build-camera is a
        # stand-in that writes build-camera/<target>/tovrin and notes its arguments.
        tree = self.folder("tree")
        os.makedirs(os.path.join(tree, "scripts"))
        script = os.path.join(tree, "scripts", "install-camera")
        shutil.copy(INSTALL, script)
        with open(os.path.join(tree, "scripts", "build-camera"), "w") as f:
            f.write('#!/bin/bash\n'
                    'cd "$(dirname "$0")/.." && echo "$@" >> build-calls\n'
                    '[ "$1" = --target ] && mkdir -p "build-camera/$2" &&\n'
                    '  printf "built for %s" "$2" > "build-camera/$2/tovrin"\n')
        os.chmod(os.path.join(tree, "scripts", "build-camera"), 0o755)
        calls = os.path.join(tree, "build-calls")
        environment = {k: v for k, v in os.environ.items() if k != "TOVRIN_CAMERA_EXE"}
        environment["TOVRIN_CHECK"] = CHECKER

        def install(*arguments):
            return subprocess.run([script, *arguments, self.clean, self.card], env=environment,
                                  capture_output=True, text=True, timeout=60)

        run = install("--dry-run", "--target", "arm64")
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertIn("would build", run.stdout)
        self.assertIn("scripts/build-camera --target arm64", run.stdout)
        self.assertFalse(os.path.exists(calls), "a dry run builds nothing")
        self.assertEqual({}, snapshot(self.card))

        for arguments, target in [(["--target", "arm64"], "arm64"), ([], "arm")]:
            with self.subTest(target=target):
                run = install(*arguments)
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                with open(calls) as f:
                    self.assertEqual(f"--target {target}", f.read().splitlines()[-1])
                self.assertEqual(f"built for {target}".encode(), snapshot(self.card)["tovrin"][0])
        # Built once, it is taken as it is.
        install()
        with open(calls) as f:
            self.assertEqual(2, len(f.read().splitlines()))

    def test_bad_arguments_are_refused(self):
        for name, arguments in [
            ("unknown target", ["--target", "mips", self.clean, self.card]),
            ("missing card folder", [self.clean, os.path.join(self.dir, "no-card")]),
            ("missing config", [os.path.join(self.dir, "none.json"), self.card]),
            ("one argument", [self.clean]),
        ]:
            with self.subTest(name):
                run = self.install(*arguments)
                self.assertNotEqual(0, run.returncode)
                self.assertIn("install-camera:", run.stderr)
                self.assertEqual({}, snapshot(self.card))

    def test_something_other_than_a_file_in_the_way_is_refused(self):
        # A folder under either name, or under a temporary one, would take the copy
        # into it; the card keeps the old pair beside it, unchanged.
        for name in ["tovrin", "tovrin.json", "tovrin.new", "tovrin.json.new"]:
            for dry in ([], ["--dry-run"]):
                with self.subTest(name=name, dry_run=bool(dry)):
                    shutil.rmtree(self.card)
                    self.put_old_pair_on_card()
                    in_the_way = os.path.join(self.card, name)
                    if os.path.isfile(in_the_way):
                        os.remove(in_the_way)
                    self.write(f"card/{name}/inside", b"someone's file")
                    before = snapshot(self.card)
                    run = self.install(*dry, self.clean, self.card)
                    self.assertNotEqual(0, run.returncode, run.stdout)
                    self.assertIn(f"{in_the_way} is not a regular file", run.stderr)
                    self.assertNotIn(STARTUP_LINE, run.stdout)
                    self.assertEqual(before, snapshot(self.card))

    def test_a_link_under_any_of_its_names_is_refused(self):
        # Written through, a link would put the files outside the card and leave
        # only links on it; the card and what the links point at stay as they were.
        self.write("outside/identical.json", CLEAN_CONFIG)
        self.write("outside/other", b"someone's file elsewhere")
        for row, name, target in [
            ("binary's name to a file elsewhere", "tovrin", "../outside/other"),
            ("binary's temporary name to a file elsewhere", "tovrin.new", "../outside/other"),
            ("config's temporary name to a file elsewhere", "tovrin.json.new", "../outside/other"),
            ("config's name to an identical copy", "tovrin.json", "../outside/identical.json"),
            ("temporary name to nothing", "tovrin.json.new", "../outside/none"),
            ("config's name to a file on the card", "tovrin.json", "DCIM.txt"),
        ]:
            for dry in ([], ["--dry-run"]):
                with self.subTest(row, dry_run=bool(dry)):
                    shutil.rmtree(self.card)
                    self.put_old_pair_on_card()
                    link = os.path.join(self.card, name)
                    if os.path.lexists(link):
                        os.remove(link)
                    os.symlink(target, link)
                    before = snapshot(self.card), snapshot(os.path.join(self.dir, "outside"))
                    run = self.install(*dry, self.clean, self.card)
                    self.assertNotEqual(0, run.returncode, run.stdout)
                    self.assertEqual(1, len(run.stderr.splitlines()), run.stderr)
                    self.assertIn(f"{link} is a symbolic link", run.stderr)
                    self.assertNotIn("copied", run.stdout)
                    self.assertNotIn(STARTUP_LINE, run.stdout)
                    self.assertEqual(before, (snapshot(self.card),
                                              snapshot(os.path.join(self.dir, "outside"))))

    def test_a_source_that_is_a_file_it_writes_is_refused(self):
        # Copying a file onto itself fails half way, and the copy of the binary
        # would already have replaced the old one; a source the install itself
        # overwrites would be read after it changed.
        for row, source, card_name, how in [
            ("config is the config's temporary copy", "config", "tovrin.json.new", "same path"),
            ("config is the binary's temporary copy", "config", "tovrin.new", "same path"),
            ("config is the binary on the card", "config", "tovrin", "same path"),
            ("config is a second name of the temporary copy", "config", "tovrin.json.new",
             "hard link"),
            ("config is a link to the temporary copy", "config", "tovrin.json.new", "link"),
            ("binary is the binary's temporary copy", "binary", "tovrin.new", "same path"),
            ("binary is the config's temporary copy", "binary", "tovrin.json.new", "same path"),
        ]:
            with self.subTest(row):
                shutil.rmtree(self.card)
                self.put_old_pair_on_card()
                on_card = os.path.join(self.card, card_name)
                self.write(f"card/{card_name}", CLEAN_CONFIG if source == "config" else NEW_BINARY)
                path = on_card
                if how != "same path":
                    path = os.path.join(self.dir, f"second-name-{len(row)}")
                    if os.path.lexists(path):
                        os.remove(path)
                    (os.link if how == "hard link" else os.symlink)(on_card, path)
                before = snapshot(self.card)
                if source == "config":
                    run = self.install(path, self.card)
                else:
                    run = self.install(self.clean, self.card, env={"TOVRIN_CAMERA_EXE": path})
                self.assertNotEqual(0, run.returncode, run.stdout)
                self.assertEqual(1, len(run.stderr.splitlines()), run.stderr)
                self.assertIn(f"is {on_card}", run.stderr)
                self.assertNotIn("copied", run.stdout)
                self.assertEqual(before, snapshot(self.card))

    def checker_that_meddles(self, action):
        """A TOVRIN_CHECK that notes the file it was given and its bytes, runs the
        real checker, then runs `action` (shell, with $CARD and $CONFIG set), as an
        editor saving or another program writing the card while the install goes on."""
        path = self.write("meddling-check", f"""#!/bin/bash
printf '%s\\n' "$1" >> "$CHECKED_NAMES"
cat "$1" > "$CHECKED_BYTES"
status=0
"{CHECKER}" "$@" || status=$?
{action}
exit $status
""".encode())
        os.chmod(path, 0o755)
        return path

    def test_the_card_gets_the_bytes_that_were_checked(self):
        # The owner's editor saves the file again after the check: what lands on the
        # card is the copy that was checked, named as such in what the install says.
        self.put_old_pair_on_card()
        names, checked = os.path.join(self.dir, "checked-names"), os.path.join(self.dir, "checked")
        checker = self.checker_that_meddles('printf "%s" "$SAVED_AGAIN" > "$CONFIG"')
        run = self.install(self.clean, self.card, env={
            "TOVRIN_CHECK": checker, "CHECKED_NAMES": names, "CHECKED_BYTES": checked,
            "CARD": self.card, "CONFIG": self.clean, "SAVED_AGAIN": BAD_CONFIG.decode()})
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        with open(names) as f:
            self.assertEqual([f"{self.card}/tovrin.json.new"], f.read().splitlines())
        self.assertIn(f"checking {self.card}/tovrin.json.new, the copy of {self.clean}", run.stdout)
        with open(checked, "rb") as f:
            self.assertEqual(CLEAN_CONFIG, f.read())
        files = snapshot(self.card)
        self.assertEqual(CLEAN_CONFIG, files["tovrin.json"][0])
        self.assertEqual(NEW_BINARY, files["tovrin"][0])
        self.assertEqual({"tovrin", "tovrin.json", "DCIM.txt"}, set(files))

    def test_a_link_planted_while_it_installs_is_not_written_through_nor_put_in_place(self):
        # Planted after the names were looked at, while the file is checked: at the
        # binary's temporary name, which the copy then opens, and over the config's
        # copy, which would otherwise be renamed onto tovrin.json.
        self.write("outside/other", b"someone's file elsewhere")
        for name, plant in [
            ("tovrin.new", 'ln -s ../outside/other "$CARD/tovrin.new"'),
            ("tovrin.json.new", 'rm -f "$CARD/tovrin.json.new"; '
                                'ln -s ../outside/other "$CARD/tovrin.json.new"'),
            ("tovrin.json.new", 'rm -f "$CARD/tovrin.json.new"; '
                                'ln -s ../outside/none "$CARD/tovrin.json.new"'),
        ]:
            with self.subTest(name=name, plant=plant):
                shutil.rmtree(self.card)
                self.put_old_pair_on_card()
                outside = snapshot(os.path.join(self.dir, "outside"))
                checker = self.checker_that_meddles(plant)
                run = self.install(self.clean, self.card, env={
                    "TOVRIN_CHECK": checker, "CARD": self.card, "CONFIG": self.clean,
                    "CHECKED_NAMES": os.devnull, "CHECKED_BYTES": os.devnull})
                self.assertNotEqual(0, run.returncode, run.stdout)
                self.assertIn(f"{self.card}/{name}", run.stderr)
                self.assertNotIn(STARTUP_LINE, run.stdout)
                self.assertEqual(outside, snapshot(os.path.join(self.dir, "outside")))
                files = snapshot(self.card)
                self.assertEqual(OLD_BINARY, files["tovrin"][0])
                self.assertEqual(OLD_CONFIG, files["tovrin.json"][0])
                # The planted link is someone else's: left where it was, nothing of
                # the install's own beside it.
                self.assertEqual("link", files[name][0])
                self.assertEqual({"tovrin", "tovrin.json", "DCIM.txt", name}, set(files))

    def test_names_starting_with_a_dash_are_files_not_options(self):
        self.write("-clean.json", CLEAN_CONFIG)
        self.write("-bad.json", BAD_CONFIG)
        self.write("-tovrin", NEW_BINARY)
        self.folder("-card")
        for config, good in [("-clean.json", True), ("-bad.json", False)]:
            with self.subTest(config=config):
                run = self.install("--", config, "-card", cwd=self.dir,
                                   env={"TOVRIN_CAMERA_EXE": "-tovrin"})
                files = snapshot(os.path.join(self.dir, "-card"))
                if good:
                    self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                    self.assertEqual(NEW_BINARY, files["tovrin"][0])
                    self.assertEqual(CLEAN_CONFIG, files["tovrin.json"][0])
                    self.assertIn(STARTUP_LINE, run.stdout)
                else:
                    self.assertNotEqual(0, run.returncode)
                    self.assertIn('"pattern" must be a string', run.stdout)
                    self.assertEqual({"tovrin", "tovrin.json"}, set(files))

    def test_killed_at_any_write_leaves_each_file_old_or_new_never_truncated(self):
        stand_ins = self.folder("stand-ins")
        for command in WRITING_COMMANDS:
            real = shutil.which(command)
            self.assertIsNotNone(real, command)
            path = os.path.join(stand_ins, command)
            with open(path, "w") as f:
                f.write(STAND_IN.replace("{real}", real))
            os.chmod(path, 0o755)
        counter = os.path.join(self.dir, "steps")
        env = {"PATH": stand_ins + os.pathsep + os.environ["PATH"], "STEP_COUNTER": counter}

        stop_at = 0
        while True:
            stop_at += 1
            self.assertLess(stop_at, 50, "the install never finished")
            self.put_old_pair_on_card()
            with open(counter, "w") as f:
                f.write("0")
            run = self.install(self.clean, self.card, env=dict(env, STOP_AT=str(stop_at)),
                               start_new_session=True)
            files = snapshot(self.card)
            with self.subTest(killed_at_step=stop_at):
                self.assertIn(version(files["tovrin"][0], OLD_BINARY, NEW_BINARY), ("old", "new"))
                self.assertIn(version(files["tovrin.json"][0], OLD_CONFIG, CLEAN_CONFIG),
                              ("old", "new"))
            if run.returncode == 0:
                break
            self.assertEqual(-9, run.returncode, run.stdout + run.stderr)
            # The next run puts the new pair in place whatever was left behind.
            retry = self.install(self.clean, self.card)
            self.assertEqual(0, retry.returncode, retry.stdout + retry.stderr)
            self.assertEqual(NEW_BINARY, snapshot(self.card)["tovrin"][0])
            self.assertEqual(CLEAN_CONFIG, snapshot(self.card)["tovrin.json"][0])
            for name in os.listdir(self.card):
                os.remove(os.path.join(self.card, name))
        # Each file takes a copy, a mode, a flush, a rename and a flush of the folder.
        self.assertEqual(2 * 5 + 1, stop_at, "every write step was interrupted once")
        self.assertEqual(NEW_BINARY, files["tovrin"][0])
        self.assertEqual(CLEAN_CONFIG, files["tovrin.json"][0])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
