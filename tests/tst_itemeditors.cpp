// The six item editors: binding, live write-back, the wheel nudge, OK, Cancel, Revert, the
// colour swatch, the font popup, the picture chooser, the hidden serial type and file, and an
// editor whose item moved, vanished or whose design window closed.

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QWheelEvent>
#include <QtEndian>
#include <QtTest>
#include <memory>

#include "DesignChange.h"
#include "app/App.h"
#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "editors/EditPictureWindow.h"
#include "editors/EditSerialNumberWindow.h"
#include "editors/FontItemEditor.h"
#include "editors/ItemEditor.h"
#include "editors/ItemEditorFactory.h"
#include "mainwindow/MainWindow.h"
#include "platform/NumberText.h"
#include "render/Preview.h"
#include "platform/PictureBytes.h"
#include "support/ScriptedPlatform.h"

#include "FifoTrap.h"

namespace {

const QString T = QStringLiteral("\t");

QString black() { return ItemRecords::ColourCell(QColor(0, 0, 0)); }

// The cells a test row starts with besides its record, so that every cell an editor writes
// shows as a change.
const QString Junk = QStringLiteral("junk");

// `jpeg` with an Exif segment whose orientation tag is `orientation` (6: to be shown turned a
// quarter clockwise, as a phone held upright writes it), put after the start marker by hand.
QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation) {
    QByteArray tiff("MM\0\x2a", 4);  // big-endian TIFF header
    char b[4];
    const auto put16 = [&](quint16 v) {
        qToBigEndian(v, b);
        tiff.append(b, 2);
    };
    const auto put32 = [&](quint32 v) {
        qToBigEndian(v, b);
        tiff.append(b, 4);
    };
    put32(8);       // the first directory, right after the header
    put16(1);       // one entry:
    put16(0x0112);  // Orientation,
    put16(3);       // a SHORT,
    put32(1);       // one of them,
    put16(orientation);
    put16(0);
    put32(0);  // no further directory
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    qToBigEndian(quint16(app1.size() + 2), b);
    segment.append(b, 2);
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The header of a 24-bit BMP of `width` x `height` pixels, without its pixels: enough for a
// reader to tell the picture's size.
QByteArray bmpHeader(quint32 width, quint32 height) {
    QByteArray bytes("BM", 2);
    char b[4];
    const auto put = [&](quint32 v, int n) {
        qToLittleEndian(v, b);
        bytes.append(b, n);
    };
    put(54 + width * height * 3, 4);
    put(0, 4);
    put(54, 4);  // where the pixels would start
    put(40, 4);  // the info header's size
    put(width, 4);
    put(height, 4);
    put(1, 2);   // planes
    put(24, 2);  // bits per pixel
    for (int i = 0; i < 6; ++i)
        put(0, 4);  // no compression, sizes and colours left to the reader
    return bytes;
}

}  // namespace

class TestItemEditors : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<App> application;
    std::unique_ptr<ScriptedPlatform> sp;
    QPointer<MainWindow> wind;

    ItemRows *rows() { return wind->itemRows(); }

    ItemEditor *open(const QString &kind, int row, bool newRow) {
        ItemEditor *e = wind->openItemEditor(ItemRecords::KindFromWord(kind), row, newRow);
        Q_ASSERT(e);
        return e;
    }
    // A new row as an add-item button makes it.
    ItemEditor *add(const QString &kind) {
        const int r = rows()->addRow(QStringLiteral(" "));
        ItemEditor *e = open(kind, r, true);
        touchDesign(wind);
        return e;
    }
    int addExisting(const QString &record, const QString &payload = QString()) {
        return rows()->addRow(record, Junk, Junk, payload.isNull() ? Junk : payload);
    }
    static QLineEdit *edit(ItemEditor *e, const char *name) {
        auto *w = e->findChild<QLineEdit *>(QLatin1String(name));
        Q_ASSERT_X(w, "edit", name);
        return w;
    }
    template <class W>
    static W *control(ItemEditor *e, const char *name) {
        auto *w = e->findChild<W *>(QLatin1String(name));
        Q_ASSERT_X(w, "control", name);
        return w;
    }
    // Typing, key by key, as the user does (so the field's input rules apply).
    static void type(QLineEdit *field, const QString &text) {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &press);
        }
    }

private slots:
    void initTestCase() {
        if (!app())
            application = std::make_unique<App>();
    }
    void init() {
        sp = std::make_unique<ScriptedPlatform>();
        wind = new MainWindow(&app()->preferences());
    }
    void cleanup() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<ItemEditor *>(w))
                delete w;
        delete wind;
        sp.reset();
    }

    // ---- Forms -----------------------------------------------------------------------------

    void forms_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("okCaption");
        QTest::addColumn<QStringList>("hidden");
        // The note that tells what did not fit is hidden until something does not.
        const QString note = QStringLiteral("StaticLimitNote");
        QTest::newRow("line") << "LINE"
                              << "Edit Line" << QSize(453, 263) << "OK" << QStringList{note};
        QTest::newRow("circle") << "CIRCLE"
                                << "Edit Circle" << QSize(427, 263) << "OK" << QStringList{note};
        QTest::newRow("rectangle") << "RECTANGLE"
                                   << "Edit Rectangle" << QSize(423, 263) << "OK" << QStringList{note};
        QTest::newRow("text") << "TEXT"
                              << "Edit Text" << QSize(453, 295) << "Close"
                              << QStringList{"EditRotation", "StaticText4", note};
        QTest::newRow("serial") << "SERIAL"
                                << "Edit Serial Number" << QSize(453, 360) << "OK"
                                << QStringList{"EditRotation", "StaticText4", "StaticText7", "PopupType",
                                               "ButtonFile",   "StaticFile",  note};
        QTest::newRow("picture") << "PICTURE"
                                 << "Edit Picture" << QSize(500, 271) << "OK" << QStringList{"CheckTransparent", note};
    }
    void forms() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(QString, okCaption);
        QFETCH(QStringList, hidden);
        ItemEditor *e = add(kind);
        QCOMPARE(e->windowTitle(), title);
        QCOMPARE(e->size(), size);
        QCOMPARE(e->minimumSize(), size);
        QCOMPARE(e->maximumSize(), size);
        QVERIFY(e->isVisible());
        QVERIFY(!e->isModal());
        QVERIFY(!(e->windowFlags() & Qt::WindowMaximizeButtonHint));
        auto *ok = control<QPushButton>(e, "PushButton1");
        QCOMPARE(ok->text(), okCaption);
        QVERIFY(ok->isDefault());
        QCOMPARE(control<QPushButton>(e, "PushButton2")->text(), QStringLiteral("Cancel"));
        QCOMPARE(control<QPushButton>(e, "PushButtonRevert")->text(), QStringLiteral("Revert"));
        for (QWidget *w : e->findChildren<QWidget *>()) {
            if (w->objectName().isEmpty() || w->parentWidget() != e)
                continue;
            QCOMPARE(w->isHidden(), hidden.contains(w->objectName()));
        }
    }

    void textEditorTabOrder() {
        ItemEditor *e = add(QStringLiteral("TEXT"));
        const QStringList expected{"EditText",        "PopupFont",     "EditStartX",  "EditStartY",
                                   "EditSize",        "CheckCentered", "CheckBold",   "CheckItalic",
                                   "CheckUnderlined", "PushButton2",   "PushButton1", "PushButtonRevert"};
        QWidget *w = e->findChild<QWidget *>(QStringLiteral("EditText"));
        for (const QString &name : expected) {
            QCOMPARE(w->objectName(), name);
            do
                w = w->nextInFocusChain();
            while (!w->isVisibleTo(e) || !(w->focusPolicy() & Qt::TabFocus));
        }
    }

    // ---- Binding and the first write-back --------------------------------------------------

    void newRowFirstChange_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("payload");
        QTest::newRow("line") << "LINE"
                              << "LINE\t1\t\t\t\t1\t0\t0\t0"
                              << "Line 1 ,  -  , " << black() << QString();
        QTest::newRow("circle") << "CIRCLE"
                                << "CIRCLE\t1\t\t\t\t1\t0\t0\t0\t0"
                                << "Circle 1 ,  Width  Height " << black() << QString();
        QTest::newRow("rectangle") << "RECTANGLE"
                                   << "RECTANGLE\t1\t\t\t\t1\t0\t0\t0\t0"
                                   << "Rectangle 1 ,  ,  , " << black() << QString();
        QTest::newRow("text") << "TEXT"
                              << "TEXT\t1\t\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0"
                              << "Text 1 ,  " << black() << QString();
        QTest::newRow("serial") << "SERIAL"
                                << "SERIAL\t1\t\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t\t"
                                << "Serial 1 ,   , 0" << black() << QString();
        QTest::newRow("picture") << "PICTURE"
                                 << "PICTURE\t1\t\t\t\t0"
                                 << "Picture 1 ,  ,  , " << ItemRecords::ColourCell(QColor(255, 255, 255)) << QString();
    }
    void newRowFirstChange() {
        QFETCH(QString, kind);
        QFETCH(QString, record);
        QFETCH(QString, display);
        QFETCH(QString, colour);
        QFETCH(QString, payload);
        ItemEditor *e = add(kind);
        wind->markUnchangedForTest();
        // Opening writes nothing: the row keeps its single blank.
        QCOMPARE(rows()->cell(0, 0), QStringLiteral(" "));
        QCOMPARE(rows()->cell(0, 2), QString());
        QVERIFY(!wind->isDirty());
        QCOMPARE(control<QLabel>(e, kind == "SERIAL" ? "StaticText10"
                                    : kind == "TEXT" ? "StaticText8"
                                                     : "StaticText7")
                     ->text(),
                 QStringLiteral("inches"));

        type(edit(e, "EditStartX"), QStringLiteral("1"));
        QCOMPARE(rows()->cell(0, 0), record);
        QCOMPARE(rows()->cell(0, 1), colour);
        QCOMPARE(rows()->cell(0, 2), display);
        QCOMPARE(rows()->cell(0, 3), payload);
        QVERIFY(wind->isDirty());
    }

    // The cells each editor writes, in its order (line, circle and rectangle never touch the
    // payload cell).
    void cellOrder_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("typeInto");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("line") << "LINE"
                              << "LINE\t1\t2\t3\t4\t1\t0\t0\t0"
                              << "EditStartX" << QList<int>{0, 2, 1};
        QTest::newRow("circle") << "CIRCLE"
                                << "CIRCLE\t1\t2\t3\t4\t1\t0\t0\t0\t0"
                                << "EditStartX" << QList<int>{0, 2, 1};
        QTest::newRow("rectangle") << "RECTANGLE"
                                   << "RECTANGLE\t1\t2\t3\t4\t1\t0\t0\t0\t0"
                                   << "EditStartX" << QList<int>{0, 2, 1};
        // (Centered "2" is rewritten as "1", so the record changes too.)
        QTest::newRow("text") << "TEXT"
                              << "TEXT\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t2\t0\t0\t0"
                              << "EditText" << QList<int>{0, 2, 3, 1};
        QTest::newRow("serial") << "SERIAL"
                                << "SERIAL\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t1\t"
                                << "EditStartX" << QList<int>{3, 0, 2, 1};
        QTest::newRow("picture") << "PICTURE"
                                 << "PICTURE\t1\t2\t3\t4\t0"
                                 << "EditStartX" << QList<int>{0, 2, 1, 3};
    }
    void cellOrder() {
        QFETCH(QString, kind);
        QFETCH(QString, record);
        QFETCH(QString, typeInto);
        QFETCH(QList<int>, order);
        const int r = addExisting(record);
        ItemEditor *e = open(kind, r, false);
        QCOMPARE(rows()->cell(r, 0), record);
        QList<int> written;
        connect(rows(), &ItemRows::dataChanged, this,
                [&](const QModelIndex &from, const QModelIndex &) { written << from.column(); });
        type(edit(e, typeInto.toLatin1().constData()), QStringLiteral("5"));
        QCOMPARE(written, order);
        if (!order.contains(3))
            QCOMPARE(rows()->cell(r, 3), Junk);
    }

    // Opening an existing row fills the controls and writes nothing.
    void loadExisting() {
        const int line = addExisting("LINE\t1\t2\t3\t4\t2\t1\t0\t0");
        const int rect = addExisting("RECTANGLE\t1.5\t2\t0.75\t0.5\t2\t0\t0\t1\t1");
        const int text =
            addExisting("TEXT\t1\t2\t14\tdejavu serif\t0\t0.5\t1\t0\t2\t0\t-1\tx", QStringLiteral("Hello"));
        const int circle = addExisting("CIRCLE\t1\t2\t3\t4\t1\t0\t0\t0\t0.9");
        const int shortLine = addExisting("LINE\t7");
        wind->markUnchangedForTest();

        ItemEditor *e = open("LINE", line, false);
        QCOMPARE(edit(e, "EditStartX")->text(), QStringLiteral("1"));
        QCOMPARE(edit(e, "EditEndY")->text(), QStringLiteral("4"));
        QCOMPARE(edit(e, "EditWeight")->text(), QStringLiteral("2"));
        QCOMPARE(e->lineColor(), QColor(255, 0, 0));

        e = open("rectangle", rect, false);  // kinds compare without regard to case
        QCOMPARE(edit(e, "EditWidth")->text(), QStringLiteral("0.75"));
        QCOMPARE(edit(e, "EditWeight")->text(), QStringLiteral("2"));
        QCOMPARE(e->lineColor(), QColor(0, 0, 255));
        QVERIFY(control<QCheckBox>(e, "CheckFill")->isChecked());

        e = open("TEXT", text, false);
        QCOMPARE(edit(e, "EditText")->text(), QStringLiteral("Hello"));
        QCOMPARE(edit(e, "EditSize")->text(), QStringLiteral("14"));
        QCOMPARE(control<QComboBox>(e, "PopupFont")->currentText(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(e->lineColor(), QColor(127, 255, 0));                    // 0.5 reads as 127.5, truncated
        QVERIFY(control<QCheckBox>(e, "CheckCentered")->isChecked());     // "2"
        QVERIFY(!control<QCheckBox>(e, "CheckBold")->isChecked());        // "0"
        QVERIFY(control<QCheckBox>(e, "CheckItalic")->isChecked());       // "-1"
        QVERIFY(!control<QCheckBox>(e, "CheckUnderlined")->isChecked());  // no number

        e = open("CIRCLE", circle, false);
        QVERIFY(!control<QCheckBox>(e, "CheckFill")->isChecked());  // 0.9: integer part 0

        e = open("LINE", shortLine, false);
        QCOMPARE(edit(e, "EditStartY")->text(), QString());
        QCOMPARE(e->lineColor(), QColor(0, 0, 0));

        QVERIFY(!wind->isDirty());
        QCOMPARE(rows()->cell(line, 0), QStringLiteral("LINE\t1\t2\t3\t4\t2\t1\t0\t0"));
        for (int r = 0; r < rows()->count(); ++r)
            QCOMPARE(rows()->cell(r, 2), Junk);
    }

    void captionsFollowUnits() {
        wind->PopupUnits()->setCurrentIndex(1);
        ItemEditor *e = add("PICTURE");
        for (const char *name : {"StaticText7", "StaticText8", "StaticText9", "StaticText10"})
            QCOMPARE(control<QLabel>(e, name)->text(), QStringLiteral("cm"));
        e = add("LINE");
        wind->PopupUnits()->setCurrentIndex(0);  // read once, at init
        QCOMPARE(control<QLabel>(e, "StaticText8")->text(), QStringLiteral("cm"));
    }

    void flagsWrittenAsOneOrZero() {
        const int r = addExisting("RECTANGLE\t1\t1\t1\t1\t1\t0\t0\t0\t2");
        ItemEditor *e = open("RECTANGLE", r, false);
        type(edit(e, "EditWidth"), "0");
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 10), QStringLiteral("1"));
        control<QCheckBox>(e, "CheckFill")->click();  // a trigger: writes at once
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 10), QStringLiteral("0"));

        const int p = addExisting("PICTURE\t1\t1\t1\t1\t0.5");
        e = open("PICTURE", p, false);
        type(edit(e, "EditWidth"), "0");
        QCOMPARE(NumberText::NthField(rows()->cell(p, 0), T, 6), QStringLiteral("0"));
    }

    void serialDisplayFormatsStartingNumber() {
        ItemEditor *e = add("SERIAL");
        type(edit(e, "EditStartX"), "2");
        type(edit(e, "EditStartY"), "3");
        type(edit(e, "EditFormat"), "No. 000");
        type(edit(e, "EditStarting"), "7.9");
        QCOMPARE(rows()->cell(0, 2), QStringLiteral("Serial 2 , 3  , ") + NumberText::Format(7.9, "No. 000"));
        edit(e, "EditStarting")->setText("abc");
        QCOMPARE(rows()->cell(0, 2), QStringLiteral("Serial 2 , 3  , No. 000"));
        QCOMPARE(NumberText::NthField(rows()->cell(0, 0), T, 16), QStringLiteral("abc"));
    }

    // ---- Wheel nudge -----------------------------------------------------------------------

    void wheel_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QString>("result");
        QTest::newRow("line plain") << "LINE"
                                    << "EditStartX"
                                    << "2" << 1 << false << false << "2.001";
        QTest::newRow("line shift") << "LINE"
                                    << "EditEndY"
                                    << "2" << 1 << true << false << "2.01";
        QTest::newRow("line control") << "LINE"
                                      << "EditStartY"
                                      << "2" << 1 << false << true << "2.1";
        QTest::newRow("line both") << "LINE"
                                   << "EditEndX"
                                   << "2" << 1 << true << true << "3";
        QTest::newRow("line down") << "LINE"
                                   << "EditStartX"
                                   << "2" << -1 << false << false << "1.999";
        QTest::newRow("line empty") << "LINE"
                                    << "EditStartX"
                                    << "" << 1 << false << false << "0.001";
        QTest::newRow("line weight") << "LINE"
                                     << "EditWeight"
                                     << "1" << 1 << false << false << "1.001";
        QTest::newRow("circle height") << "CIRCLE"
                                       << "EditHeight"
                                       << "2" << 3 << false << false << "2.003";
        QTest::newRow("circle weight") << "CIRCLE"
                                       << "EditWeight"
                                       << "1" << 1 << false << false << "1.001";
        QTest::newRow("rect width") << "RECTANGLE"
                                    << "EditWidth"
                                    << "0.1" << 2 << false << false << "0.102";
        QTest::newRow("text size") << "TEXT"
                                   << "EditSize"
                                   << "12" << 1 << false << false << "13";
        QTest::newRow("text size shift") << "TEXT"
                                         << "EditSize"
                                         << "12" << -1 << true << false << "2";
        QTest::newRow("text x") << "TEXT"
                                << "EditStartX"
                                << "0.3" << -3 << false << false << "0.297";
        QTest::newRow("serial start") << "SERIAL"
                                      << "EditStarting"
                                      << "7" << 1 << false << false << "8";
        QTest::newRow("serial start shift") << "SERIAL"
                                            << "EditStarting"
                                            << "7" << 1 << true << false << "17";
        QTest::newRow("serial start control") << "SERIAL"
                                              << "EditStarting"
                                              << "7" << 1 << false << true << "107";
        QTest::newRow("serial start both") << "SERIAL"
                                           << "EditStarting"
                                           << "7" << 1 << true << true << "1007";
        QTest::newRow("serial y") << "SERIAL"
                                  << "EditStartY"
                                  << "1" << 1 << false << false << "1.001";
        QTest::newRow("picture height") << "PICTURE"
                                        << "EditHeight"
                                        << "x" << 1 << false << false << "0.001";
    }
    void wheel() {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(bool, shift);
        QFETCH(bool, control);
        QFETCH(QString, result);
        ItemEditor *e = add(kind);
        QLineEdit *f = edit(e, field.toLatin1().constData());
        f->setText(start);
        wind->markUnchangedForTest();
        sp->shift = shift;
        sp->control = control;
        // A real wheel event over the field: one notch is 120 eighths of a degree.
        QWheelEvent ev(QPointF(5, 5), f->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120 * delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f, &ev);
        QCOMPARE(f->text(), result);
        QVERIFY(wind->isDirty());
        QVERIFY(rows()->cell(0, 0).contains(result));
    }

    void wheelInvertedPolarityAndHalfNotches() {
        ItemEditor *e = add("LINE");
        QLineEdit *f = edit(e, "EditStartX");
        f->setText("1");
        auto notch = [&](int angle) {
            QWheelEvent ev(QPointF(5, 5), f->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f, &ev);
        };
        notch(60);
        QCOMPARE(f->text(), QStringLiteral("1"));  // half a notch: nothing yet
        notch(60);
        QCOMPARE(f->text(), QStringLiteral("1.001"));
        QVERIFY(app());
        app()->preferences().prefsInvertScrollWheelPolarity = true;
        notch(120);
        app()->preferences().prefsInvertScrollWheelPolarity = false;
        QCOMPARE(f->text(), QStringLiteral("1"));
    }

    // ---- OK --------------------------------------------------------------------------------

    void blankCheck_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("field");
        QTest::newRow("line weight") << "LINE"
                                     << "LINE\t1\t2\t3\t4\t1\t0\t0\t0"
                                     << "EditWeight";
        QTest::newRow("line end") << "LINE"
                                  << "LINE\t1\t2\t3\t4\t1\t0\t0\t0"
                                  << "EditEndX";
        QTest::newRow("circle height") << "CIRCLE"
                                       << "CIRCLE\t1\t2\t3\t4\t1\t0\t0\t0\t0"
                                       << "EditHeight";
        QTest::newRow("rect weight") << "RECTANGLE"
                                     << "RECTANGLE\t1\t2\t3\t4\t1\t0\t0\t0\t0"
                                     << "EditWeight";
        QTest::newRow("text size") << "TEXT"
                                   << "TEXT\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0"
                                   << "EditSize";
        QTest::newRow("serial y") << "SERIAL"
                                  << "SERIAL\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t\t"
                                  << "EditStartY";
        QTest::newRow("picture width") << "PICTURE"
                                       << "PICTURE\t1\t2\t3\t4\t0"
                                       << "EditWidth";
    }
    void blankCheck() {
        QFETCH(QString, kind);
        QFETCH(QString, record);
        QFETCH(QString, field);
        const int r = addExisting(record);
        QPointer<ItemEditor> e = open(kind, r, false);
        QLineEdit *f = edit(e, field.toLatin1().constData());
        f->setText(QString());
        const QString written = rows()->cell(r, 0);
        wind->markUnchangedForTest();
        control<QPushButton>(e, "PushButton1")->click();
        QCOMPARE(sp->count("messageBox"), 1);
        QCOMPARE(sp->lastMessage(), QString::fromLatin1(ItemEditor::BlankMessage));
        QVERIFY(e && e->isVisible());
        QCOMPARE(rows()->cell(r, 0), written);
        QVERIFY(!wind->isDirty());
        // A blank is a value.
        f->setText(QStringLiteral(" "));
        control<QPushButton>(e, "PushButton1")->click();
        QCOMPARE(sp->count("messageBox"), 1);
        QVERIFY(!e || !e->isVisible());
    }

    // Neither the starting number nor the format is required.
    void serialOkWithEmptyStartAndFormat() {
        ItemEditor *e = add("SERIAL");
        type(edit(e, "EditStartX"), "1");
        type(edit(e, "EditStartY"), "1");
        control<QPushButton>(e, "PushButton1")->click();
        QCOMPARE(sp->count("messageBox"), 0);
        QVERIFY(!e->isVisible());
    }

    void okWriteBack_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("writes");
        QTest::newRow("line") << "LINE"
                              << "LINE\t1\t2\t3\t4\t1\t0\t0\t0" << true;
        QTest::newRow("circle") << "CIRCLE"
                                << "CIRCLE\t1\t2\t3\t4\t1\t0\t0\t0\t5" << false;
        QTest::newRow("rectangle") << "RECTANGLE"
                                   << "RECTANGLE\t1\t2\t3\t4\t1\t0\t0\t0\t5" << true;
        QTest::newRow("text") << "TEXT"
                              << "TEXT\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0" << true;
        QTest::newRow("serial") << "SERIAL"
                                << "SERIAL\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t\t" << false;
        QTest::newRow("picture") << "PICTURE"
                                 << "PICTURE\t1\t2\t3\t4\t0" << false;
    }
    void okWriteBack() {
        QFETCH(QString, kind);
        QFETCH(QString, record);
        QFETCH(bool, writes);
        const int r = addExisting(record);
        ItemEditor *e = open(kind, r, false);
        wind->markUnchangedForTest();
        control<QPushButton>(e, "PushButton1")->click();
        QVERIFY(!e->isVisible());
        QCOMPARE(wind->isDirty(), writes);
        QCOMPARE(rows()->cell(r, 2) != Junk, writes);
        if (writes && kind == "RECTANGLE")  // the row is rewritten in the editor's form
            QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 10), QStringLiteral("1"));
    }

    // The rotation field is hidden: an empty one must not make OK refuse forever.
    void hiddenRotationLeftOutOfBlankCheck() {
        for (const char *kind : {"TEXT", "SERIAL"}) {
            const QString rec = QString::fromLatin1(kind) + "\t1\t2\t12\tDejaVu Sans\t\t0\t0\t0\t0\t0\t0\t0";
            const int r = addExisting(rec);
            ItemEditor *e = open(kind, r, false);
            QCOMPARE(edit(e, "EditRotation")->text(), QString());
            control<QPushButton>(e, "PushButton1")->click();
            QCOMPARE(sp->count("messageBox"), 0);
            QVERIFY(!e->isVisible());
            QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 6), QString());  // carried as it was
        }
    }

    // ---- Cancel and the close box -----------------------------------------------------------

    void cancel_data() {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"LINE", "CIRCLE", "RECTANGLE", "TEXT", "SERIAL", "PICTURE"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void cancel() {
        QFETCH(QString, kind);
        const int keep = addExisting("LINE\t0\t0\t1\t1\t1\t0\t0\t0");
        ItemEditor *e = add(kind);
        type(edit(e, "EditStartX"), "4");
        QCOMPARE(rows()->count(), 2);
        wind->markUnchangedForTest();
        control<QPushButton>(e, "PushButton2")->click();
        QCOMPARE(rows()->count(), 1);
        QCOMPARE(rows()->cell(keep, 0), QStringLiteral("LINE\t0\t0\t1\t1\t1\t0\t0\t0"));
        QVERIFY(!wind->isDirty());
        QVERIFY(!e->isVisible());

        // On an existing row Cancel only closes; the live changes stay.
        const int r =
            addExisting(QString(kind == "PICTURE" ? "PICTURE\t1\t2\t3\t4\t0" : "LINE\t1\t2\t3\t4\t1\t0\t0\t0"));
        e = open(kind == "PICTURE" ? kind : "LINE", r, false);
        type(edit(e, "EditStartX"), "9");
        control<QPushButton>(e, "PushButton2")->click();
        QCOMPARE(rows()->count(), 2);
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 2), QStringLiteral("19"));
    }

    void escapeIsCancel() {
        ItemEditor *e = add("CIRCLE");
        QTest::keyClick(edit(e, "EditStartX"), Qt::Key_Escape);
        QCOMPARE(rows()->count(), 0);
        QVERIFY(!e->isVisible());
    }

    void returnIsOk() {
        const int r = addExisting("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        ItemEditor *e = open("LINE", r, false);
        QTest::keyClick(edit(e, "EditStartX"), Qt::Key_Return);
        QVERIFY(!e->isVisible());
        QCOMPARE(rows()->cell(r, 2), QStringLiteral("Line 1 , 2 - 3 , 4"));
    }

    // The close box runs nothing of the editor's.
    void closeBoxRunsNothing() {
        ItemEditor *e = add("TEXT");
        wind->markUnchangedForTest();
        QVERIFY(e->close());
        QCOMPARE(rows()->count(), 1);
        QCOMPARE(rows()->cell(0, 0), QStringLiteral(" "));
        QVERIFY(!wind->isDirty());

        const int r = addExisting("RECTANGLE\t1\t2\t3\t4\t1\t0\t0\t0\t1");
        e = open("RECTANGLE", r, false);
        QVERIFY(e->close());
        QCOMPARE(rows()->cell(r, 2), Junk);  // no write-back, unlike OK
        QVERIFY(!wind->isDirty());
    }

    // ---- Revert ----------------------------------------------------------------------------

    void revertShapes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::newRow("line") << "LINE"
                              << "LINE\t1\t2\t3\t4\t2\t1\t0\t0";
        QTest::newRow("circle") << "CIRCLE"
                                << "CIRCLE\t1\t2\t3\t4\t2\t1\t0\t0\t0";
        QTest::newRow("rectangle") << "RECTANGLE"
                                   << "RECTANGLE\t1\t2\t3\t4\t2\t1\t0\t0\t0";
    }
    void revertShapes() {
        QFETCH(QString, kind);
        QFETCH(QString, record);
        const int r = addExisting(record);
        ItemEditor *e = open(kind, r, false);
        type(edit(e, "EditStartX"), "5");
        edit(e, "EditWeight")->setText("7");
        sp->colourAnswers << QColor(0, 255, 0);
        QVERIFY(!e->LineColorCanvas1_MouseDown());
        QCOMPARE(e->lineColor(), QColor(0, 255, 0));
        auto *fill = e->findChild<QCheckBox *>("CheckFill");
        if (fill)
            fill->click();
        wind->markUnchangedForTest();
        control<QPushButton>(e, "PushButtonRevert")->click();
        QCOMPARE(edit(e, "EditStartX")->text(), QStringLiteral("1"));
        QCOMPARE(edit(e, "EditWeight")->text(), QStringLiteral("2"));
        QCOMPARE(e->lineColor(), QColor(255, 0, 0));
        QVERIFY(wind->isDirty());
        QString expected = record;
        if (fill) {  // Fill is not restored: the row carries what the box shows
            QVERIFY(fill->isChecked());
            expected.chop(1);
            expected += "1";
        }
        QCOMPARE(rows()->cell(r, 0), expected);
        // Any number of times, always back to the values of init.
        edit(e, "EditStartX")->setText("6");
        edit(e, "EditStartY")->setText("8");
        control<QPushButton>(e, "PushButtonRevert")->click();
        QCOMPARE(rows()->cell(r, 0), expected);
    }

    void revertText() {
        const int r = addExisting("TEXT\t1\t2\t12\tDejaVu Serif\t0\t0\t0\t0\t0\t1\t0\t0", "Hi");
        ItemEditor *e = open("TEXT", r, false);
        type(edit(e, "EditText"), "!");
        control<QComboBox>(e, "PopupFont")->setCurrentIndex(2);
        control<QCheckBox>(e, "CheckBold")->click();
        control<QCheckBox>(e, "CheckCentered")->click();
        edit(e, "EditSize")->setText("30");
        QCOMPARE(rows()->cell(r, 3), QStringLiteral("Hi!"));
        control<QPushButton>(e, "PushButtonRevert")->click();
        QCOMPARE(rows()->cell(r, 0), QStringLiteral("TEXT\t1\t2\t12\tDejaVu Serif\t0\t0\t0\t0\t0\t1\t0\t0"));
        QCOMPARE(rows()->cell(r, 3), QStringLiteral("Hi"));
        QCOMPARE(rows()->cell(r, 2), QStringLiteral("Text 1 , 2 Hi"));
    }

    void revertNewRowWritesEmptyRecord() {
        ItemEditor *e = add("RECTANGLE");
        control<QPushButton>(e, "PushButtonRevert")->click();
        QCOMPARE(rows()->cell(0, 0), QStringLiteral("RECTANGLE\t\t\t\t\t1\t0\t0\t0\t0"));
    }

    // ---- Colour swatch ---------------------------------------------------------------------

    void colourPicker() {
        const int r = addExisting("TEXT\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0", "a");
        ItemEditor *e = open("TEXT", r, false);
        wind->markUnchangedForTest();
        // Cancelled: nothing written.
        QTest::mouseClick(control<QWidget>(e, "LineColorCanvas1"), Qt::LeftButton);
        QCOMPARE(sp->count("chooseColour"), 1);
        QCOMPARE(sp->askedOf("chooseColour").first().texts.first(), QStringLiteral("Select a Color"));
        QVERIFY(!wind->isDirty());
        QCOMPARE(rows()->cell(r, 2), Junk);
        // Chosen: the record's colour fields and the colour cell.
        sp->colourAnswers << QColor(255, 255, 255);
        QTest::mouseClick(control<QWidget>(e, "LineColorCanvas1"), Qt::LeftButton);
        QVERIFY(wind->isDirty());
        QCOMPARE(rows()->cell(r, 0), QStringLiteral("TEXT\t1\t2\t12\tDejaVu Sans\t0\t1\t1\t1\t0\t0\t0\t0"));
        QCOMPARE(rows()->cell(r, 1), ItemRecords::ColourCell(QColor(255, 255, 255)));
        // The swatch paints the colour inside a black frame.
        QImage shot = control<QWidget>(e, "LineColorCanvas1")->grab().toImage();
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(255, 255, 255));
        QCOMPARE(QColor(shot.pixel(0, 0)), QColor(0, 0, 0));
    }

    // Every component survives a write and a read back.
    void colourFieldsRoundTrip() {
        for (int c = 0; c <= 255; c += 3) {
            const int r = addExisting("LINE\t1\t1\t1\t1\t1\t" + ItemRecords::ComponentField(c) + "\t0\t0");
            ItemEditor *e = open("LINE", r, false);
            type(edit(e, "EditWeight"), "0");
            QCOMPARE(e->lineColor().red(), c);
            QCOMPARE(ItemRecords::ColourFromCell(rows()->cell(r, 1)).red(), c);
            e->close();
        }
    }

    // ---- Font popup ------------------------------------------------------------------------

    void fontPopup() {
        sp->fonts = QStringList{"Alpha", "Beta Sans", "Gamma"};
        // Filled from the installed families, in their order; a new row takes the first.
        ItemEditor *e = add("SERIAL");
        auto *popup = control<QComboBox>(e, "PopupFont");
        QCOMPARE(popup->count(), 3);
        QCOMPARE(popup->itemText(2), QStringLiteral("Gamma"));
        QCOMPARE(popup->currentIndex(), 0);

        // Upper-cased names (after a serial advance) find their family.
        const int r = addExisting("TEXT\t1\t2\t12\tBETA SANS\t0\t0\t0\t0\t0\t0\t0\t0", "t");
        e = open("TEXT", r, false);
        popup = control<QComboBox>(e, "PopupFont");
        QCOMPARE(popup->currentText(), QStringLiteral("Beta Sans"));

        // The wheel moves the selection and writes once; it stops at the ends.
        wind->markUnchangedForTest();
        QSignalSpy changed(rows(), &ItemRows::dataChanged);
        auto *fe = qobject_cast<FontItemEditor *>(e);
        fe->PopupFont_MouseWheel(1);
        QCOMPARE(popup->currentText(), QStringLiteral("Gamma"));
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 5), QStringLiteral("Gamma"));
        QVERIFY(wind->isDirty());
        const int writes = changed.count();
        fe->PopupFont_MouseWheel(5);
        QCOMPARE(popup->currentIndex(), 2);
        QCOMPARE(changed.count(), writes);
        fe->PopupFont_MouseWheel(-9);
        QCOMPARE(popup->currentIndex(), 0);
        app()->preferences().prefsInvertScrollWheelPolarity = true;
        fe->PopupFont_MouseWheel(-1);
        app()->preferences().prefsInvertScrollWheelPolarity = false;
        QCOMPARE(popup->currentIndex(), 1);
    }

    // A font not installed here is kept as an extra, selected entry: an unrelated edit must not
    // change the item's font. Revert restores it by index.
    void unknownFontKept() {
        sp->fonts = QStringList{"Alpha", "Beta"};
        const int r = addExisting("SERIAL\t1\t2\t12\tHelvetica Bold\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t5\t", "");
        ItemEditor *e = open("SERIAL", r, false);
        auto *popup = control<QComboBox>(e, "PopupFont");
        QCOMPARE(popup->currentText(), QStringLiteral("Helvetica Bold"));
        type(edit(e, "EditStartX"), "1");
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 5), QStringLiteral("Helvetica Bold"));
        popup->setCurrentIndex(0);
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 5), QStringLiteral("Alpha"));
        control<QPushButton>(e, "PushButtonRevert")->click();
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 5), QStringLiteral("Helvetica Bold"));

        // An empty name selects the first entry.
        const int r2 = addExisting("TEXT\t1\t2\t12\t\t0\t0\t0\t0\t0\t0\t0\t0", "");
        e = open("TEXT", r2, false);
        QCOMPARE(control<QComboBox>(e, "PopupFont")->currentText(), QStringLiteral("Alpha"));
    }

    // Where two foundries make a family, the installed list names it once for each, tagged.
    // The popup offers it once, plainly; a record naming it with or without a tag selects it, and
    // an edit stores the plain name, which a machine with one foundry knows too.
    void fontPopupPlainFamilies() {
        sp->fonts = QStringList{"Nimbus Sans [urw]", "DejaVu Sans", "Nimbus Sans [UKWN]"};
        for (const QString &stored : {QStringLiteral("NIMBUS SANS"), QStringLiteral("Nimbus Sans [urw]")}) {
            const int r = addExisting("TEXT\t1\t2\t12\t" + stored + "\t0\t0\t0\t0\t0\t0\t0\t0", "t");
            ItemEditor *e = open("TEXT", r, false);
            auto *popup = control<QComboBox>(e, "PopupFont");
            QStringList entries;
            for (int i = 0; i < popup->count(); ++i)
                entries << popup->itemText(i);
            QCOMPARE(entries, QStringList({"Nimbus Sans", "DejaVu Sans"}));
            QCOMPARE(popup->currentIndex(), 0);
            type(edit(e, "EditStartX"), "3");
            QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 5), QStringLiteral("Nimbus Sans"));
            e->close();
        }
    }

    void noFontsInstalled() {
        sp->fonts.clear();
        ItemEditor *e = add("TEXT");
        QCOMPARE(control<QComboBox>(e, "PopupFont")->currentIndex(), -1);
        qobject_cast<FontItemEditor *>(e)->PopupFont_MouseWheel(1);
        type(edit(e, "EditStartX"), "1");
        QCOMPARE(NumberText::NthField(rows()->cell(0, 0), T, 5), QString());
    }

    // ---- The hidden serial type and file ----------------------------------------------------

    void serialTypeAndFileCarried() {
        const QString path = sp->root() + "/numbers.txt";
        const int r = addExisting("SERIAL\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t1\t/old/path\t5\t000", path);
        auto *e = qobject_cast<EditSerialNumberWindow *>(open("SERIAL", r, false));
        QCOMPARE(control<QComboBox>(e, "PopupType")->currentIndex(), 1);
        QVERIFY(control<QPushButton>(e, "ButtonFile")->isEnabled());
        QCOMPARE(control<QLabel>(e, "StaticFile")->text(), QStringLiteral("numbers.txt"));
        type(edit(e, "EditStarting"), "0");
        QCOMPARE(rows()->cell(r, 0), "SERIAL\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t1\t" + path + "\t50\t000");
        QCOMPARE(rows()->cell(r, 3), path);

        // The hidden file button: the choice reaches the row with the next write-back only.
        const QString other = sp->root() + "/other.txt";
        sp->openAnswers << other;
        wind->markUnchangedForTest();
        e->ButtonFile_Action();
        QCOMPARE(rows()->cell(r, 3), path);
        QVERIFY(!wind->isDirty());
        QCOMPARE(control<QLabel>(e, "StaticFile")->text(), QStringLiteral("other.txt"));
        type(edit(e, "EditFormat"), "0");
        QCOMPARE(rows()->cell(r, 3), other);
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 15), other);

        // A payload that names no file: none, and the next write-back empties both.
        const int r2 = addExisting("SERIAL\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t/x\t1\t", "");
        e = qobject_cast<EditSerialNumberWindow *>(open("SERIAL", r2, false));
        QVERIFY(!control<QPushButton>(e, "ButtonFile")->isEnabled());
        type(edit(e, "EditStarting"), "1");
        QCOMPARE(NumberText::NthField(rows()->cell(r2, 0), T, 15), QString());
        QCOMPARE(rows()->cell(r2, 3), QString());
    }

    // ---- Picture ---------------------------------------------------------------------------

    void pictureChooser() {
        QImage img(144, 108, QImage::Format_RGB32);
        img.fill(QColor(10, 200, 30));
        const QString jpeg = sp->root() + "/photo.jpg";
        QVERIFY(img.save(jpeg, "JPEG"));
        const QString notPicture = sp->root() + "/notes.txt";
        {
            QFile f(notPicture);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }

        auto *e = qobject_cast<EditPictureWindow *>(add("PICTURE"));
        QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(), QStringLiteral("-"));
        // Cancelled, then a file that is no picture: nothing.
        e->BevelButton1_Action();
        sp->openAnswers << notPicture;
        e->BevelButton1_Action();
        // Nor are a pipe (which would wait for a writer) and a folder, found out at once.
        const QString pipe = sp->root() + "/camera.png";
        QVERIFY(FifoTrap::make(pipe));
        sp->openAnswers << pipe << sp->root();
        QVERIFY(FifoTrap::returnsOnItsOwn(pipe, [&] { e->BevelButton1_Action(); }));
        e->BevelButton1_Action();
        QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(), QStringLiteral("-"));
        // A file gone by the time it is read.
        sp->openAnswers << sp->root() + "/gone.jpg";
        e->BevelButton1_Action();
        // None of them is a picture, and none says a word.
        QCOMPARE(sp->count("messageBox"), 0);
        QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(), QStringLiteral("-"));
        QCOMPARE(rows()->cell(0, 0), QStringLiteral(" "));
        QCOMPARE(sp->askedOf("openFileDialog").last().texts.value(1), QString());  // no filter

        sp->openAnswers << jpeg;
        control<QPushButton>(e, "BevelButton1")->click();
        QCOMPARE(rows()->cell(0, 0), QStringLiteral("PICTURE\t\t\t\t\t0"));
        QCOMPARE(rows()->cell(0, 2), QStringLiteral("Picture  ,  ,  , "));
        QCOMPARE(rows()->cell(0, 1), ItemRecords::ColourCell(QColor(255, 255, 255)));
        const QByteArray bytes = PictureBytes::fromCell(rows()->cell(0, 3));
        QVERIFY(bytes.startsWith("\x89PNG"));
        QCOMPARE(PictureBytes::decode(bytes).size(), QSize(144, 108));
        QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(),
                 "Width: " + NumberText::Format(2, "##.##") + "  Height: " + NumberText::Format(1.5, "##.##"));
        QCOMPARE(edit(e, "EditWidth")->text(), QString());  // the size is never taken from the picture

        // The name's suffix is only a hint: a JPEG named ".png" reads all the same.
        const QString mislabelled = sp->root() + "/photo.png";
        QVERIFY(QFile::copy(jpeg, mislabelled));
        sp->openAnswers << mislabelled;
        e->BevelButton1_Action();
        QCOMPARE(PictureBytes::fromCell(rows()->cell(0, 3)), bytes);

        // Revert keeps the picture shown and writes it.
        type(edit(e, "EditWidth"), "3");
        control<QPushButton>(e, "PushButtonRevert")->click();
        QCOMPARE(rows()->cell(0, 0), QStringLiteral("PICTURE\t\t\t\t\t0"));
        QCOMPARE(PictureBytes::fromCell(rows()->cell(0, 3)), bytes);

        // Reopened: the stored picture is shown and carried through unchanged.
        auto *again = qobject_cast<EditPictureWindow *>(open("PICTURE", 0, false));
        QCOMPARE(control<QLabel>(again, "StaticPictureInfo")->text(), control<QLabel>(e, "StaticPictureInfo")->text());
        type(edit(again, "EditHeight"), "1");
        QCOMPARE(PictureBytes::fromCell(rows()->cell(0, 3)), bytes);
    }

    void pictureUnreadablePayload() {
        const int r = addExisting("PICTURE\t1\t2\t3\t4\t1", QStringLiteral("garbage"));
        ItemEditor *e = open("PICTURE", r, false);
        QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(), QStringLiteral("-"));
        QVERIFY(control<QCheckBox>(e, "CheckTransparent")->isChecked());
        type(edit(e, "EditStartX"), "0");
        QCOMPARE(rows()->cell(r, 0), QStringLiteral("PICTURE\t10\t2\t3\t4\t1"));
        QCOMPARE(rows()->cell(r, 3), QString());
        // No picture is required at OK.
        control<QPushButton>(e, "PushButton1")->click();
        QVERIFY(!e->isVisible());
    }

    // The format comes from the content, never from the name: every picture Qt reads is read
    // whatever its file is called; a file that is no picture changes nothing, without a word.
    void pictureReadByContent_data() {
        QTest::addColumn<QByteArray>("format");  // what the file holds; empty: no picture
        QTest::addColumn<QByteArray>("bytes");   // for no picture: the file's bytes
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG named .jpg") << QByteArray("PNG") << QByteArray() << "shot.jpg";
        QTest::newRow("PNG without suffix") << QByteArray("PNG") << QByteArray() << "shot";
        QTest::newRow("PNG named .PNG") << QByteArray("PNG") << QByteArray() << "shot.PNG";
        QTest::newRow("BMP named .png") << QByteArray("BMP") << QByteArray() << "scan.png";
        QTest::newRow("JPEG named .gif") << QByteArray("JPEG") << QByteArray() << "photo.gif";
        QTest::newRow("PPM named .txt") << QByteArray("PPM") << QByteArray() << "plain.txt";
        QTest::newRow("text named .png") << QByteArray() << QByteArray("not a picture") << "notes.png";
        QTest::newRow("empty named .jpg") << QByteArray() << QByteArray() << "empty.jpg";
        QTest::newRow("cut-off PNG") << QByteArray() << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "cut.png";
    }
    void pictureReadByContent() {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QImage img(90, 36, QImage::Format_RGB32);
        img.fill(QColor(200, 40, 10));
        if (!format.isEmpty()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(QImageWriter(&buffer, format).write(img));
        }
        const QString path = sp->root() + "/" + name;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const int r = addExisting("PICTURE\t1\t2\t3\t4\t0", QLatin1String(""));
        ItemEditor *e = open("PICTURE", r, false);
        sp->openAnswers << path;
        control<QPushButton>(e, "BevelButton1")->click();
        if (format.isEmpty()) {
            QCOMPARE(rows()->cell(r, 3), QString());
            QCOMPARE(rows()->cell(r, 0), QStringLiteral("PICTURE\t1\t2\t3\t4\t0"));
            QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(), QStringLiteral("-"));
            QCOMPARE(sp->count("messageBox"), 0);
        } else {
            QCOMPARE(PictureBytes::decode(PictureBytes::fromCell(rows()->cell(r, 3))).size(), QSize(90, 36));
            QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(),
                     "Width: " + NumberText::Format(1.25, "##.##") + "  Height: " + NumberText::Format(0.5, "##.##"));
            QCOMPARE(sp->count("messageBox"), 0);
        }
    }

    // A photo whose orientation tag says to show it turned (a phone held upright) is taken as
    // every viewer shows it: upright in the payload, so in the preview and on paper too.
    void pictureTakenAsShown() {
        // 40 x 20 pixels, the left half blue: shown turned a quarter clockwise, 20 x 40 with
        // the top half blue.
        QImage stored(40, 20, QImage::Format_RGB32);
        stored.fill(Qt::red);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                stored.setPixel(x, y, qRgb(0, 0, 255));
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(QImageWriter(&buffer, "JPEG").write(stored));
        }
        const QString path = sp->root() + "/portrait.jpg";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(withOrientation(jpeg, 6));
        }
        auto *e = qobject_cast<EditPictureWindow *>(add("PICTURE"));
        sp->openAnswers << path;
        control<QPushButton>(e, "BevelButton1")->click();
        QCOMPARE(
            control<QLabel>(e, "StaticPictureInfo")->text(),
            "Width: " + NumberText::Format(20 / 72.0, "##.##") + "  Height: " + NumberText::Format(40 / 72.0, "##.##"));
        const QImage taken = PictureBytes::decode(PictureBytes::fromCell(rows()->cell(0, 3)));
        QCOMPARE(taken.size(), QSize(20, 40));
        const auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60; };
        const auto red = [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 60; };
        QVERIFY(blue(taken.pixel(10, 5)));
        QVERIFY(red(taken.pixel(10, 35)));
        QCOMPARE(sp->count("messageBox"), 0);
    }

    // A phone's full-size photo is taken; a picture larger than can be taken is refused with
    // a word: its size, and the largest picture of its shape that is taken.
    void largePictures_data() {
        QTest::addColumn<QByteArray>("bytes");  // the file; empty: a 6000 x 6000 photo
        QTest::addColumn<QString>("message");   // empty: no word
        QTest::addColumn<bool>("taken");
        QTest::newRow("6000 x 6000, 36 megapixels") << QByteArray() << QString() << true;
        QTest::newRow("9000 x 9000") << bmpHeader(9000, 9000)
                                     << "The picture \"picture.bmp\" was not taken, because it is too large: 9,000 x "
                                        "9,000 pixels. The largest picture of its shape that can be taken is 8,192 x "
                                        "8,192 pixels (67.1 megapixels)."
                                     << false;
        QTest::newRow("16000 x 9000") << bmpHeader(16000, 9000)
                                      << "The picture \"picture.bmp\" was not taken, because it is too large: 16,000 "
                                         "x 9,000 pixels. The largest picture of its shape that can be taken is 10,922 "
                                         "x 6,143 pixels (67.1 megapixels)."
                                      << false;
        QTest::newRow("its header only, no picture") << bmpHeader(600, 400) << QString() << false;
    }
    void largePictures() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(bool, taken);
        if (bytes.isEmpty()) {
            QImage photo(6000, 6000, QImage::Format_RGB32);
            photo.fill(QColor(90, 140, 60));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(QImageWriter(&buffer, "JPEG").write(photo));
        }
        const QString path = sp->root() + "/picture.bmp";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const int r = addExisting("PICTURE\t1\t2\t3\t4\t0", QLatin1String(""));
        ItemEditor *e = open("PICTURE", r, false);
        sp->openAnswers << path;
        control<QPushButton>(e, "BevelButton1")->click();
        QCOMPARE(sp->count("messageBox"), message.isEmpty() ? 0 : 1);
        if (taken) {
            QCOMPARE(PictureBytes::decode(PictureBytes::fromCell(rows()->cell(r, 3))).size(), QSize(6000, 6000));
            QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(),
                     "Width: " + NumberText::Format(6000 / 72.0, "##.##") +
                         "  Height: " + NumberText::Format(6000 / 72.0, "##.##"));
        } else {
            if (!message.isEmpty())
                QCOMPARE(sp->lastMessage(), message);
            QCOMPARE(rows()->cell(r, 3), QString());
            QCOMPARE(control<QLabel>(e, "StaticPictureInfo")->text(), QStringLiteral("-"));
        }
    }

    // Keystrokes in a picture's editor beside the preview decode nothing, however large the
    // picture: the payload stays the very text the row held, and the preview finds the picture
    // it drew, even where it draws the row as it was before the change.
    void pictureKeystrokesDecodeNothing() {
        QImage photo(300, 300, QImage::Format_RGB32);
        QRandomGenerator noise(28);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, noise.generate() | 0xff000000u);
        const int r = addExisting("PICTURE\t1.3\t0.5\t0.8\t0.8\t0", PictureBytes::toCell(PictureBytes::encode(photo)));
        const QString payload = rows()->cell(r, 3);
        wind->PopulateListBox();
        wind->resize(760, 520);
        wind->show();
        QVERIFY(QTest::qWaitForWindowExposed(wind));
        wind->TabPanel1()->setCurrentIndex(0);  // "Label Design"
        ItemEditor *e = open("PICTURE", r, false);
        QLineEdit *field = edit(e, "EditStartX");
        // The preview drawn whole, as when a design opens or the view scale changes.
        for (const char *scale : {"101", "100"}) {
            wind->EditViewScale()->setText(QLatin1String(scale));
            wind->Canvas1()->repaint();
        }
        const PreviewCache &kept = wind->Canvas1()->previewCache();
        const int decodes = PictureBytes::decodeCount();
        const int draws = kept.pictureDraws() + kept.partDraws();
        for (int key = 0; key < 6; ++key) {
            if (key % 2 == 0)
                type(field, "5");
            else
                QTest::keyClick(field, Qt::Key_Backspace);
            wind->Canvas1()->repaint();
        }
        QCOMPARE(kept.pictureDraws() + kept.partDraws(), draws + 6);  // each change was drawn
        QCOMPARE(PictureBytes::decodeCount(), decodes);
        QCOMPARE(rows()->cell(r, 3).constData(), payload.constData());
    }

    // ---- Binding by identity ----------------------------------------------------------------
    // ---- Binding by identity ----------------------------------------------------------------

    void twoEditorsOneRow() {
        const int r = addExisting("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        ItemEditor *a = open("LINE", r, false);
        ItemEditor *b = open("LINE", r, false);
        type(edit(a, "EditStartX"), "1");
        QCOMPARE(NumberText::NthField(rows()->cell(r, 0), T, 2), QStringLiteral("11"));
        type(edit(b, "EditEndX"), "3");
        QCOMPARE(rows()->cell(r, 0), QStringLiteral("LINE\t1\t2\t33\t4\t1\t0\t0\t0"));  // the last write wins
    }

    void editorFollowsItsItem() {
        const int first = addExisting("LINE\t0\t0\t0\t0\t1\t0\t0\t0");
        ItemEditor *cancelled = add("CIRCLE");                                 // row 1
        const int mine = addExisting("RECTANGLE\t1\t2\t3\t4\t1\t0\t0\t0\t0");  // row 2
        const int last = addExisting("LINE\t9\t9\t9\t9\t1\t0\t0\t0");
        Q_UNUSED(last);
        ItemEditor *e = open("RECTANGLE", mine, false);

        // Another editor's Cancel and a Cut before it move the item up.
        control<QPushButton>(cancelled, "PushButton2")->click();
        rows()->removeRowAt(first);
        QCOMPARE(e->row(), 0);
        type(edit(e, "EditStartX"), "5");
        QCOMPARE(rows()->cell(0, 0), QStringLiteral("RECTANGLE\t15\t2\t3\t4\t1\t0\t0\t0\t0"));
        QCOMPARE(rows()->cell(1, 0), QStringLiteral("LINE\t9\t9\t9\t9\t1\t0\t0\t0"));

        // Its own item cut: nothing it does touches any row, and it still closes.
        rows()->removeRowAt(0);
        QCOMPARE(e->row(), -1);
        wind->markUnchangedForTest();
        type(edit(e, "EditStartX"), "5");
        control<QPushButton>(e, "PushButtonRevert")->click();
        QCOMPARE(rows()->count(), 1);
        QCOMPARE(rows()->cell(0, 0), QStringLiteral("LINE\t9\t9\t9\t9\t1\t0\t0\t0"));
        QVERIFY(!wind->isDirty());
        control<QPushButton>(e, "PushButton1")->click();
        QVERIFY(!e->isVisible());
    }

    // Cancel of a new row whose item was already cut removes nothing else.
    void cancelAfterOwnRowCut() {
        ItemEditor *e = add("LINE");
        addExisting("LINE\t9\t9\t9\t9\t1\t0\t0\t0");
        rows()->removeRowAt(0);
        control<QPushButton>(e, "PushButton2")->click();
        QCOMPARE(rows()->count(), 1);
        QVERIFY(!e->isVisible());
    }

    void editorOutlivesWindow() {
        const int r = addExisting("TEXT\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0", "x");
        QPointer<ItemEditor> e = open("TEXT", r, false);
        ItemEditor *n = add("LINE");
        delete wind;
        QVERIFY(e);
        type(edit(e, "EditText"), "y");  // writes nothing, does not crash
        sp->colourAnswers << QColor(1, 2, 3);
        e->LineColorCanvas1_MouseDown();
        control<QPushButton>(e, "PushButtonRevert")->click();
        control<QPushButton>(e, "PushButton1")->click();
        QVERIFY(!e || !e->isVisible());
        control<QPushButton>(n, "PushButton2")->click();
        QVERIFY(!n->isVisible());
    }

    // Closed but not yet deleted: the editor already lets go.
    void windowClosedNotYetDeleted() {
        const int r = addExisting("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        ItemEditor *e = open("LINE", r, false);
        wind->show();
        wind->markUnchangedForTest();  // no save prompt
        QVERIFY(wind->close());
        QVERIFY(wind);
        type(edit(e, "EditStartX"), "5");
        QCOMPARE(rows()->cell(r, 0), QStringLiteral("LINE\t1\t2\t3\t4\t1\t0\t0\t0"));
        QVERIFY(!wind->isDirty());
    }

    // The design window's own add buttons and dispatch open the editors.
    void openedFromDesignWindow() {
        wind->BevelButton4()->click();
        QCOMPARE(rows()->count(), 1);
        QVERIFY(wind->isDirty());
        ItemEditor *e = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *editor = qobject_cast<ItemEditor *>(w); editor && editor->isVisible())
                e = editor;
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Edit Text"));
        QVERIFY(e->newRow());
        type(edit(e, "EditText"), "Hi");
        QCOMPARE(rows()->cell(0, 3), QStringLiteral("Hi"));
        control<QPushButton>(e, "PushButton2")->click();
        QCOMPARE(rows()->count(), 0);

        const int r = addExisting("circle\t1\t2\t3\t4\t1\t0\t0\t0\t0");
        wind->markUnchangedForTest();
        wind->DisplayEditWindow(r);
        e = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *editor = qobject_cast<ItemEditor *>(w); editor && editor->isVisible())
                e = editor;
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Edit Circle"));
        QVERIFY(!e->newRow());
        QVERIFY(!wind->isDirty());
    }

    void unknownKind() {
        QCOMPARE(wind->openItemEditor(ItemRecords::KindFromWord(QStringLiteral(" ")), 0, false), nullptr);
        QCOMPARE(wind->openItemEditor(ItemRecords::KindFromWord(QStringLiteral("BARCODE")), 0, false), nullptr);
    }

    // The serial advance after a print run reaches every open editor of an advanced row: each
    // shows the new start value, its next edit keeps it, and its Revert puts back the advanced
    // value, never the old count.
    void serialAdvanceReachesOpenEditors() {
        const QString record = "SERIAL\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t100\tNo. 000";
        const int r = addExisting(record);
        const int lineRow = addExisting("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        ItemEditor *first = open("SERIAL", r, false);
        ItemEditor *second = open("SERIAL", r, false);
        ItemEditor *line = open("LINE", lineRow, false);
        type(edit(first, "EditStartX"), "5");  // written before the run
        auto rowStarting = [&] { return ItemRecords::ReadSerial(rows()->cell(r, 0)).starting; };
        QCOMPARE(rowStarting(), QStringLiteral("100"));

        wind->SetSerialToNewNumber(60);
        QCOMPARE(rowStarting(), QStringLiteral("160"));
        QCOMPARE(edit(first, "EditStarting")->text(), QStringLiteral("160"));
        QCOMPARE(edit(second, "EditStarting")->text(), QStringLiteral("160"));
        QCOMPARE(edit(first, "EditStartX")->text(), QStringLiteral("15"));  // nothing else moves
        QCOMPARE(edit(line, "EditStartX")->text(), QStringLiteral("1"));

        // The next edit in either editor keeps the advanced count.
        type(edit(second, "EditFormat"), "0");
        QCOMPARE(rowStarting(), QStringLiteral("160"));
        QCOMPARE(ItemRecords::ReadSerial(rows()->cell(r, 0)).formatMask, QStringLiteral("No. 0000"));
        // Revert brings back what init took, with the advanced count in place of the old one.
        type(edit(first, "EditStarting"), "7");
        QCOMPARE(rowStarting(), QStringLiteral("1607"));
        control<QPushButton>(first, "PushButtonRevert")->click();
        QCOMPARE(edit(first, "EditStarting")->text(), QStringLiteral("160"));
        QCOMPARE(rows()->cell(r, 0), "SERIAL\t1\t2\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t160\tNo. 000");

        // A second run counts on from there, and Revert follows again.
        wind->SetSerialToNewNumber(30);
        QCOMPARE(rowStarting(), QStringLiteral("190"));
        control<QPushButton>(second, "PushButtonRevert")->click();
        QCOMPARE(rowStarting(), QStringLiteral("190"));
        QCOMPARE(edit(first, "EditStarting")->text(), QStringLiteral("190"));
        QCOMPARE(edit(second, "EditStarting")->text(), QStringLiteral("190"));

        // An editor whose design window let it go follows nothing.
        first->release();
        wind->SetSerialToNewNumber(10);
        QCOMPARE(edit(first, "EditStarting")->text(), QStringLiteral("190"));
        QCOMPARE(edit(second, "EditStarting")->text(), QStringLiteral("200"));
    }

    // ---- Stored-size limits -----------------------------------------------------------------

    // A paste that does not fit keeps what does, cut between whole characters (never inside a
    // UTF-8 sequence, a surrogate pair or a character built of several code points), and a note
    // in the editor says how much was left out.
    void pasteKeepsWhatFits_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");  // the field's text, the cursor after `cursor`
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("piece");  // pasted `count` times
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kept");                                // pieces that fit
        const QString e = QString(QChar(0x00e9));                     // 2 bytes
        const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");  // 4 bytes, a surrogate pair
        const QString accent = QStringLiteral("e") + QChar(0x0301);   // 1 + 2 bytes, one character
        QTest::newRow("ascii into empty text") << "TEXT"
                                               << "EditText"
                                               << "" << 0 << "x" << 300 << 255;
        QTest::newRow("two-byte at the cut") << "TEXT"
                                             << "EditText"
                                             << "ab" << 2 << e << 200 << 126;
        QTest::newRow("emoji at the cut") << "TEXT"
                                          << "EditText"
                                          << "ab" << 2 << emoji << 100 << 63;
        QTest::newRow("accent at the cut") << "TEXT"
                                           << "EditText"
                                           << "a" << 1 << accent << 100 << 84;
        QTest::newRow("into the middle") << "TEXT"
                                         << "EditText"
                                         << "start end" << 6 << "x" << 300 << 246;
    }
    void pasteKeepsWhatFits() {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, piece);
        QFETCH(int, count);
        QFETCH(int, kept);
        ItemEditor *e = add(kind);
        QLineEdit *f = edit(e, field.toLatin1().constData());
        auto *note = control<QLabel>(e, "StaticLimitNote");
        f->setText(before);
        f->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(piece.repeated(count));
        f->paste();

        const QString expected = before.left(cursor) + piece.repeated(kept) + before.mid(cursor);
        QCOMPARE(f->text(), expected);
        QCOMPARE(f->cursorPosition(), cursor + kept * int(piece.size()));
        QCOMPARE(rows()->cell(0, 3), expected);
        QVERIFY(expected.toUtf8().size() <= ItemEditor::MaxStoredBytes);
        QVERIFY((expected + piece).toUtf8().size() > ItemEditor::MaxStoredBytes);
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(),
                 QStringLiteral("Only %1 of %2 pasted characters fit; the rest was left out.").arg(kept).arg(count));

        // The next edit that is taken whole puts the note away.
        QTest::keyClick(f, Qt::Key_Backspace);
        QVERIFY(note->isHidden());
    }

    // Typing into a full field, or a paste of which nothing fits, says so instead of doing
    // nothing without a word; the record fields share the record's room.
    void fullFieldSaysSo() {
        ItemEditor *t = add("TEXT");
        QLineEdit *text = edit(t, "EditText");
        auto *note = control<QLabel>(t, "StaticLimitNote");
        text->setText(QString(255, QLatin1Char('a')));
        type(text, "b");
        QCOMPARE(text->text(), QString(255, QLatin1Char('a')));
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), QStringLiteral("No more characters fit here."));
        sp->colourAnswers << QColor(1, 2, 3);
        t->LineColorCanvas1_MouseDown();  // any accepted change puts it away
        QVERIFY(note->isHidden());

        // The serial editor's mask takes what the record still has room for, through the
        // keyboard's paste.
        ItemEditor *s = add("SERIAL");
        QLineEdit *mask = edit(s, "EditFormat");
        auto *serialNote = control<QLabel>(s, "StaticLimitNote");
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        s->activateWindow();
        mask->setFocus();
        QGuiApplication::clipboard()->setText(QString(300, QLatin1Char('0')));
        QTest::keySequence(mask, QKeySequence::Paste);
        const int r = rows()->count() - 1;
        QVERIFY(mask->text().size() > 100);
        QCOMPARE(mask->text(), QString(mask->text().size(), QLatin1Char('0')));
        QVERIFY(s->recordFits());
        QCOMPARE(ItemRecords::ReadSerial(rows()->cell(r, 0)).formatMask, mask->text());
        QVERIFY(!serialNote->isHidden());
        QVERIFY(serialNote->text().startsWith(QStringLiteral("Only %1 of 300 pasted").arg(mask->text().size())));
        type(mask, "0");
        QCOMPARE(serialNote->text(), QStringLiteral("No more characters fit here."));
        QCOMPARE(note->isHidden(), true);  // each editor has its own note

        // The wheel that cannot grow a full field says so too.
        QLineEdit *starting = edit(s, "EditStarting");
        QTest::keyClick(mask, Qt::Key_Backspace);  // room for one digit
        starting->setText(QStringLiteral("9"));
        QCOMPARE(starting->text(), QStringLiteral("9"));
        serialNote->hide();
        s->ChangeTextFieldFromMouseWheel(starting, 1, 1);
        QCOMPARE(starting->text(), QStringLiteral("9"));
        QVERIFY(!serialNote->isHidden());
    }

    // A text payload and every record stay within a counted string of the document (255 UTF-8
    // bytes), so nothing is ever cut when saved; a pasted TAB cannot split a record.
    void storedSizeLimits() {
        ItemEditor *e = add("TEXT");
        QLineEdit *text = edit(e, "EditText");
        type(text, QString(200, QChar(0x00e9)));  // 2 bytes each: only 127 fit
        QCOMPARE(text->text().toUtf8().size(), 254);
        type(text, "ab");
        QCOMPARE(text->text().toUtf8().size(), 255);
        QCOMPARE(rows()->cell(0, 3).toUtf8().size(), 255);

        // Record fields share one budget, counting the longest font and colour texts.
        QLineEdit *x = edit(e, "EditStartX");
        type(x, QString(300, QLatin1Char('9')));
        QVERIFY(rows()->cell(0, 0).toUtf8().size() <= 255);
        QVERIFY(x->text().size() > 100);
        // That room is kept, so a colour or a font picked on the full record is taken, not refused.
        auto *font = control<QComboBox>(e, "PopupFont");
        QVERIFY(font->count() > 2);
        for (int i = 0; i < 5; ++i) {
            const QColor colour(i * 50 + 1, 3, 7);
            sp->colourAnswers << colour;
            e->LineColorCanvas1_MouseDown();
            QCOMPARE(e->lineColor(), colour);
            QCOMPARE(rows()->cell(0, 1), ItemRecords::ColourCell(colour));
            const int before = font->currentIndex();
            qobject_cast<FontItemEditor *>(e)->PopupFont_MouseWheel(i % 2 ? -1 : 2);
            QVERIFY(font->currentIndex() != before);
            QCOMPARE(NumberText::NthField(rows()->cell(0, 0), T, 5), font->currentText());
            QVERIFY(rows()->cell(0, 0).toUtf8().size() <= 255);
        }
        // The wheel does not grow a field past the limit either.
        x->setText(QStringLiteral("1"));
        QLineEdit *y = edit(e, "EditStartY");
        type(y, QString(300, QLatin1Char('9')));
        e->ChangeTextFieldFromMouseWheel(x, 1, 0.001);
        QCOMPARE(x->text(), QStringLiteral("1"));
        QVERIFY(rows()->cell(0, 0).toUtf8().size() <= 255);

        // Shortening a loaded over-long field is still possible.
        const int r = addExisting("LINE\t" + QString(300, QLatin1Char('1')) + "\t2\t3\t4\t1\t0\t0\t0");
        ItemEditor *l = open("LINE", r, false);
        QLineEdit *lx = edit(l, "EditStartX");
        lx->setCursorPosition(lx->text().size());
        QTest::keyClick(lx, Qt::Key_Backspace);
        QCOMPARE(lx->text().size(), 299);
        type(lx, "5");
        QCOMPARE(lx->text().size(), 299);

        // A TAB in pasted text becomes a blank.
        ItemEditor *c = add("CIRCLE");
        QLineEdit *w = edit(c, "EditWidth");
        w->insert(QStringLiteral("1\t2"));
        QCOMPARE(w->text(), QStringLiteral("1 2"));
        QCOMPARE(NumberText::CountFields(rows()->cell(rows()->count() - 1, 0), T), 10);
    }

    // No way into a field takes the record, or a text payload, past the stored-size limit: not
    // only typing and paste, but the wheel, undo and redo, a drop, an input method's text and
    // text set by the program. The field keeps the last text that fit, the row holds what the
    // editor shows, and the note says why. `filled` is filled first with digits until nothing
    // more fits; the way in is then tried on `target` (for a text payload, the same field).
    void everyWayInKeptWithinLimit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("filled");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("way");
        const struct {
            const char *kind, *filled, *target;
        } fields[] = {
            {"LINE", "EditStartX", "EditStartY"},      {"CIRCLE", "EditWidth", "EditStartY"},
            {"RECTANGLE", "EditStartX", "EditStartY"}, {"PICTURE", "EditHeight", "EditStartY"},
            {"TEXT", "EditSize", "EditStartY"},        {"SERIAL", "EditFormat", "EditStartY"},
            {"TEXT", "EditText", "EditText"},
        };
        for (const auto &f : fields) {
            const bool payload = QLatin1String(f.filled) == QLatin1String(f.target);
            QStringList ways = {"type", "paste", "drop", "input method", "program"};
            if (!payload)
                ways << "wheel"
                     << "undo"
                     << "redo";
            for (const QString &way : ways)
                QTest::addRow("%s %s %s", f.kind, f.target, qPrintable(way)) << f.kind << f.filled << f.target << way;
        }
    }
    void everyWayInKeptWithinLimit() {
        QFETCH(QString, kind);
        QFETCH(QString, filled);
        QFETCH(QString, target);
        QFETCH(QString, way);
        const bool payload = filled == target;
        const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
        ItemEditor *e = add(kind);
        QLineEdit *full = edit(e, filled.toLatin1().constData());
        QLineEdit *f = edit(e, target.toLatin1().constData());
        auto *note = control<QLabel>(e, "StaticLimitNote");
        auto pasteInto = [](QLineEdit *field, const QString &text) {
            QGuiApplication::clipboard()->setText(text);
            field->end(false);
            field->paste();
        };
        auto fill = [&] { pasteInto(full, QString(400, QLatin1Char('9'))); };

        QString expected;  // the target's text at the end
        if (way == "undo") {
            // Full, then replaced by "1", then the other field takes the room: undoing the
            // replacement would bring back more than there is room for.
            pasteInto(f, emoji.repeated(100));
            f->selectAll();
            type(f, "1");
            fill();
            for (int i = 0; i < 3 && f->isUndoAvailable(); ++i) {
                expected = f->text();
                f->undo();
            }
        } else if (way == "redo") {
            type(f, "123");
            while (f->isUndoAvailable())
                f->undo();
            QCOMPARE(f->text(), QString());
            fill();
            QVERIFY(f->isRedoAvailable());
            while (f->isRedoAvailable() && f->text().isEmpty())
                f->redo();
            expected = QString();
        } else {
            fill();
            expected = f->text();
            f->end(false);
            if (way == "type") {
                type(f, "1");
            } else if (way == "paste") {
                pasteInto(f, "123");
            } else if (way == "wheel") {
                e->ChangeTextFieldFromMouseWheel(f, 1, 1);
            } else if (way == "drop") {
                QMimeData mime;
                mime.setText("123");
                QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                // Straight to the field, as the drag manager delivers it over a shown window.
                static_cast<QObject *>(f)->event(&drop);
            } else if (way == "input method") {
                QInputMethodEvent im(QString(), {});
                im.setCommitString("123");
                QApplication::sendEvent(f, &im);
            } else if (way == "program") {
                f->setText(f->text() + "123");
            }
        }

        QCOMPARE(f->text(), expected);
        QVERIFY(e->recordFits());
        QVERIFY(rows()->cell(0, 0).toUtf8().size() <= ItemEditor::MaxStoredBytes);
        QCOMPARE(rows()->cell(0, 0), e->buildRecord());  // the row holds what the editor shows
        if (payload) {
            QCOMPARE(expected.toUtf8().size(), ItemEditor::MaxStoredBytes);
            QCOMPARE(rows()->cell(0, 3), expected);
        }
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), QStringLiteral("No more characters fit here."));
        // The field is still usable: deleting a character is taken.
        f->setFocus();
        f->end(false);
        QTest::keyClick(f, Qt::Key_Backspace);
        QCOMPARE(rows()->cell(0, 0), e->buildRecord());
    }
};

QTEST_MAIN(TestItemEditors)
#include "tst_itemeditors.moc"
