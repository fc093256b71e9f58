// The pages of the service report as a flow: blocks taken one below the other on A4 pages,
// a new page when a block does not fit, and the footer (tool version, page n of m) on each.
// The report is laid out twice: a first pass without painting counts the pages, the second
// paints them. Units are points (the writer's resolution is 72 dpi).
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <vector>

namespace qor::service {

// Latin text and numbers in DejaVu Sans, Chinese in WenQuanYi Micro Hei: text set in the CJK
// font alone loses its Latin letters when the PDF's text is extracted. The PDF writer gives
// each glyph the first character that maps to it; Noto Sans CJK maps about 280 common
// ideographs and their Kangxi radical forms to one glyph, so their text came out as radicals
// ("⽋压" for "欠压"); WenQuanYi Micro Hei shares no glyph between the two.
QFont ReportFont(double points, bool bold = false);

class ReportCanvas {
  public:
    // `painter` nullptr: the counting pass. `footerLeft` goes to the left of each footer.
    ReportCanvas(QPdfWriter& writer, QPainter* painter, int totalPages, QString footerLeft);

    static constexpr double kMargin = 42;
    static constexpr double kFooter = 28;

    bool painting() const { return painter_ != nullptr; }
    QPainter& painter() { return *painter_; }
    QPaintDevice* device() { return &writer_; }

    double left() const { return kMargin; }
    double width() const { return pageWidth_ - 2 * kMargin; }
    double y() const { return y_; }
    int page() const { return page_; }

    // The top of `height` points from the cursor on, which then moves below them: on a new
    // page when they do not fit below the cursor (and the page is not empty).
    double take(double height);
    void gap(double height) { y_ += height; }
    // The room left on this page.
    double room() const { return bottom() - y_; }
    void newPage();
    // Ends the last page (its footer).
    void finish();

    // Height of `text` wrapped to `width` in `font`.
    double textHeight(const QFont& font, double width, const QString& text);
    // `text` wrapped in the rectangle, when painting.
    void text(const QRectF& rect, const QFont& font, const QString& text,
              int flags = Qt::AlignLeft | Qt::AlignTop, const QColor& colour = Qt::black);
    // A paragraph across the page at the cursor.
    void paragraph(const QString& text, const QFont& font, const QColor& colour = Qt::black);
    // A section heading, kept on the page of what follows it (`keep` points).
    void heading(const QString& text, double keep = 80);
    // A sub-heading.
    void subheading(const QString& text, double keep = 60);

  private:
    double bottom() const { return pageHeight_ - kMargin - kFooter; }
    void footer();

    QPdfWriter& writer_;
    QPainter* painter_;
    int totalPages_;
    QString footerLeft_;
    double pageWidth_;
    double pageHeight_;
    double y_ = kMargin;
    int page_ = 1;
};

// One table: columns of relative widths, a header row repeated on a new page, rows of cells
// wrapped to their columns; a marked row gets a tinted background and bold text.
struct TableColumn {
    QString caption;
    double weight = 1;
    Qt::Alignment align = Qt::AlignLeft;
};
struct TableRow {
    std::vector<QString> cells;
    bool marked = false;
    bool group = false;  // one cell across the table, a group's caption
};
void PaintTable(ReportCanvas& canvas, const std::vector<TableColumn>& columns,
                const std::vector<TableRow>& rows, double fontPoints = 8);

}  // namespace qor::service
