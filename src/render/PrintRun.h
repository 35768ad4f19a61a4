#pragma once
// Printing sheets of labels without any window: the labels-to-sheets arithmetic, the limits
// that keep a typed count from hanging the program, the print loop over pages, rows and
// columns, and the serial advance of an item record after a run. The design window reads its
// fields into a PrintLayout and hands it here; tests and benchmarks drive it directly.

#include "document/SheetGeometry.h"

#include <QPageLayout>
#include <QString>
#include <QtGlobal>
#include <functional>

class FontIndex;
class Graphics;
class ItemRows;
class RenderCache;
class QPrinter;
struct ItemBounds;

// What one run prints.
struct PrintLayout {
    SheetGeometry geometry;
    double columns = 0;  // the parsed columns and rows fields, not cut to integers
    double rows = 0;
    qint64 pages = 0;  // below 1: no page is drawn
    bool printMarkers = false;
};

// Limits on what typed counts may ask for; beyond them a run is refused.
constexpr double MaxLabelsPerSheet = 10000;
constexpr double MaxLabelsPerRun = 1000000;

// Labels on one sheet for "Print Labels": the product of the parsed fields, cut toward zero
// (2.5 columns by 3 rows give 7).
qint64 LabelsPerSheet(double columns, double rows);

// Sheets that `labels` need: labels / labels per sheet rounded up; 0 when either is 0.
qint64 SheetsForLabels(double labels, double columns, double rows);

// Labels the loop draws on one page: a column (row) index i is drawn while i <= n - 1,
// so 2.5 gives 2 and anything below 1 gives none.
double LabelsAcross(double count);

// An empty text when the run is within the limits, otherwise the message to show.
QString PrintRunRefusal(const PrintLayout &layout);

// How a run ended: the labels drawn (the running label number after the last one) and whether
// every page went out.
struct PrintOutcome {
    qint64 labels = 0;
    bool ok = true;
};

// The print loop on an open context whose units are points from the paper's corner. Labels go
// row by row, left to right, page after page, with the running label number; every page ends
// with the print markers when asked, and every page but the last with `newPage`, which returns
// false when the device failed (the run then stops).
PrintOutcome DrawPrintRun(const ItemRows &items, Graphics &g, const PrintLayout &layout,
                          const std::function<bool()> &newPage, ItemBounds *bounds, RenderCache *cache);

// The page a print job lays out for the page setup `chosen`: a named paper lies the way its
// orientation says, portrait taller than wide and landscape wider than tall. Qt keeps a few
// papers wider than tall (Ledger is Tabloid turned; a printer may list sheets fed sideways)
// and turns every paper for landscape, so it would lay such a paper out tall in landscape and
// wide in portrait; for those the orientation Qt is given is the other one. A size typed in
// the page-setup dialog stays as typed, the way the dialog shows it. The paper itself, and so
// the media the printer is asked for, stays the one chosen.
QPageLayout PageAsPrinted(const QPageLayout &chosen);

// Prints a run on a printer that the dialogs have set up: full page, high resolution, one unit
// one point from the paper's corner, on the page PageAsPrinted lays out (the printer's page
// setup is as it was afterwards). Refused runs draw nothing and report ok = false; a run of no
// pages starts no job and reports ok with 0 labels. Texts are drawn in the families of `fonts`
// (the list the design window's preview and font menus use).
PrintOutcome PrintSheets(const ItemRows &items, QPrinter &printer, const PrintLayout &layout, const FontIndex &fonts);

// The serial advance of one item record: for a "SERIAL" record (kind compared without regard
// to case), the start value (field 16) becomes its integer part plus `labels` (saturating),
// written as a whole number; every other field stays exactly as stored. A record too short to
// hold a start value is padded with empty fields up to it. The advanced record is the one the
// design file keeps (recordForStorage: a serial-file path that would make it too long is left
// out, as a save leaves it out), and the advance never makes one the file could not keep whole
// (recordFitsFile): such a record comes back unchanged, with the outcome NoRoom. `next`, when
// given, receives the start value the record takes, or would have taken. Other kinds come back
// unchanged, NotSerial.
enum class SerialAdvance { NotSerial, Advanced, NoRoom };
QString AdvanceSerialRecord(const QString &record, qint64 labels, SerialAdvance *outcome, qint64 *next = nullptr);
