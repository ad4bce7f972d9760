#!/usr/bin/env bash
# Installs the built program into a temporary prefix as `cmake --install`
# does for a user, and checks the result: exactly the expected files, the
# metainfo consistent with the desktop entry and the icon beside it, and the
# installed program opening its window with its icon.
# Usage: install_test.sh BUILD_FOLDER EXPECTED_FILES SCREENSHOT
set -euo pipefail
build=$1 expected=$2 screenshot=$3
here=$(cd "$(dirname "$0")" && pwd)

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
diff -u "$expected" <(echo "$installed") || fail "the installed files differ from $expected (- expected, + installed)"

desktop-file-validate "$prefix"/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$prefix" >"$prefix/validation" 2>&1 || {
  cat "$prefix/validation" >&2
  fail "appstreamcli validate-tree"
}

"$here/../form/start_up_screenshot.sh" "$prefix/bin/vorl" "$screenshot" || fail "the installed program's start-up"
"$here/window_icon.sh" "$prefix" || fail "the installed program's icon"
echo "1 passed, 0 failed"
