/*
 * Tests the GBK encode and decode helpers and the conversion of every line end to CR LF. ToGbkCrLf
 * applies both steps together.
 */
#include "common/text_codec.h"

#include <gtest/gtest.h>

using namespace qor::common;

namespace {

TEST(TextCodecTest, gbkKnownBytesAndRoundTrip) {
    const QString text = QStringLiteral("标准3U信息");
    const QByteArray gbk = QByteArray::fromHex("b1ead7bc3355d0c5cfa2");
    EXPECT_EQ(ToGbk(text), gbk);
    EXPECT_EQ(FromGbk(gbk), text);
    EXPECT_EQ(ToGbk(u"ASCII stays"), QByteArray("ASCII stays"));
}

TEST(TextCodecTest, everyLineEndBecomesCrLf) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A lone CR, a lone LF and CR LF each become one CR LF. An existing CR LF is not doubled.
    const Case cases[] = {
        {"a\nb", "a\r\nb"},     {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},     {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"\r\n\n", "\r\n\r\n"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithCrLf(QString::fromLatin1(c.in)).toLatin1(), QByteArray(c.out));
}

TEST(TextCodecTest, textFileBytesAreGbkWithCrLf) {
    EXPECT_EQ(ToGbkCrLf(u"信息\n0"), QByteArray::fromHex("d0c5cfa20d0a30"));
}

}  // namespace
