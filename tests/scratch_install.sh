# Sourced by the scripts that install a build into a scratch prefix to check what arrives.
#
#   scratch_install CMAKE BUILD_DIR PREFIX SCRATCH_FOLDER
#
# Installs the build into the prefix, its log in SCRATCH_FOLDER/install.log; fails, with the
# log, through the caller's fail. The install writes the build's install_manifest.txt, which
# its uninstall target follows: the manifest of a scratch install must not take the place of
# the user's own, so the user's is put back at the caller's exit (or, with none, the scratch
# one removed). That takes the caller's EXIT trap.
scratch_install() {
  manifest=$2/install_manifest.txt
  if [ -f "$manifest" ]; then
    cp -p "$manifest" "$4/saved_manifest.txt"
    trap "cp -p '$4/saved_manifest.txt' '$manifest'" EXIT
  else
    trap "rm -f '$manifest'" EXIT
  fi
  "$1" --install "$2" --prefix "$3" > "$4/install.log" ||
    { cat "$4/install.log"; fail "cmake --install"; }
}
