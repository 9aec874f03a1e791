#!/usr/bin/env bash
# Rewrites the rendering golden pictures and their fixture files (symbol, title frame, drawing)
# from the current renderer. Run it only when a change of the pictures is intended, then look at
# tests/fixtures/render/golden_page*.ppm before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target test_document
ORVEL_REFRESH_GOLDENS=1 QT_QPA_PLATFORM=offscreen ./build/tests/document/test_document \
  --gtest_filter='RenderGolden.EveryKind*'
ls -l tests/fixtures/render
# The dimension commands' picture.
cmake --build build --target test_annotation
ORVEL_REFRESH_GOLDENS=1 QT_QPA_PLATFORM=offscreen ./build/tests/annotation/test_annotation \
  --gtest_filter='DimensionGolden.EveryDimensionKind*:DimensionReplayDrawing.*'
ls -l tests/fixtures/annotation tests/fixtures/replay/dims-geometry.DG4
# The PDF file of a page without texts.
cmake --build build --target test_output
ORVEL_REFRESH_GOLDENS=1 QT_QPA_PLATFORM=offscreen ./build/tests/output/test_output \
  --gtest_filter='PdfExportTest.PageWithoutTextsIsTheGoldenFile'
ls -l tests/fixtures/output
