#pragma once
// The editor of "PICTURE" item rows: the centre and the drawn size of a picture chosen from a
// file. The picture itself is the row's payload cell; the editor has no colour.

#include <memory>

#include "editors/ItemEditor.h"

class QImage;

namespace Ui {
class EditPictureWindow;
}

class EditPictureWindow : public ItemEditor {
    Q_OBJECT
public:
    explicit EditPictureWindow(QWidget *parent = nullptr);
    ~EditPictureWindow() override;

    QString buildRecord() const override;
    QString buildPayload() const override;  // the picture shown

    // The picture chooser ("Select Picture...").
    void BevelButton1_Action();
    // The picture's own size in inches at 72 pixels per inch, as a guide.
    void SetPictureInfo(const QImage &picture);

protected:
    void loadRecord(const QString &record) override;
    void loadPayload(const QString &payload) override;

private:
    void showPicture(const QImage &picture, const QString &payload);

    std::unique_ptr<Ui::EditPictureWindow> ui;
    // The payload of the picture shown, made once when the picture arrives (empty: none).
    QString m_picturePayload;
};
