#!/usr/bin/env bash
# Refreshes translations/qorbms_en.ts from every text marked in src/ (tr, QOR_TEXT,
# QOR_TRANSLATE_NOOP, QT_TRANSLATE_NOOP). New texts come in unfinished: give each its English
# in the .ts (Qt Linguist or an editor); the translations test fails until none is left.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
"$lupdate" -tr-function-alias QT_TRANSLATE_NOOP+=QOR_TEXT,QT_TRANSLATE_NOOP+=QOR_TRANSLATE_NOOP,QT_TRANSLATE_N_NOOP+=QOR_TEXT_N \
    -locations none -no-obsolete -source-language zh_CN -target-language en \
    src -ts translations/qorbms_en.ts
