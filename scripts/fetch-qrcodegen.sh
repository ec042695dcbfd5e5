#!/usr/bin/env bash
# Puts the QR code library's source (the C++ qrcodegen, two files) where the Windows build
# finds it: build-deps/qrcodegen/. The Linux build links Debian's libqrcodegencpp-dev;
# this is the same release, from Debian's source package (Debian's patches add
# compatibility members the tool does not use), compiled into the exe, so the exe needs
# no DLL more.
# Quick when the files are already there.
# Usage: scripts/fetch-qrcodegen.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QRCODEGEN_VERSION=1.8.0
TARGET="$ROOT/build-deps/qrcodegen"
[ -f "$TARGET/qrcodegen.hpp" ] && [ -f "$TARGET/qrcodegen.cpp" ] && exit 0
scratch="$ROOT/build-deps/qrcodegen-source"
# The mirror may hold the release's own tarball without Debian's patch tarball: the
# release's files are what is needed.
source="$(bash "$ROOT/scripts/debian-source.sh" qr-code-generator "$scratch" || true)"
if [ -z "$source" ]; then
  orig="$scratch/src/qr-code-generator_$QRCODEGEN_VERSION.orig.tar.gz"
  [ -f "$orig" ] || { echo "No source of qr-code-generator $QRCODEGEN_VERSION from Debian" >&2; exit 1; }
  tar -xzf "$orig" -C "$scratch/src"
  source="$(find "$scratch/src" -mindepth 1 -maxdepth 1 -type d -iname "qr-code-generator-*")"
fi
case "$(basename "$source")" in
  [qQ][rR]-[cC]ode-generator-"$QRCODEGEN_VERSION"*) ;;
  *) echo "Debian's qr-code-generator source is not release $QRCODEGEN_VERSION" >&2; exit 1 ;;
esac
mkdir -p "$TARGET"
cp "$source/cpp/qrcodegen.hpp" "$source/cpp/qrcodegen.cpp" "$TARGET/"
rm -rf "$scratch"
