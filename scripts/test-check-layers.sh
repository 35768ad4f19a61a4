#!/usr/bin/env bash
# The layer check's own test: plants each fault scripts/check-layers.sh must catch into a fresh
# copy of src/, one at a time, and fails unless the check fails on it and names the file and
# what strays. The copy as it is must pass. .ci/run runs this before the check itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts"
  cp "$root/scripts/check-layers.sh" "$work/tree/scripts/"
  cp -r "$root/src" "$work/tree/src"
}

# plant NAME FILE TEXT EXPECTED...: appends TEXT (a line) to src/FILE of a fresh copy, made
# when missing, and expects the check to fail with every EXPECTED text in what it prints.
plant() {
  local name=$1 file=$2 text=$3
  shift 3
  cases=$((cases + 1))
  fresh
  mkdir -p "$(dirname "$work/tree/src/$file")"
  printf '%s\n' "$text" >>"$work/tree/src/$file"
  if "$work/tree/scripts/check-layers.sh" >"$work/out" 2>&1; then
    echo "MISSED: $name: the check passed with src/$file holding: $text" >&2
    failures=$((failures + 1))
    return
  fi
  local expected
  for expected in "$@"; do
    if ! grep -qF -- "$expected" "$work/out"; then
      echo "UNNAMED: $name: the check failed without naming \"$expected\":" >&2
      sed 's/^/    /' "$work/out" >&2
      failures=$((failures + 1))
      return
    fi
  done
}

# The tree as it is passes.
cases=$((cases + 1))
fresh
if ! "$work/tree/scripts/check-layers.sh" >"$work/out" 2>&1; then
  echo "REFUSED: the check fails on the tree as it is:" >&2
  sed 's/^/    /' "$work/out" >&2
  failures=$((failures + 1))
fi

# Includes of a folder above, however written.
plant "quoted include upwards" render/Preview.cpp '#include "mainwindow/MainWindow.h"' \
  "src/render/Preview.cpp:" "includes mainwindow, above or beside render"
plant "angle-bracket include upwards" render/Preview.cpp '#include <mainwindow/MainWindow.h>' \
  "src/render/Preview.cpp:" "includes mainwindow, above or beside render"
plant "angle-bracket include between core folders" document/SetDocument.cpp '#include <render/Preview.h>' \
  "src/document/SetDocument.cpp:" "includes render, above or beside document"
plant "relative include upwards" platform/Graphics.cpp '#include "../app/App.h"' \
  "src/platform/Graphics.cpp:" "includes app, above or beside platform"
plant "relative include out of src" document/SetDocument.h '#include "../../tests/support/ScriptedPlatform.h"' \
  "src/document/SetDocument.h:" "outside src/"
plant "desktop above its layer" desktop/DesktopServices.cpp '#include <mainwindow/MenuBar1.h>' \
  "src/desktop/DesktopServices.cpp:" "includes mainwindow, above or beside desktop"
plant "editors beside templates" editors/ColorSwatch.cpp '#include "templates/TemplateEditWindow.h"' \
  "src/editors/ColorSwatch.cpp:" "includes templates, above or beside editors"

# Qt's widget and dialog world in the core, as a header or as a name.
plant "QLabel header" document/ItemRows.cpp '#include <QLabel>' \
  "src/document/ItemRows.cpp:" "QLabel, a Qt Widgets header"
plant "QInputDialog header" templatefiles/TemplateList.cpp '#include <QInputDialog>' \
  "src/templatefiles/TemplateList.cpp:" "QInputDialog, a Qt Widgets header"
plant "QProgressDialog header" render/PrintRun.cpp '#include <QProgressDialog>' \
  "src/render/PrintRun.cpp:" "QProgressDialog, a Qt Widgets header"
plant "module-qualified header" platform/Graphics.h '#include <QtWidgets/QComboBox>' \
  "src/platform/Graphics.h:" "QtWidgets/QComboBox, a Qt Widgets header"
plant "lower-case header" platform/Graphics.h '#include <qslider.h>' \
  "src/platform/Graphics.h:" "qslider.h, a Qt Widgets header"
plant "the whole module" render/Preview.h '#include <QtWidgets>' \
  "src/render/Preview.h:" "QtWidgets, a Qt Widgets header"
plant "print dialog header" render/PrintRun.h '#include <QPrintDialog>' \
  "src/render/PrintRun.h:" "QPrintDialog, a Qt Widgets header"
plant "widget class used without its include" render/LabelRenderer.cpp 'static QSpinBox *spin = nullptr;' \
  "src/render/LabelRenderer.cpp:" "names QSpinBox"
plant "widget class declared" document/SetDocument.h 'class QScrollArea;' \
  "src/document/SetDocument.h:" "names QScrollArea"
plant "page setup dialog named" templatefiles/TemplateEdit.h '// opens a QPageSetupDialog' \
  "src/templatefiles/TemplateEdit.h:" "names QPageSetupDialog"

# Files in subfolders count as their folder's.
plant "subfolder include upwards" render/detail/Extra.h '#include "app/App.h"' \
  "src/render/detail/Extra.h:" "includes app, above or beside render"
plant "subfolder widget header" templatefiles/import/Reader.cpp '#include <QLabel>' \
  "src/templatefiles/import/Reader.cpp:" "QLabel, a Qt Widgets header"
plant "subfolder widget class" platform/a/b/Deep.h 'QWidget *parent = nullptr;' \
  "src/platform/a/b/Deep.h:" "names QWidget"

# Places no layer owns.
plant "folder no layer names" extras/Thing.cpp '#include "platform/Trace.h"' "src/extras: a folder no layer names"
plant "file outside every folder" Loose.cpp '#include "platform/Trace.h"' "src/Loose.cpp: a file outside every layer"

if ((failures)); then
  echo "layer check: $failures of $cases cases wrong" >&2
  exit 1
fi
echo "layer check: catches all $((cases - 1)) planted faults and passes the tree as it is"
