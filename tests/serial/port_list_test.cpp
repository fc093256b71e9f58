#include <gtest/gtest.h>

#include "serial/port_list.h"

namespace qor::serial {
namespace {

TEST(BaudTexts, listTheSevenRatesInOrder) {
    EXPECT_EQ(StandardBaudTexts(),
              (QStringList{"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
}

TEST(AvailablePortNames, extraEntriesComeFirstOnceAndSystemPortsAreDevicePaths) {
    const QStringList system = AvailablePortNames({});
    for (const QString& name : system) EXPECT_TRUE(name.startsWith("/dev/")) << name.toStdString();

    const QStringList extra{"/dev/pts/77", "/dev/pts/78", "/dev/pts/77", ""};
    const QStringList names = AvailablePortNames(extra);
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"/dev/pts/77", "/dev/pts/78"}));
    EXPECT_EQ(names.mid(2), system);
}

TEST(AvailablePortNames, aSystemPortNamedAsExtraIsListedOnce) {
    const QStringList system = AvailablePortNames({});
    if (system.isEmpty()) GTEST_SKIP() << "no serial ports on this machine";
    const QString last = system.last();
    const QStringList names = AvailablePortNames({last});
    EXPECT_EQ(names.first(), last);
    EXPECT_EQ(names.count(last), 1);
    EXPECT_EQ(names.size(), system.size());
}

}  // namespace
}  // namespace qor::serial
