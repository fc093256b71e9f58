/*
 * Checks ParseListenAddress, which turns the metrics listen text into an address and port or an
 * error naming the reason and quoting the text. It also checks MetricsListenSetting, which reads
 * that text from the Metrics section of an INI file.
 */
#include "monitoring/metrics_listen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace qor::monitoring {
namespace {

TEST(MetricsListenTest, addressesAndPortsAreReadOrRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* address;  // ListenAddress::text() when taken, nullptr when refused
        const char* reason;   // part of the error when refused
    };
    const Case cases[] = {
        {"9464", "127.0.0.1:9464", nullptr},
        {":9464", "127.0.0.1:9464", nullptr},
        {"  9464 ", "127.0.0.1:9464", nullptr},
        {"0.0.0.0:9464", "0.0.0.0:9464", nullptr},
        {"192.168.1.20:1", "192.168.1.20:1", nullptr},
        {"localhost:65535", "127.0.0.1:65535", nullptr},
        {"[::1]:9464", "[::1]:9464", nullptr},
        {"[::]:9464", "[::]:9464", nullptr},
        {"[fe80::1]:80", "[fe80::1]:80", nullptr},
        {"", nullptr, "empty"},
        {"   ", nullptr, "empty"},
        {"0", nullptr, "not a number from 1 to 65535"},
        {"65536", nullptr, "not a number from 1 to 65535"},
        {"123456", nullptr, "not a number from 1 to 65535"},
        {"-1", nullptr, "not a number from 1 to 65535"},
        {"+80", nullptr, "not a number from 1 to 65535"},
        {"0x50", nullptr, "not a number from 1 to 65535"},
        {"127.0.0.1", nullptr, "not a number from 1 to 65535"},
        {"127.0.0.1:", nullptr, "no port"},
        {"127.0.0.1:http", nullptr, "not a number from 1 to 65535"},
        {"example.org:9464", nullptr, "not an IP address"},
        {"1:9464", nullptr, "not an IP address"},  // QHostAddress would take it as 0.0.0.1
        {"300.1.1.1:9464", nullptr, "not an IP address"},
        {"::1:9464", nullptr, "in brackets"},
        {"[::1]", nullptr, "no :PORT"},
        {"[::1]9464", nullptr, "no :PORT"},
        {"[::1:9464", nullptr, "no ]"},
        {"[127.0.0.1]:9464", nullptr, "not an IPv6 address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedListen parsed = ParseListenAddress(QString::fromUtf8(c.text));
        if (c.address) {
            ASSERT_TRUE(parsed.address.has_value()) << parsed.error.toStdString();
            EXPECT_EQ(parsed.address->text(), QString::fromUtf8(c.address));
            EXPECT_TRUE(parsed.error.isEmpty());
        } else {
            // When parsing fails, the error must name the reason and also include the trimmed
            // input.
            EXPECT_FALSE(parsed.address.has_value()) << parsed.address->text().toStdString();
            EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.reason)))
                << parsed.error.toStdString();
            // The message repeats what was written, so a person finds it in the settings.
            EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.text).trimmed()));
        }
    }
}

// Section and key are matched regardless of case; spaces around the value and quotes, with the
// spaces inside them, are removed. The same key in another section, another key, or no file at all
// gives an empty value.
TEST(MetricsListenTest, theSettingIsReadFromTheMetricsSection) {
    struct Case {
        const char* file;  // nullptr: no file
        const char* value;
    };
    const Case cases[] = {
        {"[Metrics]\r\nlisten=0.0.0.0:9464\r\n", "0.0.0.0:9464"},
        {"[Comm]\r\nPort=COM1\r\n[metrics]\r\nLISTEN = \" 9464 \"\r\n", "9464"},
        {"[Database]\r\nlisten=9464\r\n", ""},
        {"[Metrics]\r\nurl=9464\r\n", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        // The file sits in the current directory under the name the setting is read from in this
        // test.
        const QString path = QDir::current().filePath(QStringLiteral("ParaSeting.ini"));
        // Removing it first ensures the no-file case sees no file left over from the case before.
        QFile::remove(path);
        if (c.file) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        EXPECT_EQ(MetricsListenSetting(path), QString::fromUtf8(c.value));
    }
}

}  // namespace
}  // namespace qor::monitoring
