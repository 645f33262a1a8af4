#!/bin/sh
# Builds the Debian package from the current build tree into $1 and checks what a user gets:
# the program, its help file, the man page and the copyright, a Depends line naming the C
# library, and the scripts that offer tov as an `editor` alternative.
set -e
out=$1
rm -rf "$out"
cpack -G DEB -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
deb=$(ls "$out"/tov_*_*.deb)
dpkg-deb -c "$deb" | tee "$out/contents"
for f in ./usr/bin/tov ./usr/share/tov/tov.hlp ./usr/share/tov/syntax/c.syn ./usr/share/man/man1/tov.1.gz \
         ./usr/share/doc/tov/copyright; do
    grep -q " $f\$" "$out/contents" || { echo "missing from the package: $f"; exit 1; }
done
if grep -q '/usr/local' "$out/contents"; then echo "a file under /usr/local"; exit 1; fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case "$depends" in *libc6*) ;; *) echo "Depends does not name libc6"; exit 1 ;; esac
dpkg-deb -e "$deb" "$out/control"
grep -q 'update-alternatives --install /usr/bin/editor editor /usr/bin/tov' "$out/control/postinst"
grep -q 'update-alternatives --remove editor /usr/bin/tov' "$out/control/prerm"
echo "package ok: $(basename "$deb")"
