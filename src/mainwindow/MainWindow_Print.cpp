#include "mainwindow/MainWindow.h"

#include "document/ItemRows.h"
#include "platform/BinaryStream.h"
#include "platform/NumberText.h"
#include "desktop/DesktopServices.h"
#include "platform/PrinterSettingsText.h"
#include "render/PrintRun.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>

// Page setup, printing and the serial advance after a run. The print loop itself lives in
// render/PrintRun, which needs no window; this is the layer between it and the controls.

namespace {

// Both dialogs start from a printer that draws on the whole paper, as the print run does
// (PrintSheets sets that again and scales its painter to points itself).
void prepare(QPrinter &printer) { printer.setFullPage(true); }

}  // namespace

void MainWindow::DoPageSetup() {
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer);
    if (!printSettings.isEmpty())
        PrinterSettingsText::Apply(printSettings, printer);
    // Neither dialog belongs to the design window.
    if (desktop().pageSetupDialog(nullptr, printer))
        printSettings = PrinterSettingsText::Of(printer);
}

void MainWindow::DoPrint(qint64 sheets) {
    // The run as the fields describe it now; nothing can change them while the dialogs are up.
    PrintLayout layout;
    layout.geometry = sheetGeometry();
    layout.columns = NumberText::Val(EditColumns()->text());
    layout.rows = NumberText::Val(EditRows()->text());
    layout.pages = sheets;
    layout.printMarkers = CheckBoxPrintMarkers()->isChecked();

    // Counts typed by the user (or read from a file) must not keep the program busy for hours.
    const QString refusal = PrintRunRefusal(layout);
    if (!refusal.isEmpty()) {
        desktop().messageBox(this, refusal);
        return;
    }

    if (printSettings.isEmpty()) {
        DoPageSetup();
        if (printSettings.isEmpty())
            return;
    }
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer);
    PrinterSettingsText::Apply(printSettings, printer);
    // The job carries the design's name: queues show it, and a PDF queue names its file after it
    // rather than writing every job over the last.
    printer.setDocName(PrintJobName());
    if (!desktop().printDialog(nullptr, printer))
        return;
    // The paper is page setup's choice. Qt's print dialog puts a CUPS printer back to its
    // default paper when it is accepted, so the page is set again on the printer chosen there.
    PrinterSettingsText::Apply(printSettings, printer, false);

    const PrintOutcome outcome = PrintSheets(*itemRows(), printer, layout, m_renderCache.fonts());
    if (!outcome.ok) {
        desktop().messageBox(this, QStringLiteral("The labels could not be printed."));
        return;
    }
    // Only labels that went out advance the count: not a cancelled or failed job, not a run
    // without labels.
    if (IncrementSerialCheckbox()->isChecked() && outcome.labels > 0)
        SetSerialToNewNumber(outcome.labels);
}

QString MainWindow::PrintJobName() const {
    QString name = thisFile.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(thisFile).fileName();
    // A file name may hold any character but "/". Control characters (a line break, an escape
    // sequence, a bell) would reach the queue's job list as they are, and a tool that lists the
    // jobs in a terminal would pass them on to it: each becomes a space.
    for (QChar &c : name)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return name;
}

void MainWindow::SetSerialToNewNumber(qint64 labelsPrinted) {
    ItemRows *rows = itemRows();
    // Every serial number advances, or none does: numbers printed side by side stay in step,
    // and a design with a full record is left as it was.
    QVector<QPair<int, QString>> advanced;
    QStringList noRoom;
    for (int i = 0; i <= rows->count() - 1; ++i) {
        SerialAdvance outcome = SerialAdvance::NotSerial;
        qint64 next = 0;
        const QString record = AdvanceSerialRecord(rows->cell(i, ItemRows::RecordCell), labelsPrinted, &outcome, &next);
        if (outcome == SerialAdvance::Advanced)
            advanced.append({i, record});
        else if (outcome == SerialAdvance::NoRoom)
            noRoom << QStringLiteral("%1 has no room for the start value %2").arg(itemNamed(i)).arg(next);
    }
    if (!noRoom.isEmpty()) {
        const bool one = noRoom.size() == 1;
        desktop().messageBox(
            this, QStringLiteral("The labels were printed, but the serial numbers were not advanced: %1 within the "
                                 "%2 bytes a design keeps for one item. Every serial number still starts where it "
                                 "did. To count on, make room in %3 (a shorter format mask or font name, say) and type "
                                 "the start value yourself.")
                      .arg(noRoom.join(QStringLiteral("; ")))
                      .arg(CountedString::MaxBytes)
                      .arg(one ? QStringLiteral("that item") : QStringLiteral("those items")));
        return;
    }
    for (const auto &row : std::as_const(advanced))
        rows->rewriteRecord(row.first, row.second);
    // Rebuilt once for all advanced rows; a design without serial numbers stays as it was.
    if (!advanced.isEmpty()) {
        PopulateListBox();
        dirty = true;
    }
}

bool MainWindow::_FilePrint_Action() {
    ReadGUIValues();
    DoPrint(1);
    return false;
}

bool MainWindow::_FilePageSetup_Action() {
    DoPageSetup();
    return false;
}

void MainWindow::PrintButton_Action() {
    ReadGUIValues();
    DoPrint(1);
}

void MainWindow::PrintLabelsButton_Action() {
    ReadGUIValues();
    DoPrint(SheetsForLabels(NumberText::Val(NumLabelsToPrintTextField()->text()),
                            NumberText::Val(EditColumns()->text()), NumberText::Val(EditRows()->text())));
}
