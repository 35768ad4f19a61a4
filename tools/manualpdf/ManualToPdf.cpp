// Turns the user manual (GitHub-flavoured Markdown) into the help document the program opens
// from its Help command. Runs at build time, headless: only Qt's own text layout and PDF writer.
//
//   manualpdf <manual.md> <output.pdf>
//
// Images written as ![caption](figure:name) are drawn here (see Figures.cpp), so the manual
// needs no binary files in the repository. Pages carry a footer with the page number, and a
// paragraph holding only "[contents]" becomes a table of contents with page numbers.

#include "Figures.h"
#include "platform/SafeSave.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QAbstractTextDocumentLayout>

#include <cstdio>

Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

const char *kBodyFamily = "DejaVu Sans";
const char *kMonoFamily = "DejaVu Sans Mono";
const QColor kHeadingColour(0x1f, 0x3a, 0x5f);
const QString kContentsMarker = QStringLiteral("[contents]");

// Page geometry in points (Letter, as most label sheets sold for this program are).
const QPageSize kPage(QPageSize::Letter);
const qreal kMargin = 54;        // 3/4 inch on every side
const qreal kFooterHeight = 24;  // room below the text for the page number

// Qt lays text out in pixels of its default resolution (96 dpi off-screen), whatever device
// it is printed on; figures and pages are sized in points and converted with this factor.
qreal layoutUnitsPerPoint() { return qt_defaultDpiY() / 72.0; }

void fail(const QString &message) {
    std::fprintf(stderr, "manualpdf: %s\n", qPrintable(message));
    std::exit(1);
}

// Fonts, heading sizes and spacing: Markdown only says what a block is, not how it looks.
void styleDocument(QTextDocument &doc) {
    QFont body(kBodyFamily);
    body.setPointSizeF(10);
    doc.setDefaultFont(body);
    doc.setIndentWidth(18);

    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat bf = block.blockFormat();
        const int level = bf.headingLevel();
        QTextCharFormat cf;
        if (level == 1) {
            cf.setFontPointSize(20);
            cf.setFontWeight(QFont::Bold);
            cf.setForeground(kHeadingColour);
            bf.setTopMargin(0);
            bf.setBottomMargin(10);
            if (block != doc.begin())
                bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        } else if (level == 2) {
            cf.setFontPointSize(14);
            cf.setFontWeight(QFont::Bold);
            cf.setForeground(kHeadingColour);
            bf.setTopMargin(16);
            bf.setBottomMargin(6);
        } else if (level >= 3) {
            cf.setFontPointSize(11);
            cf.setFontWeight(QFont::Bold);
            bf.setTopMargin(10);
            bf.setBottomMargin(4);
        } else {
            bf.setBottomMargin(6);
            bf.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(bf);
        if (level > 0) {
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(cf);
        }
        // Code spans and blocks: the Markdown reader marks them fixed-pitch.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().isImageFormat()) {
                QTextImageFormat image = frag.charFormat().toImageFormat();
                const QSizeF size = figureSize(image.name());
                if (size.isEmpty())
                    fail(QStringLiteral("unknown figure %1").arg(image.name()));
                image.setWidth(size.width() * layoutUnitsPerPoint());
                image.setHeight(size.height() * layoutUnitsPerPoint());
                QTextCursor c(&doc);
                c.setPosition(frag.position());
                c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
                c.setCharFormat(image);
                bf.setAlignment(Qt::AlignHCenter);
                cursor.setBlockFormat(bf);
            } else if (frag.charFormat().fontFixedPitch()) {
                QTextCharFormat mono;
                mono.setFontFamilies({QString::fromLatin1(kMonoFamily)});
                mono.setBackground(QColor(0xee, 0xf0, 0xf3));
                QTextCursor c(&doc);
                c.setPosition(frag.position());
                c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
                c.mergeCharFormat(mono);
            }
        }
    }

    // Tables: thin rules, some padding, a shaded heading row.
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat tf = table->format();
        tf.setBorder(0.5);
        tf.setBorderBrush(QColor(0x9a, 0xa5, 0xb1));
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setCellSpacing(0);
        tf.setCellPadding(4);
        tf.setBorderCollapse(true);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setHeaderRowCount(1);
        tf.setBottomMargin(8);
        table->setFormat(tf);
        for (int col = 0; col < table->columns(); ++col) {
            QTextTableCell cell = table->cellAt(0, col);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(QColor(0xe4, 0xea, 0xf1));
            cell.setFormat(cellFormat);
        }
    }
}

struct Heading {
    QString text;
    int level;
    QTextBlock block;
};

QList<Heading> headings(const QTextDocument &doc) {
    QList<Heading> list;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level == 1 || level == 2)
            list.append({b.text(), level, b});
    }
    return list;
}

int pageOf(const QTextDocument &doc, const QTextBlock &block) {
    const qreal top = doc.documentLayout()->blockBoundingRect(block).top();
    return int(top / doc.pageSize().height()) + 1;
}

// Replaces the "[contents]" paragraph by one line per chapter and section, each ending in the
// page of its heading (`pages`, in heading order), or in a placeholder of the same width when
// the pages are not known yet. Runs before the document is laid out: Qt's layout does not
// recover well from edits after pagination.
void insertContents(QTextDocument &doc, qreal lineWidth, const QList<int> &pages) {
    QTextBlock marker;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().trimmed() == kContentsMarker) {
            marker = b;
            break;
        }
    if (!marker.isValid())
        return;

    QList<Heading> entries;
    for (const Heading &h : headings(doc))
        if (h.block.position() > marker.position())
            entries.append(h);

    QTextCursor c(&doc);
    c.setPosition(marker.position());
    c.setPosition(marker.position() + marker.length() - 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        const Heading &h = entries[i];
        QTextBlockFormat line;
        const qreal indent = h.level == 1 ? 0 : 18;
        line.setLeftMargin(indent);
        line.setTopMargin(h.level == 1 ? 5 : 0);
        // Tab positions count from the block's left edge, inside its margin.
        line.setTabPositions({QTextOption::Tab(lineWidth - indent - 2, QTextOption::RightTab)});
        c.setBlockFormat(line);
        QTextCharFormat cf;
        cf.setFontWeight(h.level == 1 ? QFont::Bold : QFont::Normal);
        c.setCharFormat(cf);
        const QString page = i < pages.size() ? QString::number(pages[i]) : QStringLiteral("00");
        c.insertText(h.text + QLatin1Char('\t') + page);
    }
}

// The pages of the headings listed in the contents, after layout.
QList<int> contentsPages(const QTextDocument &doc) {
    QList<int> pages;
    bool afterContents = false;
    for (const Heading &h : headings(doc)) {
        if (afterContents)
            pages.append(pageOf(doc, h.block));
        else if (h.text.trimmed().compare(QStringLiteral("Contents"), Qt::CaseInsensitive) == 0)
            afterContents = true;
    }
    return pages;
}

// Reads, styles and paginates the manual, with the contents' page numbers when known.
void buildDocument(QTextDocument &doc, const QString &markdown, const QSizeF &page, const QList<int> &pages) {
    doc.setDocumentMargin(0);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    registerFigures(doc);  // after the text: reading Markdown clears the resources
    styleDocument(doc);
    insertContents(doc, page.width(), pages);
    doc.setPageSize(page);
}

void drawFooter(QPainter &painter, int page, int pages, const QRectF &footer) {
    // The painter works in points but resolves font sizes at the writer's resolution.
    QFont font(kBodyFamily);
    font.setPointSizeF(8.0 * 72.0 / painter.device()->logicalDpiY());
    painter.setFont(font);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawLine(footer.topLeft(), footer.topRight());
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Quillet Help"));
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Page %1 of %2").arg(page).arg(pages));
}

}  // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        fail(QStringLiteral("usage: manualpdf <manual.md> <output.pdf>"));

    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(args[1]));
    const QString markdown = QString::fromUtf8(in.readAll());

    // Made in memory, then saved whole: a disk that fills up fails the build instead of
    // leaving a short document to be installed as the help.
    QByteArray pdf;
    QBuffer output(&pdf);
    output.open(QIODevice::WriteOnly);
    QPdfWriter writer(&output);
    writer.setTitle(QStringLiteral("Quillet Help"));
    writer.setCreator(QStringLiteral("Quillet"));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(kPage, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));

    // The document lays out in points; the painter scales points to the writer's dots.
    const QSizeF pagePoints = kPage.size(QPageSize::Point);
    const QSizeF textArea(pagePoints.width() - 2 * kMargin, pagePoints.height() - 2 * kMargin - kFooterHeight);

    const qreal u = layoutUnitsPerPoint();
    const QSizeF layoutPage = textArea * u;
    // First pass: find the pages of the headings; second pass: the real document.
    QList<int> contents;
    {
        QTextDocument draft;
        buildDocument(draft, markdown, layoutPage, {});
        contents = contentsPages(draft);
    }
    QTextDocument doc;
    buildDocument(doc, markdown, layoutPage, contents);

    const int pages = doc.pageCount();
    QPainter painter;
    if (!painter.begin(&writer))
        fail(QStringLiteral("cannot write %1").arg(args[2]));
    const qreal scale = writer.resolution() / 72.0;
    painter.scale(scale, scale);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.translate(kMargin, kMargin);
        painter.scale(1 / u, 1 / u);
        painter.translate(0, -page * layoutPage.height());
        const QRectF clip(0, page * layoutPage.height(), layoutPage.width(), layoutPage.height());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();
        drawFooter(
            painter, page + 1, pages,
            QRectF(kMargin, pagePoints.height() - kMargin - kFooterHeight + 8, textArea.width(), kFooterHeight - 8));
    }
    if (!painter.end())
        fail(QStringLiteral("cannot write %1").arg(args[2]));

    QString error;
    if (!SafeSave::write(args[2], pdf, &error))
        fail(QStringLiteral("cannot write %1: %2").arg(args[2], error));
    return 0;
}
