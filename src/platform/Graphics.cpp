#include "platform/Graphics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Sizes beyond these draw nothing more that anyone can see, but cost the rasteriser dearly.
constexpr double kMaxTextSize = 100000.0;

// Fonts a context keeps resolved before it starts afresh.
constexpr int kMaxKnownFonts = 32;

// Text size, in units, of the font a text whose size is not whole is measured in, and drawn in
// on paper, scaled to its own size.
constexpr double kExactReference = 64.0;

// Text size, in units, at which a font's underline is measured.
constexpr double kUnderlineReference = 1000.0;

bool isFinite(double v) { return std::isfinite(v); }

int component(qint64 v) { return int(std::clamp<qint64>(v, 0, 255)); }

double sanePen(double v) { return (std::isnan(v) || v < 0) ? 0.0 : v; }

}  // namespace

Graphics::Graphics(QPainter *painter, FontIndex fonts) : m_painter(painter), m_fontIndex(std::move(fonts)) {}

void Graphics::setColor(qint64 red, qint64 green, qint64 blue) {
    m_color = QColor(component(red), component(green), component(blue));
}

void Graphics::setPenWidth(double width) { m_penWidth = sanePen(width); }
void Graphics::setPenHeight(double height) { m_penHeight = sanePen(height); }

void Graphics::setTextFont(const QString &name) {
    if (name == m_fontName)
        return;
    m_fontName = name;
    m_fontDirty = true;
    // Labels switch between the same few names, item after item: look each up once.
    for (const NamedFamily &known : std::as_const(m_families))
        if (known.name == name) {
            m_family = known.family;
            return;
        }
    m_family = m_fontIndex.family(name);
    if (m_families.size() >= kMaxKnownFonts)
        m_families.clear();
    m_families.append(NamedFamily{name, m_family});
}

void Graphics::setTextSize(float size) {
    if (size == m_textSize)
        return;
    m_textSize = size;
    m_fontDirty = true;
}

void Graphics::setBold(bool on) {
    if (on != m_bold) {
        m_bold = on;
        m_fontDirty = true;
    }
}
void Graphics::setItalic(bool on) {
    if (on != m_italic) {
        m_italic = on;
        m_fontDirty = true;
    }
}
// The underline is drawn by drawString itself, so it does not change the font.
void Graphics::setUnderline(bool on) { m_underline = on; }

void Graphics::setAntiAliased(bool on) {
    m_painter->setRenderHint(QPainter::Antialiasing, on);
    m_painter->setRenderHint(QPainter::TextAntialiasing, on);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, on);
}

// The weight a bold text asks of `family`: Bold, or the family's heaviest face where that lies
// between regular and Bold (URW Gothic's Demi). Asked for Bold, Qt makes such a face up as bold
// each device its own way: the PDF writer strikes each glyph twice, half a line apart, and the
// screen thickens glyphs below 64 pixels and draws larger ones as they are, so paper came out
// heavier than the preview, wider and further left. The heaviest face, asked for by its own
// weight, is drawn as it is everywhere. A family with nothing heavier than regular is still
// made bold by Qt.
static QFont::Weight boldWeight(const QString &family) {
    if (family.isEmpty())
        return QFont::Bold;
    int heaviest = 0;
    for (const QString &style : QFontDatabase::styles(family))
        heaviest = std::max(heaviest, QFontDatabase::weight(family, style));
    if (heaviest > QFont::Normal && heaviest < QFont::Bold)
        return QFont::Weight(heaviest);
    return QFont::Bold;
}

// Text sizes are in the painter's units. QFont's point size is converted to pixels with the
// device's resolution, so divide that out: the result is `size` units on any device.
void Graphics::applyFont() {
    if (!m_fontDirty)
        return;
    m_fontDirty = false;
    // A font made once for these settings is used again: the painter and the metrics then find
    // its resolved glyphs at once instead of looking the font up anew for every label.
    for (int i = 0; i < m_fonts.size(); ++i) {
        const FontEntry &entry = m_fonts.at(i);
        if (entry.size == m_textSize && entry.bold == m_bold && entry.italic == m_italic && entry.family == m_family) {
            m_font = entry.font;
            m_fontEntry = i;
            m_underlineOffset = entry.underlineOffset;
            m_underlineThickness = entry.underlineThickness;
            return;
        }
    }
    QFont font;
    if (!m_family.isEmpty())
        font.setFamily(m_family);
    const QPaintDevice *device = m_painter->device();
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    const double size = std::min(double(m_textSize), kMaxTextSize);
    if (size > 0)
        font.setPointSizeF(size * 72.0 / dpi);
    if (m_bold)
        font.setWeight(boldWeight(m_family));
    font.setItalic(m_italic);
    // Unhinted outlines scale linearly, so a text measured at one size and drawn at ten times
    // that size (the preview) keeps its proportions, and preview and paper agree.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    // Made for the device, as the painter would make it, so both share what they resolve.
    m_font = device ? QFont(font, device) : font;
    // The font's own underline, measured at a large size and scaled down: Qt's decoration
    // snaps to whole units (points on paper), which leaves a thick underline that stops short
    // of the text on paper and a thin one in the preview.
    m_underlineOffset = m_underlineThickness = 0;
    if (size > 0) {
        QFont reference(font);
        reference.setPointSizeF(kUnderlineReference * 72.0 / dpi);
        const QFontMetricsF metrics = device ? QFontMetricsF(reference, device) : QFontMetricsF(reference);
        m_underlineOffset = metrics.underlinePos() * size / kUnderlineReference;
        m_underlineThickness = metrics.lineWidth() * size / kUnderlineReference;
    }
    if (m_fonts.size() >= kMaxKnownFonts)
        m_fonts.clear();
    m_fonts.append(
        FontEntry{m_family, m_textSize, m_bold, m_italic, m_font, m_underlineOffset, m_underlineThickness, {}, {}});
    m_fontEntry = int(m_fonts.size()) - 1;
}

// Fonts come in whole units of size: Qt makes a size of 10.25 at 10 and one of 10.5 at 11, on
// paper as on a screen. So a text whose size is not whole is drawn, and measured, in a font of
// a whole size, scaled to its own. For a screen that is the next whole size up, as glyphs are
// rasterised at the size they are made at; a tiny one is not made far too large either. For
// paper and for measures it is at least kExactReference units, so that the glyph advances the
// font gives, in 64ths of a unit, add up to the text's width within a few in ten thousand.
QFont Graphics::wholeSizeFont(bool forScreen, double &scale) {
    scale = 1;
    if (m_fontEntry < 0)
        return m_font;
    FontEntry &entry = m_fonts[m_fontEntry];
    ScaledFont &scaled = forScreen ? entry.screen : entry.exact;
    if (scaled.scale == 0) {
        const double size = std::min(double(m_textSize), kMaxTextSize);
        scaled.font = entry.font;
        scaled.scale = 1;
        if (std::ceil(size) != size) {
            const double whole =
                forScreen ? std::max(1.0, std::ceil(size)) : std::max(kExactReference, std::ceil(size));
            const QPaintDevice *device = m_painter->device();
            const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
            QFont font(entry.font);
            font.setPointSizeF(whole * 72.0 / dpi);
            scaled.font = device ? QFont(font, device) : font;
            scaled.scale = size / whole;
        }
    }
    scale = scaled.scale;
    return scaled.font;
}

QFont Graphics::drawingFont(double &scale) { return wholeSizeFont(m_screen != nullptr, scale); }

QFont Graphics::currentFont() {
    applyFont();
    return m_font;
}

bool Graphics::textUsable() { return std::isfinite(m_textSize) && m_textSize > 0; }

static QStringList textLines(const QString &text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// The lines one line of text is drawn as: itself when it fits `wrapWidth` (0: no wrapping),
// otherwise broken at word boundaries where it can, anywhere in a word too long for the width.
// Tab stops every eight spaces of the font, counted from where the line starts. Qt's own stops
// are a number of device pixels, so a tab would land elsewhere at every zoom of the preview and
// elsewhere again on paper; these are in the text's own units on every device.
static double tabStopDistance(const QFontMetricsF &metrics) { return 8 * metrics.horizontalAdvance(QLatin1Char(' ')); }

// Calls `run(offset, segment)` for each stretch of `line` between tabs, at its offset from the
// line's start, and returns the line's advance. Measuring and drawing both walk a line this way,
// so what is measured is what is drawn.
template <typename Run>
static double walkTabs(const QFontMetricsF &metrics, const QString &line, Run run) {
    if (!line.contains(QLatin1Char('\t'))) {
        run(0.0, line);
        return metrics.horizontalAdvance(line);
    }
    const double stop = tabStopDistance(metrics);
    double x = 0;
    const QStringList segments = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (!segments.at(i).isEmpty()) {
            run(x, segments.at(i));
            x += metrics.horizontalAdvance(segments.at(i));
        }
        if (i + 1 < segments.size())
            x = stop > 0 ? (std::floor(x / stop) + 1) * stop : x;
    }
    return x;
}

static double lineAdvance(const QFontMetricsF &metrics, const QString &line) {
    return walkTabs(metrics, line, [](double, const QString &) {});
}

static QStringList wrapLine(const QString &line, const QFont &font, const QFontMetricsF &metrics, QPaintDevice *device,
                            double wrapWidth) {
    if (wrapWidth <= 0 || !isFinite(wrapWidth) || lineAdvance(metrics, line) <= wrapWidth)
        return {line};
    QTextLayout layout(line, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tabStopDistance(metrics));
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList parts;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(wrapWidth);
        parts << line.mid(l.textStart(), l.textLength());
    }
    layout.endLayout();
    return parts;
}

double Graphics::stringWidth(const QString &text) {
    if (!textUsable())
        return 0;
    applyFont();
    double k = 1;
    const QFontMetricsF metrics(wholeSizeFont(false, k), m_painter->device());
    double widest = 0;
    for (const QString &line : textLines(text))
        widest = std::max(widest, lineAdvance(metrics, line));
    return widest * k;
}

double Graphics::stringHeight(const QString &text, double wrapWidth) {
    if (!textUsable())
        return 0;
    applyFont();
    double k = 1;
    const QFont font = wholeSizeFont(false, k);
    const QFontMetricsF metrics(font, m_painter->device());
    int lines = 0;
    for (const QString &line : textLines(text))
        lines += std::max(int(wrapLine(line, font, metrics, m_painter->device(), wrapWidth / k).size()), 1);
    return (metrics.height() + (lines - 1) * metrics.lineSpacing()) * k;
}

void Graphics::drawString(const QString &text, double x, double baseline, double wrapWidth) {
    if (!textUsable() || !isFinite(x) || !isFinite(baseline))
        return;
    applyFont();
    if (m_measuring)
        return;
    double k = 1;
    const QFont font = drawingFont(k);
    m_painter->setFont(font);
    m_painter->setPen(QPen(m_color));
    // A font made at another size than the text's draws in a space scaled to make up for it.
    QTransform unscaled;
    if (k != 1) {
        unscaled = m_painter->worldTransform();
        m_painter->translate(x, baseline);
        m_painter->scale(k, k);
        x = baseline = 0;
        wrapWidth /= k;
    }
    // Most label texts are one line drawn without wrapping: nothing to measure.
    if (wrapWidth <= 0 && !m_underline && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        !text.contains(QLatin1Char('\t'))) {
        m_painter->drawText(QPointF(x, baseline), text);
        if (k != 1)
            m_painter->setWorldTransform(unscaled);
        return;
    }
    const QFontMetricsF metrics(font, m_painter->device());
    // Each line's underline runs under its whole advance, its top edge at the font's underline
    // position below the baseline.
    const auto drawLine = [&](const QString &part, double y) {
        const double advance = walkTabs(metrics, part, [&](double offset, const QString &segment) {
            m_painter->drawText(QPointF(x + offset, y), segment);
        });
        if (m_underline && m_underlineThickness > 0)
            m_painter->fillRect(QRectF(x, y + m_underlineOffset / k, advance, m_underlineThickness / k), m_color);
    };
    double y = baseline;
    for (const QString &line : textLines(text))
        for (const QString &part : wrapLine(line, font, metrics, m_painter->device(), wrapWidth)) {
            drawLine(part, y);
            y += metrics.lineSpacing();
        }
    if (k != 1)
        m_painter->setWorldTransform(unscaled);
}

// A pen wider than everything the device shows covers it all; wider pens only cost time.
static double penLimit(QPainter *painter) {
    const QPaintDevice *device = painter->device();
    if (!device)
        return 1e6;
    bool invertible = false;
    const QTransform inverse = painter->worldTransform().inverted(&invertible);
    const QRectF shown = invertible ? inverse.mapRect(QRectF(0, 0, device->width(), device->height()))
                                    : QRectF(0, 0, device->width(), device->height());
    return std::max(4.0 * (shown.width() + shown.height()), 1e4);
}

void Graphics::strokePath(const QPainterPath &path, const QRectF *rect) {
    const double limit = penLimit(m_painter);
    const double w = std::min(m_penWidth, limit), h = std::min(m_penHeight, limit);
    if (w <= 0 || h <= 0)
        return;
    if (m_measuring)
        return;
    QPen pen(m_color, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setPen(pen);
    if (w == h) {
        if (rect)
            m_painter->drawRect(*rect);
        else
            m_painter->drawPath(path);
        return;
    }
    // A pen of different width and height: stroke with the width in a space squeezed so that
    // the width becomes the height along y.
    const double ratio = h / w;
    m_painter->save();
    m_painter->scale(1.0, ratio);
    m_painter->drawPath(QTransform::fromScale(1.0, 1.0 / ratio).map(path));
    m_painter->restore();
}

void Graphics::fillPath(const QPainterPath &path, const QRectF *rect) {
    if (m_measuring)
        return;
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(m_color);
    if (rect)
        m_painter->drawRect(*rect);
    else
        m_painter->drawPath(path);
}

static bool usableBox(double left, double top, double width, double height) {
    return isFinite(left) && isFinite(top) && isFinite(width) && isFinite(height) && width > 0 && height > 0;
}

void Graphics::drawLine(double x1, double y1, double x2, double y2) {
    if (!isFinite(x1) || !isFinite(y1) || !isFinite(x2) || !isFinite(y2))
        return;
    QPainterPath path(QPointF(x1, y1));
    path.lineTo(x2, y2);
    strokePath(path);
}

static QPainterPath shapePath(bool oval, const QRectF &box) {
    QPainterPath path;
    if (oval)
        path.addEllipse(box);
    else
        path.addRect(box);
    return path;
}

// Outlines lie inside their box: the stroke runs half a pen in from the edges. A pen as wide
// as the box or wider leaves no hole, so the box is filled.
void Graphics::frameShape(bool oval, double left, double top, double width, double height) {
    if (!usableBox(left, top, width, height) || m_penWidth <= 0 || m_penHeight <= 0)
        return;
    if (m_penWidth * 2 >= width || m_penHeight * 2 >= height) {
        fillShape(oval, left, top, width, height);
        return;
    }
    const QRectF inner(left + m_penWidth / 2, top + m_penHeight / 2, width - m_penWidth, height - m_penHeight);
    strokePath(shapePath(oval, inner), oval ? nullptr : &inner);
}

// Rectangles are handed to the painter as rectangles, not as paths of their corners: the same
// ink, but a PDF then holds each as a corner and a size, and the size, the same label after
// label, compresses to almost nothing.
void Graphics::fillShape(bool oval, double left, double top, double width, double height) {
    if (!usableBox(left, top, width, height))
        return;
    const QRectF box(left, top, width, height);
    fillPath(shapePath(oval, box), oval ? nullptr : &box);
}

void Graphics::drawRect(double left, double top, double width, double height) {
    frameShape(false, left, top, width, height);
}
void Graphics::fillRect(double left, double top, double width, double height) {
    fillShape(false, left, top, width, height);
}
void Graphics::drawOval(double left, double top, double width, double height) {
    frameShape(true, left, top, width, height);
}
void Graphics::fillOval(double left, double top, double width, double height) {
    fillShape(true, left, top, width, height);
}

void Graphics::drawImage(const QImage &image, const QRectF &source, const QRectF &target) {
    if (image.isNull() || !usableBox(target.x(), target.y(), target.width(), target.height()))
        return;
    if (m_measuring)
        return;
    if (m_screen && m_painter->transform().type() <= QTransform::TxScale) {
        // Sampling a picture larger than it is shown picks single pixels from it: thin lines
        // break up, stripes turn into patterns and colours come out wrong. Average it down.
        const QRectF shown = m_painter->transform().mapRect(target);
        const QRect whole = source.toAlignedRect() & image.rect();
        if (!whole.isEmpty() && (shown.width() + 1 < whole.width() || shown.height() + 1 < whole.height())) {
            const QSize size(std::clamp(int(std::lround(shown.width())), 1, whole.width()),
                             std::clamp(int(std::lround(shown.height())), 1, whole.height()));
            const QImage small = m_screen->reduced(image, whole, size);
            if (!small.isNull()) {
                m_painter->drawImage(target, small, QRectF(small.rect()));
                return;
            }
        }
    }
    m_painter->drawImage(target, image, source);
}

namespace {
// Reduced pictures kept before the store starts afresh.
constexpr int kMaxReductions = 64;
constexpr qint64 kMaxReductionBytes = 64LL * 1024 * 1024;
}  // namespace

QImage ImageReductions::reduced(const QImage &image, const QRect &source, const QSize &size) {
    const qint64 key = image.cacheKey();
    for (const Entry &e : std::as_const(m_entries))
        if (e.key == key && e.source == source && e.size == size)
            return e.image;
    ++m_reductions;
    const QImage part = source == image.rect() ? image : image.copy(source);
    const QImage small = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (m_entries.size() >= kMaxReductions || m_bytes + small.sizeInBytes() > kMaxReductionBytes)
        clear();
    m_entries.append(Entry{key, source, size, small});
    m_bytes += small.sizeInBytes();
    return small;
}

void ImageReductions::clear() {
    m_entries.clear();
    m_bytes = 0;
}
