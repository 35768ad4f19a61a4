#include "editors/FontItemEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "editors/FontPopup.h"

void FontItemEditor::PopupFont_Open() { FontPopup::Fill(m_fontPopup); }

void FontItemEditor::PopupFont_MouseWheel(int deltaY) {
    // The popup is a trigger: a changed selection writes back through its change event.
    FontPopup::Wheel(m_fontPopup, deltaY, invertWheel());
}

void FontItemEditor::SetTheFont(const QString &name) { FontPopup::Select(m_fontPopup, name); }

void FontItemEditor::describeTextFields(const TextControls &c) {
    m_fontPopup = c.font;
    PopupFont_Open();

    RecordField font;
    font.text = [popup = c.font] { return FontPopup::SelectedName(popup); };
    font.load = [this](const QString &name) { SetTheFont(name); };
    // Any entry may be picked later without typing: count the longest.
    font.worstBytes = [popup = c.font] { return FontPopup::LongestEntryBytes(popup); };

    m_record = {textField(c.startX), textField(c.startY), textField(c.size), font,
                textField(c.rotation), colourField(0), colourField(1), colourField(2),
                flagField(c.centered), flagField(c.bold), flagField(c.italic),
                flagField(c.underlined)};
    m_triggers = {c.font, c.centered, c.bold, c.italic, c.underlined};
    m_newRowSetup = [popup = c.font] {
        popup->setCurrentIndex(popup->count() > 0 ? 0 : -1);
    };
    setWheelHandler(c.font, [this](int deltaY) { PopupFont_MouseWheel(deltaY); });
}
