#!/usr/bin/env bash
# The README's two set-up commands on a fresh Debian 12 (tests/debian_root/lib.sh), as a new
# user runs them from the project folder, with nothing but Debian's packages (its Node.js 18):
#   scripts/run.sh   must install what twirly needs, build it and open its window, here on a
#                    private Xvfb of this machine's, where its menu's Exit ends it with status 0;
#   scripts/test.sh  must install the rest and pass every test, the browser test among them.
# Prints the packages each one installed and the time it took. What is tried is the committed
# tree (HEAD), not the working folder. Needs root, debootstrap, xvfb and xdotool; takes about
# 14 minutes on 15 cores, most of them installing, building and testing.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/debian_root/lib.sh
for tool in Xvfb xdotool git; do
  command -v "$tool" >/dev/null || { echo "readme_commands: needs $tool" >&2; exit 1; }
done
fail() {
  echo "readme_commands: $*" >&2
  exit 1
}

debian_root_make
git archive --format=tar --prefix=demos/ HEAD | tar -x -C "$debian_root/root"
# This machine may reach the npm registry only through certificate authorities of its own:
# the ones added to its system (update-ca-certificates) or named for Node.js.
extra_ca=()
authorities=()
[ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ] && authorities+=("$NODE_EXTRA_CA_CERTS")
mapfile -t -O "${#authorities[@]}" authorities < <(find /usr/local/share/ca-certificates \
  -name '*.crt' -type f 2>/dev/null | LC_ALL=C sort)
if [ ${#authorities[@]} -gt 0 ]; then
  cat "${authorities[@]}" >"$debian_root/root/extra-ca.pem"
  extra_ca=(NODE_EXTRA_CA_CERTS=/root/extra-ca.pem)
fi
# Builds keep to eight jobs: other work shares this machine.
in_project() {
  in_root env "${extra_ca[@]}" CMAKE_BUILD_PARALLEL_LEVEL=8 \
    sh -c 'cd /root/demos && exec "$@"' sh "$@"
}
installed() { in_root dpkg-query -W -f '${db:Status-Status}\n' | grep -cx installed; }
# What a command installed, and how long it took: "N packages, M MB, S s".
measure() {
  local name=$1 log=$2 before=$3 seconds=$4
  local megabytes
  megabytes=$(sed -n 's/^After this operation, \([0-9.,]* [kMG]B\) of additional.*/\1/p' "$log" |
    head -n 1)
  echo "readme_commands: $name: $(($(installed) - before)) packages (${megabytes:-0 kB}), ${seconds} s"
}

# A display of this machine's; the chroot shares the network namespace, so the display's
# abstract socket reaches it without a mount.
xvfb_state=$(mktemp -d "${TMPDIR:-/tmp}/readme-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$xvfb_state/display" \
  >"$xvfb_state/log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$xvfb_state"; debian_root_remove' EXIT
for _ in $(seq 300); do
  [ -s "$xvfb_state/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended: $(cat "$xvfb_state/log")"
  sleep 0.1
done
[ -s "$xvfb_state/display" ] || fail "Xvfb named no display within 30 s"
display=":$(cat "$xvfb_state/display")"

before=$(installed)
start=$SECONDS
in_project env DISPLAY="$display" scripts/run.sh >"$debian_root/run.log" 2>&1 &
run=$!
# It installs and builds first: up to 20 minutes for the window, while run.sh goes on.
window=
while [ -z "$window" ] && [ $((SECONDS - start)) -lt 1200 ] && kill -0 "$run" 2>/dev/null; do
  window=$(DISPLAY=$display xdotool search --name '^Twirly$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || sleep 0.5
done
[ -n "$window" ] ||
  { tail -30 "$debian_root/run.log" >&2; fail "scripts/run.sh opened no window 'Twirly'"; }
seconds=$((SECONDS - start))
DISPLAY=$display xdotool windowfocus --sync "$window"
DISPLAY=$display xdotool key alt+o
DISPLAY=$display xdotool key x
status=0
wait "$run" || status=$?
[ "$status" = 0 ] || { tail -30 "$debian_root/run.log" >&2; fail "scripts/run.sh ended with $status"; }
measure "scripts/run.sh to twirly's window" "$debian_root/run.log" "$before" "$seconds"
[ ! -e "$debian_root/root/demos/build/default/bench" ] || fail "scripts/run.sh built the benchmarks"

before=$(installed)
start=$SECONDS
in_project scripts/test.sh >"$debian_root/test.log" 2>&1 ||
  { tail -60 "$debian_root/test.log" >&2; fail "scripts/test.sh failed"; }
measure "scripts/test.sh" "$debian_root/test.log" "$before" "$((SECONDS - start))"
in_root node --version | grep -q '^v18\.' || fail "the browser test ran on Node.js $(in_root node --version)"
grep -E '^[0-9]+% tests passed|^[0-9]+ passed, [0-9]+ failed' "$debian_root/test.log" |
  sed 's/^/readme_commands: /'
echo "readme_commands: both README commands pass on a fresh Debian 12"
