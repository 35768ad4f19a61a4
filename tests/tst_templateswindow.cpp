#include <QtTest>

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "platform/NumberText.h"
#include "support/ScriptedPlatform.h"
#include "templates/TemplateEditWindow.h"
#include "templatefiles/TemplateList.h"
#include "templates/SharedTemplatesWindow.h"
#include "templates/TemplatesListWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QPushButton>
#include <QTimer>

// The templates window and the template editor against real design windows: choosing,
// enabling, Delete, Edit, the editor's OK and Cancel, and the user's file.
class TestTemplatesWindow : public QObject {
    Q_OBJECT

    ScriptedPlatform *sp = nullptr;
    App *application = nullptr;

    QString folder() const { return QDir(sp->documents).filePath("Quillet"); }
    QString customFile() const { return QDir(folder()).filePath("custom.txt"); }
    static QByteArray bytes(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString &file, const QByteArray &data) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray standard(const QByteArray &key, const QByteArray &paperW, const QByteArray &paperH) {
        QList<QByteArray> f(26);
        f[0] = key;
        f[2] = "Sheet";
        f[8] = paperW;
        f[9] = paperH;
        f[16] = "2.625";
        f[17] = "1";
        f[20] = "3";
        f[21] = "10";
        f[22] = "0.1875";
        f[23] = "0.5";
        f[24] = "2.75";
        f[25] = "1";
        return f.join('\t') + '\n';
    }
    static QStringList rows(TemplatesListWindow *w) {
        QStringList r;
        for (int i = 0; i < w->ListBox1()->count(); ++i)
            r << w->ListBox1()->item(i)->text();
        return r;
    }
    // Selects `row` (-1: none) at once, before the timer's next tick has set Edit and Delete.
    static void selectNow(TemplatesListWindow *w, int row) {
        if (row < 0)
            w->ListBox1()->clearSelection();
        else
            w->ListBox1()->setCurrentRow(row);
    }
    // Selects `row` and waits for the next tick, which sets Edit and Delete for it, as they
    // are when the user's click comes.
    static void select(TemplatesListWindow *w, int row) {
        selectNow(w, row);
        QSignalSpy tick(w->Timer1(), &QTimer::timeout);
        QVERIFY(tick.wait(60000));
    }
    // Double-clicks row `row` of the list as the user does: the first click selects it.
    static void doubleClick(TemplatesListWindow *w, int row) {
        QListWidget *list = w->ListBox1();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static QList<TemplateEditWindow *> editors() {
        QList<TemplateEditWindow *> list;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TemplateEditWindow *>(w); e && e->isVisible())
                list << e;
        return list;
    }
    // The editor that opened since `before` was taken.
    static TemplateEditWindow *newEditor(const QList<TemplateEditWindow *> &before) {
        for (TemplateEditWindow *e : editors())
            if (!before.contains(e))
                return e;
        return nullptr;
    }
    MainWindow *design() { return application->NewDocument(); }
    TemplatesListWindow *pressTemplates(MainWindow *d) {
        d->PushButton1()->click();
        return application->templatesWindow().openWindow();
    }
    void closeDesign(MainWindow *d) {
        d->markUnchangedForTest();
        d->close();
        flushDeletes();
    }

private slots:
    void init() {
        sp = new ScriptedPlatform;
        application = new App;
        application->quitWhenLastWindowCloses = false;
        // Standard: A (Letter paper), B (no paper), C (width only). Custom: Mine, Yours.
        write(QDir(folder()).filePath("templates.txt"),
              standard("A", "8.5", "11") + standard("B", "", "") + standard("C", "5", ""));
        write(customFile(),
              "Mine\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\n"
              "Yours\t1\t1\t3\t3\t0\t0\t3\t3\t\n");
    }
    void cleanup() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TemplateEditWindow *>(w) || qobject_cast<TemplatesListWindow *>(w))
                w->close();
        for (MainWindow *w : application->windows()) {
            w->markUnchangedForTest();
            delete w;
        }
        flushDeletes();
        delete application;
        delete sp;
    }

    void buttonOpensOneSharedWindow() {
        MainWindow *d = design();
        TemplatesListWindow *w = pressTemplates(d);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Templates"));
        QCOMPARE(w->size(), QSize(500, 400));
        QCOMPARE(w->boundWindow(), d);
        QCOMPARE(rows(w), (QStringList{"A Sheet", "B Sheet", "C Sheet", "Mine", "Yours"}));
        QCOMPARE(w->templates().maxStandardTemplate(), qint64(3));
        QCOMPARE(w->templates().maxCustomTemplate(), qint64(5));
        QVERIFY(w->PushButton1()->isEnabled() && w->PushButton2()->isEnabled() && w->PushButton3()->isEnabled());
        QCOMPARE(w->Timer1()->interval(), 200);
        QVERIFY(w->Timer1()->isActive());
        QCOMPARE(sp->count("messageBox"), 0);

        // A second design window reuses it, list and selection kept, and binds it to itself.
        selectNow(w, 1);
        MainWindow *e = design();
        QCOMPARE(pressTemplates(e), w);
        QCOMPARE(w->selectedRow(), 1);
        QCOMPARE(w->boundWindow(), e);
        doubleClick(w, 1);
        QCOMPARE(e->EditColumns()->text(), QString("3"));
        QVERIFY(e->isDirty());
        QVERIFY(!d->isDirty());
    }

    // Edit follows the custom block (every row when there is no standard block), Delete any
    // selection; both lag by one timer tick, and the handlers test the selection themselves.
    void timerKeepsButtonsCurrent_data() {
        QTest::addColumn<bool>("withStandard");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::addColumn<bool>("editEnabled");
        QTest::newRow("nothing selected") << true << -1 << false << false;
        QTest::newRow("standard row") << true << 2 << true << false;
        QTest::newRow("first custom row") << true << 3 << true << true;
        QTest::newRow("no standard block") << false << 0 << true << true;
    }
    void timerKeepsButtonsCurrent() {
        QFETCH(bool, withStandard);
        QFETCH(int, row);
        QFETCH(bool, deleteEnabled);
        QFETCH(bool, editEnabled);
        if (!withStandard)
            write(QDir(folder()).filePath("templates.txt"), QByteArray());
        TemplatesListWindow *w = pressTemplates(design());
        selectNow(w, row);
        // The next tick after the selection sets the buttons, however late load makes it come;
        // the spy is served after the window's own handler, so the buttons are set when it sees it.
        QSignalSpy ticks(w->Timer1(), &QTimer::timeout);
        QVERIFY(ticks.wait(60000));
        QCOMPARE(w->PushButton2()->isEnabled(), deleteEnabled);
        QCOMPARE(w->PushButton3()->isEnabled(), editEnabled);
        QVERIFY(w->PushButton1()->isEnabled());
    }

    void choose_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("centimetres");
        QTest::addColumn<bool>("customAlready");
        QTest::addColumn<QStringList>("fields");  // columns .. top margin
        QTest::addColumn<QString>("customWidth");
        QTest::addColumn<QString>("customHeight");
        QTest::addColumn<int>("paperRow");
        const QStringList sheet{"3", "10", "2.75", "1", "2.625", "1", "0.1875", "0.5"};
        QTest::newRow("standard with paper") << 0 << false << false << sheet << "8.5"
                                             << "11" << 12;
        QTest::newRow("standard, design in cm")
            << 0 << true << false
            << QStringList{"3", "10", "6.985", "2.54", "6.6675", "2.54", "0.4763", "1.27"}  // to the micrometre
            << "21.59"
            << "27.94" << 12;
        QTest::newRow("standard without paper") << 1 << false << false << sheet << "8.5"
                                                << "11" << 0;
        QTest::newRow("only a paper width") << 2 << false << false << sheet << "5"
                                            << "11" << 12;
        QTest::newRow("Custom already selected") << 1 << false << true << sheet << "8.5"
                                                 << "11" << 12;
        QTest::newRow("custom template applied as typed, even in cm")
            << 3 << true << false << QStringList{"2", "5", "4.1875", "2", "4", "2", "0.15625", "0.5"} << "21.59"
            << "27.94" << 0;
    }
    void choose() {
        QFETCH(int, row);
        QFETCH(bool, centimetres);
        QFETCH(bool, customAlready);
        QFETCH(QStringList, fields);
        QFETCH(QString, customWidth);
        QFETCH(QString, customHeight);
        QFETCH(int, paperRow);
        MainWindow *d = design();
        if (centimetres)
            d->PopupUnits()->setCurrentIndex(1);
        if (customAlready)
            d->PopupPaperSize()->setCurrentIndex(12);
        d->markUnchangedForTest();
        const QByteArray customBefore = bytes(customFile());
        QFile::remove(customFile());
        write(customFile(), customBefore);

        TemplatesListWindow *w = pressTemplates(d);
        QPointer<TemplatesListWindow> guard(w);
        QFile::remove(customFile());  // the close writes it back, changed or not
        doubleClick(w, row);

        const QList<QLineEdit *> edits{d->EditColumns(),    d->EditRows(),       d->EditColumnSpacing(),
                                       d->EditRowSpacing(), d->EditLabelWidth(), d->EditLabelHeight(),
                                       d->EditLeftMargin(), d->EditTopMargin()};
        QStringList got;
        for (QLineEdit *e : edits)
            got << e->text();
        QCOMPARE(got, fields);
        QCOMPARE(d->EditCustomWidth()->text(), customWidth);
        QCOMPARE(d->EditCustomHeight()->text(), customHeight);
        QCOMPARE(d->PopupPaperSize()->currentIndex(), paperRow);
        QCOMPARE(d->EditCustomWidth()->isEnabled(), paperRow == 12);
        QVERIFY(d->isDirty());  // a new sheet is a change of the design
        QVERIFY(!application->templatesWindow().openWindow());
        QCOMPARE(bytes(customFile()), customBefore);
        flushDeletes();
        QVERIFY(!guard);

        // The preview reads the new sheet.
        d->ReadGUIValues();
        QCOMPARE(d->sheetGeometry().labelWidth, fields[4].toDouble());
        QCOMPARE(d->sheetGeometry().columnSpacing, fields[2].toDouble());
    }

    void chooseByMouse() {
        MainWindow *d = design();
        TemplatesListWindow *w = pressTemplates(d);
        QListWidget *list = w->ListBox1();
        const QRect r = list->visualItemRect(list->item(3));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(d->EditColumns()->text(), QString("2"));
        QVERIFY(!application->templatesWindow().openWindow());
    }

    void chooseDoesNothingWithoutSelectionOrDesignWindow() {
        MainWindow *d = design();
        TemplatesListWindow *w = pressTemplates(d);
        // A double-click below the last row selects and chooses nothing.
        QListWidget *list = w->ListBox1();
        const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 2);
        QVERIFY(!list->indexAt(below).isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(w->selectedRow(), -1);
        QVERIFY(application->templatesWindow().openWindow());
        QVERIFY(!d->isDirty());

        closeDesign(d);
        doubleClick(w, 0);  // bound window gone: nothing, and the list stays open
        QCOMPARE(application->templatesWindow().openWindow(), w);

        SharedTemplatesWindow unbound;  // a templates window never bound to a design window
        TemplatesListWindow *fresh = unbound.window();
        QVERIFY(!fresh->boundWindow());
        doubleClick(fresh, 0);
        QVERIFY(!fresh->isClosed());
    }

    void closingRewritesCustomAndNextOpeningRereads() {
        MainWindow *d = design();
        TemplatesListWindow *w = pressTemplates(d);
        select(w, 0);
        w->PushButton2()->click();  // a standard row leaves this list only
        QCOMPARE(w->templates().maxStandardTemplate(), qint64(2));
        QFile::remove(customFile());
        w->close();
        QCOMPARE(bytes(customFile()), QByteArray("Mine\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\n"
                                                 "Yours\t1\t1\t3\t3\t0\t0\t3\t3\t\n"));
        TemplatesListWindow *again = pressTemplates(d);
        QVERIFY(again);
        QCOMPARE(again->templates().maxStandardTemplate(), qint64(3));
    }

    // A "custom.txt" larger than any list of templates (here a million line ends, each of which
    // would be a template) is not read, and so is not replaced when the window closes.
    void oversizedCustomFileIsLeftAsItIs() {
        const QByteArray oversized(TemplateFiles::MaxFileSize + 1, '\n');
        write(customFile(), oversized);
        MainWindow *d = design();
        TemplatesListWindow *w = pressTemplates(d);
        QCOMPARE(rows(w), (QStringList{"A Sheet", "B Sheet", "C Sheet"}));
        QVERIFY(w->templates().customFileUnreadable());
        w->close();
        QVERIFY(bytes(customFile()) == oversized);
    }

    void deleteRows() {
        TemplatesListWindow *w = pressTemplates(design());
        select(w, -1);
        w->PushButton2()->click();
        QCOMPARE(w->ListBox1()->count(), 5);

        select(w, 3);
        w->PushButton2()->click();
        QCOMPARE(rows(w), (QStringList{"A Sheet", "B Sheet", "C Sheet", "Yours"}));
        QCOMPARE(bytes(customFile()), QByteArray("Yours\t1\t1\t3\t3\t0\t0\t3\t3\t\n"));
        QCOMPARE(w->selectedRow(), -1);
        select(w, 3);
        w->PushButton2()->click();
        QVERIFY(QFile::exists(customFile()));
        QCOMPARE(bytes(customFile()), QByteArray());
        QCOMPARE(w->templates().maxCustomTemplate(), w->templates().maxStandardTemplate());
    }

    // Edit opens only on the user's own rows. Edit and Delete clicked before the timer has
    // caught up with the selection check it themselves.
    void editOpensOnlyOnCustomRows() {
        TemplatesListWindow *w = pressTemplates(design());
        select(w, 3);
        selectNow(w, 2);  // a standard row
        QVERIFY(w->PushButton3()->isEnabled());
        w->PushButton3()->click();
        QCOMPARE(editors().size(), 0);
        selectNow(w, -1);
        QVERIFY(w->PushButton2()->isEnabled() && w->PushButton3()->isEnabled());
        w->PushButton3()->click();
        w->PushButton2()->click();
        QCOMPARE(editors().size(), 0);
        QCOMPARE(w->ListBox1()->count(), 5);
        select(w, 3);
        w->PushButton3()->click();
        QCOMPARE(editors().size(), 1);
        TemplateEditWindow *e = editors().first();
        QCOMPARE(e->windowTitle(), QString("Edit Template"));
        QCOMPARE(e->myIndex, qint64(4));
        QCOMPARE(e->EditName()->text(), QString("Mine"));
        QCOMPARE(e->EditColumnSpacing()->text(), QString("4.1875"));
        QCOMPARE(e->EditRowSpacing()->text(), QString("2"));
        QCOMPARE(e->EditWidth()->text(), QString("4"));
        QCOMPARE(e->EditLeftMargin()->text(), QString("0.15625"));
    }

    void editorStoresOnOk_data() {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("width");
        QTest::addColumn<qint64>("storedColumns");
        QTest::addColumn<double>("storedWidth");
        QTest::newRow("4.8 columns store 4") << "4.8"
                                             << "2.625" << qint64(4) << 2.625;
        QTest::newRow("empty fields store 0") << ""
                                              << "" << qint64(0) << 0.0;
        QTest::newRow("text that is no number") << "x"
                                                << "abc" << qint64(0) << 0.0;
    }
    void editorStoresOnOk() {
        QFETCH(QString, columns);
        QFETCH(QString, width);
        QFETCH(qint64, storedColumns);
        QFETCH(double, storedWidth);
        TemplatesListWindow *w = pressTemplates(design());
        w->PushButton1()->click();
        TemplateEditWindow *e = editors().first();
        QCOMPARE(e->EditName()->text(), QString());
        e->EditColumns()->setText(columns);
        e->EditWidth()->setText(width);
        e->EditRows()->setText("2");
        e->PushButton1_Action();
        flushDeletes();
        QCOMPARE(editors().size(), 0);
        QCOMPARE(w->templates().maxCustomTemplate(), qint64(6));
        const TemplateRef t = w->templates().at(6);
        QCOMPARE(t->columns, storedColumns);
        QCOMPARE(t->rows, qint64(2));
        QCOMPARE(t->width, storedWidth);
        QCOMPARE(t->paperWidth, 0.0);
        QCOMPARE(w->ListBox1()->count(), 6);
        QVERIFY(bytes(customFile())
                    .endsWith("\t" + QByteArray::number(storedColumns) + "\t2\t" +
                              NumberText::Str(storedWidth).toUtf8() + "\t0\t0\t0\t0\t0\t\n"));
    }

    void twoEditorsAddInOrderOfOk() {
        TemplatesListWindow *w = pressTemplates(design());
        w->PushButton1()->click();
        TemplateEditWindow *one = newEditor({});
        w->PushButton1()->click();
        const QList<TemplateEditWindow *> e{one, newEditor({one})};
        QVERIFY(e[0] && e[1]);
        e[0]->EditName()->setText("first");
        e[1]->EditName()->setText("second");
        e[1]->PushButton1_Action();
        e[0]->PushButton1_Action();
        QCOMPARE(rows(w).mid(5), (QStringList{"second", "first"}));
        QVERIFY(bytes(customFile()).endsWith("second\t0\t0\t0\t0\t0\t0\t0\t0\t\nfirst\t0\t0\t0\t0\t0\t0\t0\t0\t\n"));
    }

    void editorKeepsToItsTemplate() {
        TemplatesListWindow *w = pressTemplates(design());
        // Unchanged OK: same place, numbers as shown, still no paper size.
        select(w, 4);
        w->PushButton3()->click();
        editors().first()->PushButton1_Action();
        QCOMPARE(rows(w).at(4), QString("Yours"));
        QCOMPARE(w->templates().at(5)->paperWidth, -1.0);

        // "Yours" is edited while "Mine" before it is deleted: the edit still lands in "Yours".
        select(w, 4);
        w->PushButton3()->click();
        TemplateEditWindow *e = editors().first();
        select(w, 3);
        w->PushButton2()->click();
        e->EditName()->setText("Yours, edited");
        e->PushButton1_Action();
        QCOMPARE(rows(w), (QStringList{"A Sheet", "B Sheet", "C Sheet", "Yours, edited"}));

        // Edit, then Delete of that template, then OK: nothing stored anywhere.
        select(w, 3);
        w->PushButton3()->click();
        e = editors().first();
        select(w, 3);
        w->PushButton2()->click();
        e->EditName()->setText("ghost");
        e->PushButton1_Action();
        flushDeletes();
        QCOMPARE(editors().size(), 0);
        QCOMPARE(rows(w), (QStringList{"A Sheet", "B Sheet", "C Sheet"}));
        QCOMPARE(bytes(customFile()), QByteArray());
    }

    void cancelAndEscapeStoreNothing() {
        TemplatesListWindow *w = pressTemplates(design());
        const QByteArray before = bytes(customFile());
        select(w, 3);
        w->PushButton3()->click();
        TemplateEditWindow *e = editors().first();
        e->EditName()->setText("changed");
        e->PushButton2_Action();
        w->PushButton1()->click();
        e = editors().first();
        e->EditName()->setText("new");
        QTest::keyClick(e, Qt::Key_Escape);
        flushDeletes();
        QCOMPARE(editors().size(), 0);
        QCOMPARE(rows(w).at(3), QString("Mine"));
        QCOMPARE(w->ListBox1()->count(), 5);
        QCOMPARE(bytes(customFile()), before);
    }

    void returnIsOk() {
        TemplatesListWindow *w = pressTemplates(design());
        w->PushButton1()->click();
        TemplateEditWindow *e = newEditor({});
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->EditName()->setFocus();
        QTest::keyClicks(e->EditName(), "Typed");
        QTest::keyClick(e->EditName(), Qt::Key_Return);
        QCOMPARE(rows(w).last(), QString("Typed"));
        QVERIFY(!e->isVisible());
    }

    // An editor whose templates window has closed stores into what holds the user's templates
    // now, and loses nothing written meanwhile.
    void okAfterTemplatesWindowClosed() {
        MainWindow *d = design();
        TemplatesListWindow *w = pressTemplates(d);
        w->PushButton1()->click();
        TemplateEditWindow *added = editors().first();
        select(w, 3);
        w->PushButton3()->click();
        TemplateEditWindow *edited = newEditor({added});
        QVERIFY(edited);
        w->close();
        flushDeletes();

        // A later window adds a template of its own.
        TemplatesListWindow *later = pressTemplates(d);
        later->PushButton1()->click();
        TemplateEditWindow *third = newEditor({added, edited});
        QVERIFY(third);
        third->EditName()->setText("Later");
        third->PushButton1_Action();

        added->EditName()->setText("Added");
        added->PushButton1_Action();
        QCOMPARE(rows(later).mid(3), (QStringList{"Mine", "Yours", "Later", "Added"}));
        later->close();
        flushDeletes();

        // No templates window at all: the file itself takes the edit.
        edited->EditName()->setText("Mine, edited");
        edited->PushButton1_Action();
        QCOMPARE(bytes(customFile()), QByteArray("Mine, edited\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\n"
                                                 "Yours\t1\t1\t3\t3\t0\t0\t3\t3\t\n"
                                                 "Later\t0\t0\t0\t0\t0\t0\t0\t0\t\n"
                                                 "Added\t0\t0\t0\t0\t0\t0\t0\t0\t\n"));
    }

    // With no templates window open, an editor left open writes "custom.txt" itself; when that
    // file cannot be read, it is left alone and the user is told the edit is not saved.
    void okIntoUnreadableFileAfterWindowClosedIsTold() {
        TemplatesListWindow *w = pressTemplates(design());
        select(w, 3);
        w->PushButton3()->click();
        TemplateEditWindow *e = editors().first();
        w->close();
        flushDeletes();
        const QByteArray oversized(TemplateFiles::MaxFileSize + 1, '\n');
        write(customFile(), oversized);

        e->EditName()->setText("Mine, edited");
        e->PushButton1_Action();
        QCOMPARE(sp->count("messageBox"), 1);
        QVERIFY2(sp->lastMessage().contains("cannot be read") &&
                     sp->lastMessage().endsWith("The template you have just edited is not saved."),
                 qPrintable(sp->lastMessage()));
        QVERIFY(bytes(customFile()) == oversized);
    }

    // Two copies of the program, each with its templates window: each adds a template, and
    // neither write takes away the other's, also not the rewrite at closing.
    void twoCopiesBothKeepTheirTemplates() {
        SharedTemplatesWindow mineShared, yoursShared;  // one for each copy
        TemplatesListWindow *mine = mineShared.window();
        TemplatesListWindow *yours = yoursShared.window();

        mine->PushButton1()->click();
        TemplateEditWindow *e = newEditor({});
        e->EditName()->setText("From mine");
        e->PushButton1_Action();
        flushDeletes();
        yours->PushButton1()->click();
        e = newEditor({});
        e->EditName()->setText("From yours");
        e->PushButton1_Action();
        flushDeletes();

        const QByteArray both =
            "Mine\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\n"
            "Yours\t1\t1\t3\t3\t0\t0\t3\t3\t\n"
            "From mine\t0\t0\t0\t0\t0\t0\t0\t0\t\n"
            "From yours\t0\t0\t0\t0\t0\t0\t0\t0\t\n";
        QCOMPARE(bytes(customFile()), both);
        QCOMPARE(rows(yours).mid(3), (QStringList{"Mine", "Yours", "From mine", "From yours"}));

        // The first copy deletes its own; the second learns of it at its next write.
        select(mine, 5);
        mine->PushButton2()->click();
        QCOMPARE(rows(mine).mid(3), (QStringList{"Mine", "Yours", "From yours"}));
        mine->close();
        yours->close();
        flushDeletes();
        QCOMPARE(bytes(customFile()), QByteArray("Mine\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\n"
                                                 "Yours\t1\t1\t3\t3\t0\t0\t3\t3\t\n"
                                                 "From yours\t0\t0\t0\t0\t0\t0\t0\t0\t\n"));
    }

    // One copy's editor stays open on a template that the other copy deletes, while that copy
    // renames the next one. The first copy adds a template, then presses OK in the editor:
    // the edit is kept as a template of its own, and the rename stays where it was made.
    void editorOverTemplateAnotherCopyDeleted() {
        SharedTemplatesWindow mineShared, yoursShared;  // one for each copy
        TemplatesListWindow *mine = mineShared.window();
        TemplatesListWindow *yours = yoursShared.window();
        select(mine, 3);
        mine->PushButton3()->click();
        TemplateEditWindow *open = newEditor({});
        QVERIFY(open);

        select(yours, 3);
        yours->PushButton2()->click();  // "Mine" deleted
        select(yours, 3);
        yours->PushButton3()->click();
        TemplateEditWindow *e = newEditor({open});
        e->EditName()->setText("Renamed");
        e->PushButton1_Action();
        flushDeletes();

        mine->PushButton1()->click();
        e = newEditor({open});
        e->EditName()->setText("New");
        e->PushButton1_Action();
        flushDeletes();
        QCOMPARE(rows(mine).mid(3), (QStringList{"Renamed", "New"}));

        open->EditName()->setText("Mine, edited");
        open->PushButton1_Action();
        flushDeletes();
        QCOMPARE(rows(mine).mid(3), (QStringList{"Renamed", "New", "Mine, edited"}));
        QCOMPARE(bytes(customFile()), QByteArray("Renamed\t1\t1\t3\t3\t0\t0\t3\t3\t\n"
                                                 "New\t0\t0\t0\t0\t0\t0\t0\t0\t\n"
                                                 "Mine, edited\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\n"));
        QCOMPARE(sp->count("messageBox"), 0);
        mine->close();
        yours->close();
        flushDeletes();
    }

    // A save that fails tells the user when it leaves something of theirs unsaved; the window
    // keeps its list, and its next save writes it.
    void failedSaveIsTold() {
        TemplatesListWindow *w = pressTemplates(design());
        w->setLockWaitMs(50);
        const QByteArray before = bytes(customFile());
        auto *other = new QLockFile(QDir(folder()).filePath("custom.txt.lock"));
        QVERIFY(other->tryLock(0));
        select(w, 3);
        w->PushButton2()->click();
        QCOMPARE(sp->count("messageBox"), 1);
        QVERIFY2(sp->lastMessage().contains("busy"), qPrintable(sp->lastMessage()));
        QCOMPARE(rows(w).mid(3), QStringList{"Yours"});
        QCOMPARE(bytes(customFile()), before);
        delete other;

        select(w, 3);
        w->PushButton3()->click();
        TemplateEditWindow *e = editors().first();
        e->EditName()->setText("Yours, edited");
        e->PushButton1_Action();
        QCOMPARE(sp->count("messageBox"), 1);
        QCOMPARE(bytes(customFile()), QByteArray("Yours, edited\t1\t1\t3\t3\t0\t0\t3\t3\t\n"));

        // Nothing of the user's to write: a failure loses nothing and says nothing.
        other = new QLockFile(QDir(folder()).filePath("custom.txt.lock"));
        QVERIFY(other->tryLock(0));
        w->close();
        QCOMPARE(sp->count("messageBox"), 1);
        delete other;
    }

    void copyThatCannotBeMadeShowsMessage() {
        QDir(folder()).removeRecursively();
        write(folder(), "a file where the folder should be");
        TemplatesListWindow *w = pressTemplates(design());
        QVERIFY(w);
        QCOMPARE(sp->count("messageBox"), 1);
        QCOMPARE(sp->lastMessage(), QString("Could not read default templates"));
        QCOMPARE(w->ListBox1()->count(), 0);
    }

    // A close that cannot save the user's changes (another copy keeps "custom.txt" locked
    // longer than the wait) loses nothing but by the user's choice: it asks, saying what not
    // saving loses. Cancel keeps the window open with its list; Try Again saves once the lock
    // is free; Don't Save closes and leaves the file as it was. Quitting asks the same, first.
    void closeThatCannotSaveAsks() {
        MainWindow *d = design();
        TemplatesListWindow *w = pressTemplates(d);
        w->setLockWaitMs(50);
        const QByteArray before = bytes(customFile());
        auto *other = new QLockFile(QDir(folder()).filePath("custom.txt.lock"));
        QVERIFY(other->tryLock(0));
        select(w, 3);
        w->PushButton2()->click();
        QCOMPARE(sp->count("messageBox"), 1);
        QVERIFY2(sp->lastMessage().contains("busy for more than 0.05 seconds."), qPrintable(sp->lastMessage()));

        // Cancel (and Try Again while the lock is still held): the window stays, with its list.
        sp->promptAnswers << DesktopServices::CancelButton << DesktopServices::ActionButton
                          << DesktopServices::CancelButton;
        QVERIFY(!w->close());
        QVERIFY(!w->close());
        QCOMPARE(sp->count("prompt"), 3);
        const ScriptedPlatform::Asked asked = sp->askedOf("prompt").last();
        QCOMPARE(asked.parent, w);
        QVERIFY2(asked.texts[0].contains("busy"), qPrintable(asked.texts[0]));
        QVERIFY2(asked.texts[1].contains("are lost"), qPrintable(asked.texts[1]));
        QCOMPARE(asked.texts.mid(2), (QStringList{"Try Again", "Cancel", "Don't Save"}));
        QVERIFY(w->isVisible() && !w->isClosed());
        QCOMPARE(application->templatesWindow().openWindow(), w);
        QCOMPARE(rows(w).mid(3), QStringList{"Yours"});
        QCOMPARE(bytes(customFile()), before);

        // The other copy lets go while the question is up: Try Again saves and closes.
        sp->runEventsBeforeAnswering = true;
        QTimer::singleShot(0, [&other] {
            delete other;
            other = nullptr;
        });
        sp->promptAnswers << DesktopServices::ActionButton;
        QVERIFY(w->close());
        QCOMPARE(sp->count("prompt"), 4);
        QCOMPARE(bytes(customFile()), QByteArray("Yours\t1\t1\t3\t3\t0\t0\t3\t3\t\n"));
        sp->runEventsBeforeAnswering = false;
        flushDeletes();

        // Don't Save: the window closes and the file keeps what it had.
        w = pressTemplates(d);
        w->setLockWaitMs(50);
        other = new QLockFile(QDir(folder()).filePath("custom.txt.lock"));
        QVERIFY(other->tryLock(0));
        select(w, 3);
        w->PushButton2()->click();
        sp->promptAnswers << DesktopServices::AlternateButton;
        QVERIFY(w->close());
        QCOMPARE(sp->count("prompt"), 5);
        QCOMPARE(bytes(customFile()), QByteArray("Yours\t1\t1\t3\t3\t0\t0\t3\t3\t\n"));
        flushDeletes();

        delete other;
        flushDeletes();
    }

    // Quitting asks the same, before any design window: Cancel keeps every window open and
    // stops the quit, Don't Save lets it go on. When the last design window closing starts
    // the quit, a templates window kept open quits the program as it closes.
    void quitAsksAboutUnsavedTemplates() {
        auto *other = new QLockFile(QDir(folder()).filePath("custom.txt.lock"));
        QVERIFY(other->tryLock(0));
        auto deleteUnsaved = [this](MainWindow *d) {
            TemplatesListWindow *w = pressTemplates(d);
            w->setLockWaitMs(50);
            // No waiting for a tick here: once the application has quit, no event loop runs.
            // A window just opened has Delete enabled.
            selectNow(w, 3);
            w->PushButton2()->click();
            return w;
        };
        MainWindow *d = design();
        TemplatesListWindow *w = deleteUnsaved(d);
        d->markUnchangedForTest();
        QVERIFY(!application->Quit());
        QCOMPARE(sp->count("prompt"), 1);
        QVERIFY(w->isVisible() && !w->isClosed());
        QCOMPARE(application->windows(), QList<MainWindow *>{d});
        sp->promptAnswers << DesktopServices::AlternateButton;
        QSignalSpy quit(application, &App::closed);
        QVERIFY(application->Quit());
        QCOMPARE(sp->count("prompt"), 2);
        QCOMPARE(quit.count(), 1);
        QVERIFY(!application->templatesWindow().openWindow());
        QCOMPARE(bytes(customFile()).count('\n'), 2);
        flushDeletes();
        delete application;

        application = new App;
        QSignalSpy lastQuit(application, &App::closed);
        d = design();
        w = deleteUnsaved(d);
        closeDesign(d);
        QCOMPARE(sp->count("prompt"), 3);
        QVERIFY(w->isVisible() && !w->isClosed());
        QCOMPARE(lastQuit.count(), 0);
        sp->promptAnswers << DesktopServices::AlternateButton;
        QVERIFY(w->close());
        QCOMPARE(lastQuit.count(), 1);
        delete other;
        flushDeletes();
    }
};

QTEST_MAIN(TestTemplatesWindow)
#include "tst_templateswindow.moc"
