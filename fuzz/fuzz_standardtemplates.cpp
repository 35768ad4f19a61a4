// The standard template table ("templates.txt") over any bytes, as when the copy in the user's
// folder was edited or replaced: at most one record per line, and every record survives being
// saved as one of the user's own templates.
//
// Input: the bytes of a table (one sheet per line, TAB-separated fields; format in
// src/templatefiles/TemplateList.h).

#include "TemplateChecks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype lines = TemplateFiles::splitLines(input).size();

    TemplateList list;
    list.addStandardLines(input);
    Fuzz::checkBounds(list);
    FUZZ_CHECK(list.maxStandardTemplate() == list.upperBound(),
               QStringLiteral("%1 of %2 standard").arg(list.maxStandardTemplate()).arg(list.upperBound()));
    FUZZ_CHECK(list.upperBound() <= lines,
               QStringLiteral("%1 templates from %2 lines").arg(list.upperBound()).arg(lines));

    Fuzz::checkCustomRoundTrip(list, 1, list.upperBound());
    return 0;
}
