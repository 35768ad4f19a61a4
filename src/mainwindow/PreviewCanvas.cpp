#include "mainwindow/PreviewCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "mainwindow/MainWindow.h"

PreviewCanvas::PreviewCanvas(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void PreviewCanvas::paintEvent(QPaintEvent *) {
    if (!m_owner)
        return;
    QPainter p(this);
    paintPreview(p);
}

void PreviewCanvas::paintPreview(QPainter &p) {
    if (m_owner)
        m_owner->Canvas1_Paint(p);
}

void PreviewCanvas::mousePressEvent(QMouseEvent *event) {
    m_pressClaimed = false;
    if (m_owner && event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        m_pressClaimed = m_owner->Canvas1_MouseDown(at.x(), at.y());
    }
    event->accept();
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent *event) {
    // The release belongs to the press only when the press was claimed.
    if (m_owner && m_pressClaimed && event->button() == Qt::LeftButton) {
        m_pressClaimed = false;
        const QPoint at = event->position().toPoint();
        m_owner->Canvas1_MouseUp(at.x(), at.y());
    }
    event->accept();
}
