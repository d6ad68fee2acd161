#pragma once

// Tests that use COM run on the main thread in a single-threaded apartment,
// as a page thread of Internet Explorer does. Including this header in a
// test program's file sets that up for the whole run.

#include <gtest/gtest.h>
#include <objbase.h>

class ComApartment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

inline ::testing::Environment* const comApartment =
    ::testing::AddGlobalTestEnvironment(new ComApartment);
