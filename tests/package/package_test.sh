#!/usr/bin/env bash
# The Debian package: built by CPack, its contents listed, its desktop entry and metainfo
# validated, and the installed tree (unpacked into a temporary root) started offscreen by an
# unprivileged user with a fresh home, whose records then live in that user's folder.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
cmake --build "$build" --target package >/dev/null
deb=$(ls "$build"/quelvo_*_amd64.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/lib/quelvo/Vx_Pc ./usr/lib/quelvo/Quelvo.ini ./usr/lib/quelvo/data/Vx_Data.db3 \
         ./usr/lib/quelvo/pictures/ecg_stemi.png ./usr/lib/quelvo/pictures/cxr_pneumonia.png ./usr/bin/quelvo \
         ./usr/share/doc/quelvo/copyright ./usr/share/doc/quelvo/changelog.gz ./usr/share/man/man1/quelvo.1.gz \
         ./usr/lib/quelvo/Images/Toolbar.jpg ./usr/lib/quelvo/Images/Toolbar@2x.jpg \
         ./usr/share/applications/io.quelvo.Quelvo.desktop \
         ./usr/share/metainfo/io.quelvo.Quelvo.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/io.quelvo.Quelvo.png \
         ./usr/share/icons/hicolor/256x256/apps/io.quelvo.Quelvo.png; do
  grep -qxF "$f" <<<"$contents" || { echo "missing from the package: $f"; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q libqt6webenginecore6 || { echo "no engine dependency"; exit 1; }

root=$(mktemp -d)
trap 'pkill -u 65534 -f "$root/usr/lib/quelvo/Vx_Pc" 2>/dev/null || true; rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/io.quelvo.Quelvo.desktop"
# The command on the PATH starts the installed program; every picture a question of the installed
# bank shows is in the installed tree.
grep -q '^exec /usr/lib/quelvo/Vx_Pc "\$@"$' "$root/usr/bin/quelvo" || { echo "the quelvo command does not start the program"; exit 1; }
key=$(sed -n 's/^Key=//p' "$root/usr/lib/quelvo/Quelvo.ini" | head -1)
key=${key:-pavonemKELT@8361^RbQ}
shown=$(printf "PRAGMA key='%s';\nselect LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE union all select LEVEL_VALUE from ICOM_ALL_LEVEL_TABLE union all select QUESTION_VALUE from ICOM_RADIO_QUESTION_TABLE;\n" "$key" \
  | sqlcipher "$root/usr/lib/quelvo/data/Vx_Data.db3" 2>/dev/null | grep -o 'pictures/[A-Za-z0-9_.-]*' | sort -u)
[ -n "$shown" ] || { echo "no question of the installed bank shows a picture"; exit 1; }
for p in $shown; do
  [ -f "$root/usr/lib/quelvo/$p" ] || { echo "a question's picture is missing from the installed tree: $p"; exit 1; }
done
echo "question pictures installed: $(echo $shown | wc -w)"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.quelvo.Quelvo.metainfo.xml"
# Debian's own checker: no error, no warning.
found=$(lintian "$deb" 2>&1 | grep -E '^(E|W): ' || true)
[ -z "$found" ] || { echo "lintian: $found"; exit 1; }
echo "lintian: no error, no warning"

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the start as another user is skipped"
  exit 0
fi
chmod 755 "$root"
home=$root/home
mkdir -p "$home"
chown 65534:65534 "$home"
setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i HOME="$home" PATH=/usr/bin:/bin \
  QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$root/usr/lib/quelvo/Vx_Pc" >/dev/null 2>&1 &
copy=$home/.local/share/Quelvo/data/Vx_Data.db3
for _ in $(seq 1 100); do
  if [ -f "$copy" ] && [ "$(printf "PRAGMA key='%s';\nselect count(*) from sqlite_master where name='study_latest';\n" "$key" \
        | sqlcipher "$copy" 2>/dev/null | tail -1)" = "1" ]; then
    echo "records written to $copy"
    cmp -s "$root/usr/lib/quelvo/data/Vx_Data.db3" <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/quelvo/data/Vx_Data.db3) \
      || { echo "the installed bank was changed"; exit 1; }
    exit 0
  fi
  sleep 0.2
done
echo "no records in the user's folder"
exit 1
