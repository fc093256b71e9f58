// Described values in the command line's forms: a typed value with or without its unit, the
// printed line, and JSON objects that keep the order their keys were written in.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "common/ordered_json.h"
#include "common/value_description.h"

namespace qor::common {
namespace {

TEST(ValueDescriptionTest, aTypedValueLosesItsUnitInAnyForm) {
    const struct {
        const char* typed;
        const char* unit;
        const char* value;
    } cases[] = {
        {"300", "【mS】", "300"},
        {"300ms", "【mS】", "300"},
        {"300 MS", "【mS】", "300"},
        {"300【mS】", "【mS】", "300"},
        {" 300 【mS】 ", "【mS】", "300"},
        {"149 Ah", "【AH】", "149"},
        {"msec", "【mS】", "msec"},
        {"300 s", "【mS】", "300 s"},
        // No unit: the text stays as typed, spaces and all (a serial number).
        {" A 1 ", "", " A 1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutUnit(QString::fromUtf8(c.typed), c.unit), QString::fromUtf8(c.value))
            << c.typed;
}

TEST(ValueDescriptionTest, aUnitAsAWordOfItsOwnBelongsToTheValueBeforeIt) {
    const std::vector<std::string> words{"15000", "ms", "300ms", "60000", "【mS】", "400"};
    const std::vector<QString> values = WithoutUnits(words, "【mS】");
    EXPECT_EQ(values, (std::vector<QString>{"15000", "300", "60000", "400"}));
    // A first word is a value even when it reads like the unit.
    EXPECT_EQ(WithoutUnits(std::vector<std::string>{"ms"}, "【mS】").size(), 1u);
}

TEST(ValueDescriptionTest, aLineHasTheCaptionWithoutItsColonTheValueAndTheUnit) {
    const ShownValue delay{"charge2CMs", "bms", "2C充电电流保护延时：", "【mS】",
                           std::int64_t{300}};
    EXPECT_EQ(ShownLine(delay), QStringLiteral("2C充电电流保护延时: 300 【mS】"));
    const ShownValue date{"buildDate", "bms", "编译时间", "", std::string("2014.12.05")};
    EXPECT_EQ(ShownLine(date), QStringLiteral("编译时间: 2014.12.05"));
    // A caption that names the value only within its grid column or row says which.
    ShownValue k{"ChargeK", "bms", "上传K", "", std::int64_t{10100}};
    k.within = "充电电流";
    EXPECT_EQ(ShownLine(k), QStringLiteral("上传K (充电电流): 10100"));
    ShownValue tempK{"TempK1", "bms", "               温度 K：", "", std::int64_t{10000}};
    tempK.within = "第【1】个温度";
    EXPECT_EQ(ShownLine(tempK), QStringLiteral("温度 K (第【1】个温度): 10000"));
}

TEST(OrderedJsonTest, keysStayInTheOrderTheyWereInserted) {
    OrderedJson inner;
    inner.insert(QStringLiteral("zeta"), 1).insert(QStringLiteral("alpha"), QStringLiteral("a\"b"));
    OrderedJson o;
    o.insert(QStringLiteral("V2"), 2)
        .insert(QStringLiteral("V10"), 10)
        .insert(QStringLiteral("nested"), inner)
        .insert(QStringLiteral("list"), QJsonArray{1, 2})
        .insert(QStringLiteral("V2"), 3);  // replaced in place
    EXPECT_EQ(o.compact(), R"({"V2":3,"V10":10,"nested":{"zeta":1,"alpha":"a\"b"},"list":[1,2]})");
    // The indented form is the same document.
    const QJsonObject parsed = QJsonDocument::fromJson(o.indented()).object();
    EXPECT_EQ(parsed, QJsonDocument::fromJson(o.compact()).object());
    EXPECT_TRUE(
        o.indented().startsWith("{\n    \"V2\": 3,\n    \"V10\": 10,\n    \"nested\": {\n"
                                "        \"zeta\": 1,"))
        << o.indented().toStdString();
    EXPECT_EQ(OrderedJson().compact(), "{}");
}

}  // namespace
}  // namespace qor::common
