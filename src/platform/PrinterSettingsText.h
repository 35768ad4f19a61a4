#pragma once
// The page-setup settings of a printer as one text, so a design window can keep the choice of
// its last page setup and hand it to the next print job. The text is our own: a first line
// naming the form, then one "key=value" line each for the printer, the paper, the orientation
// and the margins. Numbers are written in their shortest exact form, so loading a text and
// writing it again gives the same text.
//
//   Quillet page setup 1
//   printer=QuilletPDF                    (empty: the PDF file printer)
//   paper=Letter                          (a standard size by its key) or
//   paper=AnsiA 8.5 11 in                 (a printer's own paper: its key, width, height, unit) or
//   paper=custom 200 300 pt               (a typed size: width, height, unit)
//   orientation=portrait                  (or landscape)
//   margins=0 0 0 0 pt                    (left, top, right, bottom, unit)

#include <QString>

class QPageSize;
class QPrinter;

namespace PrinterSettingsText {

// The text of the printer's current settings.
QString Of(const QPrinter &printer);

// Applies a text made by Of to `printer`. Lines that are missing, unknown or malformed leave
// that setting as the printer has it; a printer name that is no longer installed is ignored.
// Without `choosePrinter` only the page (paper, orientation, margins) is applied and the
// printer stays the one `printer` names. Returns false when the text is not of this form at
// all (the printer is then unchanged).
bool Apply(const QString &text, QPrinter &printer, bool choosePrinter = true);

// Whether `size` was typed in the page-setup dialog (Qt's custom sizes), rather than a paper
// that Qt or the printer names.
bool IsTypedSize(const QPageSize &size);

}  // namespace PrinterSettingsText
