#!/usr/bin/env bash
# scenario_tool lsp as an editor starts it: a child process whose standard
# input and output are pipes. The messages of a session go in framed, and the
# answers must come back framed: the capabilities, no diagnostics for the
# exported scenario, the inlay hints of a curve row and the semantic tokens
# of the source, an error where an edit breaks a curve row, an error
# answer to a malformed message, and status 0 after shutdown and exit. The
# folder must hold the same files, byte for byte, afterwards. Then a header
# line without end, which the server must give up at its bound.
#
# usage: lsp_over_pipes.sh PATH/TO/scenario_tool
set -euo pipefail
export LC_ALL=C  # ${#body} counts bytes
tool=$1
work=$(mktemp -d)
replies=$(mktemp)
trap 'rm -rf "$work" "$replies"' EXIT

"$tool" export --dir "$work" >/dev/null
line="$work/Cendra_Gelsio2_linea.txt"
uri="file://$line"
# Every entry with its size and time, the folder's own included.
listing() { find "$work" -printf '%p %s %T@\n' | sort; (cd "$work" && sha256sum -- *); }
before=$(listing)

frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
# The source as a JSON string: CR LF as \r\n.
json_text() { sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/\r$//' "$1" | awk '{printf "%s\\r\\n", $0}'; }
text=$(json_text "$line")
broken=$(printf '%s' "$text" | sed 's/curvad3,  1900/curvad9,  1900/')

{
  frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
  frame '{"jsonrpc":"2.0","method":"initialized","params":{}}'
  frame '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"'"$uri"'","languageId":"scenario","version":1,"text":"'"$text"'"}}}'
  frame '{"jsonrpc":"2.0","id":4,"method":"textDocument/inlayHint","params":{"textDocument":{"uri":"'"$uri"'"},"range":{"start":{"line":11,"character":0},"end":{"line":11,"character":100}}}}'
  frame '{"jsonrpc":"2.0","id":5,"method":"textDocument/semanticTokens/full","params":{"textDocument":{"uri":"'"$uri"'"}}}'
  frame '{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"'"$uri"'","version":2},"contentChanges":[{"text":"'"$broken"'"}]}}'
  frame '{"jsonrpc":"2.0","id":2,"method":"textDocument/hover",'
  frame '{"jsonrpc":"2.0","id":3,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} | "$tool" lsp >"$replies"
status=$?
out=$(cat "$replies")

fail() { echo "lsp_over_pipes: $1" >&2; printf '%s\n' "$out" | head -c 3000 >&2; exit 1; }
[ "$status" = 0 ] || fail "status $status"
frames=$(printf '%s' "$out" | grep -c 'Content-Length: ' || true)
# initialize, two publishes per check (open, change), the hints, the tokens,
# the parse error, shutdown.
[ "$frames" = 9 ] || fail "$frames frames, 9 expected"
grep -q '"hoverProvider":true' <<<"$out" || fail "no capabilities"
grep -q '"inlayHintProvider":true' <<<"$out" || fail "no inlay hints announced"
grep -q '"semanticTokensProvider":{"full":true,"legend":{"tokenModifiers":\["deprecated"\],"tokenTypes":\["keyword","number","string","comment","namespace"\]}}' <<<"$out" ||
  fail "no legend of the semantic tokens"
# "curvad3,  1900,  550" on line 12: its start and its length, named.
grep -q '"id":4,"jsonrpc":"2.0","result":\[{"kind":2,"label":"start:","paddingRight":true,"position":{"character":10,"line":11}},{"kind":2,"label":"length:","paddingRight":true,"position":{"character":17,"line":11}}\]' <<<"$out" ||
  fail "no hints for the curve of line 12"
# "[generale]", then the keyword and the number of "lunghezza percorso,    108000".
grep -q '"id":5,"jsonrpc":"2.0","result":{"data":\[0,0,10,4,0,1,0,18,0,0,0,23,6,1,0,' <<<"$out" ||
  fail "no semantic tokens for the first lines"
grep -q '"diagnostics":\[\],"uri":"'"$uri"'"' <<<"$out" || fail "no clean diagnostics"
grep -q '"code":103,"message":"'"'"'curvad9'"'"' names no curve class from 1 to 6' <<<"$out" ||
  fail "no error 103 after the edit"
grep -q '"range":{"end":{"character":7,"line":11},"start":{"character":0,"line":11}}' <<<"$out" ||
  fail "error 103 not at the keyword of line 12"
grep -q '"error":{"code":-32700' <<<"$out" || fail "no parse error"
grep -q '"id":3,"jsonrpc":"2.0","result":null' <<<"$out" || fail "no shutdown answer"
after=$(listing)
[ "$before" = "$after" ] || fail "the folder changed"

# A header line of 480 MB without a line end: the server stops at its bound
# of 4096 bytes with a message and status 2, and never holds the line (it
# took 413 MB and ended with status 0 when it read the line whole). The
# writer is cut off when the server ends.
errors="$work/errors"
peak="$work/peak"
set +o pipefail
head -c 480000000 /dev/zero | tr '\0' x |
  if [ -x /usr/bin/time ]; then /usr/bin/time -f '%M' -o "$peak" "$tool" lsp; else "$tool" lsp; fi \
  >"$replies" 2>"$errors" && status=0 || status=$?
set -o pipefail
out=$(cat "$errors")
[ "$status" = 2 ] || fail "status $status after an endless header line"
grep -q 'a header line longer than 4096 bytes' "$errors" || fail "no word on the endless header line"
[ ! -s "$replies" ] || fail "an answer to an endless header line"
# Measured against the server's peak on an empty input, so that a build
# with the sanitizers, whose baseline is larger, is held to the same bound.
if [ -s "$peak" ]; then
  kb=$(tail -n 1 "$peak")
  /usr/bin/time -f '%M' -o "$peak" "$tool" lsp </dev/null >/dev/null 2>&1 || true
  base=$(tail -n 1 "$peak")
  [ $((kb - base)) -lt 65536 ] ||
    fail "$((kb - base)) KB more than on an empty input held for an endless header line, 64 MB at most"
fi
echo "lsp_over_pipes: ok"
