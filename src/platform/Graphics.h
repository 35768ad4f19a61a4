#pragma once
// The drawing context the renderer, the preview and the print loop draw on: a thin layer over
// QPainter that keeps colour, pen size and text settings between calls. Whoever draws sets only
// what it uses and restores nothing; what one drawer leaves is there for the next.
//
// Units are the painter's own (its world transform applies): device units of the image, or
// points on a printer page whose painter is scaled to points. Text sizes are in those units too,
// whatever the device's resolution: a size of 12 is 12 units tall on a 96-dpi image and on a
// 1200-dpi printer alike.

#include "platform/FontIndex.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QtGlobal>

class QPainter;

// Pictures reduced by averaging to the sizes a screen shows them at, kept between paints, so a
// picture is reduced again only when it or the size it is shown at changes.
class ImageReductions {
public:
    // `source` of `image` averaged down to `size` pixels.
    QImage reduced(const QImage &image, const QRect &source, const QSize &size);
    void clear();
    int reductions() const { return m_reductions; }

private:
    struct Entry {
        qint64 key;
        QRect source;
        QSize size;
        QImage image;
    };
    QVector<Entry> m_entries;
    qint64 m_bytes = 0;
    int m_reductions = 0;
};

class Graphics {
public:
    // Draws through `painter` (not owned), which must stay active while this is used. Font
    // names are looked up in `fonts`: the families the program offers, handed by whoever draws
    // (none: every text in the default family).
    explicit Graphics(QPainter *painter, FontIndex fonts = FontIndex());

    QPainter *painter() const { return m_painter; }

    // Colour from components 0 to 255, always opaque. Components outside that range are
    // limited to it, so a stored full intensity that reads as 256 still draws 255.
    void setColor(qint64 red, qint64 green, qint64 blue);
    QColor color() const { return m_color; }

    // Pen size in units. Shapes are framed inside their box, as the outline of a label must
    // stay inside the label's picture. Negative and not-a-number sizes count as 0.
    void setPenWidth(double width);
    void setPenHeight(double height);
    double penWidth() const { return m_penWidth; }
    double penHeight() const { return m_penHeight; }

    // Text settings. Texts are drawn and measured at the size set, fractions of a unit
    // included, though Qt makes fonts in whole units only. The font name is matched without regard to case among the
    // families of the context's font index (records hold names upper-cased); an unknown name keeps the default family.
    void setTextFont(const QString &name);
    void setTextSize(float size);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    QString textFont() const { return m_fontName; }
    float textSize() const { return m_textSize; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool underline() const { return m_underline; }

    void setAntiAliased(bool on);
    // With measuring on, nothing is drawn: the text measures and the settings work as ever, so
    // the renderer records its item bounds without painting a pixel.
    void setMeasuring(bool on) { m_measuring = on; }
    bool measuring() const { return m_measuring; }
    // Drawing for a screen that shows it pixel for pixel (painter units are device pixels),
    // as faithfully as a drawing many times finer averaged down to it: texts whose size is not
    // a whole number of pixels drawn from the next whole size up (on other devices from a
    // larger one; either way at their size), and pictures shown smaller than they are
    // averaged down instead of sampled, kept in `reductions` for the next drawing. Null draws
    // as for any other device.
    void setForScreen(ImageReductions *reductions) { m_screen = reductions; }

    void drawLine(double x1, double y1, double x2, double y2);
    void drawRect(double left, double top, double width, double height);
    void fillRect(double left, double top, double width, double height);
    void drawOval(double left, double top, double width, double height);
    void fillOval(double left, double top, double width, double height);

    // Text in the current settings. Lines of a text with line breaks are drawn one under the
    // other; a wrap width of 0 wraps nothing.
    void drawString(const QString &text, double x, double baseline, double wrapWidth = 0);
    double stringWidth(const QString &text);
    // Height of the text wrapped at `wrapWidth` (0: no wrapping).
    double stringHeight(const QString &text, double wrapWidth);

    // Draws the `source` part of `image` stretched into `target`.
    void drawImage(const QImage &image, const QRectF &source, const QRectF &target);

    // The font the current text settings give on this device.
    QFont currentFont();

private:
    // Strokes (fills) `path` with the pen, whose width and height may differ. A path that is
    // the rectangle `rect` goes to the painter as that rectangle.
    void strokePath(const QPainterPath &path, const QRectF *rect = nullptr);
    void fillPath(const QPainterPath &path, const QRectF *rect = nullptr);
    // Rectangles (oval false) and ovals share their framing and filling.
    void frameShape(bool oval, double left, double top, double width, double height);
    void fillShape(bool oval, double left, double top, double width, double height);
    bool textUsable();
    void applyFont();

    QPainter *m_painter;
    FontIndex m_fontIndex;
    QColor m_color{Qt::black};
    double m_penWidth = 1, m_penHeight = 1;
    QString m_fontName;
    QString m_family;
    struct NamedFamily {
        QString name, family;
    };
    QVector<NamedFamily> m_families;  // names already looked up in m_fontIndex
    float m_textSize = 12;
    bool m_bold = false, m_italic = false, m_underline = false;
    bool m_fontDirty = true;
    bool m_measuring = false;
    ImageReductions *m_screen = nullptr;
    QFont m_font;
    double m_underlineOffset = 0, m_underlineThickness = 0;  // of m_font, in units
    // Fonts already made for this device.
    struct ScaledFont {
        QFont font;        // a whole size, drawn scaled by `scale`
        double scale = 0;  // 0 until the font is made
    };
    struct FontEntry {
        QString family;
        float size;
        bool bold, italic;
        QFont font;
        double underlineOffset, underlineThickness;
        ScaledFont screen;  // exact text sizes on a screen
        ScaledFont exact;   // exact text sizes on paper, and measures
    };
    QVector<FontEntry> m_fonts;
    int m_fontEntry = -1;  // the entry of m_font
    // The font of the current settings at a whole size, and the scale that brings it to theirs.
    QFont wholeSizeFont(bool forScreen, double &scale);
    // The font text is drawn in and the scale it is drawn at.
    QFont drawingFont(double &scale);
};
