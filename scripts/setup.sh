#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those that
# are missing), then configures and builds in parallel into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PKGS=(build-essential cmake ccache pkg-config
      qtbase5-dev libqt5opengl5-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
      libeigen3-dev libgtest-dev libgmock-dev googletest
      qt5-image-formats-plugins xvfb xauth)
if [ "${ZIN_WITH_TEST_TOOLS:-0}" = 1 ]; then
  PKGS+=(openbabel python3-gemmi python3-rdkit python3-cclib mopac nwchem psi4 povray povray-includes asymptote ffmpeg lammps freesasa clang)
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$JOBS"
