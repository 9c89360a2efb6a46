#!/usr/bin/env bash
# A real editor on the language server: Neovim, headless, with its built-in
# LSP client attached to `scenario_tool lsp` (lsp_neovim.lua), opens an
# exported line source, breaks a curve row and mends it, applies the quick
# fix of a misspelt curve keyword, asks for signature help, formats a
# squeezed row with the editor's formatting command and goes to the
# definition of a station's name. The diagnostics Neovim holds after each
# step, the actions offered, the signature shown, the row laid out again and
# the place the definition leads to must be exactly these; the folder must
# hold the same files afterwards. Then Neovim starts again with the README's
# init.lua (lsp_neovim_latin1.lua): a Latin-1 source opens and saves byte
# for byte, a note arrives as related information, and a new source is
# written in Latin-1. Skips (77) when nvim is missing.
#
# usage: lsp_neovim.sh PATH/TO/scenario_tool
set -euo pipefail
tool=$1
if ! command -v nvim >/dev/null; then
  echo "lsp_neovim: nvim not found (Debian: neovim); skipped"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scenario"
"$tool" export --dir "$work/scenario" >/dev/null
listing() { find "$work/scenario" -printf '%p %s %T@\n' | sort; }
before=$(listing)

# A station's name, and the line (from 0) of its row in the train source.
train="$work/scenario/Cendra_Gelsio2_EC 482-.txt"
station_line=$(grep -n '^stazione,   25000,' "$train" | cut -d: -f1)
station=$(sed -n "${station_line}p" "$train" | tr -d '\r' | sed 's/.*, //')

# No configuration, no swap file, no shada: the editor writes nothing.
LSP_STATION=$station LSP_TOOL=$tool LSP_SOURCE="$work/scenario/Cendra_Gelsio2_linea.txt" \
  LSP_RESULT="$work/result" HOME="$work" \
  timeout 120 nvim --headless --clean -n -i NONE \
  -c "luafile $here/lsp_neovim.lua" </dev/null >/dev/null 2>"$work/nvim.err" ||
  { echo "lsp_neovim: nvim ended with $?" >&2; cat "$work/result" "$work/nvim.err" >&2 || true; exit 1; }

expected="open: none
broken: 11:0-7 1 103 'curvad9' names no curve class from 1 to 6: a curve keyword is curva, then s (left) or d (right), then its class, as in curvas3 or curvad3
mended: none
misspelt: 11:0-7 1 curve-keyword 'curvax3' is read as curvad3, a curve to the right of class 3: only an s turns left, any other letter right (write curvad3 or curvas3)
actions: Write 'curvad3' | Write 'curvas3'
fixed: none
row restored: true
signature: curva, start, length | length
squeezed: none
formatted: none
row laid out: true
named: none
definition: Cendra_Gelsio2_EC 482-.txt $((station_line - 1)):0"
if [ "$(cat "$work/result")" != "$expected" ]; then
  echo "lsp_neovim: Neovim holds other diagnostics:" >&2
  diff <(printf '%s\n' "$expected") "$work/result" >&2 || true
  exit 1
fi
[ "$before" = "$(listing)" ] || { echo "lsp_neovim: the folder changed" >&2; exit 1; }

# The README's init.lua, as an author puts it in place, with scenario_tool
# on PATH: a train source whose station name is Latin-1 opens and is saved
# in Latin-1 byte for byte, with no diagnostic; a note travels as related
# information; a new source is created in Latin-1.
awk '/^Neovim \(0.7 and later\), in `init.lua`/ { found = 1 }
     found && /^```$/ && lua { exit }
     lua { print }
     found && /^```lua$/ { lua = 1 }' "$here/../../README.md" >"$work/init.lua"
grep -q buf_attach_client "$work/init.lua" ||
  { echo "lsp_neovim: no init.lua found in the README" >&2; exit 1; }
mkdir "$work/latin1"
"$tool" export --dir "$work/latin1" >/dev/null
latin1_train="$work/latin1/Cendra_Gelsio2_EC 482-.txt"
LC_ALL=C sed -i 's/CENDRA/CEND\xC8RA/' "$latin1_train"
cp "$latin1_train" "$work/train.before"
tool_dir=$(cd "$(dirname "$tool")" && pwd)
(cd "$work/latin1" &&
  PATH="$tool_dir:$PATH" LSP_TRAIN="$latin1_train" LSP_NEW="$work/latin1/Nuovo_linea.txt" \
    LSP_RESULT="$work/result2" HOME="$work" \
    timeout 120 nvim --headless -n -i NONE -u "$work/init.lua" \
    -c "luafile $here/lsp_neovim_latin1.lua" </dev/null >/dev/null 2>"$work/nvim2.err") ||
  { echo "lsp_neovim: nvim with the README's init.lua ended with $?" >&2
    cat "$work/result2" "$work/nvim2.err" >&2 || true; exit 1; }
signal_line=$(grep -n '^segnale,    5000,' "$latin1_train" | cut -d: -f1)
expected="encoding: latin1
open: none
taken: $((signal_line - 1)):12 16 [$((signal_line - 2)):0 the cell at 3500 m already holds the signal of this row]
restored: none
saved: none
new file: latin1"
if [ "$(cat "$work/result2")" != "$expected" ]; then
  echo "lsp_neovim: with the README's init.lua, Neovim holds other diagnostics:" >&2
  diff <(printf '%s\n' "$expected") "$work/result2" >&2 || true
  exit 1
fi
cmp "$work/train.before" "$latin1_train" ||
  { echo "lsp_neovim: saving changed the Latin-1 source's bytes" >&2; exit 1; }
[ "$(LC_ALL=C od -An -tx1 "$work/latin1/Nuovo_linea.txt" | tr -d ' \n')" = \
  "$(printf '%s' '- Stazione di Cend' | od -An -tx1 | tr -d ' \n')c872610a" ] ||
  { echo "lsp_neovim: the new source is not Latin-1:" >&2
    od -c "$work/latin1/Nuovo_linea.txt" >&2; exit 1; }
echo "lsp_neovim: ok"
