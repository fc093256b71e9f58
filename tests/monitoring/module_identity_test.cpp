/*
 * Checks how a module id is derived. Characters of the serial outside ASCII letters, digits, '-'
 * and '_' are dropped. When nothing remains, the id becomes "port-" plus the last part of the port
 * path, or "port-unknown" without a port.
 */
#include "monitoring/module_identity.h"

#include <gtest/gtest.h>

namespace qor::monitoring {
namespace {

TEST(ModuleIdTest, reducesTheSerialNumberOrFallsBackToThePort) {
    struct Case {
        const char* serial;
        const char* port;
        const char* id;
    };
    const Case cases[] = {
        {"QOR3U48100-0001", "/dev/ttyUSB0", "QOR3U48100-0001"},
        {"QOR 3U/48#100+1", "/dev/ttyUSB0", "QOR3U481001"},  // topic and label characters gone
        {"电池A_1", "/dev/ttyUSB0", "A_1"},                  // not ASCII: dropped
        {"", "/dev/ttyUSB0", "port-ttyUSB0"},
        {"  ##  ", "/dev/serial/by-id/usb-FTDI_x-if00", "port-usb-FTDI_x-if00"},
        {"", "", "port-unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(ModuleId(QString::fromUtf8(c.serial), QString::fromUtf8(c.port)),
                  QString::fromUtf8(c.id));
    }
}

// The serial counts as known only when something survives the reduction, so a serial of only '#'
// characters falls back to the port and is not known.
TEST(ModuleIdTest, anIdentityKnowsItsSerialOnlyWhenTheIdCameFromIt) {
    EXPECT_TRUE(MakeIdentity("QOR00000001", "/dev/ttyUSB0").serialKnown());
    EXPECT_FALSE(MakeIdentity("", "/dev/ttyUSB0").serialKnown());
    EXPECT_FALSE(MakeIdentity("###", "/dev/ttyUSB0").serialKnown());
}

}  // namespace
}  // namespace qor::monitoring
