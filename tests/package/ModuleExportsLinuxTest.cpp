// The ELF build's entry routine is the module's entry address, which the loader calls.
#include <string>

#include <gtest/gtest.h>

#include <quorventa/Elffile.hpp>

#include "ModuleExports.hpp"

namespace QvTest {

const std::set<std::string> kTargetListedExports = {"typeinfo name for Ledscroller::TLedScroller"};
const std::set<std::string> kAlsoExportedOnTarget;

}  // namespace QvTest

namespace {

const std::string kModule = QV_LIB_DIR "/quorventa.bpl";

TEST(ModuleExportsLinuxTest, EntryRoutineIsTheEntryAddress)
{
    EXPECT_NE(Elffile::TElfFile(kModule).EntryAddress(), 0u);
}

}  // namespace
