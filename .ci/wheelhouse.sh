# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The wheelhouse of a run, build-tools/wheelhouse, sourced after lib.sh: wheelhouse_fill
# NAME... downloads from PyPI the files of .ci/pypi-hashes/NAME.txt, each checked against its
# sha256 there, for the Python and the platform that the file names; what is already there is
# checked and kept, so each file is downloaded once a run, however many scripts ask for it
# side by side. A root installs from it with pip's --no-index and --find-links, and needs
# neither PyPI nor pip's configuration.

wheelhouse=$PWD/build-tools/wheelhouse

wheelhouse_fill() {
  local name file python manylinux level platforms pin
  mkdir -p "$wheelhouse"
  for name; do
    file=.ci/pypi-hashes/$name.txt
    # A pin of .ci/pypi-versions.txt that a hashed file takes at another version: the file
    # was not written again after the pin changed.
    while read -r pin; do
      if grep -q "^${pin%%==*}==" "$file" && ! grep -qxF "$pin \\" "$file"; then
        fail "$file does not take .ci/pypi-versions.txt's $pin: run .ci/pypi_hashes"
      fi
    done < <(grep -vE '^[[:space:]]*(#|$)' .ci/pypi-versions.txt)
    python=$(sed -nE 's/^# For: Python ([0-9.]+), .*/\1/p' "$file")
    manylinux=$(sed -nE 's/^# For: .*, manylinux_2_([0-9]+)_x86_64$/\1/p' "$file")
    if [ -z "$python" ] || [ -z "$manylinux" ]; then fail "$file names no Python and platform"; fi
    # Every platform tag that a glibc of that level runs, the legacy aliases among them.
    platforms=(--platform manylinux1_x86_64 --platform manylinux2010_x86_64
      --platform manylinux2014_x86_64)
    for ((level = 5; level <= manylinux; level++)); do
      platforms+=(--platform "manylinux_2_${level}_x86_64")
    done
    (
      flock 9
      python3 -m pip download --quiet --require-hashes --no-deps --only-binary=:all: \
        --python-version "$python" --implementation cp "${platforms[@]}" \
        --dest "$wheelhouse" -r "$file"
    ) 9>"$wheelhouse.lock" || fail "the wheelhouse: $file"
  done
}
