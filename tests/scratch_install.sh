# Sourced by the scripts that install a build into a scratch prefix to check what arrives.
#
#   scratch_install CMAKE BUILD_DIR PREFIX SCRATCH_FOLDER
#
# Installs the build into the prefix, its log in SCRATCH_FOLDER/install.log; fails, with the
# log, through the caller's fail. The install writes the build's install_manifest.txt and
# install_folders.txt, which its uninstall target follows: those of a scratch install must
# not take the place of the user's own, so the user's are put back at the caller's exit (or,
# where there were none, the scratch ones removed). That takes the caller's EXIT trap.
scratch_install() {
  restore=
  for record in install_manifest.txt install_folders.txt; do
    if [ -f "$2/$record" ]; then
      cp -p "$2/$record" "$4/saved_$record"
      restore="$restore cp -p '$4/saved_$record' '$2/$record';"
    else
      restore="$restore rm -f '$2/$record';"
    fi
  done
  trap "$restore" EXIT
  "$1" --install "$2" --prefix "$3" > "$4/install.log" ||
    { cat "$4/install.log"; fail "cmake --install"; }
}
