/*
 * Renders a snapshot report as an A4 PDF by running the same section writer twice: once without a
 * painter, only to lay the pages out and count them, then again with a painter and that page
 * total. ReportWriter walks the report in a fixed order (title, identity, state, setup, history)
 * and drives a ReportCanvas through paragraphs, headings, caption/value tables, the parameter
 * table and charts. Charts reserve their height in both passes but are built and painted only in
 * the painting pass, so both passes break pages in the same places. An item that is missing or
 * damaged is reported in its own place in the problem colour instead of being dropped.
 */
#include "service/report_pdf.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <span>

#include "common/tr.h"
#include "common/value_description.h"
#include "service/parameter_groups.h"
#include "service/report_canvas.h"
#include "service/report_charts.h"
#include "telemetry/status_bits.h"

namespace qor::service {
namespace {

using protocol::ShownValue;

// kProblem colours missing items, set status words and parameters that differ from the standard
// file; kQuiet colours side notes.
const QColor kProblem(0xa3, 0x1d, 0x1d);
const QColor kQuiet(0x55, 0x55, 0x55);

QString Text(TrText text, const QStringList& args = {}) {
    return common::Tr(text, args);
}

// "<caption>" or "<caption> (<within>)" in the current language.
QString CaptionOf(const ShownValue& v) {
    // Both the caption and its qualifier are translated in the value's own context.
    QString caption = common::CaptionText(v.context, v.caption);
    if (!v.within.empty())
        caption += QStringLiteral(" (") + common::CaptionText(v.context, v.within) + u')';
    return caption;
}

// The value and its unit; the exit reason's text in the current language.
QString ValueOf(const ShownValue& v) {
    QString text = common::ShownText(v.value);
    // The exit reason is translated in the "records" context, not in the value's context.
    if (v.key == "lastExitReasonText") text = common::Tr("records", text);
    // The snapshot's ISO times, to the second.
    if (v.key == "time" || v.key == "startedAt") {
        // A time that does not parse is left exactly as the snapshot gave it.
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (at.isValid()) text = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // The unit is added after any reformatting, so the time check above sees the bare value; an
    // empty unit adds nothing.
    if (!v.unit.empty()) text += u' ' + common::UnitText(v.context, v.unit);
    return text;
}

QString MissingText(const ReportItem& item) {
    // This is the same line the title's problem list uses, so a missing item reads identically in
    // both places.
    return ProblemLine(item);
}

// marked highlights the whole table row that the pair lands in.
struct Pair {
    QString caption;
    QString value;
    bool marked = false;
};

// Caption/value pairs, `across` pairs to a row.
void PairTable(ReportCanvas& canvas, const std::vector<Pair>& pairs, int across) {
    // Every pair takes a caption column and a value column, and that column pair is repeated
    // `across` times.
    std::vector<TableColumn> columns;
    for (int i = 0; i < across; ++i) {
        columns.push_back({Text(QOR_TEXT("report", "项目")), 1.35, Qt::AlignLeft});
        columns.push_back({Text(QOR_TEXT("report", "值")), 1.0, Qt::AlignLeft});
    }
    std::vector<TableRow> rows;
    // Short rows are padded with empty cells so every row has 2 × across cells; with 5 pairs and
    // across 2 the rows hold pairs {0,1}, {2,3} and {4, blank}.
    for (std::size_t i = 0; i < pairs.size(); i += std::size_t(across)) {
        TableRow row;
        for (std::size_t k = i; k < i + std::size_t(across); ++k) {
            row.cells.push_back(k < pairs.size() ? pairs[k].caption : QString());
            row.cells.push_back(k < pairs.size() ? pairs[k].value : QString());
            // A row is marked if any pair in it is marked.
            row.marked = row.marked || (k < pairs.size() && pairs[k].marked);
        }
        rows.push_back(std::move(row));
    }
    PaintTable(canvas, columns, rows);
}

// One pair per caption: a value under the caption of the one before it joins that pair in
// brackets (the last exit's code, then its text).
void AddValues(std::vector<Pair>& pairs, const std::vector<ShownValue>& values) {
    // last points into `values`, so the comparison is against the previous input value, not the
    // previous pair; three values in a row under one caption all append to the same pair.
    const ShownValue* last = nullptr;
    for (const ShownValue& v : values) {
        // The contexts are compared by their text, not by identity.
        if (last && !pairs.empty() && last->caption == v.caption && last->within == v.within &&
            std::string_view(last->context) == std::string_view(v.context)) {
            pairs.back().value += QStringLiteral(" (") + ValueOf(v) + u')';
        } else {
            pairs.push_back({CaptionOf(v), ValueOf(v)});
        }
        last = &v;
    }
}

// The names of the set bits of `word` in `table`: the page's label where it has one.
QString BitList(std::span<const telemetry::StatusBit> table, std::uint32_t word) {
    QStringList names;
    // All 32 bits are checked from bit 0 upward, so names come out in bit order.
    for (unsigned bit = 0; bit < 32; ++bit) {
        if ((word >> bit & 1u) == 0) continue;
        const telemetry::StatusBit* row = telemetry::FindStatusBit(table, bit);
        // A set bit with no row in the table is still listed, by its number.
        if (!row) {
            names << Text(QOR_TEXT("report", "位 %1"), {QString::number(bit)});
        } else if (!row->pageLabel.empty()) {
            names << common::Tr("telemetry", row->pageLabel);
        } else {
            names << common::Tr(telemetry::kStatusNameContext, row->recordName);
        }
    }
    // An all-zero word reads as "无" with no hex word; otherwise the raw word follows the names,
    // e.g. 5 gives the names of bits 0 and 2, then "(0x00000005)".
    if (names.isEmpty()) return Text(QOR_TEXT("report", "无"));
    return names.join(QStringLiteral(", ")) +
           QStringLiteral("  (0x%1)").arg(word, 8, 16, QLatin1Char('0'));
}

QString KindName(const std::string& kind) {
    // The shutdown kind is translated from the "records" context; every other kind from the
    // status-name context.
    return common::Tr(kind == "关机" ? "records" : telemetry::kStatusNameContext, kind);
}

// Holds references only, so the report, options and canvas must outlive it; each pass builds a
// fresh writer.
class ReportWriter {
  public:
    ReportWriter(const SnapshotReport& r, const ReportOptions& o, ReportCanvas& c)
        : r_(r), o_(o), c_(c) {}

    void all() {
        // The sections always come in this order, and finish() comes only after the last one.
        title();
        identity();
        state();
        setup();
        history();
        c_.finish();
    }

  private:
    // Says in the item's place that it is missing; false then.
    bool there(const ReportItem* item) {
        // A present item that still carries a reason gets a small note but is shown anyway.
        if (item && item->present()) {
            if (!item->reason.empty()) c_.paragraph(MissingText(*item), ReportFont(8), kProblem);
            return true;
        }
        // A null item writes nothing and still returns false.
        if (item) c_.paragraph(MissingText(*item), ReportFont(8.5, true), kProblem);
        return false;
    }

    // make is a plain function pointer, so callers pass capture-free lambdas that reach the report
    // through their parameter.
    void chart(std::unique_ptr<QChart> (*make)(const SnapshotReport&), double height) {
        // The space is taken in both passes so page breaks match; only the painting pass pays for
        // building the chart.
        const double top = c_.take(height);
        if (!c_.painting()) return;
        const std::unique_ptr<QChart> made = make(r_);
        PaintChart(c_.painter(), *made, QRectF(c_.left(), top, c_.width(), height));
    }

    void title() {
        c_.paragraph(Text(QOR_TEXT("report", "电池模块服务报告")), ReportFont(18, true));
        // The serial comes from the "serialNumber" value of the "serial" item; without it the
        // title says the serial is unknown.
        const ShownValue* serial = r_.value("serial", "serialNumber");
        c_.paragraph(serial
                         ? Text(QOR_TEXT("report", "序列号 %1"), {common::ShownText(serial->value)})
                         : Text(QOR_TEXT("report", "序列号未知")),
                     ReportFont(12, true));
        const ShownValue* started = r_.value("snapshot.json", "startedAt");
        c_.paragraph(
            Text(
                QOR_TEXT("report", "快照 %1，报告由 qorbms %2 于 %3 生成"),
                {started ? ValueOf(*started) : Text(QOR_TEXT("report", "时间未知")), o_.toolVersion,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))}),
            ReportFont(8), kQuiet);
        // With no problems in the snapshot, the title block ends here with no list.
        const auto problems = r_.problems();
        if (problems.empty()) return;
        c_.subheading(Text(QOR_TEXT("report", "快照中缺少或损坏的内容")), 20);
        for (const ReportItem* item : problems)
            c_.paragraph(QStringLiteral("• ") + ProblemLine(*item), ReportFont(8), kProblem);
    }

    void identity() {
        c_.heading(Text(QOR_TEXT("report", "模块与快照")));
        std::vector<Pair> pairs;
        // An absent item becomes one marked pair with its reason; an item that is not in the
        // report at all adds nothing.
        for (const char* name : {"serial", "version", "clock", "capacity"}) {
            const ReportItem* item = r_.item(name);
            if (item && item->present()) {
                AddValues(pairs, item->values);
            } else if (item) {
                pairs.push_back({Text(ItemTitle(name)), item->reason.shown(), true});
            }
        }
        // The counters the module keeps.
        if (const ReportItem* runs = r_.item("exit-history"); runs && runs->present()) {
            for (const ShownValue& v : runs->values)
                if (v.key == "runningMinutes" || v.key == "runs")
                    pairs.push_back({CaptionOf(v), ValueOf(v)});
        }
        // Only the discharge counters are taken from the telemetry here.
        if (const ReportItem* t = r_.item("telemetry"); t && t->present()) {
            for (const ShownValue& v : t->values)
                if (v.key == "DiscTimes" || v.key == "TotalDiscSOC")
                    pairs.push_back({CaptionOf(v), ValueOf(v)});
        }
        AddValues(pairs, r_.snapshotFile.values);
        // A format of zero or less is not shown.
        if (r_.format > 0)
            pairs.push_back({Text(QOR_TEXT("report", "快照格式")), QString::number(r_.format)});
        pairs.push_back(
            {Text(QOR_TEXT("report", "报告工具")), QStringLiteral("qorbms ") + o_.toolVersion});
        PairTable(c_, pairs, 2);
    }

    void state() {
        c_.heading(Text(QOR_TEXT("report", "状态")), 220);
        const ReportItem* item = r_.item("telemetry");
        // Without decoded telemetry there is nothing to chart or decode, even if the item itself
        // is present.
        if (!there(item) || !r_.telemetry) return;
        const telemetry::ModuleTelemetry& t = *r_.telemetry;
        chart([](const SnapshotReport& r) { return CellVoltageChart(*r.telemetry); }, 210);
        std::vector<Pair> pairs;
        for (const ShownValue& v : item->values) {
            // The raw status words are left out of the pairs because they are decoded in the table
            // below.
            if (v.key == "Others" || v.key == "Alarm" || v.key == "Protection" || v.key == "Fail" ||
                v.key == "Balance" || v.key == "BattState")
                continue;
            pairs.push_back({CaptionOf(v), ValueOf(v)});
        }
        PairTable(c_, pairs, 3);
        c_.subheading(Text(QOR_TEXT("report", "状态字")));
        // BattState is one value looked up in its table, not a set of bits; an unknown value shows
        // as its number.
        QString state = QString::number(t.BattState);
        if (const telemetry::StatusBit* s =
                telemetry::FindStatusBit(telemetry::BattStateValues(), t.BattState))
            state = !s->pageLabel.empty()
                        ? common::Tr("telemetry", s->pageLabel)
                        : common::Tr(telemetry::kStatusNameContext, s->recordName);
        QStringList balancing;
        // Bits 0–15 of Balance become 1-based cell numbers; a Balance of 0x0005 lists "1, 3".
        for (unsigned cell = 0; cell < 16; ++cell)
            if (t.Balance >> cell & 1u) balancing << QString::number(cell + 1);
        // Alarm, protection and fail rows are marked when their word is non-zero; the other-states
        // and balancing rows never are.
        const std::vector<Pair> words{
            {Text(QOR_TEXT("report", "电池状态")), state},
            {Text(QOR_TEXT("report", "告警")), BitList(telemetry::AlarmProtectionBits(), t.Alarm),
             t.Alarm != 0},
            {Text(QOR_TEXT("report", "保护")),
             BitList(telemetry::AlarmProtectionBits(), t.Protection), t.Protection != 0},
            {Text(QOR_TEXT("report", "故障")), BitList(telemetry::FailBits(), t.Fail), t.Fail != 0},
            {Text(QOR_TEXT("report", "其他状态")), BitList(telemetry::OthersBits(), t.Others)},
            {Text(QOR_TEXT("report", "均衡中的电芯")), balancing.isEmpty()
                                                           ? Text(QOR_TEXT("report", "无"))
                                                           : balancing.join(QStringLiteral(", "))},
        };
        PairTable(c_, words, 1);
    }

    void setup() {
        c_.heading(Text(QOR_TEXT("report", "设置")), 120);
        c_.subheading(Text(ItemTitle("params")));
        const ReportItem* params = r_.item("params");
        // The parameter table needs both the item and decoded parameters; otherwise only the
        // item's note, if any, appears.
        if (there(params) && r_.parameters) parameters(*r_.parameters);
        for (const char* name : {"kb", "delays", "adc"}) {
            c_.subheading(Text(ItemTitle(name)));
            const ReportItem* item = r_.item(name);
            if (!there(item)) continue;
            std::vector<Pair> pairs;
            AddValues(pairs, item->values);
            // Delays go two pairs to a row; kb and adc go three.
            PairTable(c_, pairs, std::string_view(name) == "delays" ? 2 : 3);
        }
    }

    void parameters(const bms::ParameterValues& values) {
        // Indexed by parameter number, so every difference's index must be below kParameterCount.
        std::vector<bool> differs(bms::kParameterCount, false);
        if (o_.golden) {
            const auto differences = GoldenDifferences(values, *o_.golden);
            for (const bms::ValueDifference& d : differences) differs[d.index] = true;
            // The comparison line is bold and in the problem colour only when at least one
            // parameter differs.
            c_.paragraph(Text(QOR_TEXT("report", "与标准参数文件 %1 比较：%2 项不同（标出）"),
                              {o_.goldenName, QString::number(differences.size())}),
                         ReportFont(8.5, !differences.empty()),
                         differences.empty() ? Qt::black : kProblem);
        }
        std::vector<TableColumn> columns{{QStringLiteral("#"), 0.35, Qt::AlignRight},
                                         {Text(QOR_TEXT("report", "参数")), 3.2, Qt::AlignLeft},
                                         {Text(QOR_TEXT("report", "值")), 1.1, Qt::AlignRight},
                                         {Text(QOR_TEXT("report", "单位")), 0.6, Qt::AlignLeft}};
        // The standard-value column exists only when a standard file was given, and each row then
        // gets a matching extra cell.
        if (o_.golden) columns.push_back({Text(QOR_TEXT("report", "标准值")), 1.1, Qt::AlignRight});
        const auto descriptions = bms::ParameterDescriptions();
        std::vector<TableRow> rows;
        for (const ParameterGroup& group : ParameterGroups()) {
            // Each group opens with a caption-only row that has the last flag set; parameter rows
            // leave it clear.
            rows.push_back({{common::CaptionText(group.context, group.caption)}, false, true});
            for (std::size_t i : group.rows) {
                const auto& d = descriptions[i];
                TableRow row{
                    {QStringLiteral("P%1").arg(i + 1), ParameterCaption(i),
                     common::ShownText(d.show(values)),
                     QString::fromUtf8(bms::UnitText(bms::kBmsParameterSet[i].unit).data())},
                    differs[i],
                    false};
                if (o_.golden) row.cells.push_back(common::ShownText(d.show(*o_.golden)));
                rows.push_back(std::move(row));
            }
        }
        PaintTable(c_, columns, rows, 7.5);
    }

    void history() {
        c_.heading(Text(QOR_TEXT("report", "历史")), 120);
        c_.subheading(Text(ItemTitle("exit-history")));
        // The exit history is shown in full here, two pairs to a row.
        if (const ReportItem* runs = r_.item("exit-history"); there(runs)) {
            std::vector<Pair> pairs;
            AddValues(pairs, runs->values);
            PairTable(c_, pairs, 2);
        }
        alarms();
        trends();
        c_.subheading(Text(ItemTitle("trace")), 12);
        // Only the line count of trace.txt goes into the report.
        if (there(&r_.trace))
            c_.paragraph(
                Text(QOR_TEXT("report", "trace.txt：%1 行"), {QString::number(r_.traceLines)}),
                ReportFont(8));
    }

    void alarms() {
        const HistorySummary& h = r_.historySummary;
        // The record count is shown only when the history item is present.
        c_.subheading(r_.history.present() ? Text(QOR_TEXT("report", "历史告警记录（%1 条）"),
                                                  {QString::number(h.records)})
                                           : Text(ItemTitle("history")),
                      150);
        if (!there(&r_.history)) return;
        if (h.records == 0) {
            c_.paragraph(Text(QOR_TEXT("report", "模块中没有历史告警记录。")), ReportFont(8.5));
            return;
        }
        // Undated records are counted in the kind table but left off the time line.
        if (h.undated > 0)
            c_.paragraph(Text(QOR_TEXT("report", "%1 条记录的开始时间不是日期，不在时间线上。"),
                              {QString::number(h.undated)}),
                         ReportFont(8), kQuiet);
        std::vector<Pair> pairs;
        for (const AlarmKind& k : h.kinds)
            pairs.push_back({KindName(k.name), QString::number(k.count)});
        std::vector<TableColumn> columns;
        for (int i = 0; i < 3; ++i) {
            columns.push_back({Text(QOR_TEXT("report", "告警类型")), 1.6, Qt::AlignLeft});
            columns.push_back({Text(QOR_TEXT("report", "记录数")), 0.6, Qt::AlignRight});
        }
        std::vector<TableRow> rows;
        // The kind table is laid out like PairTable with three pairs to a row, but no row is ever
        // marked.
        for (std::size_t i = 0; i < pairs.size(); i += 3) {
            TableRow row;
            for (std::size_t k = i; k < i + 3; ++k) {
                row.cells.push_back(k < pairs.size() ? pairs[k].caption : QString());
                row.cells.push_back(k < pairs.size() ? pairs[k].value : QString());
            }
            rows.push_back(std::move(row));
        }
        PaintTable(c_, columns, rows);
        if (h.episodes.empty()) return;
        // AlarmTimelineChart defaults to 10 lanes, plus one shared lane for the rest, so at most
        // 11; 4 kinds give 70 + 17 × 4 = 138 points of height, and 25 kinds give 257.
        const int lanes = std::min<int>(int(h.kinds.size()), 11);
        chart([](const SnapshotReport& r) { return AlarmTimelineChart(r.historySummary); },
              70 + 17.0 * lanes);
    }

    void trends() {
        const TrendSamples& s = r_.trends;
        c_.subheading(r_.autoSaved.present() ? Text(QOR_TEXT("report", "自动保存记录（%1 条）"),
                                                    {QString::number(s.records)})
                                             : Text(ItemTitle("auto-saved")),
                      180);
        if (!there(&r_.autoSaved)) return;
        // With no dated samples, the text tells an empty record apart from one whose records all
        // lack a date.
        if (s.time.empty()) {
            c_.paragraph(s.records == 0 ? Text(QOR_TEXT("report", "模块中没有自动保存记录。"))
                                        : Text(QOR_TEXT("report", "没有带日期的自动保存记录。")),
                         ReportFont(8.5));
            return;
        }
        // The three trends are painted as separate charts of equal height, each reserving its own
        // space.
        chart(
            [](const SnapshotReport& r) { return TrendChart(r.trends, Trend::VoltageAndCurrent); },
            165);
        chart([](const SnapshotReport& r) { return TrendChart(r.trends, Trend::CellRange); }, 165);
        chart([](const SnapshotReport& r) { return TrendChart(r.trends, Trend::Temperatures); },
              165);
    }

    const SnapshotReport& r_;
    const ReportOptions& o_;
    ReportCanvas& c_;
};

void SetUp(QPdfWriter& writer, const SnapshotReport& r, const ReportOptions& o) {
    // At 72 dpi one device unit is one point, matching the point-based page layout.
    writer.setResolution(72);
    // With zero margins the whole A4 sheet is paintable.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer.setCreator(QStringLiteral("qorbms ") + o.toolVersion);
    const ShownValue* serial = r.value("serial", "serialNumber");
    // The document title carries the serial when the snapshot has one.
    writer.setTitle(Text(QOR_TEXT("report", "电池模块服务报告")) +
                    (serial ? QStringLiteral(" ") + common::ShownText(serial->value) : QString()));
}

}  // namespace

QByteArray RenderReportPdf(const SnapshotReport& report, const ReportOptions& options) {
    const QString footer = QStringLiteral("qorbms ") + options.toolVersion + QStringLiteral(" · ") +
                           Text(QOR_TEXT("report", "电池模块服务报告"));
    // The first pass counts the pages for the footers.
    int pages = 0;
    {
        // The counting pass writes into a buffer that is thrown away and gives the canvas no
        // painter and no page total.
        QBuffer nowhere;
        nowhere.open(QIODevice::WriteOnly);
        QPdfWriter writer(&nowhere);
        SetUp(writer, report, options);
        ReportCanvas canvas(writer, nullptr, 0, footer);
        ReportWriter(report, options, canvas).all();
        // This total is handed to the painting pass's canvas together with the footer text.
        pages = canvas.page();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        SetUp(writer, report, options);
        QPainter painter(&writer);
        // Antialiasing is set only for the painting pass; the counting pass has no painter to set
        // it on.
        painter.setRenderHint(QPainter::Antialiasing);
        ReportCanvas canvas(writer, &painter, pages, footer);
        ReportWriter(report, options, canvas).all();
        // The painter is ended before the buffer is read, so the PDF in the buffer is complete.
        painter.end();
    }
    return buffer.data();
}

}  // namespace qor::service
