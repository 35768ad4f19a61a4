#!/usr/bin/env bash
# Writes the seed corpus fuzz/corpus/<target>/ byte by byte from the file layouts (the set
# document and file references: src/document/SetDocument.h and src/platform/FileReference.h;
# the preferences file: src/document/PreferencesFile.h; the template files:
# src/templatefiles/TemplateList.h), never through the program's own writers. Run it by hand after
# a change of format and commit what it writes; the fuzz_replay_* tests replay these files.
set -euo pipefail
export LC_ALL=C  # ${#s} counts bytes
cd "$(dirname "$0")"
rm -rf corpus
mkdir -p corpus/{setdocument,renderer,preferences,filereference,standardtemplates,customtemplates,printersettings,numbertext,mask,itemrecord,picturefile,updateanswer}

# --- Bytes -----------------------------------------------------------------------------------
byte() { printf "\\$(printf '%03o' "$(($1 & 255))")"; }
# Signed 32-bit long, big-endian.
long() { local v=$(($1 & 0xFFFFFFFF)); byte $((v >> 24)); byte $((v >> 16)); byte $((v >> 8)); byte $v; }
# Counted string: length byte, then the bytes.
str() { byte ${#1}; printf '%s' "$1"; }
# File reference: long length, then "QREF", version 1 and the path; the long 0 for none.
ref() {
  if [[ -z $1 ]]; then long 0; return; fi
  local record="QREF"$'\x01'"$1"
  long ${#record}
  printf '%s' "$record"
}
# A big-endian IEEE double given as 16 hex digits.
hex() { printf '%s' "$1" | xxd -r -p; }
T=$'\t'

# --- PNG pictures ----------------------------------------------------------------------------
crc32() {  # of the bytes on stdin, as 8 hex digits
  local crc=$((0xFFFFFFFF)) b k
  for b in $(od -An -v -tu1); do
    crc=$((crc ^ b))
    for k in 1 2 3 4 5 6 7 8; do
      if ((crc & 1)); then crc=$(((crc >> 1) ^ 0xEDB88320)); else crc=$((crc >> 1)); fi
    done
  done
  printf '%08x' $((crc ^ 0xFFFFFFFF))
}
chunk() {  # type, data as hex
  long $((${#2} / 2))
  printf '%s' "$1"
  hex "$2"
  hex "$( (printf '%s' "$1"; hex "$2") | crc32)"
}
png() {  # width, height: a 1-pixel picture's data under a header of that size
  hex 89504e470d0a1a0a
  chunk IHDR "$(printf '%08x%08x' "$1" "$2")0806000000"
  chunk IDAT 789c6300010000050001
  chunk IEND ""
}
png 1 1 >/tmp/quillet-seed-pixel.png
png 100000 100000 >/tmp/quillet-seed-huge.png
pixel=$(od -An -v -tx1 /tmp/quillet-seed-pixel.png | tr -d ' \n')
huge=$(od -An -v -tx1 /tmp/quillet-seed-huge.png | tr -d ' \n')
rm -f /tmp/quillet-seed-pixel.png /tmp/quillet-seed-huge.png
picture() { long $((${#1} / 2)); hex "$1"; }  # picture payload: long length, then the PNG bytes

# --- Set documents ---------------------------------------------------------------------------
# Fields 1-12: version, orientation, paper, "0", "0", units, margins and spacings, output file.
head12() {  # orientation paper units top left colSpacing rowSpacing outputFile
  str 1.3.0; str "$1"; str "$2"; str 0; str 0; str "$3"; str "$4"; str "$5"; str "$6"; str "$7"; ref "$8"
}
marker() { str DATA_FOLLOWS; }
tail8() { local t; for t in "$@"; do str "$t"; done; }  # columns rows width height xscale yscale left top

line="LINE${T}0.1${T}0.1${T}2.5${T}0.9${T}1${T}0${T}0${T}1"
circle="CIRCLE${T}0.2${T}0.2${T}0.5${T}0.5${T}2${T}1${T}0${T}0${T}0"
rect="RECTANGLE${T}1.3${T}0.5${T}2.5${T}0.9${T}1${T}0${T}0.5019607843137255${T}0${T}1"
text="TEXT${T}0.3${T}0.6${T}12${T}DEJAVU SANS${T}0${T}0${T}0${T}0${T}1${T}1${T}0${T}1"
serial="SERIAL${T}0.3${T}0.9${T}10${T}DEJAVU SANS${T}0${T}0${T}0${T}0${T}0${T}0${T}0${T}0${T}0${T}${T}17${T}No. 000"
pictureRecord="PICTURE${T}2${T}0.5${T}0.5${T}0.5${T}0"

{ # A whole design with one row of each kind (2-5/8 x 1 in labels, 3 x 10 on Letter).
  head12 0 0 0 0.5 0.1875 2.75 1 /etc/passwd; marker; long 7
  str "$line"; str "$circle"; str "$rect"
  str "$text"; str "Quillet"$'\n'"Grüße"
  str "$serial"; ref /etc/passwd
  str "$pictureRecord"; picture "$pixel"
  str " "
  tail8 3 10 2.625 1 1 1 0 0
} >corpus/setdocument/whole.set
{ # Nothing but the fields: no rows, no output file.
  head12 1 12 1 1.27 0.5 7 2.54 ""; marker; long 0; tail8 2 5 6 2.5 1 1 0.1 -0.1
} >corpus/setdocument/empty.set
{ # Strings a later writer put before the marker, and kinds in lower case.
  head12 0 3 0 0 0 0 0 ""; str "later field"; str ""; marker; long 2
  str "text${T}0${T}0${T}9"; str "lower-case kind"; str "serial${T}0${T}0"; ref ""
  tail8 1 1 1 1 1 1 0 0
} >corpus/setdocument/skipped.set
{ # Damaged: a picture longer than the file, and a file cut inside a row.
  head12 0 0 0 0 0 0 0 ""; marker; long 2; str "$pictureRecord"; long 100000; hex "$pixel"
} >corpus/setdocument/overlong-picture.set
{ head12 0 0 0 0 0 0 0 ""; marker; long 3; str "$line"; str "$text"; printf 'cut'
} >corpus/setdocument/cut.set
{ head12 0 0 0 0 0 0 0 ""; marker; long -1; tail8 1 1 1 1 1 1 0 0
} >corpus/setdocument/negative-rows.set
{ # A file reference that is not ours, and one of a negative length.
  head12 0 0 0 0 0 0 0 ""; marker; long 2; str "$serial"; long 9; printf 'QREF\002/tmp'; str "$serial"; long -5
} >corpus/setdocument/foreign-reference.set
{ # A counted string that claims more bytes than there are.
  str 1.3.0; byte 200; printf 'short'
} >corpus/setdocument/short-string.set

# The renderer reads set documents too: designs of ordinary and of absurd geometry.
cp corpus/setdocument/whole.set corpus/renderer/whole.set
{ # Centimetres, centred and underlined text, a filled oval, a serial number near the limit.
  head12 0 0 1 1.5 0.7 6.6 3.8 ""; marker; long 4
  str "TEXT${T}0${T}1${T}14${T}DEJAVU SERIF${T}0${T}1${T}0.2${T}0.3${T}1${T}0${T}1${T}1"; str "two"$'\r\n'"lines"
  str "CIRCLE${T}0${T}0${T}6${T}3${T}0.1${T}0${T}0${T}1${T}1"
  str "SERIAL${T}0.5${T}2${T}12${T}${T}0${T}0${T}0${T}0${T}0${T}1${T}0${T}0${T}0${T}${T}9223372036854775807${T}#,##0"
  str "SERIAL${T}0.5${T}2${T}12${T}${T}0${T}0${T}0${T}0${T}0${T}0${T}0${T}0${T}1${T}${T}1${T}"
  tail8 2 7 6.35 3.81 1 1 0 0
} >corpus/renderer/centimetres.set
{ # Absurd sizes, positions, pens and scales.
  head12 0 0 0 -1e308 1e308 1e300 -1e300 ""; marker; long 5
  str "LINE${T}-1e308${T}1e308${T}1e308${T}-1e308${T}1e300${T}2${T}-1${T}1e9"
  str "RECTANGLE${T}1e20${T}-1e20${T}1e30${T}1e30${T}1e30${T}0${T}0${T}0${T}1"
  str "CIRCLE${T}0${T}0${T}-5${T}1e-300${T}-1${T}0${T}0${T}0${T}0"
  str "TEXT${T}1e15${T}-1e15${T}1e30${T}NO SUCH FONT${T}0${T}0${T}0${T}0${T}1${T}1${T}1${T}1"; str "huge"
  str "$pictureRecord"; picture "$huge"
  tail8 1e9 1e9 1e308 1e308 1e300 1e-300 -1e308 1e308
} >corpus/renderer/absurd.set
{ # A design of no size, and a sheet of more labels than a sheet may hold.
  head12 0 0 0 0 0 0 0 ""; marker; long 2; str "$line"; str "$text"; str "x"
  tail8 10001 1 0 0 0 0 0 0
} >corpus/renderer/no-size.set
{ # A label with a fraction of a column and a tiny preview, pens wider than the label.
  head12 0 0 0 0.1 0.1 1.5 0.5 ""; marker; long 2
  str "RECTANGLE${T}0.5${T}0.25${T}1${T}0.5${T}100${T}0${T}1${T}0${T}0"
  str "LINE${T}0${T}0${T}1${T}0.5${T}0.001${T}0${T}0${T}0"
  tail8 2.5 3.9 1 0.5 0.5 2 0.25 -0.25
} >corpus/renderer/fractions.set

# --- Preferences file ------------------------------------------------------------------------
zeros() { head -c "$1" /dev/zero; }
{ zeros 400; str ""; str ""; hex 3fe0000000000000; hex bfd0000000000000; zeros 4000; } >corpus/preferences/offsets.prefs
{ zeros 400; str "reserved"; str "also"; hex 4059000000000000; hex c059000000000000; zeros 4000; } >corpus/preferences/reserved-strings.prefs
{ zeros 400; str ""; str ""; hex 7ff8000000000000; hex 7ff0000000000000; } >corpus/preferences/not-numbers.prefs
{ zeros 400; str ""; str ""; hex 3fe0000000000000; hex bfd00000; } >corpus/preferences/cut.prefs
{ zeros 400; byte 250; printf 'not that long'; } >corpus/preferences/short-string.prefs

# --- File references -------------------------------------------------------------------------
printf 'QREF\001/etc/passwd' >corpus/filereference/file
printf 'QREF\001/' >corpus/filereference/root
printf 'QREF\001/no/such/file' >corpus/filereference/missing
printf 'QREF\001relative/path' >corpus/filereference/relative
printf 'QREF\001/etc/passwd\000.txt' >corpus/filereference/nul
printf 'QREF\002/etc/passwd' >corpus/filereference/version
printf 'ALIS\001/etc/passwd' >corpus/filereference/magic
printf 'QREF\001' >corpus/filereference/no-path
printf 'QREF\001/etc/./../etc//passwd' >corpus/filereference/unclean

# --- Template files --------------------------------------------------------------------------
sheet() {  # key, description, paper w h, label w h, columns rows, margins left top, pitches across down
  printf '%s\tAvery\t%s\taddress\tLetter\trectangle\t30\tin\t%s\t%s\t\t\t\t\t\t\t%s\t%s\t\t\t%s\t%s\t%s\t%s\t%s\t%s' "$@"
}
{ sheet 5160 "Address Labels, 1 x 2-5/8 in" 8.5 11 2.625 1 3 10 0.1875 0.5 2.75 1; printf '\n'
  sheet 5160 "the same product again" 8.5 11 2.625 1 3 10 0.1875 0.5 2.75 1; printf '\n'
  sheet 5163 "Shipping Labels, 2 x 4 in" 8.5 11 4 2 2 5 0.15625 0.5 4.1875 2; printf '\n'
} >corpus/standardtemplates/table.txt
{ sheet L7160 "A4 sheet" 8.27 11.69 2.5 1.5 3 7 0.28 0.6 2.6 1.5; printf '\r\n'
  sheet l7160 "case differs" 8.27 11.69 2.5 1.5 3 7 0.28 0.6 2.6 1.5; printf '\r'
  printf 'short line\tonly\r\n\r\n'
  sheet "caf$(byte 233)" "Latin-1 name" -1 1e400 -2 0 1e9 -1 x 1e-400 .5 5.
} >corpus/standardtemplates/odd.txt
printf '\n\n5160\tAvery\n' >corpus/standardtemplates/blank-first.txt

custom() { local f; for f in "$@"; do printf '%s\t' "$f"; done; printf '\n'; }
{ custom "My labels" 3 10 2.625 1 0.1875 0.5 1 2.75
  custom "Namensschild Größe" 2 4 9 5.5 1.5 1.2 5.5 9
} >corpus/customtemplates/custom.txt
{ custom "" 0 0 0 0 0 0 0 0
  printf 'no tabs at all\r\n'
  custom "huge" 9223372036854775807 -9223372036854775808 1e308 -1e308 1e400 1e-400 0.1e1 .5
  printf 'caf%s\t2.9\t-3.9\t1\t1\t\t\t\t\textra\tfields\r' "$(byte 233)"
  custom "last line without its end" 1 1 1 1 1 1 1 1 | tr -d '\n'
} >corpus/customtemplates/odd.txt
# Duplicate lines, which the merge with another copy's file must pair one for one.
{ custom A 1 1 1 1 0 0 1 1
  custom A 1 1 1 1 0 0 1 1
  custom X 3 3 3 3 0 0 3 3
  custom B 2 2 2 2 0 0 2 2
} >corpus/customtemplates/merge-duplicates.txt

# --- Page-setup texts ------------------------------------------------------------------------
printf 'Quillet page setup 1\nprinter=\npaper=Letter\norientation=portrait\nmargins=0 0 0 0 pt' \
  >corpus/printersettings/letter.txt
printf 'Quillet page setup 1\nprinter=QuilletPDF\npaper=custom 200 300 pt\norientation=landscape\nmargins=1 2 3 4 mm' \
  >corpus/printersettings/custom-paper.txt
printf 'Quillet page setup 1\npaper=A4\nmargins=10 10 10 10 in\nprinter=No Such Printer\norientation=sideways' \
  >corpus/printersettings/odd-values.txt
printf 'Quillet page setup 1\npaper=custom 1e308 -1 didot\nmargins=nan 1 1 1 pica\npaper=custom 0.001 1e6 cicero' \
  >corpus/printersettings/absurd.txt
printf 'Some other text\npaper=A4' >corpus/printersettings/foreign.txt

# --- Numbers, masks and records ---------------------------------------------------------------
printf '  -12.5e3xyz' >corpus/numbertext/exponent
printf '.5' >corpus/numbertext/fraction
printf '1e400' >corpus/numbertext/too-large
printf '%s' '-0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001' \
  >corpus/numbertext/too-small
printf '١٢ nan inf 0x10' >corpus/numbertext/not-numbers
printf ', \n1, 2,, 3 , ' >corpus/numbertext/fields
printf '\t\n\tSERIAL\t\t17\t' >corpus/numbertext/tab-fields

printf '17\nNo. 000' >corpus/mask/serial
printf '%s' $'-1234567.891\n#,##0.00' >corpus/mask/grouping
printf '%s' $'0.004\n#.##' >corpus/mask/rounds-to-zero
printf '%s' $'5\n\\#0\\' >corpus/mask/escapes
printf '%s' $'1e308\n.000000000000000000000000000000000000000000000000000' >corpus/mask/fraction-only
printf '%s' $'9223372036854775807\n0,0,0,0' >corpus/mask/commas

printf '%s\n' "$line" >corpus/itemrecord/line
printf '%s\n' "$circle" >corpus/itemrecord/circle
printf '%s\n' "$rect" >corpus/itemrecord/rectangle
printf '%s\nQuillet\tlabel' "$text" >corpus/itemrecord/text
printf '%s\n3000' "$serial" >corpus/itemrecord/serial
printf '%s\n1\t0.5\t0' "$pictureRecord" >corpus/itemrecord/picture
printf 'serial\t1e9\t-1\t\t\t\t2\t-2\tx\t\t\t\t\t1\t/a/b\t9223372036854775807\t#\n9e18' >corpus/itemrecord/odd-serial
printf ' \n' >corpus/itemrecord/blank
printf 'text\t1\t1\t12\tFONT\t0\t1.0039\t1.0039\t1.0039\n\t\t' >corpus/itemrecord/full-colour

# --- Picture files ---------------------------------------------------------------------------
# The first byte picks the file-name suffix offered with the bytes (fuzz_picturefile.cpp).
{ byte 1; hex "$pixel"; } >corpus/picturefile/png-named-jpg
{ byte 0; hex "$huge"; } >corpus/picturefile/huge-png
{ byte 3; hex "${pixel:0:60}"; } >corpus/picturefile/cut-png
{ # 1 x 1 BMP, 24 bits, one red pixel.
  byte 2; hex 424d3a000000000000003600000028000000010000000100000001001800000000000400000000000000000000000000000000000000
  hex 0000ff00
} >corpus/picturefile/bmp
{ byte 4; hex 47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b; } \
  >corpus/picturefile/gif
{ byte 5; printf 'P3\n2 1\n255\n255 0 0 0 0 255\n'; } >corpus/picturefile/ppm
{ byte 6; printf '/* XPM */\nstatic char *x[] = {\n"2 1 2 1",\n"a c #ff0000",\n"b c None",\n"ab"};\n'; } \
  >corpus/picturefile/xpm
{ byte 7; printf 'not a picture at all'; } >corpus/picturefile/text
{ # A 2 x 1 JPEG (red, blue) with an Exif segment whose orientation tag, 6, says to show it
  # turned a quarter clockwise: start marker, APP1 ("Exif", a big-endian TIFF header and one
  # directory of one entry, Orientation = 6), then the rest of the JPEG.
  byte 1; hex ffd8; hex ffe10022457869660000; hex 4d4d002a00000008000101120003000000010006000000000000
  hex ffe000104a46494600010101006000600000ffdb00430050373c463c32504641465a55505f78c882786e6e78f5afb991
  hex c8ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdb004301555a5a78
  hex 6978eb8282ebffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
  hex ffffffffffffffffffffffffffc00011080001000203012200021101031101ffc4001f00000105010101010101000000
  hex 00000000000102030405060708090a0bffc400b5100002010303020403050504040000017d0102030004110512213141
  hex 0613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a4344
  hex 45464748494a535455565758595a636465666768696a737475767778797a838485868788898a92939495969798999aa2
  hex a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3
  hex f4f5f6f7f8f9faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b511000201
  hex 02040403040705040400010277000102031104052131061241510761711322328108144291a1b1c109233352f0156272
  hex d10a162434e125f11718191a262728292a35363738393a434445464748494a535455565758595a636465666768696a73
  hex 7475767778797a82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6
  hex c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f00ac7a9a
  hex 28a2bad6c27b9fffd9
} >corpus/picturefile/jpeg-turned
{ # The header of a 24-bit BMP of 12,000 x 9,000 pixels (108 megapixels) and no pixels: too
  # large to be taken, which its header alone tells.
  le32() { byte $1; byte $(($1 >> 8)); byte $(($1 >> 16)); byte $(($1 >> 24)); }
  byte 2; printf 'BM'; le32 $((54 + 12000 * 9000 * 3)); le32 0; le32 54; le32 40; le32 12000; le32 9000
  byte 1; byte 0; byte 24; byte 0; for i in 1 2 3 4 5 6; do le32 0; done
} >corpus/picturefile/bmp-too-large

# The update server's answer: two bytes of status, then the body (fuzz_updateanswer.cpp).
{ byte 0; byte 200; printf '1.6.0\n'; } >corpus/updateanswer/newer
{ byte 0; byte 200; printf 'LATEST'; } >corpus/updateanswer/latest
{ byte 1; byte 148; printf '<html>not found</html>'; } >corpus/updateanswer/notfound
{ byte 0; byte 200; printf '  \t 10.2.11.3 and more words'; } >corpus/updateanswer/fourparts

find corpus -type f | sort | while read -r f; do printf '%6d  %s\n' "$(stat -c %s "$f")" "$f"; done
