// The user's template file ("custom.txt") over any bytes, as when it was edited by hand or
// written by another program, read as the program reads it: one record per line, each exactly
// what its line gives, or none at all from a file beyond the limits; saving the records and
// reading them back gives them again; deleting records keeps the list's bounds in order; a
// list that read three templates merges the records as another copy of the program wrote
// them: left alone, it takes them exactly, and its own changes stand beside them.
//
// Input: the bytes of a custom template file (one template per line, nine fields each
// followed by a TAB; format in src/templatefiles/TemplateList.h).

#include "TemplateChecks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    const QList<QByteArray> lines = TemplateFiles::splitLines(input);

    // A standard block of one record first, as the templates window has, then the file read
    // as the program reads "custom.txt".
    TemplateList list;
    list.addStandardLines("STD\t\tsheet\t\t\t\t\t\t8.5\t11\t\t\t\t\t\t\t1\t1\t\t\t2\t3\n");
    const TemplateList::ReadStatus status = list.readCustomBytes(input);
    Fuzz::checkBounds(list);
    FUZZ_CHECK(list.maxStandardTemplate() == 1, QString::number(list.maxStandardTemplate()));
    // Beyond the limits the file is refused whole, and left alone by saves.
    const bool refused = input.size() > TemplateFiles::MaxFileSize || lines.size() > TemplateFiles::MaxCustomTemplates;
    FUZZ_CHECK(status == (refused ? TemplateList::ReadStatus::Unreadable : TemplateList::ReadStatus::Read) &&
                   list.customFileUnreadable() == refused,
               QStringLiteral("%1 lines, %2 bytes").arg(lines.size()).arg(input.size()));
    if (refused) {
        FUZZ_CHECK(list.upperBound() == 1, QString::number(list.upperBound()));
        return 0;
    }
    FUZZ_CHECK(list.upperBound() == 1 + lines.size(),
               QStringLiteral("%1 templates from %2 lines").arg(list.upperBound() - 1).arg(lines.size()));
    // The list as read is the file as read: nothing of its own to lose.
    FUZZ_CHECK(!list.hasOwnChanges(), QStringLiteral("a list just read has changes of its own"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TemplateClass expected = TemplateFiles::fromCustomLine(TemplateFiles::decodeLine(lines[i]));
        FUZZ_CHECK(*list.at(2 + i) == expected, Fuzz::describe(*list.at(2 + i)));
        FUZZ_CHECK(expected.paperWidth == -1 && expected.paperHeight == -1, Fuzz::describe(expected));
    }

    Fuzz::checkCustomRoundTrip(list, list.maxStandardTemplate() + 1, list.maxCustomTemplate());

    // Deleting from the end, the middle and the standard block.
    for (const qint64 at : {list.upperBound(), list.upperBound() / 2, qint64(1)}) {
        const qint64 before = list.upperBound();
        const bool deleted = list.Delete(at);
        FUZZ_CHECK(deleted == (at >= 1 && at <= before), QString::number(at));
        FUZZ_CHECK(list.upperBound() == before - (deleted ? 1 : 0), QString::number(at));
        Fuzz::checkBounds(list);
    }

    // The records as another copy wrote them, merged into a list that read three templates.
    QList<QByteArray> theirs;
    for (const QByteArray &line : lines)
        theirs.append(TemplateFiles::customLine(TemplateFiles::fromCustomLine(TemplateFiles::decodeLine(line))));
    const QByteArray read = "A\t1\t1\t1\t1\t0\t0\t1\t1\t\nB\t2\t2\t2\t2\t0\t0\t2\t2\t\nA\t1\t1\t1\t1\t0\t0\t1\t1\t\n";
    TemplateList idle;
    idle.readCustomBytes(read);
    idle.mergeCustomLines(theirs);
    Fuzz::checkBounds(idle);
    FUZZ_CHECK(idle.customLines() == theirs, QStringLiteral("an idle list does not take the file as it is"));
    FUZZ_CHECK(!idle.hasOwnChanges(), QStringLiteral("an idle list has changes of its own after merging"));

    TemplateList busy;
    busy.readCustomBytes(read);
    const TemplateRef edited = busy.at(2);
    edited->name = QStringLiteral("B edited");
    busy.Delete(1);
    auto added = TemplateRef::create();
    added->name = QStringLiteral("added");
    busy.appendCustom(added);
    busy.mergeCustomLines(theirs);
    Fuzz::checkBounds(busy);
    FUZZ_CHECK(busy.at(busy.upperBound()) == added, QStringLiteral("the own addition is not last"));
    FUZZ_CHECK(busy.indexOf(edited) >= 1 && edited->name == QStringLiteral("B edited"),
               QStringLiteral("the own edit is lost"));
    FUZZ_CHECK(busy.upperBound() <= theirs.size() + 2, QString::number(busy.upperBound()));
    return 0;
}
