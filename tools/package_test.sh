#!/usr/bin/env bash
# The packages as their users get them, from an already built BUILD folder
# (CI runs it after the presubmit build):
#
# - the Debian package is lintian-clean but for the tags listed below, and
#   installs with dpkg: scenario_tool from PATH shows the release, starts,
#   checks and compiles a scenario in an empty folder, `man` finds its
#   pages and bash its completion; dpkg -r leaves none of its files behind;
# - `cmake --install --prefix` installs the tool anywhere, and the installed
#   tree still works once moved (nothing in it names its first place);
#   genera_scenario is never part of it;
# - the .tar.gz carries genera_scenario in a folder of its own, where it
#   runs and leaves its six files.
#
# Usage: tools/package_test.sh [BUILD]     (default: build)
# Needs root and dpkg; exits 77 (skipped) without them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
if [ "$(id -u)" != 0 ] || ! command -v dpkg >/dev/null; then
  echo "skipped: needs root and dpkg"
  exit 77
fi
version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
# shellcheck source=test/checks.sh
source test/checks.sh

# new, check and compile in an empty folder with the tool at $1 (a name
# looked up on PATH, or a path); the three binary files must appear.
use_tool() {
  local tool=$1 dir
  dir=$(mktemp -d "$work/use.XXXXXX")
  (cd "$dir" && "$tool" new --scenario Prova --train R1 && "$tool" check &&
    "$tool" compile -q) || { fail "$tool: new, check or compile failed"; return; }
  for file in Prova_linea.dat "Prova_R1.sim" "Prova_R1.dat"; do
    [ -s "$dir/$file" ] || fail "$tool: compile left no $file"
  done
}

# dpkg "$@", waiting (ten minutes at most) while another install holds the
# dpkg lock.
dpkg_waiting() {
  local i out=""
  for i in $(seq 120); do
    if out=$(dpkg "$@" 2>&1); then return 0; fi
    case $out in
      *lock*) sleep 5 ;;
      *) break ;;
    esac
  done
  printf '%s\n' "$out"
  return 1
}

echo "== cpack"
(cd "$build" && cpack -G "DEB;TGZ" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; exit 1; }
deb=$build/scenario-tool_${version}_amd64.deb
tgz=$build/scenario-tool-$version-Linux.tar.gz
for package in "$deb" "$tgz"; do
  [ -f "$package" ] || { fail "no $package"; exit 1; }
done

echo "== lintian"
# One tag is left on purpose: the tool is linked statically (one executable
# that runs wherever it is copied, as the program is, which is also why the
# package depends on nothing).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --suppress-tags statically-linked-binary \
    "$deb" || fail "lintian"
else
  echo "left out: no lintian (apt-get install lintian)"
fi

echo "== the Debian package"
if dpkg -s scenario-tool >/dev/null 2>&1; then
  fail "scenario-tool is installed already; remove it first"
  exit 1
fi
dpkg -c "$deb" | grep -q genera_scenario && fail "the .deb carries genera_scenario"
dpkg_waiting -i "$deb"
dpkg -L scenario-tool >"$work/listed"
[ "$(command -v scenario_tool)" = /usr/bin/scenario_tool ] ||
  fail "scenario_tool is not /usr/bin/scenario_tool on PATH"
case $(scenario_tool --version) in
  "scenario_tool $version "*) ;;
  *) fail "installed --version: $(scenario_tool --version)" ;;
esac
use_tool scenario_tool
[ "$(man -w scenario_tool)" = /usr/share/man/man1/scenario_tool.1.gz ] ||
  fail "man -w scenario_tool: $(man -w scenario_tool 2>&1)"
man -w 5 scenario_tool-format >/dev/null || fail "no scenario_tool-format(5)"
bash -c 'source /usr/share/bash-completion/completions/scenario_tool &&
  complete -p scenario_tool' >/dev/null || fail "bash completion not loadable"
dpkg_waiting -r scenario-tool
while IFS= read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then fail "left after dpkg -r: $path"; fi
done <"$work/listed"
[ ! -e /usr/share/doc/scenario-tool ] || fail "left: /usr/share/doc/scenario-tool"

echo "== install to a prefix, then moved"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
find "$work/prefix" -name 'genera_scenario*' | grep -q . &&
  fail "cmake --install put genera_scenario into the prefix"
for file in bin/scenario_tool share/man/man1/scenario_tool.1.gz \
  share/man/man5/scenario_tool-format.5.gz \
  share/bash-completion/completions/scenario_tool \
  share/zsh/vendor-completions/_scenario_tool \
  share/fish/vendor_completions.d/scenario_tool.fish \
  share/doc/scenario-tool/format.md share/doc/scenario-tool/README.md; do
  [ -f "$work/prefix/$file" ] || fail "prefix: no $file"
done
mv "$work/prefix" "$work/moved"
use_tool "$work/moved/bin/scenario_tool"
MANPATH=$work/moved/share/man man -w scenario_tool >/dev/null ||
  fail "man does not find the page under the moved prefix"

echo "== the portable archive"
mkdir "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
portable=$work/tgz/scenario-tool-$version-Linux/genera_scenario
if [ -x "$portable/genera_scenario" ]; then
  (cd "$portable" && ./genera_scenario) || fail "genera_scenario from the archive failed"
  left=$(ls "$portable" | grep -v -x -e genera_scenario -e README.txt | wc -l)
  [ "$left" = 6 ] || fail "genera_scenario left $left files, not six"
else
  fail "the archive has no genera_scenario/genera_scenario"
fi
[ -x "$work/tgz/scenario-tool-$version-Linux/bin/scenario_tool" ] ||
  fail "the archive has no bin/scenario_tool"

finish package_test
