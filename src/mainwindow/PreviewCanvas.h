#pragma once
// The label preview control (Canvas1). It owns everything the preview keeps: the label as last
// drawn (PreviewCache), the item bounds of the latest paint and the click a double click
// starts from. Whoever shows it hands it what it draws (the rows, the renderer's cache, the
// label and view scale), each by a setter that schedules a repaint, and hears of a double click
// on an item through `itemActivated`. It knows nothing of the design window.

#include <QPointer>
#include <QWidget>

#include "render/LabelRenderer.h"
#include "render/Preview.h"

class ItemRows;
class QPainter;

class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget *parent = nullptr);

    // The rows drawn, not owned; the canvas repaints whenever they change. Without rows it
    // paints nothing.
    void setRows(const ItemRows *rows);
    // The renderer's cache the rows are drawn through (split records, fonts, pictures), not
    // owned; it must outlive the canvas's paints. Without one, each paint uses its own.
    void setRenderCache(RenderCache *cache);
    // The label and the view scale. The device pixel ratio is always that of the device painted
    // on, whatever `view` holds.
    void setView(const LabelView &view);

    // Paints the label preview with `p`, as a paint event does: on the canvas, or on another
    // device (an image), laid out for that device's size.
    void paintPreview(QPainter &p);

    // Item bounds of the latest paint that drew the label (the hit test's).
    const ItemBounds &itemBounds() const { return m_bounds; }
    // The label as last painted here, kept for the next paint.
    const PreviewCache &previewCache() const { return m_previewCache; }

signals:
    // A double click on the canvas fell on the item of row `row`: the lowest row whose item
    // bounds hold the click (the item drawn first, underneath the others).
    void itemActivated(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A left click released at canvas pixel (x, y).
    void clicked(int x, int y);

    QPointer<const ItemRows> m_rows;
    RenderCache *m_renderCache = nullptr;
    LabelView m_view;

    PreviewCache m_previewCache;
    ItemBounds m_bounds;                                    // of the latest paint that drew the label
    double m_boundsPixelsPerPoint = PreviewPixelsPerPoint;  // what m_bounds were recorded at

    bool m_pressed = false;
    qint64 m_lastClickTicks = 0, m_lastClickX = 0, m_lastClickY = 0;
};
