#pragma once
// A scratch folder holding target.txt with "old" in it, for the tests of files written aside.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Programs.hpp"

namespace QvTest {

class TFileAsideFixture : public testing::Test {
protected:
    void SetUp() override { std::ofstream(target) << "old"; }

    std::string Read() const { return folder.Read("target.txt"); }
    std::size_t Entries() const { return folder.Entries().size(); }

    const TScratchFolder folder;
    const std::string target = folder.File("target.txt");
};

}  // namespace QvTest
