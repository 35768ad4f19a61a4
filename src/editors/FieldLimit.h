#pragma once
// Keeps what the user types, pastes or drops into a text field within a size limit, and keeps
// TAB (the field separator of an item record) out of record fields: a pasted TAB becomes a
// blank. A text that does not grow beyond the last accepted one is always accepted, so a text
// loaded over the limit can still be shortened. Of an insertion that does not fit, the part
// that does is kept, cut between whole characters, and `report` is told how much was left
// out: with the note once the shortened text has arrived, or when nothing of it fits. Any
// other change puts the note away (`report` with an empty text).
//
// The item editors keep their records and text payloads within what the set document stores
// with it; the design window its sheet fields.

#include <QString>
#include <QValidator>
#include <functional>

class QLineEdit;

class FieldLimit : public QValidator {
public:
    // What the note says when nothing more fits.
    static const char *const NoRoomNote;
    // What it says when only `kept` of `pasted` characters fit.
    static QString partlyPastedNote(qsizetype kept, qsizetype pasted);

    // Limits `edit` (and becomes its child): `fits` tells whether a text that grew is within
    // the limit.
    FieldLimit(QLineEdit *edit, bool recordField, std::function<bool(const QString &)> fits,
               std::function<void(const QString &note)> report);

    // Text set by the program (loading, Revert, the wheel) is accepted as it is.
    void setBaseline(const QString &text) { m_accepted = text; }

    State validate(QString &input, int &pos) const override;

private:
    // The editor is asked only about a text that grows: the field's own text is checked again
    // when it loses focus, which may happen while the editor is being destroyed.
    bool acceptable(const QString &text) const;

    bool m_recordField;
    std::function<bool(const QString &)> m_fits;
    std::function<void(const QString &)> m_report;
    QString m_accepted;
    // The text a cut insertion became, and what the note says about it, until it arrives.
    mutable QString m_cutText;
    mutable QString m_cutNote;
};
