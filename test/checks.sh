# Sourced by the test scripts: a scratch folder ($work) removed at exit,
# fail(), which reports a failure and counts it, and finish NAME, which
# ends the script with the count (status 1) or "NAME: passed".
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" != 0 ]; then
    echo "$1: $failures failure(s)"
    exit 1
  fi
  echo "$1: passed"
}
