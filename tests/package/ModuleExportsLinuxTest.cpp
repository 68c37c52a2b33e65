// The ELF build's entry routine is the module's entry address, which the loader calls.
#include <string>

#include <gtest/gtest.h>

#include <quorventa/Elffile.hpp>

#include "ModuleExports.hpp"

namespace QvTest {

const std::set<std::string> TargetListedExports = {"typeinfo name for Ledscroller::TLedScroller"};
const std::set<std::string> AlsoExportedOnTarget;

}  // namespace QvTest

namespace {

const std::string Module = QV_LIB_DIR "/quorventa.bpl";

TEST(ModuleExportsLinuxTest, EntryRoutineIsTheEntryAddress) { EXPECT_NE(Elffile::TElfFile(Module).EntryAddress(), 0u); }

}  // namespace
