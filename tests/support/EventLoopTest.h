#pragma once

#include "WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// Base fixture for tests that need sockets, timers or queued calls: it owns
// the application object; waitFor (WaitFor.h) pumps its events.
class EventLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "halvo-test";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }

    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};
