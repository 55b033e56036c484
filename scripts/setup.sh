# Shared by ./run and ./test: installs the Debian packages the project needs (only
# those missing) and configures and builds the project in build/.
set -euo pipefail

QS480_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-utils fonts-dejavu-core
)

qs480_install_packages() {
  local missing=()
  for pkg in "${QS480_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

qs480_build() {
  local root build_dir
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  build_dir="$root/build"
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  fi
  cmake --build "$build_dir"
}
