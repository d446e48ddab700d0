#!/bin/sh
# Runs a batch file under DOSBox without a screen or sound, and ends DOSBox after it.
#
#   dosbox_run.sh FOLDER BATCH [IMAGE]
#
# FOLDER is mounted as drive C, and BATCH (a file of commands, one per line) runs in its root
# as RUN.BAT; IMAGE, a floppy disk image, is drive A. DOSBOX names the program (default:
# dosbox); DOSBOX_CORE its processor core (default: dynamic, the fastest), and DOSBOX_CYCLES
# the emulated speed (default: max, as fast as the host runs; "fixed 20000" is about a 386 of
# 1990). Run by root, DOSBox runs as nobody, so that a file that is read-only on the host is
# read-only for it too; FOLDER must then be writable by nobody.
set -eu
folder=$1
batch=$2
image=${3:-}
dosbox=${DOSBOX:-dosbox}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
sed 's/\r*$/\r/' "$batch" > "$folder/RUN.BAT"
{
  printf '[sdl]\nfullscreen=false\noutput=surface\n'
  printf '[cpu]\ncore=%s\ncycles=%s\n' "${DOSBOX_CORE:-dynamic}" "${DOSBOX_CYCLES:-max}"
  printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n'
  printf '[midi]\nmpu401=none\nmididevice=none\n'
  printf '[autoexec]\nmount c "%s"\n' "$folder"
  [ -z "$image" ] || printf 'imgmount a "%s" -t floppy\n' "$image"
  printf 'c:\ncall RUN.BAT\nexit\n'
} > "$home/dosbox.conf"

as_user=""
if [ "$(id -u)" = 0 ]; then
  chown nobody "$home"
  as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
# DOSBox ends with 0 whatever the batch did; the batch's files tell.
HOME=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 900 \
  $as_user "$dosbox" -conf "$home/dosbox.conf" > "$home/log" 2>&1 ||
  { cat "$home/log" >&2; exit 1; }
