#include "mainwindow/PreviewCanvas.h"

#include <QMouseEvent>
#include <QPainter>

PreviewCanvas::PreviewCanvas(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void PreviewCanvas::paintEvent(QPaintEvent *) {
    if (!onPaint)
        return;
    QPainter p(this);
    paintPreview(p);
}

void PreviewCanvas::paintPreview(QPainter &p) {
    if (onPaint)
        onPaint(p);
}

void PreviewCanvas::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent *event) {
    // A release counts only after a press of the left button on the canvas.
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        emit released(event->position().toPoint());
    }
    event->accept();
}
