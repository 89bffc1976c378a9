#include "platform/DeviceSwitches.h"

#include <gtest/gtest.h>

// A device is off only where the list names it whole; every device is on
// without a list.
TEST(DeviceSwitches, OnlyADeviceNamedWholeInTheListIsOff)
{
    struct Case {
        const char* list;
        bool spatialOn, threadsOn;
    };
    const Case cases[] = {
        {nullptr, true, true},
        {"", true, true},
        {"threads", true, false},
        {"spatial-order,threads", false, false},
        {"threads,spatial-order", false, false},
        {"spatial", true, true}, // a part of a name is no name
        {"spatial-order-x,xthreads", true, true},
        {",,threads,", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(none)");
        EXPECT_EQ(DeviceOnIn(EDevice::SpatialOrder, c.list), c.spatialOn);
        EXPECT_EQ(DeviceOnIn(EDevice::Threads, c.list), c.threadsOn);
    }
}
