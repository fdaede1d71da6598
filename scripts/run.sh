#!/usr/bin/env bash
# Builds the library and the command-line tool in build/ (Release, no tests),
# then parses a few sample names with the shipped model. Every cache option the
# build depends on is stated in release-options.cmake, so a build/ configured
# otherwise is set back.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -C scripts/release-options.cmake -S . -B build
cmake --build build -j"$(nproc)"
build/tools/quorvanite/quorvanite parse --model models/default \
  "The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP" \
  "[Group] 進撃の巨人 第2期 - 05 [1080p].mkv" \
  "The.Matrix.1999.2160p.UHD.BluRay.x265.10bit.HDR.DTS-HD.MA.5.1-GRP" \
  "[SubsPlease] Sousou no Frieren - 12 (1080p) [ABCD1234].mkv" \
  "流浪地球 第二季 1080p WEB-DL" \
  "Pink Floyd - The Dark Side of the Moon (1973) [FLAC]" \
  "Adobe.Photoshop.2024.v25.1.x64-GRP"
