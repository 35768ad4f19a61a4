#include "editors/PictureCanvas.h"

#include <QPainter>

PictureCanvas::PictureCanvas(QWidget *parent) : QWidget(parent) {}

void PictureCanvas::setBackdrop(const QImage &image) {
    m_backdrop = image;
    update();
}

void PictureCanvas::paintEvent(QPaintEvent *) {
    if (m_backdrop.isNull())
        return;
    QPainter p(this);
    p.setClipRect(rect());
    // Device-independent pixels: one picture pixel per logical pixel, as the picture's own size.
    QImage shown = m_backdrop;
    shown.setDevicePixelRatio(1.0);
    p.drawImage(QPoint(0, 0), shown);
}
