#pragma once
// What the circle and rectangle editors share: one record layout (position, size, pen weight,
// colour, Fill) and two record builders.

#include "document/ItemRecords.h"
#include "editors/ItemEditor.h"

class BoxItemEditor : public ItemEditor {
    Q_OBJECT
public:
    QString buildRecord() const override;

protected:
    using BuildBox = QString (*)(const ItemRecords::BoxItem &);
    BoxItemEditor(BuildBox build, QWidget *parent) : ItemEditor(parent), m_build(build) {}

    struct BoxControls {
        QLineEdit *startX, *startY, *width, *height, *weight;
        QCheckBox *fill;
    };
    // Describes the record's text fields and the Fill box, a trigger.
    void describeBoxFields(Description &d, const BoxControls &c);

    void loadRecord(const QString &record) override;

private:
    BuildBox m_build;
    BoxControls m_box{};
};
