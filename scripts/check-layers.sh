#!/usr/bin/env bash
# Fails when a folder of src/ includes a folder above it, or when the core (platform, document,
# render, templatefiles) names a widget or dialog class. The layers, lowest first, and what each
# may include besides itself:
#   platform | document: platform | render: platform document
#   templatefiles: platform document
#   desktop: the core | editors, templates: the core and desktop
#   mainwindow: the core, desktop, editors, templates | app: everything
# Every file of a folder counts, in subfolders too, and an include counts however it is
# written: "render/Preview.h", <render/Preview.h> or "../render/Preview.h".
# scripts/test-check-layers.sh plants each fault this check must catch and runs it.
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

# Qt's widget and dialog world: every class and header of the Widgets module as installed, and
# the dialogs of PrintSupport. QPrinter is a paint device the print loop draws on; it stays.
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || true)
if [[ ! -d $qt_headers/QtWidgets ]]; then
  for d in /usr/include/*/qt6 /usr/include/qt6; do
    [[ -d $d/QtWidgets ]] && qt_headers=$d && break
  done
fi
if [[ ! -d $qt_headers/QtWidgets ]]; then
  echo "Qt's Widgets headers are missing, so the core cannot be checked for them; run scripts/setup.sh" >&2
  exit 1
fi
declare -A widget=()
for f in "$qt_headers"/QtWidgets/*; do
  widget[${f##*/}]=1
done
for name in QAbstractPrintDialog QPrintDialog QPageSetupDialog QPrintPreviewDialog QPrintPreviewWidget; do
  widget[$name]=1
  widget[${name,,}.h]=1
done
(( ${#widget[@]} > 100 )) || { echo "too few Qt Widgets headers in $qt_headers/QtWidgets" >&2; exit 1; }

status=0
fault() {
  echo "$*" >&2
  status=1
}

# Sets `resolved` to a path with its "." and ".." steps taken, relative to src/ (a leading ".."
# leaves src/).
normalize() {
  local parts part out=()
  IFS=/ read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in
      '' | .) ;;
      ..)
        if (( ${#out[@]} )) && [[ ${out[-1]} != .. ]]; then
          unset 'out[-1]'
        else
          out+=(..)
        fi
        ;;
      *) out+=("$part") ;;
    esac
  done
  local IFS=/
  resolved="${out[*]}"
}

is_core() { [[ " $core " == *" $1 "* ]]; }

for entry in *; do
  if [[ ! -d $entry ]]; then
    fault "src/$entry: a file outside every layer's folder; move it into one"
    continue
  fi
  folder=$entry
  if [[ -z ${allowed[$folder]+set} ]]; then
    fault "src/$folder: a folder no layer names; add it to scripts/check-layers.sh"
    continue
  fi
  # Every include, quoted or in angle brackets: file:line:text.
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    number=${rest%%:*}
    line=${rest#*:}
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
    path=${BASH_REMATCH[1]}
    where="src/$file:$number"
    # The compiler looks beside the including file first, then in src/ and the system's folders.
    resolved=""
    if [[ -e ${file%/*}/$path ]]; then
      normalize "${file%/*}/$path"
    elif [[ $path == */* ]]; then
      normalize "$path"
    fi
    if [[ -n $resolved ]]; then
      target=${resolved%%/*}
      if [[ $target == .. ]]; then
        fault "$where includes $path, outside src/: $line"
      elif [[ -n ${allowed[$target]+set} && $target != "$folder" && " ${allowed[$folder]} " != *" $target "* ]]; then
        fault "$where includes $target, above or beside $folder: $line"
      fi
    fi
    if is_core "$folder"; then
      base=${path##*/}
      if [[ -n ${widget[$base]+set} || $path == QtWidgets/* || $path == QtWidgets ]]; then
        fault "$where includes $path, a Qt Widgets header, in the core: $line"
      fi
    fi
  done < <(grep -rHn '^[[:space:]]*#[[:space:]]*include' "$folder" || true)
  # Every name of a widget or dialog class in the core, in code or comment, declared or used.
  if is_core "$folder"; then
    while IFS= read -r hit; do
      name=${hit##*:}
      if [[ -n ${widget[$name]+set} ]]; then
        fault "src/${hit%:*}: the core names $name, a widget or dialog class"
      fi
    done < <(grep -rHnowE 'Q[A-Za-z0-9_]+' "$folder" || true)
  fi
done
if ((status == 0)); then
  echo "layers: every folder includes only the folders below it, and the core names no widget or dialog class"
fi
exit $status
