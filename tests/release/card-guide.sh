#!/usr/bin/env bash
# Follows README-CARD.txt as an owner with only the release would, taking each
# command from the guide in the archive where it shows one:
#
#   card-guide.sh DIST VERSION FAMILY QEMU CPU SIM [BROWSER]
#
# DIST is scripts/release's folder, FAMILY one of its archives, QEMU and CPU the
# qemu-user program and CPU model the camera's programs run under, SIM the
# host's tovrin-sim, which plays the camera. With one archive downloaded the
# guide's checksum commands pass as written; the folder holds what the guide
# lists, with the start-up lines as a file to copy; the
# studio page opens from the folder (in BROWSER, headless, when given); on the
# "camera" (a private network namespace with the simulator on 127.0.0.1:7878)
# the probe writes its document, the start-up line runs the program, which
# applies presets, a second start is refused, and the stop command ends it.
# Every line of the program's log is one the guide explains. Needs root for the
# network namespace; exits 77 (skip) without it unless CI is set.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

dist=$1
version=$2
family=$3
qemu=$4
cpu=$5
sim=$6
browser=${7:-}
folder="tovrin-$version-$family"
archive="$folder.tar.gz"

if ! unshare --net true 2>/dev/null; then
  [ -n "${CI:-}" ] || [ "$(id -u)" -eq 0 ] && fail "cannot make a network namespace"
  echo "SKIP: a network namespace needs root"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The guide the owner reads, as the archive holds it.
tar -xzf "$dist/$archive" -O "$folder/README-CARD.txt" >"$work/guide"
guide="$work/guide"
# The command on the guide's line that starts with two spaces and `start`.
command_from_guide() {
  local line
  line=$(grep -m1 -- "^  $1" "$guide") || fail "README-CARD.txt shows no command starting '$1'"
  echo "${line#  }"
}

# Pasted as they stand: the guide names the real files.
if grep -n 'VERSION' "$guide"; then fail "README-CARD.txt holds a VERSION placeholder (above)"; fi

echo "== checking the download: one archive beside SHA256SUMS"
mkdir "$work/download"
cp "$dist/$archive" "$dist/SHA256SUMS" "$work/download/"
# Linux's command, and macOS's, which Perl's shasum here runs as well.
for start in "sha256sum " "shasum "; do
  check=$(command_from_guide "$start")
  out=$(cd "$work/download" && sh -c "$check" 2>&1) || fail "'$check' failed:"$'\n'"$out"
  [ "$out" = "$archive: OK" ] || fail "'$check' printed:"$'\n'"$out"
done
# Windows's commands print the checksum that SHA256SUMS lists, of this archive.
listed=$(awk -v a="$archive" '$2 == a || $2 == "*" a { print $1 }' "$dist/SHA256SUMS")
[ "$(sha256sum "$dist/$archive" | cut -d' ' -f1)" = "$listed" ] || fail "SHA256SUMS lists $listed for $archive"
for other in "Get-FileHash $folder.zip" "certutil -hashfile $folder.zip SHA256"; do
  grep -qF -- "$other" "$guide" || fail "README-CARD.txt does not show '$other'"
done

echo "== unpacking"
unpack=$(command_from_guide "tar -xzf ")
(cd "$work/download" && sh -c "$unpack") || fail "'$unpack' failed"
unpacked="$work/download/$folder"
# Every file in the folder is one the guide's list names, and each listed one is there.
listing=$(sed -n '/The folder holds:/,/^4\. /p' "$guide")
for file in "$unpacked"/*; do
  grep -qw -- "${file##*/}" <<<"$listing" || fail "the guide's list of the folder does not name ${file##*/}"
done
for named in tovrin tovrin-probe tovrin.json tovrin.schema.json tovrin-studio.html start-up-lines.sh \
  README-CARD.txt; do
  [ -f "$unpacked/$named" ] || fail "the guide lists $named, which the folder lacks"
done
version_text=$(sed -n 's/^Version \(.*\) (in brackets, .*$/\1/p' "$guide")
[ -n "$version_text" ] || fail "README-CARD.txt has no version line"

if [ -n "$browser" ]; then
  echo "== the studio page, opened from the folder"
  dom=$("$browser" --headless --no-sandbox --disable-gpu --virtual-time-budget=10000 \
    --dump-dom "file://$unpacked/tovrin-studio.html" 2>/dev/null) || fail "$browser could not open the page"
  grep -qF "<span class=\"version\">$version_text</span>" <<<"$dom" ||
    fail "the page does not name the version $version_text"
  # The page ran: it lists the sample's presets for each mode.
  presets=$(sed -n '/<pre id="presets"/,/<\/pre>/p' <<<"$dom")
  grep -q "photo" <<<"$presets" && grep -q "video" <<<"$presets" ||
    fail "the page did not list the sample's presets:"$'\n'"$presets"
fi

echo "== on the camera: the probe, the start-up line, a second start, the stop"
card="$work/card"
mkdir "$card"
cp "$unpacked/tovrin" "$unpacked/tovrin-probe" "$unpacked/tovrin.json" "$card/"
# The guide's lines with the card's folder here and the programs under qemu.
on_camera() {
  local line=$1
  line=${line//sleep 10/sleep 0}
  line=${line//\/mnt\/card\/tovrin-probe/$qemu -cpu $cpu $card/tovrin-probe}
  line=${line//\/mnt\/card\/tovrin /$qemu -cpu $cpu $card/tovrin }
  line=${line//\$(pidof tovrin)/\$(pgrep -xf \"$qemu -cpu $cpu $card/tovrin\")}
  echo "${line//\/mnt\/card/$card}"
}
# The start-up lines to copy: Unix line endings, the guide's own commands; the
# start-up line that runs is the file's.
lines="$unpacked/start-up-lines.sh"
if grep -q $'\r' "$lines"; then fail "start-up-lines.sh has a line that ends in CR"; fi
[ -z "$(tail -c 1 "$lines")" ] || fail "the last line of start-up-lines.sh has no end"
[ "$(grep -v '^#' "$lines" | grep -v '^$')" = "$(command_from_guide "(sleep 10; /mnt/card/tovrin ")" ] ||
  fail "start-up-lines.sh does not start tovrin as the guide shows"
grep -qxF "#$(command_from_guide "/mnt/card/tovrin-probe ")" "$lines" ||
  fail "start-up-lines.sh does not hold the guide's probe line"
grep -q "line endings" "$guide" && grep -q "Windows" "$guide" ||
  fail "README-CARD.txt does not say why the lines are copied, not typed, on Windows"
probe=$(on_camera "$(command_from_guide "/mnt/card/tovrin-probe ")")
start=$(on_camera "$(grep -v '^#' "$lines" | grep -v '^$')")
by_hand=$(on_camera "$(command_from_guide "/mnt/card/tovrin > ")")
stop=$(on_camera "$(command_from_guide "kill \$(pidof tovrin)")")

cat >"$work/camera.sh" <<EOF
set -u
ip link set lo up
wait_for() { for _ in \$(seq 200); do grep -q -- "\$1" "\$2" 2>/dev/null && return 0; sleep 0.1; done; return 1; }

"$sim" --script "$work/probe.sim" >"$work/sim-probe.out" 2>&1 &
wait_for "listening on" "$work/sim-probe.out" || { echo "no simulator"; exit 1; }
$probe || { echo "the probe failed"; exit 1; }
wait

"$sim" --log --script "$work/camera.sim" >"$work/sim.out" 2>&1 &
simulator=\$!
wait_for "listening on" "$work/sim.out" || { echo "no simulator"; exit 1; }
$start
wait_for "Switching record to: video" "$card/tovrin.log" || { echo "no preset applied"; exit 1; }
$by_hand
wait_for "already running" "$card/tovrin-by-hand.log" || { echo "the second start ran"; exit 1; }
$stop
wait_for "closeConnection()" "$card/tovrin.log" || { echo "the stop did not stop it"; exit 1; }
wait \$simulator
EOF
printf 'wait 5000\n' >"$work/probe.sim"
printf 'wait 1500\ndouble\nwait 1000\nswitch record\nwait 30000\n' >"$work/camera.sim"
unshare --net bash "$work/camera.sh" || {
  for f in "$work"/sim*.out "$card"/*.log; do echo "--- $f"; cat "$f"; done 2>/dev/null
  fail "the camera's part of the guide failed"
}

grep -q '"format": "tovrin-camera-settings"' "$card/camera-settings.json" ||
  fail "the probe wrote no settings document"
log="$card/tovrin.log"
for line in "SUCCESS" " GOT A TOKEN!!! 1" "Switching capture to: photo" "Switching capture to: burst" \
  "MSG 2 not handled" "single click!" "Switching record to: video"; do
  grep -qxF -- "$line" "$log" || fail "the log has no line '$line':"$'\n'"$(cat "$log")"
done
# The one running is named by its process and executable.
grep -qx "tovrin: another tovrin is already running (process [0-9]*, .*); this one exits unconnected" \
  "$card/tovrin-by-hand.log" ||
  fail "the second start logged:"$'\n'"$(cat "$card/tovrin-by-hand.log")"
# Every line of the log but the presets and the messages it echoes (JSON, set
# in) is one the guide explains, by its text up to the first colon, bracket or
# number, where a name, reason or number goes.
grep -v '^[[:space:]{}"]' "$log" | grep -v '^$' | sort -u | while IFS= read -r line; do
  line=${line# }
  key=${line%%[:(0-9]*}
  [ ${#key} -ge 4 ] || key=$line
  grep -qF -- "$key" "$guide" || fail "README-CARD.txt does not explain the log line '$line'"
done
echo "ok: the guide runs from the download to a stopped program"
