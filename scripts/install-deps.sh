#!/usr/bin/env bash
# Installs what the project needs to build, test, benchmark and run, and nothing when all is present.
# Debian and Ubuntu through apt-get; macOS through Homebrew.
#   scripts/install-deps.sh            what every make target needs
#   scripts/install-deps.sh portable   that, and clang 19 with libc++ 19 for `make portable` and
#                                      `make fuzz` (on macOS Apple's clang and libc++ serve both)
set -euo pipefail

debian_packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libicu-dev libpcre2-dev libsqlite3-dev libzip-dev zipcmp zipmerge ziptool zlib1g-dev libssl-dev uuid-dev
  nlohmann-json3-dev libcli11-dev qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
  python3 unzip xvfb xauth
)
# `make portable` and `make fuzz`: clang 19, with libc++ 19 the nearest this machine comes to Apple
# clang and Apple's libc++, and libFuzzer. googletest holds GoogleTest's sources, which the libc++
# build compiles like everything else.
portable_packages=(clang-19 libclang-rt-19-dev libc++-19-dev libc++abi-19-dev googletest)

# macOS has libuuid in its C library; ICU, OpenSSL and SQLite are keg-only, and CMake finds them
# through `brew --prefix` (cmake/HomebrewPrefixes.cmake).
homebrew_formulae=(cmake ninja pkgconf icu4c pcre2 libzip sqlite openssl@3 nlohmann-json cli11 qt googletest
  google-benchmark)

case "${1:-}" in
  "") ;;
  portable) [ "$(uname -s)" = Darwin ] || debian_packages+=("${portable_packages[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [portable]" >&2
    exit 2
    ;;
esac

case "$(uname -s)" in
  Darwin)
    if ! command -v brew >/dev/null 2>&1; then
      echo "install-deps: install Homebrew (https://brew.sh), then: brew install ${homebrew_formulae[*]}" >&2
      exit 1
    fi
    missing=()
    for formula in "${homebrew_formulae[@]}"; do
      brew list --formula "$formula" >/dev/null 2>&1 || missing+=("$formula")
    done
    if [ ${#missing[@]} -gt 0 ]; then
      echo "install-deps: brew install ${missing[*]}"
      brew install "${missing[@]}"
    fi
    exit 0
    ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: this script knows apt-get (Debian, Ubuntu) and Homebrew (macOS); install these by hand: ${debian_packages[*]}" >&2
  exit 1
fi

missing=()
for package in "${debian_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -y -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
