#!/bin/sh
# Runs a Windows program under wine, for the tests of a Windows build.
# Usage: wine_run.sh WINEPREFIX PROGRAM ARGUMENTS...
#
# The prefix lives in the build folder: a user's own ~/.wine is never touched, and a build as
# root works too. It is made once, under a lock, by the first of the runs that start at the
# same time; its first start is slow, the others are not. Wine's messages are off, and so are
# the offers to install its .NET and HTML engines, which no program here needs.
set -eu
prefix=$1
shift
if [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
else
  wine=wine
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.made" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.made" ]; then
      "$wine" wineboot --init > /dev/null 2>&1
      touch "$prefix/.made"
    fi
  ) 9> "$prefix.lock"
fi
exec "$wine" "$@"
