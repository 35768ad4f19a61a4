#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
packages=(build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev ccache
          xvfb xauth poppler-utils cups printer-driver-cups-pdf desktop-file-utils
          cups-ipp-utils  # ipptool: the printing test follows its jobs by their ids
          fonts-dejavu-core fonts-urw-base35 libbenchmark-dev
          libcurl4-openssl-dev openssl  # the update check's HTTP client; test certificates
          libacl1-dev libattr1-dev  # a saved file keeps the old one's ACL and extended attributes
          clang-format-14  # CI checks the house style, with this version
          clang libclang-rt-14-dev llvm-14)  # the sanitizer pass and the fuzz targets
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} )); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]}; run as root or install them with apt-get." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
