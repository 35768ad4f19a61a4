#pragma once
// The picture editor's preview (Canvas1): shows its backdrop picture at the picture's own size
// from the top-left corner, clipped to the canvas; it never scales the picture.

#include <QImage>
#include <QWidget>

class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget *parent = nullptr);

    // The backdrop: the part of the picture given that the canvas shows, from its top-left
    // corner. A null image means no picture.
    const QImage &backdrop() const { return m_backdrop; }
    void setBackdrop(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_backdrop;
};
