#!/usr/bin/env bash
# fetch_debian_source.sh PACKAGE DEST: unpacks Debian's source package PACKAGE (with Debian's
# patches applied) into DEST. The machine's apt configuration is left as it is: the deb-src
# entries are made from the machine's own deb entries and kept, with apt's lists and
# downloads, in a private folder beside DEST.
set -euo pipefail
package=$1
dest=$2
work="$dest.apt"

rm -rf "$work" "$dest"
mkdir -p "$work/sources.list.d" "$work/state/lists/partial" "$work/cache/archives/partial" \
         "$work/download"
: > "$work/sources.list"

# One-line lists and deb822 lists, each turned into its source twin.
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$work/sources.list"
fi
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$work/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/sources.list.d/$(basename "$f")"
done

apt_options=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=$work/sources.list.d"
  -o "Dir::State=$work/state"
  -o "Dir::Cache=$work/cache"
  -o "Dir::State::status=/var/lib/dpkg/status"
  -o "APT::Sandbox::User=root"
  -q
)
apt-get "${apt_options[@]}" update >"$work/update.log"
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only "$package" \
   >"$work/source.log")
dsc=$(ls "$work/download"/*.dsc)
dpkg-source --no-check -x "$dsc" "$dest" >"$work/unpack.log"
echo "$package: $(basename "$dsc" .dsc) unpacked in $dest"
