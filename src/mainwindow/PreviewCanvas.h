#pragma once
// The label preview control (Canvas1). It knows nothing of the design window: whoever owns it
// paints it through `onPaint` and hears of clicks through `released`.

#include <QWidget>
#include <functional>

#include "render/Preview.h"

class QPainter;

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget *parent = nullptr);

    // Set by the window that shows the canvas: paints the label preview with the painter it is
    // given. Unset, the canvas paints nothing.
    std::function<void(QPainter &)> onPaint;

    // Paints the label preview with `p`, as a paint event does: on the canvas, or on another
    // device (an image), laid out for that device's size.
    void paintPreview(QPainter &p);
    // The label as last painted here, kept for the next paint.
    PreviewCache &previewCache() { return m_previewCache; }

signals:
    // The left button went up at `at` (canvas pixels) after it went down on the canvas.
    void released(const QPoint &at);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    PreviewCache m_previewCache;
};
