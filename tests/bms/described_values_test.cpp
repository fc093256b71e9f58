// The calibration values and the ADC counts are described once: each description's caption
// (and the column, row or input it names the value within) is what the page shows around the
// cell where the page puts that value, and its presentation is the cell's text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <optional>

#include "bms/adc_page.h"
#include "bms/adc_readings.h"
#include "bms/calibration_page.h"
#include "bms/kb_block.h"
#include "common/tr.h"
#include "common/value_description.h"

namespace qor::bms {
namespace {

template <typename Record>
QString Text(const protocol::ValueDescription<Record>& d, std::string_view source) {
    return common::Tr(d.context, source);
}

// The text of the cell of a shown grid whose row caption (column 0) and column header (row 0)
// are `a` and `b` in either role; nullopt when no shown grid has such a cell.
std::optional<QString> CellBetween(const QWidget& page, const QString& a, const QString& b) {
    for (const QTableWidget* grid : page.findChildren<QTableWidget*>()) {
        if (grid->isHidden()) continue;
        for (int r = 1; r < grid->rowCount(); ++r) {
            for (int c = 1; c < grid->columnCount(); ++c) {
                const QString row = grid->item(r, 0)->text();
                const QString column = grid->item(0, c)->text();
                if ((row == a && column == b) || (row == b && column == a))
                    return grid->item(r, c)->text();
            }
        }
    }
    return std::nullopt;
}

// Every value different, B negative, K above 32767 (shown unsigned).
KbBlock DistinctBlock() {
    KbBlock b;
    for (std::size_t i = 0; i < b.voltageK.size(); ++i)
        b.voltageK[i] = static_cast<std::uint16_t>(10001 + i);
    b.voltageK[5] = 40000;
    b.charge = {12500, -16, 13414, -2};
    b.discharge = {52499, 17, 9000, 3};
    for (std::size_t i = 0; i < b.temperatureK.size(); ++i)
        b.temperatureK[i] = static_cast<std::uint16_t>(20000 + i);
    return b;
}

TEST(DescribedValuesTest, calibrationValuesReadAsTheCalibrationPageShowsThem) {
    const KbBlock block = DistinctBlock();
    for (const KbForm form : {KbForm::Long, KbForm::Short}) {
        SCOPED_TRACE(form == KbForm::Long ? "long" : "short");
        const auto described = KbDescriptions(form);
        const auto fields = KbFields(form);
        ASSERT_EQ(described.size(), fields.size());

        CalibrationPage page;
        page.showReadBlock(block, form);
        const auto* tempKLabel = page.findChild<QLabel*>("L_TempK");
        const auto* tempK = page.findChild<QLineEdit*>("E_TempK");
        ASSERT_TRUE(tempKLabel && tempK);
        AdcPage adcPage;
        for (std::size_t i = 0; i < described.size(); ++i) {
            const auto& d = described[i];
            SCOPED_TRACE(std::string(d.key));
            EXPECT_EQ(d.key, fields[i].name) << "keyed as the field table, in its order";
            EXPECT_TRUE(d.unit.empty()) << "the page shows K and B without a unit";
            EXPECT_FALSE(d.within.empty());
            const QString shown = common::ShownText(d.show(block));
            EXPECT_EQ(shown, QString::number(fields[i].access.get(block)));
            if (Text(d, d.caption) == tempKLabel->text()) {
                // The temperature K: the label's caption, for the input the ADC page names so;
                // the page shows the first one's value.
                EXPECT_FALSE(adcPage.grid(AdcGrid::Temperature)
                                 ->findItems(Text(d, d.within), Qt::MatchExactly)
                                 .isEmpty())
                    << "an input of the ADC page";
                if (d.key == "TempK1") {
                    EXPECT_EQ(tempK->text(), shown);
                }
                continue;
            }
            const std::optional<QString> cell =
                CellBetween(page, Text(d, d.caption), Text(d, d.within));
            ASSERT_TRUE(cell.has_value()) << "no cell under its caption and its row or column";
            EXPECT_EQ(cell->toStdString(), shown.toStdString());
        }
    }
    // The short form is the long one without the small-current segment.
    EXPECT_EQ(KbDescriptions(KbForm::Long).size(), KbDescriptions(KbForm::Short).size() + 4);
}

TEST(DescribedValuesTest, adcCountsReadAsTheAdcPageAndItsLogShowThem) {
    const auto described = AdcDescriptions();
    const auto fields = AdcFields();
    ASSERT_EQ(described.size(), fields.size());
    AdcCounts counts{};
    for (std::size_t k = 0; k < counts.size(); ++k) counts[k] = static_cast<std::uint16_t>(900 + k);
    counts[3] = 65535;

    AdcPage page;
    page.showCounts(counts);
    QStringList header{"RecordTime"};
    for (std::size_t k = 0; k < described.size(); ++k) {
        const auto& d = described[k];
        SCOPED_TRACE(std::string(d.key));
        EXPECT_EQ(d.key, fields[k].name);
        EXPECT_TRUE(d.unit.empty() && d.within.empty());
        // The count stands under its caption.
        const AdcCell& cell = AdcCells()[k];
        const QTableWidget* grid = page.grid(cell.grid);
        EXPECT_EQ(grid->item(cell.row - 1, cell.column)->text(), Text(d, d.caption));
        EXPECT_EQ(grid->item(cell.row, cell.column)->text(), common::ShownText(d.show(counts)));
        EXPECT_EQ(common::ShownText(d.show(counts)), QString::number(counts[k]));
        header << QString::fromUtf8(protocol::CsvColumn(d).data(),
                                    qsizetype(protocol::CsvColumn(d).size()));
    }
    EXPECT_EQ(AdcLogHeader(), header);
    EXPECT_EQ(header.at(1), "PackVADC");
    EXPECT_EQ(header.at(28 - 9), "DisCADC");
}

}  // namespace
}  // namespace qor::bms
