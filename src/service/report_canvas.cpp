/*
 * Lays out the service report on a QPdfWriter as one flow from top to bottom. ReportCanvas keeps a
 * cursor y_ and a page number. Every block asks take() for its height, take() opens a new page
 * when the block does not fit, and newPage and finish draw the footer of the page being left. With
 * no painter the same calls only move the cursor and count pages, so a counting pass can supply
 * totalPages to the painting pass. PaintTable sizes its columns by weight and repeats the header
 * row after each page break.
 */
#include "service/report_canvas.h"

#include <QPageLayout>
#include <algorithm>

#include "common/tr.h"

namespace qor::service {
namespace {

const QColor kRule(0x9a, 0xa5, 0xb1);
const QColor kHeaderFill(0xe8, 0xec, 0xf1);
const QColor kMarkFill(0xfd, 0xe2, 0xc8);
const QColor kGroupFill(0xf4, 0xf6, 0xf8);
const QColor kAccent(0x1f, 0x4e, 0x79);
// The padding inside a table cell, on every side, in points.
constexpr double kCellPad = 2.5;

}  // namespace

QFont ReportFont(double points, bool bold) {
    QFont font;
    // This is an order of families: a character DejaVu Sans has no glyph for is taken from the
    // second family.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // No shaping: a ligature ("fi") would be extracted as one character the search misses.
    font.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    return font;
}

// The page size is read from the writer once. The cursor starts at the top margin and the count at
// page 1.
ReportCanvas::ReportCanvas(QPdfWriter& writer, QPainter* painter, int totalPages,
                           QString footerLeft)
    : writer_(writer),
      painter_(painter),
      totalPages_(totalPages),
      footerLeft_(std::move(footerLeft)),
      pageWidth_(writer.width()),
      pageHeight_(writer.height()) {}

// The y_ > kMargin + 0.5 test places a block taller than a page at the top of a fresh page instead
// of breaking again and again. Example: with the cursor at 700, the bottom at 760 and a height of
// 80, a new page starts, take returns 42 and the cursor moves to 122.
double ReportCanvas::take(double height) {
    if (y_ + height > bottom() && y_ > kMargin + 0.5) newPage();
    const double top = y_;
    y_ += height;
    return top;
}

// The footer is drawn before the page is left, so it lands on the finished page. The page count
// grows in both passes, but the writer only gets a new page while painting.
void ReportCanvas::newPage() {
    footer();
    if (painter_) writer_.newPage();
    ++page_;
    y_ = kMargin;
}

// Must be called once at the end, because newPage draws footers only for the pages it leaves.
void ReportCanvas::finish() {
    footer();
}

void ReportCanvas::footer() {
    if (!painter_) return;
    const QFont font = ReportFont(7);
    // The footer rule sits 10 points below bottom(), inside the kFooter band.
    const double top = pageHeight_ - kMargin - kFooter + 10;
    painter_->setPen(QPen(kRule, 0.5));
    painter_->drawLine(QPointF(left(), top), QPointF(left() + width(), top));
    const QRectF line(left(), top + 3, width(), 12);
    text(line, font, footerLeft_, Qt::AlignLeft | Qt::AlignTop, QColor(0x55, 0x55, 0x55));
    // Taking the maximum keeps the total shown from ever being less than the current page number.
    text(line, font,
         common::Tr(QOR_TEXT("report", "第 %1 页，共 %2 页"),
                    {QString::number(page_), QString::number(std::max(totalPages_, page_))}),
         Qt::AlignRight | Qt::AlignTop, QColor(0x55, 0x55, 0x55));
}

// The metrics are taken on the writer, so both passes measure in the PDF's units. A height of 1e6
// leaves the wrap unbounded, and empty text still counts one line, so empty cells keep a height.
double ReportCanvas::textHeight(const QFont& font, double width, const QString& text) {
    const QFontMetricsF metrics(font, &writer_);
    if (text.isEmpty()) return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

void ReportCanvas::text(const QRectF& rect, const QFont& font, const QString& text, int flags,
                        const QColor& colour) {
    // Nothing is drawn in the counting pass, so layout code can call this in both passes without
    // checking.
    if (!painter_ || text.isEmpty()) return;
    painter_->setFont(font);
    painter_->setPen(colour);
    painter_->drawText(rect, flags | Qt::TextWordWrap, text);
}

void ReportCanvas::paragraph(const QString& t, const QFont& font, const QColor& colour) {
    const double h = textHeight(font, width(), t);
    const double top = take(h);
    text(QRectF(left(), top, width(), h), font, t, Qt::AlignLeft | Qt::AlignTop, colour);
    gap(3);
}

// A new page starts unless the heading, `keep` points and a 10-point margin fit. The gap above the
// heading is skipped at the top of a page. The extra 4 points leave room for the rule drawn under
// the text.
void ReportCanvas::heading(const QString& t, double keep) {
    const QFont font = ReportFont(13, true);
    const double h = textHeight(font, width(), t) + 4;
    if (room() < h + keep + 10) newPage();
    if (y_ > kMargin + 0.5) gap(10);
    const double top = take(h);
    text(QRectF(left(), top, width(), h), font, t, Qt::AlignLeft | Qt::AlignTop, kAccent);
    if (painter_) {
        painter_->setPen(QPen(kAccent, 1));
        painter_->drawLine(QPointF(left(), top + h), QPointF(left() + width(), top + h));
    }
    gap(6);
}

void ReportCanvas::subheading(const QString& t, double keep) {
    const QFont font = ReportFont(10, true);
    const double h = textHeight(font, width(), t);
    if (room() < h + keep) newPage();
    gap(4);
    const double top = take(h);
    text(QRectF(left(), top, width(), h), font, t, Qt::AlignLeft | Qt::AlignTop, kAccent);
    gap(3);
}

// Each column gets weight/total of the page width: weights 1 and 3 on a width of 500 give 125 and
// 375.
void PaintTable(ReportCanvas& canvas, const std::vector<TableColumn>& columns,
                const std::vector<TableRow>& rows, double fontPoints) {
    const QFont plain = ReportFont(fontPoints);
    const QFont bold = ReportFont(fontPoints, true);
    double total = 0;
    for (const TableColumn& c : columns) total += c.weight;
    std::vector<double> x;
    std::vector<double> w;
    double at = canvas.left();
    for (const TableColumn& c : columns) {
        x.push_back(at);
        w.push_back(canvas.width() * c.weight / total);
        at += w.back();
    }
    // A group row measures its cell at the full table width. The row height is the tallest cell
    // plus padding at top and bottom, and cells beyond the column count are ignored.
    const auto rowHeight = [&](const std::vector<QString>& cells, const QFont& font, bool across) {
        double h = 0;
        for (std::size_t i = 0; i < cells.size() && i < w.size(); ++i)
            h = std::max(h, canvas.textHeight(font, (across ? canvas.width() : w[i]) - 2 * kCellPad,
                                              cells[i]));
        return h + 2 * kCellPad;
    };
    const auto paintRow = [&](const std::vector<QString>& cells, const QFont& font,
                              const QColor* fill, bool across) {
        const double h = rowHeight(cells, font, across);
        const double top = canvas.take(h);
        // take is called before this check, so the counting pass moves the cursor exactly as the
        // painting pass does.
        if (!canvas.painting()) return;
        QPainter& p = canvas.painter();
        if (fill) p.fillRect(QRectF(canvas.left(), top, canvas.width(), h), *fill);
        p.setPen(QPen(kRule, 0.4));
        p.drawLine(QPointF(canvas.left(), top + h),
                   QPointF(canvas.left() + canvas.width(), top + h));
        for (std::size_t i = 0; i < cells.size() && i < w.size(); ++i) {
            const double cellWidth = across ? canvas.width() : w[i];
            canvas.text(
                QRectF(x[i] + kCellPad, top + kCellPad, cellWidth - 2 * kCellPad, h - 2 * kCellPad),
                font, cells[i], int(across ? Qt::AlignLeft : columns[i].align) | Qt::AlignTop);
        }
    };
    std::vector<QString> header;
    for (const TableColumn& c : columns) header.push_back(c.caption);
    const auto paintHeader = [&] { paintRow(header, bold, &kHeaderFill, false); };
    paintHeader();
    for (const TableRow& row : rows) {
        // Marked rows and group rows are bold. When a row is both, the marked fill wins.
        const QFont& font = row.marked || row.group ? bold : plain;
        const double h = rowHeight(row.cells, font, row.group);
        // The fit is checked here rather than left to take, so that the header row can be
        // repainted on the new page before the row.
        if (h > canvas.room()) {
            canvas.newPage();
            paintHeader();
        }
        const QColor* fill = row.marked ? &kMarkFill : row.group ? &kGroupFill : nullptr;
        paintRow(row.cells, font, fill, row.group);
    }
    canvas.gap(6);
}

}  // namespace qor::service
