#include "platform/DeviceSwitches.h"

#include <gtest/gtest.h>

// A device is off only where the list names it whole; every device is on
// without a list.
TEST(DeviceSwitches, OnlyADeviceNamedWholeInTheListIsOff)
{
    struct Case {
        const char* list;
        bool spatialOn;
    };
    const Case cases[] = {
        {nullptr, true},
        {"", true},
        {"spatial-order", false},
        {"threads,spatial-order", false},
        {"spatial", true}, // a part of a name is no name
        {"spatial-order-x,xspatial-order", true},
        {",,spatial-order,", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(none)");
        EXPECT_EQ(DeviceOnIn(EDevice::SpatialOrder, c.list), c.spatialOn);
    }
}
