#!/usr/bin/env bash
# The Debian package: CPack builds it from the build tree (a few seconds:
# the installation is staged and compressed), and its contents list the
# binary, the delivered files and the manual page; its control file names
# the libraries the binary needs.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BUILD=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$BUILD" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/declarix_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb written"
dpkg -c "$deb" >"$work/list"
for f in ./usr/bin/declarix ./usr/share/man/man1/declarix.1 \
         ./usr/share/declarix/RENTEXTO.DBF ./usr/share/declarix/RENTABLA.DBF \
         ./usr/share/declarix/LISTA18.RES ./usr/share/declarix/RENTA18.RES \
         ./usr/share/declarix/RENMEMOR.RES; do
  grep -q " $f\$" "$work/list" || { cat "$work/list" >&2; fail "$f not in the package"; }
done
grep -q "^-rwxr-xr-x .* ./usr/bin/declarix\$" "$work/list" || fail "binary not executable"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libhpdf libncursesw6 libstdc++6; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
[ "$(dpkg-deb -f "$deb" Package)" = declarix ] || fail "package name"
echo "1 passed, 0 failed"
