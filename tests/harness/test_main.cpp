// The main of the test programs: GoogleTest's, after the test process has
// entered the network its tests speak UDP on (see network.h).
#include <iostream>

#include <gtest/gtest.h>

#ifndef _WIN32
#include "network.h"
#include "tested_programs.h"

namespace {

// Set up once, before the first test and after GoogleTest has read its
// options: listing the tests enters no namespace.
class TestNetworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
#ifdef PORT_NOT_LOCKED
        const bool namespaceRequired = true;
#else
        const bool namespaceRequired = false;
#endif
        const std::string note = harness::EnterTestNetwork(harness::SharedNetworkNamespace(), namespaceRequired);
        if (!note.empty()) {
            std::cout << "note: " << note << std::endl;
        }
    }
};

}  // namespace
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
    ::testing::AddGlobalTestEnvironment(new TestNetworkEnvironment);
#endif
    return RUN_ALL_TESTS();
}
