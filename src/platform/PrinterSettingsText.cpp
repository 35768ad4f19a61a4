/*
 * Turns a printer's page setup into a header line plus key=value lines, and applies such text back
 * to a printer. Of reads the printer name, paper, orientation and margins from the printer's page
 * layout. Apply first parses every line into local values, the last line of a key winning, then
 * applies them in a fixed order: printer, paper, orientation, margins. A paper is written by Qt's
 * standard key, by a printer's own key with its size, or as custom with its size. It is read back
 * by trying the printer's papers, then Qt's standard keys, then the size.
 */
#include "platform/PrinterSettingsText.h"

#include "platform/NumberText.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Apply rejects any text whose first line is not exactly this.
const QString kHeader = QStringLiteral("Quillet page setup 1");

struct UnitName {
    QPageSize::Unit unit;
    const char *name;
};
// QPageLayout::Unit has the same values as QPageSize::Unit.
const UnitName kUnits[] = {
    {QPageSize::Millimeter, "mm"}, {QPageSize::Point, "pt"},    {QPageSize::Inch, "in"},
    {QPageSize::Pica, "pica"},     {QPageSize::Didot, "didot"}, {QPageSize::Cicero, "cicero"},
};

// A unit value missing from kUnits is written as "pt".
QString unitText(int unit) {
    for (const UnitName &u : kUnits)
        if (int(u.unit) == unit)
            return QString::fromLatin1(u.name);
    return QStringLiteral("pt");
}

// The match is exact and case-sensitive; on no match `unit` is left as it was.
bool unitFromText(const QString &text, int &unit) {
    for (const UnitName &u : kUnits)
        if (text == QLatin1String(u.name)) {
            unit = int(u.unit);
            return true;
        }
    return false;
}

// A number written by Str; rejects anything else, so a damaged text changes nothing.
bool numberFromText(const QString &text, double &value) {
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && qIsFinite(value);
}

// Size in the paper's own definition unit, e.g. Letter gives "8.5 11 in".
QString dimensionsText(const QPageSize &size) {
    const QSizeF s = size.definitionSize();
    return QStringLiteral("%1 %2 %3")
        .arg(NumberText::Str(s.width()), NumberText::Str(s.height()), unitText(int(size.definitionUnits())));
}

// A printer names some papers by keys of its own: "AnsiA" for Qt's "Letter", "JISB5" for "B5",
// "11x14" for a size Qt has no name for. Such a paper keeps its key, so the same printer gets
// the same paper back, and its size, so any other printer gets a paper of that size.
QString paperText(const QPageSize &size) {
    // A standard paper whose key is Qt's own key for its id is written by the key alone, e.g.
    // "Letter".
    if (size.isValid() && size.id() != QPageSize::Custom && size.key() == QPageSize::key(size.id()))
        return size.key();
    const QString key = size.key();
    // A key holding a blank is not written, because Apply splits the value on spaces and would
    // then see the wrong number of parts.
    if (size.isValid() && !PrinterSettingsText::IsTypedSize(size) && !key.isEmpty() && key != QLatin1String("custom") &&
        !key.contains(QRegularExpression(QStringLiteral("\\s"))))
        return key + QLatin1Char(' ') + dimensionsText(size);
    // Typed sizes, invalid sizes and keys that cannot be written all fall back to their dimensions
    // alone.
    return QStringLiteral("custom ") + dimensionsText(size);
}

// The paper a text names, looked up first among the papers of the printer that will print it.
bool paperFromText(const QString &text, const QList<QPageSize> &printerSizes, QPageSize &size) {
    // One part is a key alone; four parts are a key with width, height and unit.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 1 && parts.size() != 4)
        return false;
    double w = 0, h = 0;
    int unit = 0;
    // The dimensions are checked before any lookup, so a bad size rejects the line even when its
    // key is known.
    if (parts.size() == 4 && (!numberFromText(parts[1], w) || !numberFromText(parts[2], h) ||
                              !unitFromText(parts[3], unit) || w <= 0 || h <= 0))
        return false;
    if (parts.size() == 4 && parts[0] == QLatin1String("custom")) {
        // ExactMatch keeps the typed size instead of snapping it to a nearby standard paper.
        size = QPageSize(QSizeF(w, h), QPageSize::Unit(unit), QString(), QPageSize::ExactMatch);
        return size.isValid();
    }
    // The printer's own list comes first, so a key such as "AnsiA" returns that printer's exact
    // paper.
    for (const QPageSize &own : printerSizes)
        if (own.key() == parts[0]) {
            size = own;
            return true;
        }
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        // Custom has no fixed size, so it is never matched by key.
        if (id == int(QPageSize::Custom))
            continue;
        if (QPageSize::key(QPageSize::PageSizeId(id)) == parts[0]) {
            size = QPageSize(QPageSize::PageSizeId(id));
            return true;
        }
    }
    if (parts.size() == 4) {
        // An unknown key with a size takes a paper of that size; FuzzyMatch may settle on a
        // standard paper close to it.
        size = QPageSize(QSizeF(w, h), QPageSize::Unit(unit), QString(), QPageSize::FuzzyMatch);
        return size.isValid();
    }
    // A lone key that nobody knows leaves the paper unchanged.
    return false;
}

}  // namespace

namespace PrinterSettingsText {

bool IsTypedSize(const QPageSize &size) {
    // Qt gives a size typed in the dialog the Custom id and a key starting "Custom.".
    return size.id() == QPageSize::Custom && size.key().startsWith(QLatin1String("Custom."));
}

QString Of(const QPrinter &printer) {
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins();
    QStringList lines;
    lines << kHeader;
    // PDF output is written as an empty name, which Apply reads back as PDF output.
    lines << QStringLiteral("printer=") +
                 (printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName());
    lines << QStringLiteral("paper=") + paperText(layout.pageSize());
    lines << QStringLiteral("orientation=") + (layout.orientation() == QPageLayout::Landscape
                                                   ? QStringLiteral("landscape")
                                                   : QStringLiteral("portrait"));
    lines << QStringLiteral("margins=%1 %2 %3 %4 %5")
                 .arg(NumberText::Str(m.left()), NumberText::Str(m.top()), NumberText::Str(m.right()),
                      NumberText::Str(m.bottom()), unitText(int(layout.units())));
    return lines.join(QLatin1Char('\n'));
}

bool Apply(const QString &text, QPrinter &printer, bool choosePrinter) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The header line has no '=', so the parsing loop below skips it.
    if (lines.isEmpty() || lines.first() != kHeader)
        return false;

    QString printerName;
    bool havePrinter = false;
    // Starting from the printer's own layout means any setting that is missing keeps its current
    // value.
    QPageLayout layout = printer.pageLayout();
    bool havePaper = false, haveOrientation = false, haveMargins = false;
    QString paperValue;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;
    int marginUnit = int(QPageLayout::Point);

    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("printer")) {
            printerName = value;
            havePrinter = true;
        } else if (key == QLatin1String("paper")) {
            paperValue = value;
            havePaper = true;
        } else if (key == QLatin1String("orientation")) {
            // An unknown value also clears an earlier valid orientation line.
            haveOrientation = value == QLatin1String("portrait") || value == QLatin1String("landscape");
            orientation = value == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
        } else if (key == QLatin1String("margins")) {
            const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            double l = 0, t = 0, r = 0, b = 0;
            // All five parts must parse and every margin must be non-negative; otherwise no
            // margins are applied.
            haveMargins = parts.size() == 5 && numberFromText(parts[0], l) && numberFromText(parts[1], t) &&
                          numberFromText(parts[2], r) && numberFromText(parts[3], b) &&
                          unitFromText(parts[4], marginUnit) && l >= 0 && t >= 0 && r >= 0 && b >= 0;
            margins = QMarginsF(l, t, r, b);
        }
    }

    // Choosing a printer resets the page to that printer's defaults, so it comes first.
    if (havePrinter && choosePrinter) {
        // An empty name means PDF output; a name that is not installed leaves the printer as it
        // is.
        if (printerName.isEmpty())
            printer.setOutputFormat(QPrinter::PdfFormat);
        else if (QPrinterInfo::availablePrinterNames().contains(printerName))
            printer.setPrinterName(printerName);
        // Re-read so the page settings are laid over the chosen printer's defaults, not over the
        // layout taken before.
        layout = printer.pageLayout();
    }
    // The paper is looked up on the printer now chosen, which may name it in its own way.
    QPageSize paper;
    if (havePaper) {
        // Only a native printer is asked for its papers; PDF output relies on Qt's keys and on
        // sizes.
        const QList<QPageSize> printerSizes = printer.outputFormat() == QPrinter::NativeFormat
                                                  ? QPrinterInfo(printer).supportedPageSizes()
                                                  : QList<QPageSize>();
        // A paper text that cannot be parsed clears havePaper, so the page size is left alone.
        havePaper = paperFromText(paperValue, printerSizes, paper);
    }
    if (havePaper)
        layout.setPageSize(paper);
    if (haveOrientation)
        layout.setOrientation(orientation);
    if (haveMargins) {
        // The unit is set before the margins so that the numbers are taken in that unit.
        layout.setUnits(QPageLayout::Unit(marginUnit));
        layout.setMode(QPageLayout::FullPageMode);  // margins as chosen, not clamped to the printer's
        layout.setMargins(margins);
    }
    // After the margins are placed, the mode goes back to whatever the printer's full-page setting
    // says.
    layout.setMode(printer.fullPage() ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
    printer.setPageLayout(layout);
    // True even when no setting line could be applied; only a wrong header gives false.
    return true;
}

}  // namespace PrinterSettingsText
