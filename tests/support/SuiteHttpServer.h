#pragma once

#include "TestHttpServer.h"

#include <gtest/gtest.h>

// A test fixture whose tests share one local HTTP server, started before the suite's first
// test and ended after its last. Base is the fixture it extends.
template <class Base = ::testing::Test> class SuiteHttpServer : public Base
{
protected:
    static void SetUpTestSuite() { server = new TestHttpServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static TestHttpServer *server;
};

template <class Base> TestHttpServer *SuiteHttpServer<Base>::server = nullptr;
