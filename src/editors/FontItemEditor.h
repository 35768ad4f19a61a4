#pragma once
// What the text and serial-number editors share beyond every item editor: the font popup and
// the thirteen fields of a text record (position, size, font, rotation, colour, style flags).

#include "document/ItemRecords.h"
#include "editors/ItemEditor.h"

class FontItemEditor : public ItemEditor {
    Q_OBJECT
public:
    // Fills the popup with the installed families (runs while the window is built, before init).
    void PopupFont_Open();
    // The wheel over the popup moves the selection; a change writes back once.
    void PopupFont_MouseWheel(int deltaY);
    // Selects the popup entry for a font name (see FontPopup::Select).
    virtual void SetTheFont(const QString &name);

protected:
    explicit FontItemEditor(QWidget *parent = nullptr) : ItemEditor(parent) {}

    struct TextControls {
        QLineEdit *startX, *startY, *size, *rotation;
        QComboBox *font;
        QCheckBox *centered, *bold, *italic, *underlined;
    };
    // Fills the popup and describes what fields 2 to 13 need: the popup's trigger and wheel,
    // the style boxes' triggers and the record's text fields.
    void describeTextFields(Description &d, const TextControls &c);
    // Fields 2 to 13 from the controls, and back.
    void readTextFields(ItemRecords::TextItem &item) const;
    void loadTextFields(const ItemRecords::TextItem &item);

    // A new row takes the first font.
    void setUpNewRow() override;
    int worstCaseSlack() const override;

private:
    TextControls m_text{};
};
