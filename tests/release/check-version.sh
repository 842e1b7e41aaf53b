#!/usr/bin/env bash
# Checks that a build carries the version of the source tree it came from: the
# release's version and the commit, "0.4.0 (abc1234)", "0.4.0 (abc1234-dirty)"
# with changes not committed, "0.4.0" alone outside a git clone. The commit is
# read from git here, not from the build, so a build left from another commit
# fails.
#
#   check-version.sh REPO VERSION run NAME PROGRAM [RUNNER...]
#       [RUNNER...] PROGRAM --version prints "NAME VERSION (commit)" and exits 0
#   check-version.sh REPO VERSION line FILE TEXT
#       FILE (a program, read with strings) holds the line TEXT, where @V@
#       stands for the version and commit
#   check-version.sh REPO VERSION contains FILE TEXT
#       FILE holds TEXT, @V@ as above
#   check-version.sh REPO VERSION changelog FILE
#       FILE (CHANGELOG.md) has no section of unreleased changes, its newest is
#       "## [VERSION] - YYYY-MM-DD", and every section is dated, newest first
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

repo=$1
version=$2
check=$3
shift 3

expected=$version
if head=$(git -c safe.directory='*' -C "$repo" rev-parse --verify -q HEAD 2>/dev/null); then
  commit=${head:0:7}
  if [ -n "$(git -c safe.directory='*' -C "$repo" status --porcelain --untracked-files=no)" ]; then
    commit="$commit-dirty"
  fi
  expected="$version ($commit)"
fi

case "$check" in
  run)
    name=$1
    program=$2
    shift 2
    printed=$("$@" "$program" --version) || fail "$program --version failed"
    [ "$printed" = "$name $expected" ] || fail "$program --version printed '$printed', expected '$name $expected'"
    ;;
  line | contains)
    file=$1
    text=${2//@V@/$expected}
    [ -f "$file" ] || fail "no $file"
    if [ "$check" = line ]; then
      command -v strings >/dev/null || fail "strings not found (Debian package binutils)"
      # grep reads to the end (no -q), so strings never dies of a closed pipe.
      strings -a "$file" | grep -xF -- "$text" >/dev/null || fail "$file does not hold the line '$text'"
    else
      grep -F -- "$text" "$file" >/dev/null || fail "$file does not hold '$text'"
    fi
    ;;
  changelog)
    file=$1
    headings=$(grep '^## ' "$file") || fail "$file has no sections"
    if grep -n '^## \[Unreleased\]' "$file"; then
      fail "$file lists unreleased changes (above): what ships changed, so give them a version"
    fi
    newest=$(head -n 1 <<<"$headings")
    [[ "$newest" =~ ^"## [$version] - "[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
      fail "the newest section of $file is '$newest', expected '## [$version] - YYYY-MM-DD'"
    while IFS= read -r heading; do
      [[ "$heading" =~ ^"## ["[0-9]+\.[0-9]+\.[0-9]+"] - "[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
        fail "'$heading' in $file is not '## [X.Y.Z] - YYYY-MM-DD'"
    done <<<"$headings"
    versions=$(sed -n 's/^## \[\(.*\)\].*/\1/p' "$file")
    [ "$versions" = "$(sort -V -r -u <<<"$versions")" ] ||
      fail "the versions of $file are not each once, newest first: $(tr "\n" " " <<<"$versions")"
    dates=$(sed -n 's/^## .* - //p' "$file")
    [ "$dates" = "$(sort -r <<<"$dates")" ] || fail "the dates of $file are not newest first"
    expected=$version
    ;;
  *) fail "unknown check '$check'" ;;
esac
echo "ok: $expected"
