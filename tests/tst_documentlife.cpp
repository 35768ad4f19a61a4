/*
 * Drives set documents through real design windows, with the platform's answers scripted: each
 * test queues dialog, prompt and page-setup answers on the scripted platform, acts on a MainWindow
 * or the App, then checks window state, counted platform calls and the exact bytes on disk.
 * Documents are built with SetBytes in the counted-string layout, or written out byte by byte, so
 * a load must reproduce every field and a save must write the same bytes back. init builds a fresh
 * platform, application and serial file before each test, and cleanup deletes every window after
 * it. Call counts therefore start at zero in each test, while the temporary folder is shared by
 * all of them.
 */
#include <QAction>
#include <QPushButton>
#include <QtTest>

#include "DesignChange.h"
#include "SetDocumentFixture.h"
#include "app/App.h"
#include "document/ItemRows.h"
#include "document/PreferencesFile.h"
#include "document/SetDocument.h"
#include "editors/ItemEditor.h"
#include "mainwindow/MainWindow.h"
#include "platform/PictureBytes.h"
#include "support/ScriptedPlatform.h"

#include "FifoTrap.h"
#include "FileSizeLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

// Set documents in design windows: opening hand-made files, saving, Save As, the close
// request and its prompt, damaged files, and the preferences file at start and quit.
class TestDocumentLife : public QObject {
    Q_OBJECT

    ScriptedPlatform *sp = nullptr;
    // Rebuilt by init for every test and deleted by cleanup after its windows; every window a test
    // opens comes from it.
    App *application = nullptr;
    // One folder for the whole test object, so files written by one test stay for the next; tests
    // that reuse a name such as Labels.set write it first.
    QTemporaryDir dir;
    // A path with a space and a non-ASCII letter, set by init, so opening and saving must carry
    // such names through the file's strings intact.
    QString serialFile;

    // Every file a test touches is named inside the shared temporary folder.
    QString path(const QString &name) const { return dir.filePath(name); }

    // A missing or unreadable file gives an empty array, which compares unequal to any written
    // design.
    static QByteArray fileBytes(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QVERIFY inside a void helper only returns from the helper: a failed open marks the test
    // failed, but the caller goes on.
    static void writeFile(const QString &file, const QByteArray &bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A small solid-colour picture in the encoding the document stores, used both to write
    // fixtures and to compare what a window read back.
    static QByteArray png() {
        QImage image(5, 4, QImage::Format_ARGB32);
        image.fill(QColor(0, 128, 255));
        return PictureBytes::encode(image);
    }
    // The eight sheet strings that follow the items: columns, rows, label width, label height, the
    // two scales and the two printer offsets, in that order, as everySheetSettingHasItsOwnControl
    // shows by splitting its list at four.
    static QStringList tail() { return {"3", "10", "2.675", "1", "1", "1", "0.25", "0.5"}; }
    // Each U+00E9 takes two UTF-8 bytes, so 125 × 2 = 250, and five ASCII letters make 255, the
    // longest text a one-byte length can count.
    static QString longText() {
        return QString(125, QChar(0xE9)) + "abcde";  // 255 bytes in UTF-8
    }

    // A cm, Custom, landscape design with every kind of item, laid down byte by byte.
    QByteArray fixture() const {
        // Encoded once, so the length written by lng and the bytes written by raw are sure to
        // agree.
        const QByteArray picture = png();
        SetBytes b;
        // Orientation 1, paper 12 and units 1 are the popup indexes the first test expects; the
        // next four strings are top margin, left margin, column spacing and row spacing, and the
        // last is the output file; the count 8 after the marker is the number of records that
        // follow.
        b.head("1", "12", "1", "1.27", "0.3175", "7.064375", "2.54", serialFile).marker().lng(8);
        b.str("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        b.str("CIRCLE\t1\t1\t2\t3\t1\t0.5019607843137255\t0\t1\t1");
        b.str("RECTANGLE\t1\t1\t2\t3\t1\t0\t0\t0\t0");
        // A TEXT record is followed by its text as a separate string, here the 255-byte longText.
        b.str("TEXT\t0.5\t0.5\t12\tDejaVu Sans\t0\t0\t0\t0\t1\t0\t0\t0").str(longText());
        // A PICTURE record is followed by a four-byte length and then exactly that many picture
        // bytes.
        b.str("PICTURE\t1\t1\t2\t2\t0").lng(picture.size()).raw(picture);
        // A SERIAL record is followed by a reference to its serial file, which init created, so
        // the payload comes back (serialFileDeletedAfterSaving shows what happens when it is
        // gone).
        b.str("SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t17\tNo. 000").ref(serialFile);
        // A one-space record, which reads back as row 6 with its record text unchanged.
        b.str(" ");
        b.str(QString::fromUtf8("Größe\t1"));  // a kind nobody knows: no payload follows
        b.tail(tail());
        return b.bytes;
    }

    // Goes through App::OpenDocument, so each call gives a window of its own, even for a file that
    // is already open (see fileOpen).
    MainWindow *open(const QString &file) { return application->OpenDocument(file); }

    // The window's twelve sheet texts, in the order the file keeps them.
    static QStringList sheetTexts(const MainWindow *w) {
        // Twelve distinct inputs compared through this list catch any two controls that load or
        // save each other's value.
        return {w->EditTopMargin()->text(),  w->EditLeftMargin()->text(),  w->EditColumnSpacing()->text(),
                w->EditRowSpacing()->text(), w->EditColumns()->text(),     w->EditRows()->text(),
                w->EditLabelWidth()->text(), w->EditLabelHeight()->text(), w->EditXScale()->text(),
                w->EditYScale()->text(),     w->EditPrinterLeft()->text(), w->EditPrinterTop()->text()};
    }

private slots:
    void init() {
        // A fresh scripted platform per test, so counts of dialogs, prompts and message boxes
        // start at zero and no queued answer carries over from one test to the next.
        sp = new ScriptedPlatform;
        application = new App;
        // Turned off so that a test closing its last window leaves the application object for
        // cleanup to delete.
        application->quitWhenLastWindowCloses = false;
        serialFile = path(QString::fromUtf8("serial ü.txt"));
        // Content is written so that the serial file exists whenever a fixture names it;
        // serialFileDeletedAfterSaving removes it to see how a missing one reads.
        writeFile(serialFile, "1\n2\n");
    }
    void cleanup() {
        // Deletes every window the test left open, whether or not it was changed.
        for (MainWindow *w : application->windows()) {
            // Clearing the changed flag first means no unsaved design is left in the window as it
            // is deleted.
            w->markUnchangedForTest();
            delete w;
        }
        // The application goes after its windows and the platform goes last, the reverse of the
        // order init built them in.
        delete application;
        delete sp;
    }

    void handMadeFileOpensIntoWindow() {
        const QString file = path("Labels.set");
        // Written raw from fixture, so the window must parse the counted layout with no earlier
        // save to lean on.
        writeFile(file, fixture());
        MainWindow *w = open(file);
        QVERIFY(w);
        // The title shows the file's name without its folder.
        QCOMPARE(w->windowTitle(), QString("Quillet - Labels.set"));
        QCOMPARE(w->file(), file);
        // Loading sets every control, yet the window must not count that as a change.
        QVERIFY(!w->isDirty());
        // Indexes 1, 12 and 1 are the first three head strings of fixture.
        QCOMPARE(w->PopupOrientation()->currentIndex(), 1);
        QCOMPARE(w->PopupPaperSize()->currentIndex(), 12);
        QCOMPARE(w->PopupUnits()->currentIndex(), 1);
        // The handlers ran (Custom enables its fields, cm shows its caption) and the stored
        // margins replaced what the units handler converted.
        QVERIFY(w->EditCustomWidth()->isEnabled());
        QCOMPARE(w->StaticTextUnits()->text(), QString("cm"));
        QCOMPARE(w->EditTopMargin()->text(), QString("1.27"));
        QCOMPARE(w->EditLeftMargin()->text(), QString("0.3175"));
        QCOMPARE(w->EditColumnSpacing()->text(), QString("7.064375"));
        QCOMPARE(w->EditRowSpacing()->text(), QString("2.54"));
        QCOMPARE(w->outputFileName(), serialFile);
        // Row order follows the file: 0 LINE, 1 CIRCLE, 2 RECTANGLE, 3 TEXT, 4 PICTURE, 5 SERIAL,
        // 6 the blank record, 7 the unknown kind.
        ItemRows *rows = w->itemRows();
        QCOMPARE(rows->count(), 8);
        QCOMPARE(rows->cell(3, ItemRows::PayloadCell), longText());
        // The picture cell holds an encoded form; fromCell turns it back into bytes so it can be
        // compared with the bytes png wrote into the file.
        QCOMPARE(PictureBytes::fromCell(rows->cell(4, ItemRows::PayloadCell)), png());
        QCOMPARE(rows->cell(5, ItemRows::PayloadCell), serialFile);
        QCOMPARE(rows->cell(6, ItemRows::RecordCell), QString(" "));
        // A LINE has no payload, so its cell stays empty instead of taking the next string.
        QCOMPARE(rows->cell(0, ItemRows::PayloadCell), QString());
        // The unknown kind keeps its whole record, tab included; no payload was read for it, or
        // the tail would be one string off and the three checks below would fail.
        QCOMPARE(rows->cell(7, ItemRows::RecordCell), QString::fromUtf8("Größe\t1"));
        QCOMPARE(w->EditColumns()->text(), QString("3"));
        QCOMPARE(w->EditRows()->text(), QString("10"));
        QCOMPARE(w->EditPrinterTop()->text(), QString("0.5"));
    }

    // Open, save under a new name, open that in a new window, save again: identical bytes,
    // and identical to the hand-made file.
    void roundTripIsByteIdentical() {
        const QString file = path("Labels.set");
        writeFile(file, fixture());
        MainWindow *first = open(file);
        // Queued before the trigger: the Save As dialog takes the next answer from this list.
        sp->saveAnswers << path("Copy.set");
        first->FileSaveAs()->trigger();
        QCOMPARE(first->windowTitle(), QString("Quillet - Copy.set"));
        // The first save of an opened file already reproduces the hand-made bytes, so nothing the
        // window holds is lost or reformatted.
        QCOMPARE(fileBytes(path("Copy.set")), fixture());
        // The first window is now bound to Copy.set too, yet opening it gives a separate window.
        MainWindow *second = open(path("Copy.set"));
        QVERIFY(second != first);
        // Marked changed so Save has work to do; any dialog it opened would show in the count
        // below.
        touchDesign(second);
        second->FileSave()->trigger();
        QVERIFY(!second->isDirty());
        QCOMPARE(fileBytes(path("Copy.set")), fixture());
        // One dialog in all, from the Save As: the bound second window saved straight to its file.
        QCOMPARE(sp->count("saveFileDialog"), 1);
    }

    // A design made in a window (not from a file) survives save, open and save unchanged.
    void designMadeInAWindowRoundTrips() {
        // Built in a window with no file, so every value reaches the writer through the controls
        // and rows, not through a parse.
        MainWindow *w = application->NewDocument();
        w->PopupUnits()->setCurrentIndex(1);
        w->PopupPaperSize()->setCurrentIndex(7);
        // A text that is no number, with a comma and a non-ASCII sign, must be stored as typed and
        // not parsed or normalised.
        w->EditLabelWidth()->setText(QString::fromUtf8("6,5 cm ≈"));
        // A negative offset must come back with its sign.
        w->EditPrinterLeft()->setText("-0.125");
        ItemRows *rows = w->itemRows();
        rows->addRow("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        // The fourth argument is the row's payload, the same cell that ItemRows::PayloadCell reads
        // elsewhere.
        rows->addRow("TEXT\t0.5\t0.5\t12\tDejaVu Sans\t0\t0\t0\t0\t1\t0\t0\t0", "", "", longText());
        rows->addRow("PICTURE\t1\t1\t2\t2\t0", "", "", PictureBytes::toCell(png()));
        rows->addRow("SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t17\t000", "", "", serialFile);
        rows->addRow(" ");
        QString first = path("made.set");
        // SaveSettings writes straight to the named file, with no dialog, and reports whether it
        // succeeded.
        QVERIFY(w->SaveSettings(first));
        MainWindow *back = open(first);
        QCOMPARE(back->EditLabelWidth()->text(), QString::fromUtf8("6,5 cm ≈"));
        QCOMPARE(back->PopupUnits()->currentIndex(), 1);
        QCOMPARE(back->itemRows()->count(), 5);
        QString second = path("again.set");
        QVERIFY(back->SaveSettings(second));
        // Two saves are compared with each other rather than with a fixture, so this checks that
        // what was written reads back into exactly the same state.
        QCOMPARE(fileBytes(second), fileBytes(first));
    }

    // Each sheet setting has its own control: a design whose settings all differ shows each one
    // where it belongs, and saved again it is the same file.
    void everySheetSettingHasItsOwnControl() {
        // Twelve different strings, so a value landing in the wrong control shows as a mismatch in
        // the list compare.
        const QStringList texts{"0.51", "0.52", "0.53", "0.54", "5", "6", "2.1", "1.1", "101", "102", "0.11", "0.12"};
        SetBytes b;
        // The first four texts go into the head before the marker, and the other eight follow an
        // empty item list as the tail.
        b.head("1", "7", "0", texts[0], texts[1], texts[2], texts[3]).marker().lng(0).tail(texts.mid(4));
        const QString file = path("settings.set");
        writeFile(file, b.bytes);
        MainWindow *w = open(file);
        // Orientation 1, paper 7 and units 0 come from the head.
        QCOMPARE(w->PopupOrientation()->currentIndex(), 1);
        QCOMPARE(w->PopupPaperSize()->currentIndex(), 7);
        QCOMPARE(w->PopupUnits()->currentIndex(), 0);
        const QStringList shown = sheetTexts(w);
        QCOMPARE(shown, texts);
        sp->saveAnswers << path("saved.set");
        w->FileSaveAs()->trigger();
        // Byte equality with the input means the writer puts each control's text back in the slot
        // it was read from.
        QCOMPARE(fileBytes(path("saved.set")), b.bytes);
    }

    void loadEdgeCases_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("payload0");
        QTest::addColumn<bool>("bound");
        // Every well-formed case ends with the same tail, so only the head and items vary between
        // rows.
        const QStringList t = tail();
        // The bound column says whether the window stays tied to the file; it is true only where
        // the whole document read.
        QTest::newRow("no rows")
            << SetBytes().head("0", "0", "0", "0.5", "0.1", "2.75", "1").marker().lng(0).tail(t).bytes << 0 << 0 << 0
            << QString() << true;
        // 1.9 gives 1 and 7.99 gives 7: the index strings are cut to their whole part, not
        // rounded.
        QTest::newRow("popup 1.9 selects 1")
            << SetBytes().head("1.9", "7.99", "0", "0.5", "0.1", "2.75", "1").marker().lng(0).tail(t).bytes << 1 << 7
            << 0 << QString() << true;
        // Orientation 5 falls to 1, the highest index that popup takes, and paper -4 rises to 0;
        // the units value 77 is not checked.
        QTest::newRow("popup indexes beyond the rows are clamped")
            << SetBytes().head("5", "-4", "77", "0.5", "0.1", "2.75", "1").marker().lng(0).tail(t).bytes << 1 << 0 << 0
            << QString() << true;
        // A zero length still makes a picture row: it is kept with an empty payload, and reading
        // goes on to the tail.
        QTest::newRow("picture of length 0") << SetBytes()
                                                    .head("0", "0", "0", "0.5", "0.1", "2.75", "1")
                                                    .marker()
                                                    .lng(1)
                                                    .str("PICTURE\t1\t1\t1\t1\t0")
                                                    .lng(0)
                                                    .tail(t)
                                                    .bytes
                                             << 0 << 0 << 1 << QString() << true;
        // A one-space record reads as a row, not as the end of the list.
        QTest::newRow("blank record")
            << SetBytes().head("0", "0", "0", "0.5", "0.1", "2.75", "1").marker().lng(1).str(" ").tail(t).bytes << 0
            << 0 << 1 << QString() << true;
        // Strings between the head and the marker are skipped; the payload "lower" shows that the
        // lower-case kind still takes a payload string.
        QTest::newRow("extra strings before the marker") << SetBytes()
                                                                .head("0", "0", "0", "0.5", "0.1", "2.75", "1")
                                                                .str("x")
                                                                .str("y")
                                                                .marker()
                                                                .lng(1)
                                                                .str("text\t1")
                                                                .str("lower")
                                                                .tail(t)
                                                                .bytes
                                                         << 0 << 0 << 1 << QString("lower") << true;
        // A file that is no design at all: it binds nothing and leaves the form's defaults.
        QTest::newRow("foreign file") << QByteArray(
                                             "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n")
                                      << 0 << 0 << 0 << QString() << false;
        // An empty file leaves the defaults and no binding.
        QTest::newRow("empty file") << QByteArray() << 0 << 0 << 0 << QString() << false;
        // Orientation 1 and paper 3, read before the cut, stay shown, as does the one LINE row
        // read out of the three counted; the file is not bound.
        QTest::newRow("truncated in the rows")
            << SetBytes().head("1", "3", "0", "0.5", "0.1", "2.75", "1").marker().lng(3).str("LINE\t1").bytes << 1 << 3
            << 1 << QString() << false;
    }
    void loadEdgeCases() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, orientation);
        QFETCH(int, paper);
        QFETCH(int, rows);
        QFETCH(QString, payload0);
        QFETCH(bool, bound);
        const QString file = path("case.set");
        // Every case writes over the same name, so nothing from an earlier data row remains.
        writeFile(file, bytes);
        MainWindow *w = open(file);
        QCOMPARE(w->PopupOrientation()->currentIndex(), orientation);
        QCOMPARE(w->PopupPaperSize()->currentIndex(), paper);
        QCOMPARE(w->itemRows()->count(), rows);
        // Checked only when a row exists, so an empty list is never asked for its first cell.
        if (rows)
            QCOMPARE(w->itemRows()->cell(0, ItemRows::PayloadCell), payload0);
        // Even a read that failed partway leaves the changed flag clear.
        QVERIFY(!w->isDirty());
        // The title names the file even when the window is not bound to it.
        QCOMPARE(w->windowTitle(), QString("Quillet - case.set"));
        // A file that did not read whole as a design is never the target of a plain Save.
        QCOMPARE(w->file(), bound ? file : QString());
        // After a change, Save either writes to the bound file or, when unbound, asks for a name;
        // no answer is queued, so that dialog is cancelled and the file must keep its bytes.
        touchDesign(w);
        w->FileSave()->trigger();
        QCOMPARE(sp->count("saveFileDialog"), bound ? 0 : 1);
        if (!bound)
            QCOMPARE(fileBytes(file), bytes);
    }

    // Large designs in a window. Any number of strings before the marker is skipped. A design
    // with more items than one can hold is refused with a word: the window shows what was read
    // before the count (the page settings) and no item, stays unbound, and the file is left
    // as it was; exactly the most items opens like any design.
    void largeDesignsInWindows_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        // MaxRows is the item limit; the expected message puts it at 100,000, so the last data row
        // lists 100,001.
        const int most = SetDocumentFormat::MaxRows;
        SetBytes manyStrings;
        manyStrings.head("0", "0", "0", "0.9", "0.1", "2.75", "1");
        // 10,001 unknown strings before the marker show that at least that many are skipped.
        for (int i = 0; i < 10001; ++i)
            manyStrings.str("unknown");
        QTest::newRow("10,001 strings before the marker")
            << manyStrings.marker().lng(1).str("LINE\t1\t2\t3\t4\t1\t0\t0\t0").tail(tail()).bytes << 1 << QString();
        QTest::newRow("exactly the most items") << SetBytes()
                                                       .head("0", "0", "0", "0.9", "0.1", "2.75", "1")
                                                       .marker()
                                                       .lng(most)
                                                       .raw(QByteArray(most, '\0'))
                                                       .tail(tail())
                                                       .bytes
                                                << most << QString();
        QTest::newRow("one item too many")
            << SetBytes()
                   .head("0", "0", "0", "0.9", "0.1", "2.75", "1")
                   .marker()
                   .lng(most + 1)
                   .raw(QByteArray(most + 1, '\0'))
                   .tail(tail())
                   .bytes
            << 0
            << QString(
                   "The design \"big.set\" was not read whole, because it lists 100,001 items, more than "
                   "the 100,000 a design can hold.");
    }
    void largeDesignsInWindows() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QFETCH(QString, message);
        // An empty message column means the design should open normally.
        const bool refused = !message.isEmpty();
        const QString file = path("big.set");
        writeFile(file, bytes);
        MainWindow *w = open(file);
        QCOMPARE(w->windowTitle(), QString("Quillet - big.set"));
        QCOMPARE(w->itemRows()->count(), rows);
        // The top margin comes before the item count, so it shows 0.9 in every case, refused or
        // not.
        QCOMPARE(w->EditTopMargin()->text(), QString("0.9"));
        QVERIFY(!w->isDirty());
        QCOMPARE(sp->count("messageBox"), refused ? 1 : 0);
        if (refused)
            QCOMPARE(sp->askedOf("messageBox").first().texts.value(0), message);
        QCOMPARE(w->file(), refused ? QString() : file);
        // What follows the items is read only when they are.
        QCOMPARE(w->EditPrinterTop()->text() == tail().last(), !refused);
        // Refused, the window is unbound, so Save asks for a name; with no answer queued the
        // dialog cancels and the file keeps its bytes.
        touchDesign(w);
        w->FileSave()->trigger();
        QCOMPARE(sp->count("saveFileDialog"), refused ? 1 : 0);
        if (refused)
            QCOMPARE(fileBytes(file), bytes);
    }

    // Loading hands the list its rows in one step, so the list, the menus and whatever else
    // follows the rows hear of one change, not of each row: a long design loads in linear time.
    void loadReplacesTheRowsInOneStep() {
        MainWindow *w = application->NewDocument();
        // A row made before the load; its id is kept to show that the load drops it.
        w->itemRows()->addRow("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        const quint64 oldId = w->itemRows()->idOf(0);
        const QString file = path("rows.set");
        SetBytes b;
        // 1000 TEXT records, each followed by its index as payload, so the last payload is "999".
        b.head("0", "0", "0", "0.5", "0.1", "2.75", "1").marker().lng(1000);
        for (int i = 0; i < 1000; ++i)
            b.str("TEXT\t1\t1").str(QString::number(i));
        writeFile(file, b.tail(tail()).bytes);
        // The spies attach after the file is written and before the load, so they see only the
        // load's signals.
        QSignalSpy inserted(w->itemRows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(w->itemRows(), &QAbstractItemModel::modelReset);
        // LoadSettings loads into this existing window, unlike open, which makes a new one.
        QVERIFY(w->LoadSettings(file));
        // No rowsInserted at all and a single modelReset: the load replaced the rows as one
        // change.
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(w->itemRows()->count(), 1000);
        QCOMPARE(w->itemRows()->cell(999, ItemRows::PayloadCell), QString("999"));
        QCOMPARE(w->itemRows()->rowOf(oldId), -1);  // an editor of the old row finds it gone
    }

    // Two documents as someone else would write them, byte by byte from the layout alone
    // (no helper of ours): the plain one, and the same design with other texts in the two
    // ignored paper-size fields and two unknown strings before the marker. Both open into the
    // same window state, and saving either writes exactly the plain one.
    void outsiderDocumentsOpenAndSaveAsWritten_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("written");
        // Each counted string is one length byte and its text; the row count and the picture
        // length are four bytes, high byte first, as the zeros and 4 before the four rows show.
        const QByteArray rows = QByteArray("\x00\x00\x00\x04", 4) +  // 13 numRows 4
                                "\x1c"
                                "LINE\t0.1\t0.2\t2.5\t0.2\t2\t1\t0\t0" +  // 14 rows
                                "\x2c"
                                "TEXT\t0.25\t0.5\t14\tDejaVu Sans\t0\t0\t0\t1\t0\t1\t0\t0" +
                                "\x09"
                                "Caf\xc3\xa9 \xe2\x98\x95" +
                                "\x17"
                                "PICTURE\t1\t0.5\t0.5\t0.5\t0" +
                                QByteArray("\x00\x00\x00\x46", 4) +
                                QByteArray::fromHex(
                                    "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000d"
                                    "49444154789c636060f80f4400050201ffc12b969f0000000049454e44ae426082") +
                                "\x37"
                                "SERIAL\t0.1\t0.9\t10\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t7\t0000" +
                                QByteArray("\x00\x00\x00\x00", 4) +  // no serial file
                                "\x01"
                                "3"
                                "\x02"
                                "10"
                                "\x05"
                                "2.675"
                                "\x01"
                                "1"  // 15-18
                                "\x03"
                                "100"
                                "\x03"
                                "100"
                                "\x03"
                                "0.1"
                                "\x04"
                                "-0.2";  // 19-22
        // The units index "0" comes first, then top margin, left margin, column spacing and row
        // spacing; a four-byte length of zero stands where the output file name would be.
        const QByteArray sheet = QByteArray(
                                     "\x01"
                                     "0"
                                     "\x02"
                                     ".5"
                                     "\x04"
                                     ".125"
                                     "\x07"
                                     "2.78125"
                                     "\x01"
                                     "1") +
                                 QByteArray("\x00\x00\x00\x00", 4);  // 6-10, 11 no output file
        // Version string, orientation 1, paper 3, then the two strings that are read and dropped;
        // saving writes "0" into both, which is why the other case saves as plain.
        const QByteArray plain = QByteArray(
                                     "\x05"
                                     "1.3.0"
                                     "\x01"
                                     "1"
                                     "\x01"
                                     "3"
                                     "\x01"
                                     "0"
                                     "\x01"
                                     "0") +
                                 sheet +
                                 "\x0c"
                                 "DATA_FOLLOWS" +
                                 rows;
        // A plain file must come back byte for byte.
        QTest::newRow("plain") << plain << plain;
        // The dropped fields hold 8.5 and 11 here, and two strings stand before the marker:
        // "future" and an empty one, the single zero byte.
        QTest::newRow("extra strings") << QByteArray(
                                              "\x05"
                                              "1.3.0"
                                              "\x01"
                                              "1"
                                              "\x01"
                                              "3"
                                              "\x03"
                                              "8.5"
                                              "\x02"
                                              "11") +
                                              sheet +
                                              "\x06"
                                              "future" +
                                              QByteArray(1, '\0') +
                                              "\x0c"
                                              "DATA_FOLLOWS" +
                                              rows
                                       << plain;
    }
    void outsiderDocumentsOpenAndSaveAsWritten() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        const QString file = path("outsider.set");
        writeFile(file, bytes);
        MainWindow *w = open(file);
        QCOMPARE(w->windowTitle(), QString("Quillet - outsider.set"));
        QCOMPARE(w->file(), file);
        QVERIFY(!w->isDirty());
        QCOMPARE(w->PopupOrientation()->currentIndex(), 1);
        // Paper index 3 comes from the head, not from the dropped 8.5 and 11.
        QCOMPARE(w->PopupPaperSize()->currentIndex(), 3);
        QCOMPARE(w->PopupUnits()->currentIndex(), 0);
        const QStringList fields = sheetTexts(w);
        QCOMPARE(fields,
                 QStringList({".5", ".125", "2.78125", "1", "3", "10", "2.675", "1", "100", "100", "0.1", "-0.2"}));
        // A zero length for the output file reads as no file at all.
        QCOMPARE(w->outputFileName(), QString());
        ItemRows *rows = w->itemRows();
        QCOMPARE(rows->count(), 4);
        QStringList display;
        // DisplayCell holds the list's own wording built from each record: the UTF-8 text shows
        // whole, and the serial shows its 7 laid into the 0000 pattern.
        for (int i = 0; i < rows->count(); ++i)
            display << rows->cell(i, ItemRows::DisplayCell);
        QCOMPARE(display, QStringList({"Line 0.1 , 0.2 - 2.5 , 0.2", QString::fromUtf8("Text 0.25 , 0.5 Café ☕"),
                                       "Picture 1 , 0.5 , 0.5 , 0.5", "Serial 0.1 , 0.9 0007"}));
        // Checks that the stored picture bytes still decode as an image after the load, down to
        // one pixel's colour.
        QCOMPARE(PictureBytes::decode(PictureBytes::fromCell(rows->cell(2, ItemRows::PayloadCell))).pixelColor(1, 0),
                 QColor(0, 0, 255));
        // With no serial file named, the serial row's payload is empty.
        QCOMPARE(rows->cell(3, ItemRows::PayloadCell), QString());

        sp->saveAnswers << path("resaved.set");
        w->FileSaveAs()->trigger();
        QCOMPARE(fileBytes(path("resaved.set")), written);
    }

    void serialFileDeletedAfterSaving() {
        MainWindow *w = application->NewDocument();
        // The serial file from init is given as the row's payload.
        w->itemRows()->addRow("SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t1\t0", QString(), QString(),
                              serialFile);
        QString file = path("serial.set");
        QVERIFY(w->SaveSettings(file));
        // Removed after the save, so the saved design still names it.
        QVERIFY(QFile::remove(serialFile));
        MainWindow *back = open(file);
        QCOMPARE(back->itemRows()->count(), 1);
        // A serial file that is gone reads back as an empty payload instead of failing the load.
        QCOMPARE(back->itemRows()->cell(0, ItemRows::PayloadCell), QString());
        // The window stays bound: a missing serial file does not make the design incomplete.
        QCOMPARE(back->file(), file);
    }

    // Every prefix of a good file and every single-byte change loads into a window without a
    // crash; only the whole file binds the window.
    void damagedFilesLoadSafely() {
        const QByteArray good = fixture();
        MainWindow *w = application->NewDocument();
        const QString file = path("damaged.set");
        // Every length from 0 to the whole file; LoadSettings into the same window returns true
        // for the full length alone.
        for (int cut = 0; cut <= good.size(); ++cut) {
            writeFile(file, good.left(cut));
            QCOMPARE(w->LoadSettings(file), cut == good.size());
            // A failed load still leaves the flag clear.
            QVERIFY(!w->isDirty());
        }
        // Every third byte in turn is flipped with 0xA5, one byte per pass.
        for (int i = 0; i < good.size(); i += 3) {
            QByteArray bad = good;
            bad[i] = char(bad[i] ^ 0xA5);
            writeFile(file, bad);
            // The result is not checked, since some flips still leave a readable design.
            w->LoadSettings(file);
            // Each row takes at least one byte of the file, so a count above its size would mean
            // the reader made up rows.
            QVERIFY(w->itemRows()->count() <= bad.size());
        }
        // A name with no file, a folder and an empty name all fail to load.
        QVERIFY(!w->LoadSettings(path("missing.set")));
        QVERIFY(!w->LoadSettings(dir.path()));
        // Only where the system has that device.
        if (QFile::exists("/dev/zero"))
            QVERIFY(!w->LoadSettings("/dev/zero"));  // endless: must not even be read
        QVERIFY(!w->LoadSettings(QString()));
        // A pipe would wait for a writer: it is refused at once.
        const QString pipe = path("piped.set");
        // FifoTrap::make creates a named pipe at the path for the load to meet.
        QVERIFY(FifoTrap::make(pipe));
        bool loaded = true;
        // The load runs inside returnsOnItsOwn, whose verdict must be true: the call came back
        // without anyone writing to the pipe.
        QVERIFY(FifoTrap::returnsOnItsOwn(pipe, [&] { loaded = w->LoadSettings(pipe); }));
        // Starting true, loaded can only end false if the call ran and failed.
        QVERIFY(!loaded);
    }

    void closeRequest_data() {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<int>("answer");      // prompt answer, -1 for none queued
        QTest::addColumn<QString>("saveAs");  // save dialog answer; empty cancels
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("saved");
        // A clean window closes with no prompt and no dialog, bound or not.
        QTest::newRow("clean, no file") << false << false << -1 << "" << false << 0 << 0 << false;
        QTest::newRow("clean, with file") << false << true << -1 << "" << false << 0 << 0 << false;
        // Save on a bound window writes to its file without a dialog.
        QTest::newRow("dirty, file, Save")
            << true << true << int(DesktopServices::ActionButton) << "" << false << 1 << 0 << true;
        QTest::newRow("dirty, file, Don't Save")
            << true << true << int(DesktopServices::AlternateButton) << "" << false << 1 << 0 << false;
        QTest::newRow("dirty, file, Cancel")
            << true << true << int(DesktopServices::CancelButton) << "" << true << 1 << 0 << false;
        // An untitled Save asks for a name, and the dialog's answer decides whether the close goes
        // on.
        QTest::newRow("dirty, untitled, Save, named")
            << true << false << int(DesktopServices::ActionButton) << "Named.set" << false << 1 << 1 << true;
        // Cancelling the name dialog cancels the close too, and the design stays changed.
        QTest::newRow("dirty, untitled, Save, dialog cancelled")
            << true << false << int(DesktopServices::ActionButton) << "" << true << 1 << 1 << false;
        QTest::newRow("dirty, untitled, Don't Save")
            << true << false << int(DesktopServices::AlternateButton) << "" << false << 1 << 0 << false;
        QTest::newRow("dirty, untitled, Cancel")
            << true << false << int(DesktopServices::CancelButton) << "" << true << 1 << 0 << false;
    }
    void closeRequest() {
        QFETCH(bool, dirty);
        QFETCH(bool, hasFile);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, staysOpen);
        QFETCH(int, prompts);
        QFETCH(int, dialogs);
        QFETCH(bool, saved);
        MainWindow *w = application->NewDocument();
        // The file the test may see written: the bound one, or for an untitled window the name the
        // dialog will answer, else none.
        const QString file = hasFile ? path("Bound.set") : saveAs.isEmpty() ? QString() : path(saveAs);
        if (hasFile) {
            QString f = path("Bound.set");
            // Written first so that there is a design on disk to bind to and a byte image to
            // compare after the close.
            QVERIFY(w->SaveSettings(f));
            w->openDocument(f);  // bound to the design just written
        }
        const QByteArray before = file.isEmpty() ? QByteArray() : fileBytes(file);
        // setText does not mark the design changed (see dirtyRules), so the flag is set or cleared
        // explicitly below; 0.75 is how a save can be told from the old file.
        w->EditTopMargin()->setText("0.75");
        w->EditPrinterLeft()->setText("0.25");
        w->EditPrinterTop()->setText("-0.5");
        if (dirty)
            touchDesign(w);
        else
            w->markUnchangedForTest();
        // A negative answer queues nothing; the clean cases expect no prompt to take one.
        if (answer >= 0)
            sp->promptAnswers << DesktopServices::PromptAnswer(answer);
        if (!saveAs.isEmpty())
            sp->saveAnswers << path(saveAs);

        // close returns false when the window stays open.
        QCOMPARE(!w->close(), staysOpen);
        // Offsets go to the application object on every request, whatever follows.
        QCOMPARE(application->preferences().printerLeft, 0.25);
        QCOMPARE(application->preferences().printerTop, -0.5);
        // These counts cover this test alone, since the platform is new for each test.
        QCOMPARE(sp->count("prompt"), prompts);
        QCOMPARE(sp->count("saveFileDialog"), dialogs);
        if (prompts) {
            // The prompt's texts are the message, the detail, then the three button labels, Save
            // first and Don't Save last; the middle label is only required to be non-empty.
            const QStringList texts = sp->askedOf("prompt").first().texts;
            QCOMPARE(texts.value(0), QString("Do you want to save changes to this document before closing?"));
            QCOMPARE(texts.value(1), QString("If you don't save, your changes will be lost. "));
            QCOMPARE(texts.value(2), QString("Save"));
            QVERIFY(!texts.value(3).isEmpty());
            QCOMPARE(texts.value(4), QString("Don't Save"));
        }
        if (dialogs)
            QCOMPARE(sp->askedOf("saveFileDialog").first().texts.value(1), QString("Untitled"));
        // Still changed only when it was changed and the close did not save it.
        QCOMPARE(w->isDirty(), dirty && !saved);
        if (saved) {
            QVERIFY(fileBytes(file) != before);
            // 0.75 is the top margin set above, so finding it proves the current state was
            // written.
            QVERIFY(fileBytes(file).contains("0.75"));
            QCOMPARE(w->file(), file);
        } else if (!file.isEmpty()) {
            // Don't Save and Cancel leave any existing file exactly as it was.
            QCOMPARE(fileBytes(file), before);
        }
    }

    void closingThroughTheWindow() {
        // A QPointer turns null if the window is deleted, so the next check also catches a
        // cancelled close that destroyed it anyway.
        QPointer<MainWindow> w = application->NewDocument();
        touchDesign(w);
        // The prompt takes queued answers in order: Cancel for the first close, Don't Save for the
        // second.
        sp->promptAnswers << DesktopServices::CancelButton;
        QVERIFY(!w->close());
        QVERIFY(w && w->isVisible());
        sp->promptAnswers << DesktopServices::AlternateButton;
        // Don't Save lets the close through without writing anything.
        QVERIFY(w->close());
    }

    void saveAndSaveAs() {
        MainWindow *w = application->NewDocument();
        // First Save of an untitled design: proposes "Untitled.set", binds, keeps the title.
        sp->saveAnswers << path("First.set");
        touchDesign(w);
        // The window is untitled, so Save asks for a name through the save dialog.
        w->FileSave()->trigger();
        // Index 1 of the dialog's texts is the proposed name.
        QCOMPARE(sp->askedOf("saveFileDialog").last().texts.value(1), QString("Untitled.set"));
        // The dialog adds no suffix of its own: the chosen name reaches the saver as typed.
        QCOMPARE(sp->askedOf("saveFileDialog").last().texts.value(3), QString());
        QCOMPARE(w->file(), path("First.set"));
        // The title stays plain after this first save, unlike after the Save As below, which adds
        // the name.
        QCOMPARE(w->windowTitle(), QString("Quillet"));
        QVERIFY(!w->isDirty());
        // A later Save writes without a dialog.
        w->EditRows()->setText("11");
        w->FileSave()->trigger();
        QCOMPARE(sp->count("saveFileDialog"), 1);
        // A length byte of 2 followed by 11 is the rows field as a counted string.
        QVERIFY(fileBytes(path("First.set"))
                    .contains("\x02"
                              "11"));
        // Save As proposes the file's name in the file's own folder, rebinds and retitles;
        // the old file stays.
        const QByteArray firstBytes = fileBytes(path("First.set"));
        // Answered without a suffix: the window adds .set and saves as Second.set.
        sp->saveAnswers << path("Second");
        w->EditRows()->setText("12");
        w->FileSaveAs()->trigger();
        // Save As proposes the bound file's full path.
        QCOMPARE(sp->askedOf("saveFileDialog").last().texts.value(1), path("First.set"));
        QCOMPARE(w->file(), path("Second.set"));
        QCOMPARE(w->windowTitle(), QString("Quillet - Second.set"));
        // The old file keeps the bytes it had before rows changed to 12.
        QCOMPARE(fileBytes(path("First.set")), firstBytes);
        QVERIFY(fileBytes(path("Second.set"))
                    .contains("\x02"
                              "12"));
        // Sunset keeps its name.
        sp->saveAnswers << path("Sunset");
        // Sunset already ends in the letters set and, unlike Second, gets no suffix.
        w->FileSaveAs()->trigger();
        QCOMPARE(w->windowTitle(), QString("Quillet - Sunset"));
        QVERIFY(QFile::exists(path("Sunset")));
        // Cancelling changes nothing.
        w->FileSaveAs()->trigger();
        // No answer was queued, so that dialog was cancelled and the binding stays on Sunset.
        QCOMPARE(w->file(), path("Sunset"));
    }

    void appendingSetNeverReplacesUnasked() {
        MainWindow *w = application->NewDocument();
        // A file already stands under the name the suffix will produce.
        writeFile(path("my.labels.set"), "precious");
        // The answer lacks .set; once the suffix is added it names the existing file, so the
        // window must ask before replacing it.
        sp->saveAnswers << path("my.labels");
        // Cancel at the replace prompt leaves the old file, the window unbound and the design
        // still changed.
        sp->promptAnswers << DesktopServices::CancelButton;
        touchDesign(w);
        w->FileSaveAs()->trigger();
        QCOMPARE(sp->count("prompt"), 1);
        // The prompt names the suffixed file, not the name as it was answered.
        QVERIFY(sp->lastMessage().contains("my.labels.set"));
        QCOMPARE(fileBytes(path("my.labels.set")), QByteArray("precious"));
        QVERIFY(w->file().isEmpty());
        QVERIFY(w->isDirty());
        sp->saveAnswers << path("my.labels");
        // Agreeing this time replaces the file with a design, which starts with the counted
        // version string.
        sp->promptAnswers << DesktopServices::ActionButton;
        w->FileSaveAs()->trigger();
        QCOMPARE(w->file(), path("my.labels.set"));
        QVERIFY(fileBytes(path("my.labels.set"))
                    .startsWith("\x05"
                                "1.3.0"));
    }

    void failedSaveKeepsEverything_data() {
        // `kept` is written before the save and must come through it unchanged; `target` is the
        // name the save dialog answers. Both are in the test's folder.
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("full");
        // The folder named for the design is a regular file: no file can be made in it, not
        // even by root (ENOTDIR).
        QTest::newRow("folder is a file") << "Not a folder"
                                          << "Not a folder/Kept.set" << false;
        // A name longer than the system takes.
        QTest::newRow("name too long") << "Kept.set" << QString(253, 'k') + ".set" << false;
        // No file of the process may grow past a few bytes while it saves, as on a full disk.
        QTest::newRow("the disk fills up") << "full/Kept.set"
                                           << "full/Kept.set" << true;
    }
    void failedSaveKeepsEverything() {
        QFETCH(QString, kept);
        QFETCH(QString, target);
        QFETCH(bool, full);
        const QString file = path(target);
        // Makes the folder that holds kept; in the folder-is-a-file case that is the test folder,
        // and kept itself becomes the file that blocks the target.
        QVERIFY(QDir().mkpath(QFileInfo(path(kept)).absolutePath()));
        // The content every check below expects to survive the failed saves.
        writeFile(path(kept), "old design");
        // Stays true only if every size limit really took hold, so the full-disk case cannot pass
        // without one.
        bool limited = true;
        auto saving = [&](const std::function<void()> &save) {
            // Without the limit the save runs as is.
            if (!full)
                return save();
            // The limit lasts only for this save; with a cap of 10 bytes, writing a whole design
            // fails with EFBIG, as the expected message says.
            FileSizeLimit limit(10);
            limited = limited && limit.isSet();
            save();
        };

        MainWindow *w = application->NewDocument();
        // In the full case the target is kept itself, so the failing save is aimed at the very
        // file that must survive.
        sp->saveAnswers << file;
        touchDesign(w);
        saving([&] { w->FileSaveAs()->trigger(); });
        QVERIFY(limited);
        QCOMPARE(fileBytes(path(kept)), QByteArray("old design"));
        QVERIFY(w->isDirty());
        // Unbound and untitled after the failure, as before the attempt.
        QVERIFY(w->file().isEmpty());
        QCOMPARE(w->windowTitle(), QString("Quillet"));
        QCOMPARE(sp->count("messageBox"), 1);
        QVERIFY(sp->lastMessage().startsWith("The design was not saved"));
        // The message gives only the file's name and the system's own text for EFBIG.
        if (full)
            QCOMPARE(sp->lastMessage(), "The design was not saved, because \"Kept.set\" could not be written (" +
                                            QString::fromLocal8Bit(strerror(EFBIG)) + ").");

        // A close whose save fails keeps the window.
        sp->promptAnswers << DesktopServices::ActionButton;
        // The close prompt's Save leads to an untitled save, so the dialog needs a name again.
        sp->saveAnswers << file;
        bool closed = true;
        saving([&] { closed = w->close(); });
        QVERIFY(!closed);
        QVERIFY(w->isDirty());
        QCOMPARE(fileBytes(path(kept)), QByteArray("old design"));
        // Exactly one entry in kept's folder, hidden ones included: Kept.set itself, with nothing
        // left over from the failed writes.
        if (full)  // no temporary file left behind
            QCOMPARE(
                QFileInfo(path(kept)).dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                1);
    }

    // A text the design file cannot hold whole is never cut to fit it: the save is refused,
    // naming each such text, the old file stays, and a close whose save is refused keeps the
    // window. Here a record of bytes that are no UTF-8 (each read as a three-byte replacement
    // character) and a typed field of 256 bytes; once both are shortened the design saves.
    void textTooLongForTheFileIsNotSaved() {
        const QString file = path("Grown.set");
        SetBytes b;
        // Two items; the second, a TEXT, has its record written raw below.
        b.head("0", "0", "0", "0.5", "0.125", "2.78125", "1").marker().lng(2);
        b.str("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        // The record starts with 12 bytes and is filled with 0xFF to 255; each 0xFF reads as
        // U+FFFD, three bytes in UTF-8, so writing it back would take 12 + 243 × 3 = 741 bytes.
        QByteArray record = "TEXT\t1\t1\t12\t";
        record += QByteArray(255 - record.size(), char(0xFF));
        // A one-byte length of 255 and the raw record, then the TEXT's payload "Hello".
        b.raw(QByteArray(1, char(record.size()))).raw(record).str("Hello");
        b.tail(tail());
        writeFile(file, b.bytes);
        MainWindow *w = open(file);
        // The file reads whole; only writing it back is the problem.
        QCOMPARE(w->file(), file);
        // A sheet field cannot be made longer than its counted string: typed, it keeps 255 bytes.
        w->EditLeftMargin()->setText(QString(256, '1'));
        QCOMPARE(w->EditLeftMargin()->text(), QString(255, '1'));
        touchDesign(w);

        w->FileSave()->trigger();
        QCOMPARE(sp->count("messageBox"), 1);
        const QString told = sp->lastMessage();
        // The message names item 2 and not item 1, and not the left margin, which was cut to 255
        // bytes on entry and so fits.
        QVERIFY2(told.startsWith("The design was not saved") && !told.contains("LeftMargin") &&
                     told.contains("item 2 in the list") && !told.contains("item 1"),
                 qPrintable(told));
        // The refused save left the file untouched.
        QCOMPARE(fileBytes(file), b.bytes);
        QVERIFY(w->isDirty());
        sp->promptAnswers << DesktopServices::ActionButton;
        // Save in the close prompt runs into the same refusal, so the window stays.
        QVERIFY(!w->close());
        QCOMPARE(fileBytes(file), b.bytes);

        // The margin goes back to a short value, and removing row index 1 drops the oversized
        // TEXT.
        w->EditLeftMargin()->setText("0.125");
        w->itemRows()->removeRowAt(1);
        w->FileSave()->trigger();
        // The second message box came from the refused save inside the close; this save succeeds
        // and adds none.
        QCOMPARE(sp->count("messageBox"), 2);
        QVERIFY(!w->isDirty());
        // Read back with readSetDocument rather than a window: the file must read complete, with
        // one row and the new margin.
        SetDocument stored;
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(readSetDocument(in, stored).complete);
        QCOMPARE(stored.rows.size(), 1);
        QCOMPARE(stored.leftMargin, QString("0.125"));
    }

    // A named pipe under the name is never replaced by a file: the save is refused saying what
    // stands there, and the window keeps its changes.
    void savingOntoANamedPipe() {
        const QString pipe = path("saved onto a pipe.set");
        // The pipe stands under the exact name the dialog will answer.
        QVERIFY(FifoTrap::make(pipe));
        MainWindow *w = application->NewDocument();
        sp->saveAnswers << pipe;
        touchDesign(w);
        w->FileSaveAs()->trigger();
        QCOMPARE(sp->count("messageBox"), 1);
        // The message says what stands under the name rather than giving a system error.
        QCOMPARE(sp->lastMessage(), QString("The design was not saved, because \"saved onto a pipe.set\" could not be "
                                            "written (it is a named pipe)."));
        QVERIFY(w->isDirty());
        // The name still exists and is still not a regular file, so nothing replaced the pipe.
        QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    }

    // A design named by a link is saved through it, to the file it leads to. A link to nothing,
    // planted in a shared folder under the name the user opens, is never written through: the
    // save is refused with a word and the window keeps its changes.
    void savingThroughALink_data() {
        QTest::addColumn<bool>("leadsToAFile");
        QTest::newRow("link to a design") << true;
        QTest::newRow("link to nothing") << false;
    }
    void savingThroughALink() {
        QFETCH(bool, leadsToAFile);
        // Folder names carry the data row, so the two cases use separate folders inside the shared
        // one.
        const QString shared = path(QString("shared %1").arg(leadsToAFile));
        const QString home = path(QString("home %1").arg(leadsToAFile));
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(home));
        const QString link = shared + "/labels.set";
        const QString target = home + "/theirs.set";
        // Only the first case gives the link something to lead to.
        if (leadsToAFile)
            writeFile(target, fixture());
        QVERIFY(QFile::link(target, link));
        // Opening through the link gives a window even when the link leads nowhere.
        MainWindow *w = open(link);
        QVERIFY(w);
        QCOMPARE(w->file(), link);  // bound, whether a file stood there or not
        w->EditRows()->setText("11");
        touchDesign(w);
        w->FileSave()->trigger();
        // After the save the link is still a link and leads to the same target: the save went
        // through it, not over it.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        if (leadsToAFile) {
            QCOMPARE(sp->count("messageBox"), 0);
            QVERIFY(!w->isDirty());
            QVERIFY(
                fileBytes(target).contains("\x02"
                                           "11"));
        } else {
            // For the dangling link nothing was created at its target, nor anything else in home.
            QVERIFY(!QFileInfo::exists(target));
            QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
            QCOMPARE(sp->count("messageBox"), 1);
            // The message names the link and the native form of the path it leads to.
            QCOMPARE(sp->lastMessage(),
                     "The design was not saved, because \"labels.set\" could not be written (it is "
                     "a link to \"" +
                         QDir::toNativeSeparators(target) + "\", which does not exist).");
            QVERIFY(w->isDirty());
            // Still bound to the link, so a later save meets the same check.
            QCOMPARE(w->file(), link);
        }
    }

    void fileOpen() {
        const QString file = path("Open me.set");
        writeFile(file, fixture());
        // Cancelled: nothing.
        QCOMPARE(application->_FileOpen_Action(), false);
        QCOMPARE(application->windows().size(), 0);
        // The open dialog is given no starting name.
        QCOMPARE(sp->askedOf("openFileDialog").first().texts.value(1), QString());
        // The same file twice gives two windows.
        sp->openAnswers << file << file;
        application->_FileOpen_Action();
        application->_FileOpen_Action();
        QCOMPARE(application->windows().size(), 2);
        for (MainWindow *w : application->windows()) {
            QCOMPARE(w->windowTitle(), QString("Quillet - Open me.set"));
            QCOMPARE(w->itemRows()->count(), 8);
        }
        // Emptying the first window's rows leaves the second's eight, so the two windows share no
        // rows.
        application->windows().first()->itemRows()->removeAll();
        QCOMPARE(application->windows().last()->itemRows()->count(), 8);
        // An empty name opens no window.
        application->Event_OpenDocument(QString());
        QCOMPARE(application->windows().size(), 2);
        // A file named on the command line, relative to the working folder.
        const QString previous = QDir::currentPath();
        // The working folder changes only around the call and is restored right after, so later
        // tests keep theirs.
        QDir::setCurrent(dir.path());
        application->Event_OpenDocument("Open me.set");
        QDir::setCurrent(previous);
        QCOMPARE(application->windows().size(), 3);
        // The window binds the full path, not the relative name it was given.
        QCOMPARE(application->windows().last()->file(), file);
        QCOMPARE(application->windows().last()->windowTitle(), QString("Quillet - Open me.set"));
        // A name where no file stands: the form's design, bound to that name, which Save creates.
        MainWindow *fresh = application->OpenDocument(path("New one.set"));
        QCOMPARE(fresh->windowTitle(), QString("Quillet - New one.set"));
        QCOMPARE(fresh->file(), path("New one.set"));
        QCOMPARE(fresh->itemRows()->count(), 0);
        // Bound, so Save writes without asking and creates the file.
        fresh->FileSave()->trigger();
        QCOMPARE(sp->count("saveFileDialog"), 0);
        QVERIFY(fileBytes(path("New one.set"))
                    .startsWith("\x05"
                                "1.3.0"));
    }

    // Every write of the changed flag that this window makes itself, and the changes that
    // must leave it alone.
    void dirtyRules_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("sets");
        // Each sheet field gets two data rows: a key press in it sets the flag, while setting its
        // text from code does not.
        for (const char *field : {"EditXScale", "EditYScale", "EditColumns", "EditRows", "EditColumnSpacing",
                                  "EditRowSpacing", "EditLabelWidth", "EditLabelHeight", "EditLeftMargin",
                                  "EditTopMargin", "EditPrinterLeft", "EditPrinterTop"}) {
            QTest::newRow(qPrintable(QString("key in ") + field)) << QString("key:") + field << true;
            QTest::newRow(qPrintable(QString("text set in ") + field)) << QString("text:") + field << false;
        }
        // The custom width sets the flag even when its text is set from code.
        QTest::newRow("custom width text") << "custom" << true;
        QTest::newRow("paper size popup") << "popup:PopupPaperSize" << true;
        QTest::newRow("orientation popup") << "popup:PopupOrientation" << true;
        QTest::newRow("units popup") << "popup:PopupUnits" << true;
        // Typing in these fields or ticking these boxes leaves the flag clear, since they are not
        // kept in the saved design.
        QTest::newRow("view scale typed") << "key:EditViewScale" << false;
        QTest::newRow("labels to print typed") << "key:NumLabelsToPrintTextField" << false;
        QTest::newRow("increment serial ticked") << "check:IncrementSerialCheckbox" << false;
        QTest::newRow("print markers ticked") << "check:CheckBoxPrintMarkers" << false;
    }
    void dirtyRules() {
        QFETCH(QString, event);
        QFETCH(bool, sets);
        MainWindow *w = application->NewDocument();
        QVERIFY(!w->isDirty());
        // The event string is kind:name, where name is the object name looked up in the window.
        const QString kind = event.section(':', 0, 0), name = event.section(':', 1);
        if (kind == "key") {
            auto *edit = w->findChild<QLineEdit *>(name);
            QVERIFY(edit);
            QTest::keyClick(edit, Qt::Key_Home);  // changes nothing, still counts
        } else if (kind == "text") {
            w->findChild<QLineEdit *>(name)->setText("4.5");
        } else if (kind == "custom") {
            w->EditCustomWidth()->setText("9");
        } else if (kind == "popup") {
            auto *popup = w->findChild<QComboBox *>(name);
            popup->setCurrentIndex(popup->count() - 1);
        } else if (kind == "check") {
            w->findChild<QCheckBox *>(name)->click();
        }
        // Checked before anything else touches the flag.
        QCOMPARE(w->isDirty(), sets);

        // Saving and loading clear it.
        touchDesign(w);
        QString file = path("rules.set");
        QVERIFY(w->SaveSettings(file));
        QVERIFY(!w->isDirty());
        touchDesign(w);
        QVERIFY(w->LoadSettings(file));
        QVERIFY(!w->isDirty());
    }

    // The rules that item changes follow: adding, cutting, editing, advancing serials.
    void dirtyRulesOfItems_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("sets");
        QTest::newRow("add-item button") << "add" << true;
        QTest::newRow("add, then Cancel in its editor") << "add-cancel" << true;
        QTest::newRow("editor opened on an existing row") << "open-editor" << false;
        QTest::newRow("editor writes its row") << "editor-write" << true;
        QTest::newRow("Cut of the selected row") << "cut" << true;
        QTest::newRow("Cut with no row selected") << "cut-none" << false;
        QTest::newRow("serial advance") << "advance" << true;
        QTest::newRow("serial advance without serial rows") << "advance-none" << false;
        QTest::newRow("page setup is not stored") << "page-setup" << false;
    }
    void dirtyRulesOfItems() {
        QFETCH(QString, event);
        QFETCH(bool, sets);
        MainWindow *w = application->NewDocument();
        ItemRows *rows = w->itemRows();
        rows->addRow("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        // The serial row is left out only for the case that shows an advance without serial rows
        // changes nothing.
        if (event != "advance-none")
            rows->addRow("SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t17\t000");
        // Each case starts from a clear flag, whatever the setup rows did to it.
        w->markUnchangedForTest();
        // Item editors are top-level windows, so they are found by scanning every top-level widget
        // rather than through the main window.
        auto editors = [] {
            QList<ItemEditor *> list;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<ItemEditor *>(top))
                    list << e;
            return list;
        };
        const int rowsBefore = rows->count();
        if (event == "add" || event == "add-cancel") {
            // The add button puts a new row in the list at once and opens an editor on it.
            w->BevelButton1()->click();
            QCOMPARE(rows->count(), rowsBefore + 1);
            if (event == "add-cancel") {
                QCOMPARE(editors().size(), 1);
                // PushButton2_Action cancels the editor, which takes the new row back out; the
                // flag stays set all the same.
                editors().first()->PushButton2_Action();
                QCOMPARE(rows->count(), rowsBefore);
            }
        } else if (event == "open-editor" || event == "editor-write") {
            // Opening an editor on row 0 alone changes nothing.
            w->DisplayEditWindow(0);
            QCOMPARE(editors().size(), 1);
            if (event == "editor-write")
                editors().first()->UpdateInfo();
        } else if (event == "cut") {
            w->ListBox1()->selectRow(0);
            w->EditCut()->trigger();
            QCOMPARE(rows->count(), rowsBefore - 1);
        } else if (event == "cut-none") {
            // With no selection, Cut removes nothing and leaves the flag alone.
            w->ListBox1()->clearSelection();
            w->EditCut()->trigger();
            QCOMPARE(rows->count(), rowsBefore);
        } else if (event == "advance" || event == "advance-none") {
            // Advancing serials to 30 counts as a change only when a serial row is there to take
            // it.
            w->SetSerialToNewNumber(30);
        } else if (event == "page-setup") {
            // An accepted page setup: the window keeps its settings, yet they are not part of the
            // saved design.
            sp->pageSetupAnswers << ScriptedPlatform::accept();
            w->FilePageSetup()->trigger();
            QVERIFY(!w->pageSetupSettings().isEmpty());
        }
        QCOMPARE(w->isDirty(), sets);
        // Editors still open are deleted here, so the next data row starts with none.
        for (ItemEditor *e : editors())
            delete e;
    }

    // At quit every window gets its close request, the front one first; the last one asked
    // (here a, behind the newer b) decides the offsets the preferences file keeps, and the
    // next run's windows show them.
    void quitKeepsTheLastOffsets() {
        MainWindow *a = application->NewDocument();
        MainWindow *b = application->NewDocument();
        // Set from code, so neither window is changed and the quit asks nothing.
        b->EditPrinterLeft()->setText("0.1");
        b->EditPrinterTop()->setText("0.2");
        a->EditPrinterLeft()->setText("0.25");
        a->EditPrinterTop()->setText("0.5");
        // Quit sends every window its close request; each close hands the window's offsets to the
        // application, so the last one asked wins.
        QVERIFY(application->Quit());
        // Delivers any deferred deletions posted during the quit before the next application is
        // made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The same fixed size that the preferences test expects from WritePrefs.
        QCOMPARE(QFileInfo(QDir(sp->preferences).filePath("QuilletPrefs")).size(), qint64(4418));
        QCOMPARE(sp->count("prompt"), 0);

        // A second App stands for the next run and reads from the same platform's preferences
        // folder.
        App next;
        next.quitWhenLastWindowCloses = false;
        next.ReadPrefs();
        QCOMPARE(next.preferences().printerLeft, 0.25);
        QCOMPARE(next.preferences().printerTop, 0.5);
        MainWindow *w = next.NewDocument();
        // New windows of the next run start with those offsets in their fields.
        QCOMPARE(w->EditPrinterLeft()->text(), QString("0.25"));
        QCOMPARE(w->EditPrinterTop()->text(), QString("0.5"));
        // Deleted by hand, since cleanup clears only the test's own application.
        delete w;
    }

    void preferences() {
        const QString prefs = QDir(sp->preferences).filePath("QuilletPrefs");
        // A fresh platform per test gives a preferences folder with no file in it yet.
        QVERIFY(!QFile::exists(prefs));
        // First start: the hint, before any window, and windows open with zero offsets.
        application->Event_Open();
        QCOMPARE(sp->count("messageBox"), 1);
        QCOMPARE(application->NewDocument()->EditPrinterLeft()->text(), QString("0"));
        QVERIFY(!QFile::exists(prefs));
        QCOMPARE(sp->lastMessage(), QString("Please read the pdf help file that came with the download, to learn "
                                            "how to use the program (select Help from the Edit menu)."));
        // The offsets default to zero.
        QCOMPARE(application->preferences().printerLeft, 0.0);

        application->preferences().printerLeft = 0.1;
        application->preferences().printerTop = 0.25;
        // WritePrefs writes exactly what PreferencesFile::encode makes of the two offsets.
        application->WritePrefs();
        const QByteArray bytes = fileBytes(prefs);
        QCOMPARE(bytes.size(), 4418);
        QCOMPARE(bytes, PreferencesFile::encode({0.1, 0.25}));

        // The next run reads them back bit for bit and shows no hint.
        application->preferences().printerLeft = application->preferences().printerTop = 0;
        application->ReadPrefs();
        // Still one message: reading a file that exists shows no hint.
        QCOMPARE(sp->count("messageBox"), 1);
        QCOMPARE(application->preferences().printerLeft, 0.1);
        QCOMPARE(application->preferences().printerTop, 0.25);
    }
};

// QTEST_MAIN supplies main and runs each private slot of TestDocumentLife as a test, with init
// before and cleanup after each one.
QTEST_MAIN(TestDocumentLife)
#include "tst_documentlife.moc"
