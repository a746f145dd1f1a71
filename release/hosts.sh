# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the scripts know of the hosts, read from CMakePresets.json through
# CMake itself; sourced by release/make and .ci/run, from the repository's
# top.  A host that a release ships says so in its configure preset, with
# RELEASE_ARCHIVE_CPU (the CPU in the name of its Linux archive) and
# RELEASE_DEBIAN_ARCH (the Debian architecture of its packages).

# A cache variable of a configure preset, as CMake resolves the preset's
# bases; empty where it sets none.  A preset that does not exist fails, and
# says so.
preset_variable() {
  local shown
  shown=$(cmake --preset "$1" -N 2>&1) || { echo "no configure preset $1: ${shown%%$'\n'*}" >&2; return 1; }
  sed -n "s/^ *$2\\(:[A-Z]*\\)\\?=\"\\(.*\\)\"\$/\\2/p" <<<"$shown"
}

# The hosts a release makes assets for, in the order of CMakePresets.json,
# one a line: the preset, its cross compiler's triple, the CPU of its
# archive and its Debian architecture, each - where it has none.
release_hosts() {
  local preset triple cpu arch
  while read -r preset; do
    cpu=$(preset_variable "$preset" RELEASE_ARCHIVE_CPU)
    arch=$(preset_variable "$preset" RELEASE_DEBIAN_ARCH)
    [ -n "$cpu$arch" ] || continue
    triple=$(preset_variable "$preset" CROSS_TRIPLE)
    echo "$preset ${triple:--} ${cpu:--} ${arch:--}"
  done < <(listed configure)
}

# The presets of one kind that CMake lists (configure, build, test or
# workflow), one a line.
listed() {
  if [ "$1" = workflow ]; then
    cmake --workflow --list-presets
  else
    cmake --list-presets="$1"
  fi | sed -n 's/^ *"\([^"]*\)".*/\1/p'
}

# The build folder that a configure step reports in the output it is given.
written_to() {
  sed -n 's/^-- Build files have been written to: //p' | tail -n 1
}

# The Debian package of the cross compiler for a triple.
compiler_package() {
  echo "g++-${1//_/-}"
}
