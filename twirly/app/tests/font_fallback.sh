#!/usr/bin/env bash
# The program looks the same whatever fontconfig offers: with the system's DejaVu Sans, with
# no font found at all, and with a font file that is not a font (where it draws in the font
# built into it), the frame with its menu bar and each dialog are the same pixels.
#   font_fallback.sh TWIRLY_SNAPSHOT
set -euo pipefail
snapshot=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/twirly-font.XXXXXX")
trap 'rm -rf "$work"' EXIT

cp "$here/no_font.conf" "$work/no-font.conf"
printf 'This is a text file, not a font.\n' >"$work/not-a-font.ttf"
# The system's fonts, every match naming the file that is not a font.
cat >"$work/not-a-font.conf" <<EOF
<?xml version="1.0"?>
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="font">
    <edit name="file" mode="assign"><string>$work/not-a-font.ttf</string></edit>
  </match>
</fontconfig>
EOF

failures=0
# The About box, and the options dialog with its entry fields and buttons.
for keys in "alt+o b" "alt+o n"; do
  name=${keys// /-}
  # shellcheck disable=SC2086 # one argument a key
  env -u FONTCONFIG_FILE "$snapshot" "$work/system-$name.png" $keys
  [ -f "$work/system-$name.png.top.png" ] ||
    { echo "FAIL after '$keys': no dialog open"; failures=$((failures + 1)); }
  for config in no-font not-a-font; do
    # shellcheck disable=SC2086
    FONTCONFIG_FILE="$work/$config.conf" "$snapshot" "$work/$config-$name.png" $keys
    for window in "" .top.png; do
      if ! cmp -s "$work/system-$name.png$window" "$work/$config-$name.png$window"; then
        what=frame
        [ -z "$window" ] || what=dialog
        echo "FAIL $config after '$keys': the $what differs from the picture with the system's font"
        failures=$((failures + 1))
      fi
    done
  done
done

# A configuration that prefers another face: the program starts in its built-in face and takes
# the configured one after its first pictures; what it shows then, and the dialogs it opens,
# are the pictures of a program that had the configured face from the start.
cat >"$work/serif.conf" <<EOF
<?xml version="1.0"?>
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
</fontconfig>
EOF
for keys in "" "alt+o b" "alt+o n"; do
  name=serif-${keys// /-}
  # shellcheck disable=SC2086 # one argument a key
  FONTCONFIG_FILE="$work/serif.conf" "$snapshot" "$work/$name.png" $keys
  # shellcheck disable=SC2086
  FONTCONFIG_FILE="$work/serif.conf" "$snapshot" --font-first "$work/$name-first.png" $keys
  for window in "" .top.png; do
    [ -n "$keys" ] || [ -z "$window" ] || continue
    if ! cmp -s "$work/$name.png$window" "$work/$name-first.png$window"; then
      echo "FAIL serif after '$keys': the picture differs from the one in the serif face from the start"
      failures=$((failures + 1))
    fi
  done
done
if [ ! -f "$work/serif-.png" ] || cmp -s "$work/serif-alt+o-b.png.top.png" "$work/system-alt+o-b.png.top.png"; then
  echo "FAIL serif: the configured face is not the one drawn"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "the same pictures with the system's font, with none, and with a file that is not a font;" \
  "a configured face drawn as from the start"
