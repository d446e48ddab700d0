#!/bin/sh
# The module as users install it: python3 -m build makes the sdist and, from it, the wheel, with
# no network; the sdist must hold every source that lib/sources.txt names, the headers and the
# license; then the wheel is installed into one fresh virtual environment and the sdist built
# and installed in another, each without the system's packages, and each packs and unpacks
# there. Exits 77, which CTest takes for a skip, when this Python lacks the build module
# (Debian: python3-build), virtual environments (python3-venv), its headers (python3-dev), or
# Debian's wheels of setuptools and wheel for an offline build (python3-setuptools-whl,
# python3-wheel-whl).
#
#   package_test.sh PYTHON SOURCE_DIR WORK_DIR
#
# CC and CXX, when set, name the compiler of the extension.
set -eu
python=$1 source=$2 work=$3
wheels=/usr/share/python-wheels

skip() {
  echo "skipped: $*"
  exit 77
}
fail() {
  echo "package_test.sh: $*" >&2
  exit 1
}

# -I: a folder named build where the test runs would pass for the module.
"$python" -I -c 'import build.__main__' 2>/dev/null ||
  skip "$python lacks the module build (python3-build)"
"$python" -I -c 'import ensurepip, venv' 2>/dev/null ||
  skip "$python makes no virtual environments (python3-venv)"
"$python" -I -c 'import os, sysconfig; assert os.path.isfile(sysconfig.get_paths()["include"] + "/Python.h")' \
  2>/dev/null || skip "$python lacks Python.h (python3-dev)"
ls "$wheels"/setuptools-*.whl "$wheels"/wheel-*.whl > /dev/null 2>&1 ||
  skip "$wheels lacks the wheels of setuptools and wheel (python3-setuptools-whl python3-wheel-whl)"

rm -rf "$work"
mkdir -p "$work"
# The checkout's Python path would hide what the environments install.
unset PYTHONPATH

(cd "$work" && "$python" -I -m build --no-isolation --outdir dist "$source/python") > "$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "python3 -m build failed"; }
set -- "$work"/dist/packtext-*.tar.gz
sdist=$1
set -- "$work"/dist/packtext-*.whl
wheel=$1
[ -f "$sdist" ] && [ -f "$wheel" ] || fail "python3 -m build made no sdist or no wheel: $(ls "$work/dist")"

top=$(basename "$sdist" .tar.gz)
tar -xzf "$sdist" -C "$work"
for name in LICENSE lib/sources.txt $(awk '!/^#/ && NF { print $1 }' "$source/lib/sources.txt") \
  $(cd "$source" && ls dictionary/*.h lib/*.h lineio/*.h pack/*.h unpack/*.h); do
  cmp -s "$source/$name" "$work/$top/$name" || fail "$top.tar.gz lacks $name, or holds another"
done

# Runs in a folder of its own, away from the checkout's packtext.
cat > "$work/round_trip.py" << 'EOF'
import sys
from importlib import metadata
from pathlib import Path

import packtext

prefix = Path(sys.prefix).resolve()
assert Path(packtext.__file__).resolve().is_relative_to(prefix), packtext.__file__
text = Path(sys.argv[1]).read_bytes()
packed = packtext.pack(text)
assert len(packed) < len(text) and packtext.unpack(packed) == text
assert any(f.name == "LICENSE" for f in metadata.distribution("packtext").files)
print(f"{sys.argv[2]}: {len(text)} bytes packed to {len(packed)} and back in {prefix}")
EOF
for kind in wheel sdist; do
  env="$work/$kind-env"
  "$python" -m venv "$env"
  [ "$kind" = wheel ] && file=$wheel || file=$sdist
  "$env/bin/python" -m pip install --no-index --find-links "$wheels" "$file" \
    > "$work/$kind-install.log" 2>&1 ||
    { cat "$work/$kind-install.log" >&2; fail "pip could not install $(basename "$file")"; }
  (cd "$work" && "$env/bin/python" round_trip.py "$source/examples/sample.txt" "$(basename "$file")")
done
