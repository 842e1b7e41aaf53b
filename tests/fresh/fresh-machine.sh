#!/usr/bin/env bash
# The README's commands on a machine that has nothing but git: makes a minimal
# Debian root with debootstrap (its minbase variant and git) from the mirror and
# release this machine's apt sources name, clones this checkout's commit into it
# and, as root there, builds by hand as CONTRIBUTING.md says (the packages it names,
# the plain cmake build, the install under ~/.local and the install example: the
# installed simulator runs the demo session with the preview copied beside a
# preset file, the manual pages and docs in place), then runs scripts/demo, which
# installs what else it needs and builds, then the checker command of docs/presets.md on
# the sample. Passes when
# the demo's session runs to the program's exit and every command exits 0. With
# --camera it then builds the camera preset for arm there too, docs/camera.md's
# plain way: the cross compiler, a JsonCpp source tree (copied in from
# TOVRIN_JSONCPP_SOURCE_DIR or build-camera/jsoncpp-src, rather than fetched
# again) and `cmake --preset camera-arm && cmake --build --preset camera-arm`.
#
#   tests/fresh/fresh-machine.sh [--camera] [--suite | --quick-suite] [--keep]
#
# --suite runs the whole of `scripts/test` in the root last, the README's second
# command (it installs the cross compilers, emscripten, Chromium and the test
# tools and builds and runs everything but this test: about as long again as
# scripts/test outside); --quick-suite runs `scripts/test --quick` instead (some
# minutes). TOVRIN_FUZZ_SECONDS, when set, is passed on; the root's fuzzers
# otherwise run 10 s each.
#
# Needs root (debootstrap, chroot, namespaces) and the network for the mirror.
# The root lives in a network namespace of its own, reaching the mirror through
# slirp4netns, so its 127.0.0.1:7878 is free whatever runs on this machine's.
# Each step prints how long it took. --keep leaves the root in place (its path
# is printed). CMAKE_BUILD_PARALLEL_LEVEL, when set, is passed on to the builds.
set -euo pipefail

die() { echo "fresh-machine: $*" >&2; exit 1; }
repo=$(cd "$(dirname "$0")/../.." && pwd)
camera=false
test_suite=none
keep=false
for argument in "$@"; do
  case "$argument" in
    --camera) camera=true ;;
    --suite) test_suite=full ;;
    --quick-suite) test_suite=quick ;;
    --keep) keep=true ;;
    *) die "unknown argument '$argument'" ;;
  esac
done
[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot, a network namespace)"
"$repo/scripts/install-deps" debootstrap slirp4netns iproute2 util-linux git

started=$SECONDS
step() { echo "== fresh-machine: $* ($((SECONDS - started)) s)"; }

# --- the mirror and release of this machine's own apt sources -----------------
. /etc/os-release
suite=${VERSION_CODENAME:-}
[ -n "$suite" ] || die "/etc/os-release names no release codename"
# The first URI that carries the release itself (not -updates or -security),
# from one-line or deb822 sources.
mirror=$(
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk -v suite="$suite" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++; if ($(i + 1) == suite) print $i }'
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      awk -v suite="$suite" '
        function flush() { if (binary && has_suite) for (i = 1; i <= n; i++) print uris[i]; binary = has_suite = n = 0 }
        /^[[:space:]]*$/ { flush(); next }
        tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1 }
        tolower($1) == "uris:" { for (i = 2; i <= NF; i++) uris[++n] = $i }
        tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == suite) has_suite = 1 }
        END { flush() }' "$file"
    done
  } | head -n 1
)
[ -n "$mirror" ] || die "no apt source on this machine carries $suite"

commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "fresh-machine: note: the work tree has changes; the root gets commit $commit without them" >&2
fi

work=$(mktemp -d /var/tmp/tovrin-fresh.XXXXXX)
root="$work/root"
cleanup() {
  # The mounts are made in a mount namespace of its own and go with it; refuse
  # to delete through one that is somehow still there.
  if grep -qF " $root/" /proc/self/mounts; then
    echo "fresh-machine: $root still has mounts; left in place" >&2
  elif $keep; then
    echo "fresh-machine: the root is kept in $root"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

step "debootstrap --variant=minbase --include=git $suite from $mirror"
debootstrap --variant=minbase --include=git "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log"; die "debootstrap failed"; }

step "cloning $commit"
git clone -q --no-checkout "$repo" "$root/root/tovrin"
git -C "$root/root/tovrin" checkout -q "$commit"
# slirp4netns answers DNS on this address.
echo "nameserver 10.0.2.3" >"$root/etc/resolv.conf"
# The root reaches the same network as this machine, so it trusts the same
# certificate authorities: where this machine's connections pass a proxy that
# signs with an authority of its own, npm in the root would refuse the registry.
host_ca=""
if [ -s /etc/ssl/certs/ca-certificates.crt ]; then
  mkdir -p "$root/etc/ssl"
  cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/host-ca-certificates.crt"
  host_ca=/etc/ssl/host-ca-certificates.crt
fi

# What runs inside: the commands of the README and docs/, as a new user types them.
cat >"$root/root/fresh-steps.sh" <<'EOF'
set -euo pipefail
cd /root/tovrin
# The README's building by hand, first, so that it gets only what it names.
echo "== in the root: the plain build ($SECONDS s)"
scripts/install-deps cmake make g++ libjsoncpp-dev
cmake -S . -B build && cmake --build build -j"$(nproc)"
echo "== in the root: the install example ($SECONDS s)"
cmake --install build --prefix ~/.local
export PATH="$HOME/.local/bin:$PATH"
mkdir -p my-presets && cp ~/.local/share/tovrin/tovrin.json my-presets/
cp ~/.local/bin/tovrin-preview my-presets/
tovrin-sim --script ~/.local/share/tovrin/demo.sim --run my-presets/tovrin-preview >plain-demo.txt
grep -Eq '^T\+[0-9]+ exit 0$' plain-demo.txt || { cat plain-demo.txt; echo "the installed tools' session did not end with exit 0"; exit 1; }
tovrin-check my-presets/tovrin.json
for page in tovrin-check tovrin-sim tovrin-probe; do
  [ -s ~/.local/share/man/man1/$page.1 ] || { echo "no manual page for $page"; exit 1; }
done
for doc in README.md LICENSE; do
  [ -s ~/.local/share/doc/tovrin/$doc ] || { echo "no $doc in share/doc/tovrin"; exit 1; }
done
echo "== in the root: scripts/demo ($SECONDS s)"
scripts/demo
echo "== in the root: the checker on the sample ($SECONDS s)"
build/tools/check/tovrin-check tovrin.json
if [ "${FRESH_CAMERA:-false}" = true ]; then
  echo "== in the root: the camera preset ($SECONDS s)"
  scripts/install-deps cmake make g++-arm-linux-gnueabi
  cmake --preset camera-arm -DTOVRIN_JSONCPP_SOURCE_DIR=/root/jsoncpp-src
  cmake --build --preset camera-arm
fi
case "${FRESH_SUITE:-none}" in
  full)
    echo "== in the root: scripts/test ($SECONDS s)"
    # The fuzzers have had their minute each outside; here they only need to run.
    TOVRIN_FRESH_ROOT=1 TOVRIN_FUZZ_SECONDS="${TOVRIN_FUZZ_SECONDS:-10}" scripts/test
    ;;
  quick)
    echo "== in the root: scripts/test --quick ($SECONDS s)"
    scripts/test --quick
    ;;
esac
echo "== in the root: done ($SECONDS s)"
EOF
if $camera; then
  # JsonCpp's source is the one thing the preset is told; a fresh machine would
  # fetch it with scripts/build-camera. Copying it keeps the mirror's load down.
  source_tree="${TOVRIN_JSONCPP_SOURCE_DIR:-$repo/build-camera/jsoncpp-src}"
  [ -f "$source_tree/include/json/json.h" ] || die "no JsonCpp source tree at $source_tree"
  cp -a "$source_tree" "$root/root/jsoncpp-src"
fi

step "scripts/demo in the root, in a network namespace of its own"
ready="$work/ready"
# The child waits for slirp4netns's interface, then chroots; its mounts stay in
# its own mount namespace.
unshare --net --mount --propagation private --fork -- bash -c '
  set -euo pipefail
  root=$1 ready=$2 camera=$3 test_suite=$4 host_ca=$5
  echo $$ >"$ready.pid"
  for _ in $(seq 300); do [ -e "$ready" ] && break; sleep 0.1; done
  [ -e "$ready" ] || { echo "no network in the namespace" >&2; exit 1; }
  ip link set lo up
  # A real machine'"'"'s / is a mount point; the tests'"'"' private worlds remount it.
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/tmp"
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    FRESH_CAMERA="$camera" FRESH_SUITE="$test_suite" \
    ${host_ca:+NODE_EXTRA_CA_CERTS="$host_ca"} \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
    ${TOVRIN_FUZZ_SECONDS:+TOVRIN_FUZZ_SECONDS="$TOVRIN_FUZZ_SECONDS"} \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash /root/fresh-steps.sh
' fresh "$root" "$ready" "$camera" "$test_suite" "$host_ca" >"$work/demo.log" 2>&1 &
child=$!
for _ in $(seq 100); do [ -s "$ready.pid" ] && break; sleep 0.1; done
[ -s "$ready.pid" ] || die "the namespace did not start"
slirp4netns --configure --mtu=65520 --disable-host-loopback "$(cat "$ready.pid")" tap0 \
  >"$work/slirp4netns.log" 2>&1 &
slirp=$!
for _ in $(seq 100); do
  nsenter --target "$(cat "$ready.pid")" --net ip -4 addr show tap0 2>/dev/null | grep -q inet && break
  sleep 0.1
done
touch "$ready"
status=0
wait "$child" || status=$?
kill "$slirp" 2>/dev/null || true
wait "$slirp" 2>/dev/null || true

cat "$work/demo.log"
step "done, status $status"
[ "$status" -eq 0 ] || die "the commands of the README and docs/ failed in the fresh root (status $status)"
# The session ran to its end: the simulator's timeline ends on the program's exit.
grep -Eq '^T\+[0-9]+ exit 0$' "$work/demo.log" ||
  die "the demo's output does not show the program exiting with status 0"
if $camera; then
  file=$(file -b "$root/root/tovrin/build-camera/arm/tovrin") || die "the camera preset left no build-camera/arm/tovrin"
  echo "camera preset: $file"
fi
echo "fresh-machine: passed"
