/*
 * Ties the font popup and the controls of a text record into ItemEditor's machinery.
 * describeTextFields keeps the controls in m_text and adds their fields, triggers and popup wheel
 * to the Description, so it must run before setUp reads that Description. readTextFields and
 * loadTextFields move a TextItem to and from those controls. worstCaseSlack reserves room for any
 * font that could be picked later.
 */
#include "editors/FontItemEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "editors/FontPopup.h"

void FontItemEditor::PopupFont_Open() { FontPopup::Fill(m_text.font); }

void FontItemEditor::PopupFont_MouseWheel(int deltaY) {
    // The popup is a trigger: a changed selection writes back through its change event.
    FontPopup::Wheel(m_text.font, deltaY, invertWheel());
}

void FontItemEditor::SetTheFont(const QString &name) { FontPopup::Select(m_text.font, name); }

void FontItemEditor::describeTextFields(Description &d, const TextControls &c) {
    m_text = c;
    // The popup is filled before setUp connects it as a trigger, so the index changes the fill
    // causes write nothing back.
    PopupFont_Open();
    // The text fields are appended to recordEdits, but triggers are assigned and replace any
    // earlier list.
    d.recordEdits << c.startX << c.startY << c.size << c.rotation;
    d.triggers = {c.font, c.centered, c.bold, c.italic, c.underlined};
    // ItemEditor's eventFilter turns wheel turns over the popup into whole steps before they reach
    // this handler.
    setWheelHandler(c.font, [this](int deltaY) { PopupFont_MouseWheel(deltaY); });
}

void FontItemEditor::setUpNewRow() { m_text.font->setCurrentIndex(m_text.font->count() > 0 ? 0 : -1); }

void FontItemEditor::readTextFields(ItemRecords::TextItem &item) const {
    item.startX = m_text.startX->text();
    item.startY = m_text.startY->text();
    item.size = m_text.size->text();
    item.font = FontPopup::SelectedName(m_text.font);
    item.rotation = m_text.rotation->text();
    item.colour = lineColor();
    item.centered = m_text.centered->isChecked();
    item.bold = m_text.bold->isChecked();
    item.italic = m_text.italic->isChecked();
    item.underlined = m_text.underlined->isChecked();
}

void FontItemEditor::loadTextFields(const ItemRecords::TextItem &item) {
    setFieldText(m_text.startX, item.startX);
    setFieldText(m_text.startY, item.startY);
    setFieldText(m_text.size, item.size);
    // SetTheFont is virtual, so a subclass's override runs here.
    SetTheFont(item.font);
    // Hidden, without a handler: its text only travels from the record to the field and back.
    setFieldText(m_text.rotation, item.rotation);
    loadColour(item.colour);
    m_text.centered->setChecked(item.centered);
    m_text.bold->setChecked(item.bold);
    m_text.italic->setChecked(item.italic);
    m_text.underlined->setChecked(item.underlined);
}

// If the longest entry has 20 bytes and the selected one has 8, then 12 bytes are added to the
// colour slack.
int FontItemEditor::worstCaseSlack() const {
    // Any entry may be picked later without typing: count the longest.
    return ItemEditor::worstCaseSlack() + FontPopup::LongestEntryBytes(m_text.font) -
           int(FontPopup::SelectedName(m_text.font).toUtf8().size());
}
