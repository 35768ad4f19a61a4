#include "editors/PictureCanvas.h"

#include <QPainter>

PictureCanvas::PictureCanvas(QWidget *parent) : QWidget(parent) {}

void PictureCanvas::setBackdrop(const QImage &image) {
    // Only the corner the canvas shows is kept: a photo's whole picture is hundreds of
    // megabytes, and the payload and the preview's copy already stand for it.
    const QRect shown = image.rect() & rect();
    m_backdrop = shown == image.rect() ? image : image.copy(shown);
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
