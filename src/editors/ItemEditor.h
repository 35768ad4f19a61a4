#pragma once
// What the six item editors share. An editor is a modeless window bound to one item row of a
// design: it loads the row into its controls, writes every change straight back into the row
// and says so (itemChanged: the design window marks the design changed and redraws the
// preview), refuses blank fields at OK, removes a just-added row at Cancel and puts back its
// starting values at Revert. It knows its rows and nothing of the window that shows them.
//
// Each editor says what it is made of in one Description (its record's text fields, cell
// order, payload field, unit captions, trigger controls, wheel steps, blank check, OK
// write-back, revert set, swatch and limit note) and overrides the hooks that build its
// record and payload from its controls and load them back; this class runs the behaviour from
// them. Records, display texts and colour cells come from ItemRecords.
//
// The editor holds its item by the row's stable id, not by index, so it keeps editing its own
// item when earlier rows are removed; once the item or its rows are gone, or its design window
// has let it go (release), nothing it does touches any row, and it still closes.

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
struct Preferences;

// What an editor takes from its design window when it is bound.
struct ItemEditorSettings {
    bool inches = true;                        // the sheet unit then: captions say "inches" or "cm"
    const Preferences *preferences = nullptr;  // the application's (the wheel's direction); not owned
};

class ItemEditor : public QDialog {
    Q_OBJECT
public:
    ~ItemEditor() override;

    // The fixed sentence OK shows when a required field is empty.
    static const char *const BlankMessage;
    // Counted strings of the set document hold at most this many UTF-8 bytes; the record and
    // a text payload are kept within it.
    static constexpr int MaxStoredBytes = CountedString::MaxBytes;

    // Binds the editor to row `row` of `box`. An existing row (`newRow` false) is loaded into
    // the controls; a new one keeps the form's values. Writes nothing: the row and the
    // design's changed flag stay as they are.
    void init(ItemRows *box, int row, bool newRow, const ItemEditorSettings &settings);
    // Lets go of the rows: from now on the editor writes nothing. Its design window calls it
    // when it closes, since a closed window may live on until the event loop deletes it.
    void release();

    // Write-back: the whole record and the editor's other cells, in the editor's order, then
    // itemChanged. Does nothing while okToUpdate is false, and nothing once the item or its
    // rows are gone. A change that would take the record or a text payload past the stored-size
    // limit, whichever way it arrived (typed, pasted, dropped, undone, set by the program), is
    // not written: the controls go back to the last values that were, and the limit note says
    // why.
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
    ItemRows *box() const;  // null once the rows are gone or let go
    int row() const;        // index of the bound item now; -1 when it is gone
    bool newRow() const { return m_newRow; }
    QColor lineColor() const { return m_lineColor; }

    // The texts this editor would write now (without writing them). Each editor builds its
    // record, and its payload when its cell order has one, from its controls.
    virtual QString buildRecord() const = 0;
    QString buildDisplayText() const;
    QString buildColourCell() const;
    virtual QString buildPayload() const { return QString(); }

    // Whether the field's text is accepted as `text` by the stored-size limit.
    bool fits(const QLineEdit *field, const QString &text) const;
    // Whether the record as it stands, with every popup entry and colour it could take
    // without typing, fits the stored-size limit.
    bool recordFits() const { return worstRecordBytes(nullptr, QString()) <= MaxStoredBytes; }
    // Whether a record and payload built now may be written: within the limit, or (for a row
    // that arrived over it) no longer than the last ones written.
    bool keepable(const QString &record, const QString &payload) const;

    // Number text of the wheel nudge (reads back as the same value, no float noise).
    static QString nudgeText(double value);

signals:
    // The editor wrote its row: the design has changed.
    void itemChanged();

protected:
    explicit ItemEditor(QWidget *parent = nullptr);

    enum Cell { RecordCell = 0, ColourCell = 1, DisplayCell = 2, PayloadCell = 3 };

    // What an editor is made of, filled by its constructor once its form is built.
    struct Description {
        // The text fields whose texts are record fields (they share the record's size budget).
        QList<QLineEdit *> recordEdits;
        QVector<Cell> cellOrder;           // the cells UpdateInfo writes, in order
        QLineEdit *payloadEdit = nullptr;  // a text field that is the payload
        bool whiteColourCell = false;      // the picture row's white swatch
        QList<QLabel *> captions;          // unit captions
        QList<QWidget *> triggers;         // check boxes (clicked), popups (changed)
        QList<QPair<QLineEdit *, double>> wheelSteps;
        QList<QLineEdit *> blankCheck;  // OK refuses these empty
        bool okWriteBack = true;        // OK writes the row before it closes
        QList<QWidget *> revertSet;     // line edits, popups, check boxes
        ColorSwatch *swatch = nullptr;
        QLabel *limitNote = nullptr;  // says what did not fit (hidden)
        QPushButton *ok = nullptr, *cancel = nullptr, *revert = nullptr;
    };

    // Runs once the description is complete: keeps it and connects the handlers, the wheel,
    // the buttons, the swatch and the stored-size limits.
    void setUp(const Description &description);

    // ---- Hooks ----
    // The controls from a record (an existing row's) and from its payload cell.
    virtual void loadRecord(const QString &record) = 0;
    virtual void loadPayload(const QString &) {}
    // init's own step for a new row.
    virtual void setUpNewRow() {}

    // The most bytes the record can grow by without typing: colour fields at their longest
    // (and, in the font editors, the longest font name).
    virtual int worstCaseSlack() const;
    int worstRecordBytes(const QLineEdit *replaced, const QString &replacement) const;

    // The colour read from a record (init): no write-back.
    void loadColour(const QColor &colour) { m_lineColor = QColor(colour.red(), colour.green(), colour.blue()); }

    // Shows `note` in the editor's limit note, or hides the note when `note` is empty.
    void setLimitNote(const QString &note);

    // Sets a text field's text from the program (not subject to the typing limits).
    void setFieldText(QLineEdit *edit, const QString &text);

    // The design rewrote the row's record itself (the serial advance): take up what changed in
    // it. Nothing by default.
    virtual void followRecord(const QString &) {}
    // Shows `text` in `edit` as the value the row now holds: no write-back, and Revert and the
    // size limit take it as their starting point from now on.
    void takeUpFieldText(QLineEdit *edit, const QString &text);

    // A wheel handler for a control other than a text field (the font popup).
    void setWheelHandler(QWidget *control, std::function<void(int deltaY)> handler);
    // The application's prefsInvertScrollWheelPolarity, read at every turn.
    bool invertWheel() const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    // Escape presses the cancel button; the close box runs nothing of the editor's.
    void reject() override;

private:
    void TextField_TextChange();
    void Trigger_Action();

    // The values of the controls that build the record and payload, as last written (or as
    // init left them), and their sizes.
    struct Kept {
        QVector<QVariant> values;  // one per keptControls entry
        QColor colour;
        int recordBytes = 0;
        int worstBytes = 0;
        int payloadBytes = 0;
    };
    void keepCurrent(const QString &record, const QString &payload);
    void restoreKept();
    void recordRewritten(quint64 id);

    Description m_d;
    // Guarded: null once the item list is destroyed (with its design window) or let go.
    QPointer<ItemRows> m_box;
    const Preferences *m_preferences = nullptr;
    quint64 m_rowId = 0;
    bool m_newRow = false;
    bool m_okToUpdate = false;
    QColor m_lineColor = QColor(0, 0, 0);
    QColor m_revertColor = QColor(0, 0, 0);
    QVector<QVariant> m_revertValues;
    QList<QWidget *> m_keptControls;  // record and payload fields, triggers
    Kept m_kept;
    QHash<QObject *, std::function<void(int)>> m_wheelHandlers;
    QHash<QLineEdit *, class QValidator *> m_limits;
    int m_wheelRemainder = 0;
};
