# Shared by scripts/test and scripts/play; sourced, not run.

# The repository root, whatever the caller's working folder.
WARDLEBEE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# find_package(JNI) needs JAVA_HOME; Debian has no default-java link without default-jdk.
wardlebee_java_home() {
  if [[ -z "${JAVA_HOME:-}" ]] && command -v javac >/dev/null 2>&1; then
    JAVA_HOME="$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")"
    export JAVA_HOME
  fi
}

# wardlebee_configure BUILD_DIR [cmake options...]; BUILD_DIR is absolute or relative to the
# repository, as cmake --build and ctest take it after the scripts cd there.
wardlebee_configure() {
  local dir="$1"
  shift
  wardlebee_java_home
  [[ "$dir" == /* ]] || dir="$WARDLEBEE_ROOT/$dir"
  cmake -S "$WARDLEBEE_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}
