#!/bin/sh
# Compiler launcher: runs a compile through ccache with paths under the
# source root relative and the working directory out of the hash, so that a
# clone at another path shares the cache. A precompiled header holds the
# absolute paths of its build folder: ccache would hash it into every object
# compiled with it, and one retrieved from another clone's cache would name
# that clone's files. So it is made here without ccache, and next to it goes
# a checksum of what it was made from (the command and the name and content
# of every file read, the source root cut out), which ccache hashes in its
# place (pch_external_checksum).
# Usage: ccache-launch.sh SOURCE_ROOT CCACHE COMPILER ARGS...
root=$1
ccache=$2
shift 2
output=
depfile=
previous=
for arg in "$@"; do
  case "$previous" in
    -o) output=$arg ;;
    -MF) depfile=$arg ;;
  esac
  previous=$arg
done
case "$output" in
  *.pch | *.gch) ;;
  *)
    CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_PCH_EXTSUM=1 \
      CCACHE_SLOPPINESS=pch_defines,time_macros exec "$ccache" "$@"
    ;;
esac
rm -f "$output.sum"
"$@" || exit
[ -n "$depfile" ] && [ -n "$output" ] || exit 0
# Without a checksum ccache hashes the header itself: a miss, never a wrong hit.
# The depfile names the target, then the inputs, several a line, with line
# continuations.
sums=$output.sum.tmp
set -f
inputs=$(sed -e '1s/^[^:]*://' -e 's/\\$//' "$depfile") &&
  { printf '%s\n' "$@" && sha256sum -- $inputs; } >"$sums" &&
  sed "s|$root||g" "$sums" | sha256sum >"$output.sum" || rm -f "$output.sum"
rm -f "$sums"
