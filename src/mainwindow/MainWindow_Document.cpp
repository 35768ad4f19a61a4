#include "mainwindow/MainWindow.h"

#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "document/Preferences.h"
#include "document/SetDocument.h"
#include "platform/BinaryStream.h"
#include "platform/NumberText.h"
#include "desktop/DesktopServices.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"
#include "platform/Trace.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>

// The set document (save and load), the Save and Save As commands and the close request.

namespace {

const char *const kSavePromptMessage = "Do you want to save changes to this document before closing?";
const char *const kSavePromptExplanation = "If you don't save, your changes will be lost. ";
const char *const kSaveFilter = "Quillet designs (*.set)";

}  // namespace

// ---- Saving and loading ----

SetDocument MainWindow::documentFromWindow() const {
    SetDocument doc;
    for (const SheetPopup &popup : sheetPopups())
        doc.text(popup.field) = QString::number(popup.popup->currentIndex());
    for (const SheetField &field : sheetFields())
        doc.text(field.field) = field.edit->text();
    doc.outputFile = outputFile;
    const ItemRows *rows = itemRows();
    doc.rows.reserve(rows->count());
    for (int i = 0; i < rows->count(); ++i)
        doc.rows.append({rows->cell(i, ItemRows::RecordCell), rows->cell(i, ItemRows::PayloadCell)});
    return doc;
}

QString MainWindow::itemNamed(int row) const {
    const ItemRows *rows = itemRows();
    QString text =
        ItemRecords::ListDisplayText(rows->cell(row, ItemRows::RecordCell), rows->cell(row, ItemRows::PayloadCell))
            .simplified();
    constexpr int shown = 40;
    if (text.size() > shown)
        text = text.left(shown - 1) + QChar(0x2026);
    return text.isEmpty() ? QStringLiteral("item %1 in the list").arg(row + 1)
                          : QStringLiteral("item %1 in the list (\"%2\")").arg(row + 1).arg(text);
}

bool MainWindow::SaveSettings(QString &file) {
    if (file.isEmpty())
        return false;
    file = setDocumentPath(file);

    // Made whole in memory, then written beside the old file and renamed over it only when
    // every byte is stored: a failed save never destroys the design that is already stored.
    // A text the file cannot hold whole is never cut to fit: the save is refused, naming it,
    // before anything is written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    QVector<SetDocumentOverflow> overflows;
    const bool made = writeSetDocument(buffer, documentFromWindow(), &error, &overflows);
    if (!overflows.isEmpty()) {
        QStringList what;
        for (const SetDocumentOverflow &o : std::as_const(overflows)) {
            if (o.field != SetDocument::RowsField)
                what << QStringLiteral("the field \"%1\"").arg(QLatin1String(SetDocument::spec(o.field).caption));
            else
                what << (o.payload ? QStringLiteral("the text of %1") : QStringLiteral("%1")).arg(itemNamed(o.row));
        }
        const bool one = what.size() == 1;
        const QString listed =
            one ? what.first()
                : what.mid(0, what.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + what.last();
        desktop().messageBox(this, QStringLiteral("The design was not saved, because a design file keeps at most %1 "
                                                  "bytes of each item and field, and %2 %3 longer. Please shorten "
                                                  "%4, then save again.")
                                       .arg(CountedString::MaxBytes)
                                       .arg(listed, one ? QStringLiteral("is") : QStringLiteral("are"),
                                            one ? QStringLiteral("it") : QStringLiteral("them")));
        return false;
    }
    if (!made || !SafeSave::write(file, bytes, &error)) {
        desktop().messageBox(this, QStringLiteral("The design was not saved, because \"%1\" could not be written (%2).")
                                       .arg(QFileInfo(file).fileName(), error));
        return false;
    }
    dirty = false;
    return true;
}

bool MainWindow::LoadSettings(const QString &file) {
    // Only regular files: a device or a pipe may never end.
    QFile in;
    if (RegularFile::open(file, in) != RegularFile::Status::Opened)
        return false;

    SetDocument doc;
    const SetDocumentReadResult result = readSetDocument(in, doc, traceListener());
    auto wasRead = [&](SetDocument::Field field) { return result.fieldsRead >= field; };

    // The popups come before every text: the units handler converts the margins and
    // spacings, and the stored texts then replace whatever it wrote. Setting a selection runs
    // the popup's change handler, as a user's choice would.
    for (const SheetPopup &popup : sheetPopups())
        if (wasRead(popup.field))
            popup.popup->setCurrentIndex(popupIndexFromText(doc.text(popup.field), popup.popup->count()));
    for (const SheetField &field : sheetFields())
        if (wasRead(field.field))
            field.edit->setText(doc.text(field.field));
    if (wasRead(SetDocument::OutputFileField))
        outputFile = doc.outputFile;
    if (wasRead(SetDocument::NumRowsField)) {
        // All rows in one step: the list and the menus hear of one change, not of each row.
        QVector<ItemRows::Cells> cells(doc.rows.size());
        for (int i = 0; i < doc.rows.size(); ++i) {
            cells[i][ItemRows::RecordCell] = std::move(doc.rows[i].record);
            cells[i][ItemRows::PayloadCell] = std::move(doc.rows[i].payload);
        }
        doc.rows = {};
        itemRows()->replaceAll(std::move(cells));
    }
    for (const SheetPopup &popup : sheetPopups())
        trace(popup.popup->objectName() + QStringLiteral(".ListIndex ") + QString::number(popup.popup->currentIndex()));
    for (const SheetField &field : sheetFields())
        trace(field.edit->objectName() + QStringLiteral(".text ") + field.edit->text());

    dirty = false;
    if (result.tooManyRows) {
        // Refused like any damaged file (the caller leaves the window unbound), but with a word:
        // the file looks like a design and the user would otherwise wonder where its items went.
        QLocale numbers = QLocale::c();
        numbers.setNumberOptions(QLocale::DefaultNumberOptions);  // with thousands separators
        desktop().messageBox(this, QStringLiteral("The design \"%1\" was not read whole, because it lists %2 "
                                                  "items, more than the %3 a design can hold.")
                                       .arg(QFileInfo(file).fileName(), numbers.toString(result.declaredRows),
                                            numbers.toString(SetDocumentFormat::MaxRows)));
    }
    return result.complete;
}

void MainWindow::openDocument(const QString &file) {
    thisFile = file;
    // A file that does not read whole as a design still shows what could be read, but the
    // window is not bound to it: a later Save asks for a name, so a partial read never
    // overwrites the original. A name where no file stands yet (named on the command line)
    // has nothing to lose and stays bound: Save creates it.
    if (!LoadSettings(file) && QFileInfo::exists(file))
        thisFile.clear();
    PopulateListBox();
    setWindowTitle(QStringLiteral("Quillet - ") + QFileInfo(file).fileName());
}

// ---- Choosing where to save ----

bool MainWindow::confirmSaveName(QString &file) {
    const QString target = setDocumentPath(file);
    if (target != file && QFileInfo::exists(target)) {
        // The name the user chose gets ".set" added; a file of that name is replaced only
        // when the user says so.
        const DesktopServices::PromptAnswer answer =
            desktop().prompt(this,
                             QStringLiteral("A file named \"%1\" already exists. Do you want to replace it?")
                                 .arg(QFileInfo(target).fileName()),
                             QStringLiteral("Replacing it will overwrite its contents."), QStringLiteral("Replace"),
                             QStringLiteral("Cancel"), QString());
        if (answer != DesktopServices::ActionButton)
            return false;
    }
    file = target;
    return true;
}

QString MainWindow::chooseSaveFile(const QString &proposedName) {
    // No default suffix: the dialog would add ".set" to any name without a point ("Sunset"
    // would become "Sunset.set"), while the name rule is the saver's: it appends ".set" only
    // when the name does not already end in "set", and asks before that replaces a file.
    QString file = desktop().saveFileDialog(this, QStringLiteral("Save"), proposedName,
                                            QString::fromLatin1(kSaveFilter), QString());
    if (file.isEmpty() || !confirmSaveName(file))
        return QString();
    return file;
}

bool MainWindow::saveBound() {
    if (thisFile.isEmpty()) {
        const QString file = chooseSaveFile(QStringLiteral("Untitled.set"));
        return !file.isEmpty() && saveAndBind(file);
    }
    QString file = thisFile;
    return confirmSaveName(file) && saveAndBind(file);
}

bool MainWindow::saveAndBind(QString file) {
    if (!SaveSettings(file))
        return false;
    thisFile = file;
    return true;
}

// ---- Commands ----

bool MainWindow::_FileSave_Action() {
    saveBound();
    return false;
}

bool MainWindow::_FileSaveAs_Action() {
    // A copy of a stored design is proposed beside it, under its name; an untitled design
    // gets the dialog's usual folder.
    const QString proposed =
        thisFile.isEmpty() ? QStringLiteral("Untitled.set") : QFileInfo(thisFile).absoluteFilePath();
    const QString file = chooseSaveFile(proposed);
    if (!file.isEmpty() && saveAndBind(file))
        setWindowTitle(QStringLiteral("Quillet - ") + QFileInfo(thisFile).fileName());
    return false;
}

void MainWindow::bringToFront() {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool MainWindow::Event_CancelClose(bool) {
    // Every close request hands the printer offsets to the application's preferences first,
    // so the last window asked to close decides what the preferences file keeps.
    if (m_preferences) {
        m_preferences->printerLeft = NumberText::Val(EditPrinterLeft()->text());
        m_preferences->printerTop = NumberText::Val(EditPrinterTop()->text());
    }
    if (!dirty)
        return false;

    // A changed design is never dropped without the user's word: with or without a file the
    // same prompt, and a save that is cancelled or fails keeps the window open. At quit the
    // window may lie behind others: the prompt is asked over it, in front.
    bringToFront();
    const DesktopServices::PromptAnswer answer =
        desktop().prompt(this, QString::fromLatin1(kSavePromptMessage), QString::fromLatin1(kSavePromptExplanation),
                         QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save"));
    switch (answer) {
    case DesktopServices::ActionButton:
        if (thisFile.isEmpty()) {
            const QString file = chooseSaveFile(QStringLiteral("Untitled"));
            return file.isEmpty() || !saveAndBind(file);
        }
        return !saveBound();
    case DesktopServices::AlternateButton: return false;
    case DesktopServices::CancelButton: break;
    }
    return true;
}
