#!/usr/bin/env bash
# Checks the release scripts/release wrote (DIST, its dist/ folder):
#
#   check-release.sh checksums DIST VERSION
#       SHA256SUMS names exactly the four archives, and sha256sum -c passes
#   check-release.sh contents DIST VERSION FAMILY REPO PROGRAM...
#       the .tar.gz and the .zip of FAMILY each hold one folder
#       tovrin-VERSION-FAMILY/ with exactly the card's files and PROGRAMs, the
#       same bytes in both, the programs executable; the texts are REPO's own
#       files (README-CARD.txt as the camera build filled in its version) and
#       each program is REPO's camera build of it
#   check-release.sh unpack DIST VERSION FAMILY DEST
#       unpacks FAMILY's .tar.gz into DEST (for the smoke run under qemu)
#   check-release.sh again DIST REPO
#       a second release, from a fresh clone of REPO's commit in another place,
#       gives the same bytes: no time, owner, order or path of this one in it
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

check=$1
dist=$2

case "$check" in
  checksums)
    version=$3
    expected=$(printf '%s\n' "tovrin-$version-arm.tar.gz" "tovrin-$version-arm.zip" \
      "tovrin-$version-arm64.tar.gz" "tovrin-$version-arm64.zip")
    listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | sed 's/^\*//' | LC_ALL=C sort)
    [ "$listed" = "$expected" ] || fail "SHA256SUMS lists $(echo $listed), expected $(echo $expected)"
    (cd "$dist" && sha256sum -c --strict SHA256SUMS) || fail "sha256sum -c SHA256SUMS failed"
    ;;

  contents)
    version=$3
    family=$4
    repo=$5
    shift 5
    programs=("$@")
    folder="tovrin-$version-$family"
    expected=$(printf '%s\n' "$folder/" "$folder/LICENSE" "$folder/README-CARD.txt" \
      "$folder/THIRD-PARTY.txt" "$folder/tovrin.json" "$folder/tovrin.schema.json" \
      "$folder/tovrin-studio.html" "$folder/start-up-lines.sh" \
      "${programs[@]/#/$folder/}" | LC_ALL=C sort)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT

    tar_list=$(tar -tzf "$dist/$folder.tar.gz" | LC_ALL=C sort)
    [ "$tar_list" = "$expected" ] ||
      fail "$folder.tar.gz holds:"$'\n'"$tar_list"$'\n'"expected:"$'\n'"$expected"
    zip_list=$(unzip -Z1 "$dist/$folder.zip" | LC_ALL=C sort)
    [ "$zip_list" = "$expected" ] ||
      fail "$folder.zip holds:"$'\n'"$zip_list"$'\n'"expected:"$'\n'"$expected"

    mkdir "$work/tar" "$work/zip"
    tar -xzf "$dist/$folder.tar.gz" -C "$work/tar"
    unzip -q "$dist/$folder.zip" -d "$work/zip"
    diff -r "$work/tar" "$work/zip" || fail "$folder.tar.gz and $folder.zip differ"
    for text in LICENSE THIRD-PARTY.txt tovrin.json tovrin.schema.json start-up-lines.sh; do
      cmp "$work/tar/$folder/$text" "$repo/$text" || fail "$text in $folder is not the repository's"
    done
    # The guide with its version filled in, as the camera build wrote it.
    cmp "$work/tar/$folder/README-CARD.txt" "$repo/build-camera/$family/card/README-CARD.txt" ||
      fail "README-CARD.txt in $folder is not build-camera/$family/card/README-CARD.txt"
    cmp "$work/tar/$folder/tovrin-studio.html" "$repo/build-studio/tovrin-studio.html" ||
      fail "tovrin-studio.html in $folder is not build-studio/tovrin-studio.html"
    for program in "${programs[@]}"; do
      for unpacked in "$work/tar" "$work/zip"; do
        [ -x "$unpacked/$folder/$program" ] || fail "$program in $folder is not executable"
      done
      cmp "$work/tar/$folder/$program" "$repo/build-camera/$family/$program" ||
        fail "$program in $folder is not build-camera/$family/$program"
    done
    echo "$folder: $(echo "$expected" | wc -l) entries, as expected, in both archives"
    ;;

  unpack)
    version=$3
    family=$4
    dest=$5
    rm -rf "$dest"
    mkdir -p "$dest"
    tar -xzf "$dist/tovrin-$version-$family.tar.gz" -C "$dest"
    ;;

  again)
    repo=$3
    [ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
      { echo "SKIP: the work tree has uncommitted changes, which the first release holds and a clone does not"; exit 77; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    git clone -q --no-checkout "$repo" "$work/tovrin"
    git -C "$work/tovrin" checkout -q "$(git -C "$repo" rev-parse HEAD)"
    # The JsonCpp tree the first release was built from.
    jsoncpp="${TOVRIN_JSONCPP_SOURCE_DIR:-$repo/build-camera/jsoncpp-src}"
    [ -d "$jsoncpp" ] || fail "no JsonCpp source at $jsoncpp (set TOVRIN_JSONCPP_SOURCE_DIR as for the release)"
    (cd "$work/tovrin" && scripts/release --jsoncpp-source "$jsoncpp" --out "$work/dist") >"$work/log" 2>&1 ||
      { cat "$work/log"; fail "the second release failed"; }
    diff <(cd "$dist" && ls) <(cd "$work/dist" && ls) || fail "the second release wrote other files"
    for file in "$dist"/*; do
      cmp "$file" "$work/dist/${file##*/}" || fail "${file##*/} differs between the two releases"
    done
    echo "a release from $work/tovrin gives the same bytes: $(cd "$dist" && echo *)"
    ;;

  *) fail "unknown check '$check'" ;;
esac
echo "ok: $check"
