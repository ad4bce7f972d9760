#!/usr/bin/env bash
# Makes the Debian package from the built program as scripts/package does and
# checks it: exactly the expected files under /usr, dependencies read off the
# linked libraries (Qt 6 Widgets among them), and no error from lintian.
# Usage: debian_package_test.sh BUILD_FOLDER EXPECTED_FILES
set -euo pipefail
build=$(cd "$1" && pwd) expected=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB"
}
package=$(ls "$work"/*.deb)

# Directories aside, the package holds what `cmake --install` puts into /usr.
contents=$(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ { print $NF }' | LC_ALL=C sort)
diff -u <(sed 's|^|./usr/|' "$expected") <(echo "$contents") \
  || fail "the package's files differ from $expected (- expected, + packaged)"

depends=$(dpkg-deb --field "$package" Depends)
echo "Depends: $depends"
grep -Eq '(^|, )libqt6widgets6( |,|$)' <<<"$depends" || fail "the dependencies do not name libqt6widgets6"
for field in Maintainer Description Section; do
  [ -n "$(dpkg-deb --field "$package" "$field")" ] || fail "the package has no $field"
done

# lintian exits non-zero on an error; warnings are shown but pass.
lintian --no-cfg --fail-on error "$package" 2>/dev/null || fail "lintian found errors in $(basename "$package")"
echo "1 passed, 0 failed"
