#pragma once
// The colour swatch of an item editor (LineColorCanvas1): a small canvas that hands its paint
// and mouse-down events to its owner, like the design window's preview canvas does.

#include <QWidget>
#include <functional>

class QPainter;

class ColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    // Set by the editor that owns the swatch.
    std::function<void(QPainter &)> onPaint;
    std::function<bool(const QPoint &)> onMouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
