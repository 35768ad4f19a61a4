#include "editors/FieldLimit.h"

#include <QLineEdit>
#include <QList>
#include <QTextBoundaryFinder>

#include "document/ItemRecords.h"

namespace {
int utf8Bytes(const QString &text) { return int(text.toUtf8().size()); }
}  // namespace

const char *const FieldLimit::NoRoomNote = "No more characters fit here.";

QString FieldLimit::partlyPastedNote(qsizetype kept, qsizetype pasted) {
    return QStringLiteral("Only %1 of %2 pasted characters fit; the rest was left out.").arg(kept).arg(pasted);
}

FieldLimit::FieldLimit(QLineEdit *edit, bool recordField, std::function<bool(const QString &)> fits,
                       std::function<void(const QString &note)> report)
    : QValidator(edit),
      m_recordField(recordField),
      m_fits(std::move(fits)),
      m_report(std::move(report)),
      m_accepted(edit->text()) {
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_accepted = text;
        // Any other change than the one just cut short puts the note away.
        m_report(text == m_cutText ? m_cutNote : QString());
        m_cutText.clear();
        m_cutNote.clear();
    });
    QObject::connect(edit, &QLineEdit::inputRejected, this, [this] { m_report(QString::fromLatin1(NoRoomNote)); });
}

bool FieldLimit::acceptable(const QString &text) const {
    return utf8Bytes(text) <= utf8Bytes(m_accepted) || m_fits(text);
}

QValidator::State FieldLimit::validate(QString &input, int &pos) const {
    if (m_recordField)
        input = ItemRecords::FieldText(input);
    if (acceptable(input))
        return Acceptable;

    // The inserted part: what lies between the start and the end that the new text shares
    // with the last accepted one, neither of them ending inside a surrogate pair.
    const QString &old = m_accepted;
    qsizetype head = 0;
    const qsizetype most = qMin(old.size(), input.size());
    while (head < most && old.at(head) == input.at(head))
        ++head;
    if (head > 0 && input.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = 0;
    while (tail < most - head && old.at(old.size() - 1 - tail) == input.at(input.size() - 1 - tail))
        ++tail;
    if (tail > 0 && input.at(input.size() - tail).isLowSurrogate())
        --tail;
    const QString before = input.left(head);
    const QString after = input.right(tail);
    const QString inserted = input.mid(head, input.size() - head - tail);

    // The character boundaries of the insertion, and the most characters that fit.
    QList<qsizetype> ends;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, inserted);
    for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary())
        ends.append(at);
    qsizetype low = 0, high = ends.size();  // characters that fit: low, not high
    if (ends.isEmpty() || !acceptable(before + inserted.left(ends.first()) + after))
        high = 0;
    else
        low = 1;
    while (high > low + 1) {
        const qsizetype mid = (low + high) / 2;
        if (acceptable(before + inserted.left(ends.at(mid - 1)) + after))
            low = mid;
        else
            high = mid;
    }
    if (low == 0)
        return Invalid;  // reported through inputRejected
    const qsizetype keep = ends.at(low - 1);
    input = before + inserted.left(keep) + after;
    pos = int(head + keep);
    m_cutText = input;
    m_cutNote = partlyPastedNote(low, ends.size());
    return Acceptable;
}
