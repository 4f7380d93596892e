# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the package's tests share, sourced by them from the source folder: fail and skip,
# which package installed the program, and the Russian locale without root.

# shellcheck source=tests/support/checks.sh
. tests/support/checks.sh

# The package that owns /usr/bin/gpurand (gpurand or gpurand-cuda), and its version.
installed_package=$(dpkg-query --search /usr/bin/gpurand | sed -n '1s/:.*//p')
[ -n "$installed_package" ] || fail "no package owns /usr/bin/gpurand"
# shellcheck disable=SC2034 # read by the tests that source this
installed_version=$(dpkg-query --show --showformat='${Version}' "$installed_package")
echo "installed: $installed_package $installed_version"

# Builds ru_RU.UTF-8 into $AUTOPKGTEST_TMP/locales and points LOCPATH there, as a user without
# root can; the C library reads a locale from LOCPATH first.
use_russian_locale() {
  local locales=$AUTOPKGTEST_TMP/locales
  mkdir -p "$locales"
  localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" || fail "localedef ru_RU.UTF-8"
  export LOCPATH=$locales
}
