#include "monitoring/mqtt_options.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "common/ini_file.h"
#include "support/test_dirs.h"

namespace qor::monitoring {
namespace {

QString Path(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

QString WriteFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

TEST(MqttUrlTest, takesHostAndPortOfMqttAndMqtts) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        bool tls;
    };
    const Case cases[] = {
        {"mqtt://broker.lan", "broker.lan", 1883, false},
        {"mqtt://broker.lan:1884", "broker.lan", 1884, false},
        {"mqtts://broker.lan", "broker.lan", 8883, true},
        {"MQTTS://10.0.0.5:18883/", "10.0.0.5", 18883, true},
        {"  mqtt://127.0.0.1:1  ", "127.0.0.1", 1, false},
        {"mqtt://[::1]:65535", "::1", 65535, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        MqttOptions o;
        EXPECT_EQ(ParseMqttUrl(QString::fromUtf8(c.url), o), QString());
        EXPECT_EQ(o.host, QString::fromUtf8(c.host));
        EXPECT_EQ(o.port, c.port);
        EXPECT_EQ(o.tls, c.tls);
    }
}

TEST(MqttUrlTest, refusesOtherSchemesPathsPortsAndCredentialsWithoutRepeatingAPassword) {
    struct Case {
        const char* url;
        const char* says;    // a part of the message
        const char* secret;  // never in the message
    };
    const Case cases[] = {
        {"", "为空", nullptr},
        {"http://broker.lan", "mqtt:// 或 mqtts://", nullptr},
        {"tcp://broker.lan:1883", "mqtt:// 或 mqtts://", nullptr},
        {"broker.lan:1883", "不是有效的地址", nullptr},
        {"broker.lan", "不是有效的地址", nullptr},
        {"mqtt://", "没有主机名", nullptr},
        {"mqtt://broker.lan/topic", "不能带路径", nullptr},
        {"mqtt://broker.lan:1883/a/b", "不能带路径", nullptr},
        {"mqtt://broker.lan?x=1", "不能带路径", nullptr},
        {"mqtt://broker.lan#frag", "不能带路径", nullptr},
        {"mqtt://broker.lan:0", "端口", nullptr},
        {"mqtt://broker.lan:65536", nullptr, nullptr},
        {"mqtt://broker.lan:port", nullptr, nullptr},
        {"mqtt://user:s3cr3t@broker.lan", "密码", "s3cr3t"},
        {"mqtts://user:p@ss/w0rd@broker.lan:8883", "密码", "p@ss/w0rd"},
        {"mqtt://:onlypass@broker.lan", "密码", "onlypass"},
        {"mqtt://user:s3cr3t@", "密码", "s3cr3t"},
        {"mqtt://someone@broker.lan", "凭据文件", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        MqttOptions o;
        const QString error = ParseMqttUrl(QString::fromUtf8(c.url), o);
        EXPECT_FALSE(error.isEmpty());
        if (c.says) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        }
        if (c.secret) {
            EXPECT_FALSE(error.contains(QString::fromUtf8(c.secret))) << error.toStdString();
        }
        EXPECT_TRUE(o.host.isEmpty());
    }
}

TEST(MqttPrefixTest, refusesEmptyWildcardsNulAndOuterSlashes) {
    EXPECT_EQ(CheckDiscoveryPrefix(QStringLiteral("homeassistant")), QString());
    EXPECT_EQ(CheckDiscoveryPrefix(QStringLiteral("site/ha")), QString());
    for (const QString& bad :
         {QString(), QStringLiteral("home+assistant"), QStringLiteral("ha/#"), QStringLiteral("#"),
          QString(QStringLiteral("ha") + QChar(u'\0') + QStringLiteral("x")),
          QStringLiteral("/homeassistant"), QStringLiteral("homeassistant/"), QStringLiteral("/"),
          QStringLiteral("$SYS"), QStringLiteral("$share/ha")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(CheckDiscoveryPrefix(bad).isEmpty());
    }
}

TEST(MqttOptionsTest, readsTheMqttSection) {
    common::IniFile ini(QStringLiteral("unused.ini"));
    ini.loadBytes(
        "[Database]\r\nurl=postgresql://qor@db/station\r\n"
        "[mqtt]\r\nURL = mqtts://broker.lan\r\nca=/etc/qorbms/ca.pem\r\n"
        "credentials=/etc/qorbms/mqtt.cred\r\ndiscovery_prefix=site/ha\r\ndiscovery=0\r\n");
    const MqttOptions o = MqttOptionsFromIni(ini);
    EXPECT_EQ(o.url, QStringLiteral("mqtts://broker.lan"));
    EXPECT_EQ(o.caFile, QStringLiteral("/etc/qorbms/ca.pem"));
    EXPECT_EQ(o.credentialsFile, QStringLiteral("/etc/qorbms/mqtt.cred"));
    EXPECT_EQ(o.discoveryPrefix, QStringLiteral("site/ha"));
    EXPECT_FALSE(o.discovery);
    EXPECT_TRUE(o.enabled());

    common::IniFile none(QStringLiteral("unused.ini"));
    none.loadBytes("[Database]\r\nurl=x\r\n");
    const MqttOptions d = MqttOptionsFromIni(none);
    EXPECT_FALSE(d.enabled());
    EXPECT_EQ(d.discoveryPrefix, QStringLiteral("homeassistant"));
    EXPECT_TRUE(d.discovery);
}

TEST(MqttOptionsTest, readsTheCredentialsFileOnlyWhenOnlyItsOwnerCanReadIt) {
    const QString dir = Path(test::FreshDir("cred"));
    const QString good =
        WriteFile(dir + QStringLiteral("/good"), "station1\r\nto p:secret\r\n", 0600);
    MqttOptions o;
    o.url = QStringLiteral("mqtts://broker.lan");
    o.credentialsFile = good;
    EXPECT_EQ(CheckMqttOptions(o), QString());
    EXPECT_EQ(o.user, QStringLiteral("station1"));
    EXPECT_EQ(o.password, QStringLiteral("to p:secret"));
    EXPECT_EQ(o.caPath, QStringLiteral("/etc/ssl/certs"));  // mqtts without a CA file
    EXPECT_EQ(o.port, 8883);

    const QString userOnly = WriteFile(dir + QStringLiteral("/user-only"), "station1", 0400);
    o.credentialsFile = userOnly;
    EXPECT_EQ(CheckMqttOptions(o), QString());
    // The longest a CONNECT packet carries.
    o.credentialsFile = WriteFile(dir + QStringLiteral("/longest"),
                                  QByteArray(65535, 'u') + "\n" + QByteArray(65535, 'p'), 0600);
    EXPECT_EQ(CheckMqttOptions(o), QString());
    o.credentialsFile = userOnly;
    EXPECT_EQ(CheckMqttOptions(o), QString());
    EXPECT_EQ(o.user, QStringLiteral("station1"));
    EXPECT_TRUE(o.password.isEmpty());

    struct Case {
        QString path;
        const char* says;
    };
    QDir(dir).mkdir(QStringLiteral("folder"));
    const Case cases[] = {
        {dir + QStringLiteral("/missing"), "不存在"},
        {dir + QStringLiteral("/folder"), "文件夹"},
        {WriteFile(dir + QStringLiteral("/group"), "u\np\n", 0640), "chmod 600"},
        {WriteFile(dir + QStringLiteral("/others"), "u\np\n", 0604), "chmod 600"},
        {WriteFile(dir + QStringLiteral("/writable"), "u\np\n", 0620), "chmod 600"},
        {WriteFile(dir + QStringLiteral("/empty"), "", 0600), "没有用户名"},
        // MQTT carries each with a 16-bit length: libmosquitto would drop a longer user.
        {WriteFile(dir + QStringLiteral("/long-user"), QByteArray(65536, 'u') + "\np\n", 0600),
         "65535"},
        {WriteFile(dir + QStringLiteral("/long-password"), "u\n" + QByteArray(70000, 'p') + "\n",
                   0600),
         "65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        MqttOptions bad;
        bad.url = QStringLiteral("mqtt://broker.lan");
        bad.credentialsFile = c.path;
        const QString error = CheckMqttOptions(bad);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("\np"))) << error.toStdString();
    }
}

TEST(MqttOptionsTest, checksTheCaFileAndThePrefix) {
    const QString dir = Path(test::FreshDir("ca"));
    const QString ca =
        WriteFile(dir + QStringLiteral("/ca.pem"), "-----BEGIN CERTIFICATE-----\n", 0644);
    MqttOptions o;
    o.url = QStringLiteral("mqtts://broker.lan");
    o.caFile = ca;
    EXPECT_EQ(CheckMqttOptions(o), QString());
    EXPECT_TRUE(o.caPath.isEmpty());
    EXPECT_TRUE(o.user.isEmpty());

    o.caFile = dir + QStringLiteral("/missing.pem");
    EXPECT_TRUE(CheckMqttOptions(o).contains(QStringLiteral("missing.pem")));
    o.caFile = ca;
    o.url = QStringLiteral("mqtt://broker.lan");  // a CA without TLS is a mistake
    EXPECT_TRUE(CheckMqttOptions(o).contains(QStringLiteral("mqtts://")));
    o.caFile.clear();
    o.discoveryPrefix = QStringLiteral("ha/+/x");
    EXPECT_TRUE(CheckMqttOptions(o).contains(QStringLiteral("ha/+/x")));
}

}  // namespace
}  // namespace qor::monitoring
