/*
 * Hands paint, left-click and keyboard activation to callbacks that the owning editor sets. When
 * no callback is set, presses fall through to QWidget's default handling.
 */
#include "editors/ColorSwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ColorSwatch::ColorSwatch(QWidget *parent) : QWidget(parent) {}

void ColorSwatch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (onPaint)
        onPaint(p);
}

void ColorSwatch::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && onMouseDown) {
        onMouseDown(event->position().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// A swatch that takes keyboard focus opens the picker from the keyboard too.
void ColorSwatch::keyPressEvent(QKeyEvent *event) {
    if (onMouseDown && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)) {
        // A key press has no point, so the origin is passed; the bool that onMouseDown returns is
        // ignored.
        onMouseDown(QPoint(0, 0));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
