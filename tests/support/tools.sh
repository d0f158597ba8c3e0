# Sourced by the test scripts: a check whose tool is missing fails and names
# it, instead of passing without having looked.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "FAIL: $tool is missing: scripts/deps.sh test installs it" >&2
      exit 1
    }
  done
}
