#pragma once
// What the six item editors share. An editor is a modeless window bound to one item row of a
// design window: it loads the row into its controls, writes every change straight back into
// the row (marking the design changed and redrawing the preview), refuses blank fields at OK,
// removes a just-added row at Cancel and puts back its starting values at Revert.
//
// Each editor describes itself as data (how its record is built from its controls and read
// back, its cell order, payload, unit captions, trigger controls, wheel steps, blank check,
// OK write-back, revert set and swatch); this class runs the behaviour from that description.
// Records, display texts and colour cells come from ItemRecords.
//
// The editor holds its item by the row's stable id, not by index, so it keeps editing its own
// item when earlier rows are removed; once the item or its design window is gone, nothing it
// does touches any row, and it still closes.

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

#include "document/ItemRecords.h"
#include "platform/BinaryStream.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class ColorSwatch;
class ItemRows;
class MainWindow;

class ItemEditor : public QDialog {
    Q_OBJECT
public:
    ~ItemEditor() override;

    // The fixed sentence OK shows when a required field is empty.
    static const char *const BlankMessage;
    // Counted strings of the set document hold at most this many UTF-8 bytes; the record and
    // a text payload are kept within it.
    static constexpr int MaxStoredBytes = CountedString::MaxBytes;

    // Binds the editor to row `row` of `box` (the item list of `wind`). An existing row
    // (`newRow` false) is loaded into the controls; a new one keeps the form's values. Writes
    // nothing: the row and the design's changed flag stay as they are.
    void init(ItemRows *box, int row, bool newRow, MainWindow *wind);

    // Write-back: the whole record and the editor's other cells, in the editor's order, then
    // the changed flag and the preview. Does nothing while okToUpdate is false, and nothing
    // once the item or the design window is gone.
    void UpdateInfo();

    // Wheel nudge: adds deltaY times the step (x10 with Shift, x100 with Control) to the
    // field's number, then writes back.
    void ChangeTextFieldFromMouseWheel(QLineEdit *field, int deltaY, double step);

    void PushButton1_Action();       // OK
    void PushButton2_Action();       // Cancel
    void PushButtonRevert_Action();  // Revert

    // The colour swatch.
    void LineColorCanvas1_Paint(QPainter &g);
    bool LineColorCanvas1_MouseDown();

    // State, for the design window and for tests.
    MainWindow *wind() const;
    ItemRows *box() const;
    int row() const;                 // index of the bound item now; -1 when it is gone
    quint64 rowId() const { return m_rowId; }
    bool newRow() const { return m_newRow; }
    bool okToUpdate() const { return m_okToUpdate; }
    QColor lineColor() const { return m_lineColor; }
    QColor revertColor() const { return m_revertColor; }

    // The texts this editor would write now (without writing them).
    QString buildRecord() const { return m_buildRecord(); }
    QString buildDisplayText() const;
    QString buildColourCell() const;
    QString buildPayload() const { return m_payload ? m_payload() : QString(); }

    // Whether the field's text is accepted as `text` by the stored-size limit.
    bool fits(const QLineEdit *field, const QString &text) const;
    // Whether the record as it stands, with every popup entry and colour it could take
    // without typing, fits the stored-size limit.
    bool recordFits() const { return worstRecordBytes(nullptr, QString()) <= MaxStoredBytes; }

    // Number text of the wheel nudge (reads back as the same value, no float noise).
    static QString nudgeText(double value);

protected:
    explicit ItemEditor(QWidget *parent = nullptr);

    // ---- The editor's description (filled by each editor's constructor) ----

    // The record from the controls, and the controls from a record (an existing row's).
    std::function<QString()> m_buildRecord;
    std::function<void(const QString &)> m_loadRecord;
    // The text fields whose texts are record fields (they share the record's size budget).
    QList<QLineEdit *> m_recordEdits;

    enum Cell { RecordCell = 0, ColourCell = 1, DisplayCell = 2, PayloadCell = 3 };

    QVector<Cell> m_cellOrder;
    std::function<QString()> m_payload;                  // null: no payload cell
    std::function<void(const QString &)> m_loadPayload;  // null: payload not read
    QLineEdit *m_payloadEdit = nullptr;                  // a text field that is the payload
    bool m_whiteColourCell = false;                      // the picture row's white swatch
    QList<QLabel *> m_captions;
    QList<QWidget *> m_triggers;                         // check boxes (clicked), popups (changed)
    QList<QPair<QLineEdit *, double>> m_wheelSteps;
    QList<QLineEdit *> m_blankCheck;
    bool m_okWriteBack = true;
    QList<QWidget *> m_revertSet;                        // line edits, popups, check boxes
    ColorSwatch *m_swatch = nullptr;
    QLabel *m_limitNote = nullptr;                       // says what did not fit (hidden)
    std::function<void()> m_newRowSetup;                 // init's own step for a new row

    // Runs after the description is complete: connects the handlers, the wheel, the buttons,
    // the swatch and the stored-size limits.
    void setUp(QPushButton *ok, QPushButton *cancel, QPushButton *revert);

    // The most bytes the record can grow by without typing: colour fields at their longest
    // (and, in the font editors, the longest font name).
    virtual int worstCaseSlack() const;
    int worstRecordBytes(const QLineEdit *replaced, const QString &replacement) const;

    // The record of a circle or a rectangle (one layout, two builders) from these controls.
    void describeBoxFields(QLineEdit *startX, QLineEdit *startY, QLineEdit *width,
                           QLineEdit *height, QLineEdit *weight, QCheckBox *fill,
                           QString (*build)(const ItemRecords::BoxItem &));

    // The colour read from a record (init): no write-back.
    void loadColour(const QColor &colour) {
        m_lineColor = QColor(colour.red(), colour.green(), colour.blue());
    }

    // Shows `note` in the editor's limit note, or hides the note when `note` is empty.
    void setLimitNote(const QString &note);

    // Sets a text field's text from the program (not subject to the typing limits).
    void setFieldText(QLineEdit *edit, const QString &text);

    // A wheel handler for a control other than a text field (the font popup).
    void setWheelHandler(QWidget *control, std::function<void(int deltaY)> handler);
    static bool invertWheel();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    // Escape presses the cancel button; the close box runs nothing of the editor's.
    void reject() override;

private:
    void TextField_TextChange();
    void Trigger_Action();

    // Guarded: null once the design window or its item list is destroyed.
    QPointer<QObject> m_wind;  // MainWindow
    QPointer<QObject> m_box;   // ItemRows
    quint64 m_rowId = 0;
    bool m_newRow = false;
    bool m_okToUpdate = false;
    QColor m_lineColor = QColor(0, 0, 0);
    QColor m_revertColor = QColor(0, 0, 0);
    QVector<QVariant> m_revertValues;
    QHash<QObject *, std::function<void(int)>> m_wheelHandlers;
    QHash<QLineEdit *, class QValidator *> m_limits;
    int m_wheelRemainder = 0;
};
