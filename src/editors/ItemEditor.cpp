#include "editors/ItemEditor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QValidator>
#include <QWheelEvent>

#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "document/Preferences.h"
#include "editors/ColorSwatch.h"
#include "editors/FieldLimit.h"
#include "platform/NumberText.h"
#include "desktop/DesktopServices.h"

const char *const ItemEditor::BlankMessage =
    "One or more entries are blank. Please make sure that all entries have values.";

namespace {

int utf8Bytes(const QString &text) { return int(text.toUtf8().size()); }

// The longest text a colour field can hold.
int worstColourFieldBytes() {
    static const int worst = [] {
        int most = 0;
        for (int c = 0; c <= 255; ++c)
            most = qMax(most, utf8Bytes(ItemRecords::ComponentField(c)));
        return most;
    }();
    return worst;
}

// A control's value as Revert and the size limit keep it: a text, a popup index or a check.
QVariant controlValue(QWidget *w) {
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return QVariant(edit->text());
    if (auto *popup = qobject_cast<QComboBox *>(w))
        return QVariant(popup->currentIndex());
    if (auto *check = qobject_cast<QAbstractButton *>(w))
        return QVariant(check->isChecked());
    return QVariant();
}

}  // namespace

ItemEditor::ItemEditor(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(false);
}

ItemEditor::~ItemEditor() {
    // The editor's own part is gone: a control that still reports a change while the window
    // is torn down must not reach the hooks.
    m_okToUpdate = false;
}

// ---- Texts -----------------------------------------------------------------------------

QString ItemEditor::nudgeText(double value) {
    // Fifteen significant digits: 2 + 0.001 shows as 2.001, never as 2.0009999999999999.
    return QString::number(value, 'g', 15);
}

void ItemEditor::setFieldText(QLineEdit *edit, const QString &text) {
    if (QValidator *limit = m_limits.value(edit))
        static_cast<FieldLimit *>(limit)->setBaseline(text);
    edit->setText(text);
}

// ---- Building the texts ----------------------------------------------------------------

QString ItemEditor::buildDisplayText() const {
    return ItemRecords::EditorDisplayText(buildRecord(), m_d.payloadEdit ? m_d.payloadEdit->text() : QString());
}

QString ItemEditor::buildColourCell() const {
    // A picture row has no colour of its own: its swatch is white.
    return ItemRecords::ColourCell(m_d.whiteColourCell ? QColor(255, 255, 255) : m_lineColor);
}

int ItemEditor::worstCaseSlack() const {
    if (!m_d.swatch)
        return 0;
    return 3 * worstColourFieldBytes() - utf8Bytes(ItemRecords::ComponentField(m_lineColor.red())) -
           utf8Bytes(ItemRecords::ComponentField(m_lineColor.green())) -
           utf8Bytes(ItemRecords::ComponentField(m_lineColor.blue()));
}

int ItemEditor::worstRecordBytes(const QLineEdit *replaced, const QString &replacement) const {
    int total = utf8Bytes(buildRecord()) + worstCaseSlack();
    if (replaced)
        total += utf8Bytes(ItemRecords::FieldText(replacement)) - utf8Bytes(ItemRecords::FieldText(replaced->text()));
    return total;
}

bool ItemEditor::keepable(const QString &record, const QString &payload) const {
    // Over the limit is refused only when it grows: a row that arrived too long can still be
    // shortened, and what it held is what it keeps.
    const int bytes = utf8Bytes(record);
    if (bytes > MaxStoredBytes && bytes > m_kept.recordBytes)
        return false;
    // Room is also kept for every colour and font that can be picked later without typing.
    const int worst = bytes + worstCaseSlack();
    if (worst > MaxStoredBytes && worst > m_kept.worstBytes)
        return false;
    if (m_d.payloadEdit) {
        const int payloadBytes = utf8Bytes(payload);
        if (payloadBytes > MaxStoredBytes && payloadBytes > m_kept.payloadBytes)
            return false;
    }
    return true;
}

bool ItemEditor::fits(const QLineEdit *field, const QString &text) const {
    if (field && field == m_d.payloadEdit)
        return utf8Bytes(text) <= MaxStoredBytes;
    if (m_d.recordEdits.contains(field))
        return worstRecordBytes(field, text) <= MaxStoredBytes;
    return true;
}

// ---- Setting up ------------------------------------------------------------------------

void ItemEditor::setUp(const Description &description) {
    m_d = description;
    connect(m_d.ok, &QPushButton::clicked, this, &ItemEditor::PushButton1_Action);
    connect(m_d.cancel, &QPushButton::clicked, this, &ItemEditor::PushButton2_Action);
    connect(m_d.revert, &QPushButton::clicked, this, &ItemEditor::PushButtonRevert_Action);

    // Every visible text field writes back when its text changes; a hidden one has no handler.
    QList<QLineEdit *> edits = m_d.recordEdits;
    if (m_d.payloadEdit)
        edits << m_d.payloadEdit;
    for (QLineEdit *edit : edits) {
        const bool recordField = edit != m_d.payloadEdit;
        auto *limit = new FieldLimit(
            edit, recordField, [this, edit](const QString &t) { return fits(edit, t); },
            [this](const QString &note) { setLimitNote(note); });
        edit->setValidator(limit);
        m_limits.insert(edit, limit);
        if (!edit->isHidden())
            connect(edit, &QLineEdit::textChanged, this, &ItemEditor::TextField_TextChange);
    }
    m_keptControls.clear();
    for (QLineEdit *edit : edits)
        m_keptControls << edit;
    for (QWidget *w : m_d.triggers)
        if (!m_keptControls.contains(w))
            m_keptControls << w;

    for (QWidget *w : m_d.triggers) {
        if (auto *check = qobject_cast<QAbstractButton *>(w))
            connect(check, &QAbstractButton::toggled, this, &ItemEditor::Trigger_Action);
        else if (auto *popup = qobject_cast<QComboBox *>(w))
            connect(popup, &QComboBox::currentIndexChanged, this, &ItemEditor::Trigger_Action);
    }

    for (const auto &w : m_d.wheelSteps) {
        QLineEdit *field = w.first;
        const double step = w.second;
        setWheelHandler(field, [this, field, step](int deltaY) { ChangeTextFieldFromMouseWheel(field, deltaY, step); });
    }

    if (m_d.swatch) {
        m_d.swatch->onPaint = [this](QPainter &g) { LineColorCanvas1_Paint(g); };
        m_d.swatch->onMouseDown = [this](const QPoint &) { return LineColorCanvas1_MouseDown(); };
    }
}

void ItemEditor::setWheelHandler(QWidget *control, std::function<void(int)> handler) {
    m_wheelHandlers.insert(control, std::move(handler));
    control->installEventFilter(this);
}

bool ItemEditor::invertWheel() const { return m_preferences && m_preferences->prefsInvertScrollWheelPolarity; }

bool ItemEditor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Wheel) {
        auto it = m_wheelHandlers.constFind(watched);
        if (it != m_wheelHandlers.constEnd()) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Turning the wheel away from the user gives a positive deltaY. A held Shift may
            // make the system report the turn as sideways.
            int delta = wheel->angleDelta().y();
            if (delta == 0)
                delta = wheel->angleDelta().x();
            m_wheelRemainder += delta;
            const int steps = m_wheelRemainder / 120;
            m_wheelRemainder -= steps * 120;
            if (steps != 0)
                it.value()(steps);
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ItemEditor::closeEvent(QCloseEvent *event) {
    // Closing runs nothing of the editor's: the row keeps what the live write-backs put there.
    event->accept();
}

void ItemEditor::reject() { PushButton2_Action(); }

// ---- Binding ---------------------------------------------------------------------------

ItemRows *ItemEditor::box() const { return m_box.data(); }

int ItemEditor::row() const {
    if (!m_box || m_rowId == 0)
        return -1;
    return m_box->rowOf(m_rowId);
}

void ItemEditor::init(ItemRows *box, int row, bool newRow, const ItemEditorSettings &settings) {
    m_box = box;
    m_preferences = settings.preferences;
    m_rowId = box ? box->idOf(row) : 0;
    m_newRow = newRow;

    if (!newRow && box && m_rowId != 0) {
        loadRecord(box->cell(row, ItemRows::RecordCell));
        loadPayload(box->cell(row, ItemRows::PayloadCell));
        if (m_d.swatch)
            m_d.swatch->update();
    } else {
        setUpNewRow();
    }

    // The unit is read once, here; a later change of the sheet units does not reach the editor.
    for (QLabel *caption : m_d.captions)
        caption->setText(settings.inches ? QStringLiteral("inches") : QStringLiteral("cm"));

    m_revertValues.clear();
    for (QWidget *w : m_d.revertSet)
        m_revertValues << controlValue(w);
    m_revertColor = m_lineColor;
    keepCurrent(buildRecord(), buildPayload());

    if (box)
        connect(box, &ItemRows::recordRewritten, this, &ItemEditor::recordRewritten);
    m_okToUpdate = true;
}

void ItemEditor::release() {
    if (m_box)
        disconnect(m_box, nullptr, this, nullptr);
    m_box.clear();
}

void ItemEditor::recordRewritten(quint64 id) {
    if (!m_box || id == 0 || id != m_rowId)
        return;
    followRecord(m_box->cell(m_box->rowOf(id), ItemRows::RecordCell));
}

void ItemEditor::takeUpFieldText(QLineEdit *edit, const QString &text) {
    const bool wasUpdating = m_okToUpdate;
    m_okToUpdate = false;
    setFieldText(edit, text);
    m_okToUpdate = wasUpdating;
    const qsizetype at = m_d.revertSet.indexOf(edit);
    if (at >= 0 && at < m_revertValues.size())
        m_revertValues[at] = QVariant(text);
    keepCurrent(buildRecord(), buildPayload());
}

void ItemEditor::keepCurrent(const QString &record, const QString &payload) {
    m_kept.values.clear();
    for (QWidget *w : m_keptControls)
        m_kept.values << controlValue(w);
    m_kept.colour = m_lineColor;
    m_kept.recordBytes = utf8Bytes(record);
    m_kept.worstBytes = m_kept.recordBytes + worstCaseSlack();
    // Only a text payload has a size limit. A picture's payload is megabytes: measuring it at
    // every keystroke would cost many times what the rest of the keystroke does.
    m_kept.payloadBytes = m_d.payloadEdit ? utf8Bytes(payload) : 0;
}

void ItemEditor::restoreKept() {
    const bool wasUpdating = m_okToUpdate;
    m_okToUpdate = false;
    for (int i = 0; i < m_keptControls.size() && i < m_kept.values.size(); ++i) {
        QWidget *w = m_keptControls[i];
        const QVariant &v = m_kept.values[i];
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (edit->text() != v.toString())
                setFieldText(edit, v.toString());
        } else if (auto *popup = qobject_cast<QComboBox *>(w)) {
            popup->setCurrentIndex(v.toInt());
        } else if (auto *check = qobject_cast<QAbstractButton *>(w)) {
            check->setChecked(v.toBool());
        }
    }
    m_lineColor = m_kept.colour;
    if (m_d.swatch)
        m_d.swatch->update();
    m_okToUpdate = wasUpdating;
}

// ---- Write-back ------------------------------------------------------------------------

void ItemEditor::UpdateInfo() {
    if (!m_okToUpdate)
        return;
    // Checked here, where the texts are built, since not every change passes the fields' own
    // input rules: an undo, an input method's text or a change of another field can make a
    // record longer than each field allowed on its own.
    const QString record = buildRecord();
    const QString payload = buildPayload();
    if (!keepable(record, payload)) {
        restoreKept();
        setLimitNote(QString::fromLatin1(FieldLimit::NoRoomNote));
        return;
    }
    keepCurrent(record, payload);
    const int r = row();
    if (r < 0)
        return;  // the item or its rows are gone: touch nothing
    for (Cell cell : m_d.cellOrder) {
        switch (cell) {
        case RecordCell: box()->setCell(r, ItemRows::RecordCell, record); break;
        case ColourCell: box()->setCell(r, ItemRows::ColourCell, buildColourCell()); break;
        case DisplayCell: box()->setCell(r, ItemRows::DisplayCell, buildDisplayText()); break;
        case PayloadCell: box()->setCell(r, ItemRows::PayloadCell, payload); break;
        }
    }
    emit itemChanged();
}

void ItemEditor::TextField_TextChange() { UpdateInfo(); }

void ItemEditor::Trigger_Action() {
    setLimitNote(QString());
    UpdateInfo();
}

void ItemEditor::setLimitNote(const QString &note) {
    if (!m_d.limitNote)
        return;
    m_d.limitNote->setText(note);
    m_d.limitNote->setVisible(!note.isEmpty());
}

// ---- Wheel nudge -----------------------------------------------------------------------

void ItemEditor::ChangeTextFieldFromMouseWheel(QLineEdit *field, int deltaY, double step) {
    double value = NumberText::Val(field->text());
    if (desktop().shiftKeyDown())
        step *= 10;
    if (desktop().controlKeyDown())
        step *= 100;
    const double change = deltaY * step;
    value = invertWheel() ? value - change : value + change;
    const QString text = nudgeText(value);
    if (!fits(field, text) && utf8Bytes(text) > utf8Bytes(field->text())) {
        setLimitNote(QString::fromLatin1(FieldLimit::NoRoomNote));
        return;
    }
    setFieldText(field, text);
    UpdateInfo();
}

// ---- Colour swatch ---------------------------------------------------------------------

void ItemEditor::LineColorCanvas1_Paint(QPainter &g) {
    const QRect area(0, 0, m_d.swatch ? m_d.swatch->width() : 32, m_d.swatch ? m_d.swatch->height() : 20);
    g.fillRect(area, m_lineColor);
    // A frame 2 pixels wide, inside the area.
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.drawRect(QRect(area.left(), area.top(), area.width(), 2));
    g.drawRect(QRect(area.left(), area.bottom() - 1, area.width(), 2));
    g.drawRect(QRect(area.left(), area.top(), 2, area.height()));
    g.drawRect(QRect(area.right() - 1, area.top(), 2, area.height()));
}

bool ItemEditor::LineColorCanvas1_MouseDown() {
    QColor chosen = m_lineColor;
    if (desktop().chooseColour(this, QStringLiteral("Select a Color"), chosen)) {
        m_lineColor = QColor(chosen.red(), chosen.green(), chosen.blue());
        setLimitNote(QString());
        UpdateInfo();
    }
    if (m_d.swatch)
        m_d.swatch->update();
    return false;
}

// ---- Buttons ---------------------------------------------------------------------------

void ItemEditor::PushButton1_Action() {
    for (QLineEdit *field : m_d.blankCheck) {
        // A hidden field is left out: the user could never fill it, and OK would refuse forever.
        if (field->isHidden())
            continue;
        if (field->text().isEmpty()) {
            desktop().messageBox(this, QString::fromLatin1(BlankMessage));
            return;
        }
    }
    if (m_d.okWriteBack)
        UpdateInfo();
    close();
}

void ItemEditor::PushButton2_Action() {
    if (m_newRow) {
        const int r = row();
        // Taking back the row just added is no change of the design; the design window redraws
        // its preview as its rows change.
        if (r >= 0)
            box()->removeRowAt(r);
    }
    close();
}

void ItemEditor::PushButtonRevert_Action() {
    m_okToUpdate = false;
    for (int i = 0; i < m_d.revertSet.size() && i < m_revertValues.size(); ++i) {
        QWidget *w = m_d.revertSet[i];
        const QVariant &v = m_revertValues[i];
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            setFieldText(edit, v.toString());
        else if (auto *popup = qobject_cast<QComboBox *>(w))
            popup->setCurrentIndex(v.toInt());
        else if (auto *check = qobject_cast<QAbstractButton *>(w))
            check->setChecked(v.toBool());
    }
    if (m_d.swatch) {
        m_lineColor = m_revertColor;
        m_d.swatch->update();
    }
    m_okToUpdate = true;
    UpdateInfo();
}
