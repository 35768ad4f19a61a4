// The page-setup text over any text, as a design window hands its kept text to the next print
// job: a text that is not of the form changes nothing; any text applied leaves a printer whose
// settings text, applied to a fresh printer, gives back that same text.
//
// Input: the UTF-8 bytes of a settings text (form in src/platform/PrinterSettingsText.h).

#include "FuzzSupport.h"

#include "platform/PrinterSettingsText.h"

#include <QPageLayout>
#include <QPrinter>

namespace {

QPrinter *g_printer = nullptr;
QPageLayout g_startLayout;

// The printer as a print job starts: the PDF writer and its first page setup.
QPrinter &freshPrinter() {
    g_printer->setOutputFormat(QPrinter::PdfFormat);
    g_printer->setFullPage(false);
    g_printer->setPageLayout(g_startLayout);
    return *g_printer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Fuzz::needGui();
    g_printer = new QPrinter(QPrinter::HighResolution);
    g_printer->setOutputFormat(QPrinter::PdfFormat);
    g_startLayout = g_printer->pageLayout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));

    QPrinter &printer = freshPrinter();
    const QString before = PrinterSettingsText::Of(printer);
    const bool applied = PrinterSettingsText::Apply(text, printer);
    const QString after = PrinterSettingsText::Of(printer);
    if (!applied)
        FUZZ_CHECK(after == before, after);

    // What the printer now has is a text of the form, and applying it gives it back.
    freshPrinter();
    FUZZ_CHECK(PrinterSettingsText::Apply(after, printer), after);
    const QString reapplied = PrinterSettingsText::Of(printer);
    FUZZ_CHECK(reapplied == after, after + QStringLiteral("\n  applied again gives\n  ") + reapplied);

    // Without choosing the printer only the page changes.
    freshPrinter();
    PrinterSettingsText::Apply(text, printer, false);
    FUZZ_CHECK(printer.outputFormat() == QPrinter::PdfFormat, QStringLiteral("the printer was chosen"));
    return 0;
}
