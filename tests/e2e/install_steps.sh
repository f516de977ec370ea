#!/usr/bin/env bash
# The test set-up's check of its package lists (scripts/deps.sh): a command
# that a step calls is refused, naming its package, when none of the step's
# lists brings that package, also on a machine that happens to have it; a
# command that is not installed at all is refused too; the build's and the
# tests' commands pass with their lists.
# usage: install_steps.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/deps.sh"
. "$root/tests/shell-support.sh"

# man is installed here (the tests read the manual pages with it), but the
# build's list alone does not bring it.
command -v man >/dev/null || fail "man is not installed"
if out=$(need_commands BUILD_PACKAGES man 2>&1); then
    fail "man passed with the build's list alone"
fi
grep -q 'command man comes from the package man-db, which none of BUILD_PACKAGES brings' <<<"$out" ||
    fail "the refusal of man does not name man-db: $out"

if out=$(need_commands "BUILD_PACKAGES TEST_PACKAGES" dortelgpx-no-such-command 2>&1); then
    fail "a command that is not installed passed"
fi
grep -q 'dortelgpx-no-such-command is not installed' <<<"$out" ||
    fail "the refusal of a missing command says: $out"

need_commands "BUILD_PACKAGES TEST_PACKAGES" "${BUILD_COMMANDS[@]}" "${TEST_COMMANDS[@]}" ||
    fail "the tests' commands are not all brought by their lists"
echo PASS
