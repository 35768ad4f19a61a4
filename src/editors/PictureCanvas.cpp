#include "editors/PictureCanvas.h"

#include <QPainter>

PictureCanvas::PictureCanvas(QWidget *parent) : QWidget(parent) {}

void PictureCanvas::setBackdrop(const QImage &image) {
    m_backdrop = image;
    // Device-independent pixels: one picture pixel per logical pixel, as the picture's own
    // size. Set once here, so that painting never copies the picture.
    m_backdrop.setDevicePixelRatio(1.0);
    update();
}

void PictureCanvas::paintEvent(QPaintEvent *) {
    if (m_backdrop.isNull())
        return;
    QPainter p(this);
    p.setClipRect(rect());
    p.drawImage(QPoint(0, 0), m_backdrop);
}
