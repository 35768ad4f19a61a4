#!/usr/bin/env bash
# Fails when a folder of src/ includes a folder above it, or when the core (platform, document,
# render, templatefiles) names a widget or dialog class. The layers, lowest first, and what each
# may include besides itself:
#   platform | document: platform | render: platform document
#   templatefiles: platform document
#   desktop: the core | editors, templates: the core and desktop
#   mainwindow: the core, desktop, editors, templates | app: everything
set -euo pipefail
cd "$(dirname "$0")/../src"
core="platform document render templatefiles"
declare -A allowed=(
  [platform]=""
  [document]="platform"
  [render]="platform document"
  [templatefiles]="platform document"
  [desktop]="$core"
  [editors]="$core desktop"
  [templates]="$core desktop"
  [mainwindow]="$core desktop editors templates"
  [app]="$core desktop editors templates mainwindow"
)
status=0
for folder in */; do
  folder=${folder%/}
  if [[ -z ${allowed[$folder]+set} ]]; then
    echo "src/$folder: a folder no layer names; add it to scripts/check-layers.sh" >&2
    status=1
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
    [[ $target == "$folder" ]] && continue
    [[ " ${allowed[$folder]} " == *" $target "* ]] && continue
    echo "$file includes $target, above or beside $folder: $line" >&2
    status=1
  done < <(grep -Hn '#include "[^"]*/' "$folder"/* 2>/dev/null || true)
done
# QPrinter is a paint device the print loop draws on; everything else of Qt's widget and dialog
# world stays out of the core.
if grep -HnE '\b(QWidget|QDialog|QMessageBox|QFileDialog|QColorDialog|QPrintDialog|QPageSetupDialog|QApplication|QMainWindow|QtWidgets)\b' \
     platform/* document/* render/* templatefiles/*; then
  echo "the core names a widget or dialog class (above)" >&2
  status=1
fi
(( status == 0 )) && echo "layers: every folder includes only the folders below it"
exit $status
