#pragma once
// Checks the two template fuzz targets share.

#include "FuzzSupport.h"

#include "templatefiles/TemplateList.h"

namespace Fuzz {

inline QString describe(const TemplateClass &t) {
    return QStringLiteral("\"%1\" %2 x %3, %4 x %5, margins %6 %7, pitch %8 %9, paper %10 x %11")
        .arg(t.name)
        .arg(t.columns)
        .arg(t.rows)
        .arg(t.width)
        .arg(t.height)
        .arg(t.leftMargin)
        .arg(t.topMargin)
        .arg(t.columnSpacing)
        .arg(t.rowSpacing)
        .arg(t.paperWidth)
        .arg(t.paperHeight);
}

// The records first..last of `list` written as "custom.txt" and read back come back as they
// were, but for the paper size, which that file does not hold. A file beyond the limits is
// refused whole (a save never writes one).
inline void checkCustomRoundTrip(const TemplateList &list, qint64 first, qint64 last) {
    QByteArray file;
    for (qint64 i = first; i <= last; ++i) {
        const QByteArray line = TemplateFiles::customLine(*list.at(i));
        FUZZ_CHECK(TemplateFiles::splitLines(line).size() == 1, QString::fromUtf8(line));
        file += line;
    }
    TemplateList back;
    const TemplateList::ReadStatus status = back.readCustomBytes(file);
    if (file.size() > TemplateFiles::MaxFileSize || last - first + 1 > TemplateFiles::MaxCustomTemplates) {
        FUZZ_CHECK(status == TemplateList::ReadStatus::Unreadable && back.upperBound() == 0,
                   QStringLiteral("%1 templates, %2 bytes read back").arg(last - first + 1).arg(file.size()));
        return;
    }
    FUZZ_CHECK(status == TemplateList::ReadStatus::Read && back.upperBound() == last - first + 1,
               QStringLiteral("%1 templates written, %2 read back").arg(last - first + 1).arg(back.upperBound()));
    for (qint64 i = first; i <= last; ++i) {
        TemplateClass expected = *list.at(i);
        expected.paperWidth = expected.paperHeight = -1;
        const TemplateClass &got = *back.at(i - first + 1);
        FUZZ_CHECK(got == expected, describe(expected) + QStringLiteral(" came back as ") + describe(got));
    }
}

inline void checkBounds(const TemplateList &list) {
    FUZZ_CHECK(0 <= list.maxStandardTemplate() && list.maxStandardTemplate() <= list.maxCustomTemplate() &&
                   list.maxCustomTemplate() == list.upperBound(),
               QStringLiteral("bounds %1 %2 of %3")
                   .arg(list.maxStandardTemplate())
                   .arg(list.maxCustomTemplate())
                   .arg(list.upperBound()));
    for (qint64 i = 1; i <= list.upperBound(); ++i)
        FUZZ_CHECK(list.at(i), QStringLiteral("no record at %1").arg(i));
}

}  // namespace Fuzz
