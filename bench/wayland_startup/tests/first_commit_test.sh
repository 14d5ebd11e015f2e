#!/usr/bin/env bash
# first_commit beside a headless compositor: the minimal client's first commit is found in the
# log libwayland writes (so a change of its format shows here), and the figures read from /proc
# are the client's: one thread, the shared objects ldd lists.
#   first_commit_test.sh FIRST_COMMIT MINIMAL_WAYLAND
set -euo pipefail
# shellcheck source=../../../tests/wayland/lib.sh
source "$(dirname "$0")/../../../tests/wayland/lib.sh"
fail() {
  echo "first_commit_test: $*" >&2
  exit 1
}
figure() { awk -v name="$1" '$1 == name { print $2 }' <<<"$2"; }

watch=$(wl_private_copy "$1")
minimal=$(wl_private_copy "$2")
out=$(mktemp "${TMPDIR:-/tmp}/first_commit_test.XXXXXX")
trap 'rm -f "$out" "$out.err"' EXIT
wl_start "$watch" 0 "$minimal" >"$out" 2>"$out.err"
wait "$wl_started" || fail "no first commit from the minimal client: $(cat "$out.err")"
figures=$(cat "$out")

commit=$(figure first-commit "$figures")
[ -n "$commit" ] && [ "$commit" -gt 0 ] || fail "first commit at \"$commit\" us: $figures"
[ "$(figure threads "$figures")" = 1 ] || fail "threads: $figures"
listed=$(ldd "$minimal" | grep -vc 'linux-vdso')
[ "$(figure shared-objects "$figures")" = "$listed" ] ||
  fail "$(figure shared-objects "$figures") shared objects counted, ldd lists $listed"
