/*
 * Fills and reads the box record that the circle and rectangle editors share. describeBoxFields
 * keeps the controls in m_box, which both buildRecord and loadRecord dereference, so it must run
 * before either; m_build, chosen by the subclass, writes the record text.
 */
#include "editors/BoxItemEditor.h"

#include <QCheckBox>
#include <QLineEdit>

void BoxItemEditor::describeBoxFields(Description &d, const BoxControls &c) {
    m_box = c;
    d.recordEdits = {c.startX, c.startY, c.width, c.height, c.weight};
    d.triggers = {c.fill};
}

QString BoxItemEditor::buildRecord() const {
    ItemRecords::BoxItem item;
    item.startX = m_box.startX->text();
    item.startY = m_box.startY->text();
    item.width = m_box.width->text();
    item.height = m_box.height->text();
    item.weight = m_box.weight->text();
    item.colour = lineColor();
    item.fill = m_box.fill->isChecked();
    // CircleRecord or RectangleRecord, whichever the subclass gave the constructor.
    return m_build(item);
}

void BoxItemEditor::loadRecord(const QString &record) {
    const ItemRecords::BoxItem item = ItemRecords::ReadBox(record);
    setFieldText(m_box.startX, item.startX);
    setFieldText(m_box.startY, item.startY);
    setFieldText(m_box.width, item.width);
    setFieldText(m_box.height, item.height);
    setFieldText(m_box.weight, item.weight);
    loadColour(item.colour);
    // Read by its integer part: a Fill of 0.9 is off.
    m_box.fill->setChecked(item.fill);
}
