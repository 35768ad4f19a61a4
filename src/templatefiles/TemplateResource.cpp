/*
 * Serves the installed standard table's bytes from one ResourceItem, built on first use and kept
 * for the run.
 */
#include "templatefiles/TemplateResource.h"

#include "platform/ResourceFolder.h"

namespace {
const QString StandardTableName = QStringLiteral("template.txt");

ResourceItem &standardTable() {
    static ResourceItem table(StandardTableName);
    return table;
}
}  // namespace

QByteArray templateResource() { return standardTable().content(); }

// Assigning a fresh item drops what was read.
void resetTemplateResourceForTesting() { standardTable() = ResourceItem(StandardTableName); }
