// Shared set-up of the notebook and file dialog tests: one anchor block and
// message queue for the whole executable.
#pragma once

#include "os2.h"
#include "os2test_driver.h"

#include <gtest/gtest.h>

class StdDlgTest : public ::testing::Test {
protected:
    static HAB hab;
    static HMQ hmq;

    static void SetUpTestSuite()
    {
        if (!hab) {
            hab = WinInitialize(0);
            hmq = WinCreateMsgQueue(hab, 0);
        }
    }
    void SetUp() override { os2test::pumpMessages(); }
    void TearDown() override { os2test::pumpMessages(); }
};

inline HAB StdDlgTest::hab = NULLHANDLE;
inline HMQ StdDlgTest::hmq = NULLHANDLE;
