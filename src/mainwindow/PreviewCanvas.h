#pragma once
// The label preview control (Canvas1): hands its paint and mouse events to the design window's
// Canvas1_Paint, Canvas1_MouseDown and Canvas1_MouseUp.

#include <QWidget>

#include "render/Preview.h"

class MainWindow;
class QPainter;

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget *parent = nullptr);
    void setOwner(MainWindow *owner) { m_owner = owner; }
    MainWindow *owner() const { return m_owner; }
    // Paints the label preview with `p`, as a paint event does: on the canvas, or on another
    // device (an image), laid out for that device's size.
    void paintPreview(QPainter &p);
    // The label as last painted here, kept for the next paint.
    PreviewCache &previewCache() { return m_previewCache; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MainWindow *m_owner = nullptr;
    bool m_pressClaimed = false;
    PreviewCache m_previewCache;
};
