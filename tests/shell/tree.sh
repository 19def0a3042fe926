# Shared by the shell tests of the program: sourced, never run. The paths of the build come in the
# environment (QUORVAN_BIN, QUORVAN_TOOLKIT (the media library lies beside it), QUORVAN_PACK, QUORVAN_PLUGIN, and QUORVAN_FAKE_PLUGINS for
# the fake plug-ins); the test keeps its own `failures` count.

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A copy of the program's tree in $1 with the plug-in $2: "real", "none", a fake variant of
# $QUORVAN_FAKE_PLUGINS ("fake", "noversion", "planted"), or a library file.
make_tree() {
  local dir=$1 plugin=$2
  mkdir -p "$dir/bin" "$dir/lib/quorvan" "$dir/share/quorvan/packs"
  cp "$QUORVAN_BIN" "$dir/bin/quorvan"
  cp "$QUORVAN_TOOLKIT" "$(dirname "$QUORVAN_TOOLKIT")/libquorvan-media.so" "$dir/lib/quorvan/"
  cp -r "$QUORVAN_PACK" "$dir/share/quorvan/packs/default"
  case $plugin in
    none) ;;
    real) cp "$QUORVAN_PLUGIN" "$dir/lib/quorvan/libquorvan.so" ;;
    fake | noversion | planted) cp "$QUORVAN_FAKE_PLUGINS/$plugin/libquorvan.so" "$dir/lib/quorvan/" ;;
    *) cp "$plugin" "$dir/lib/quorvan/libquorvan.so" ;;
  esac
}
