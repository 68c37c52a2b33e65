#include "ModuleFormat.hpp"

namespace QvTest {

const char* const NotAModule = "not an ELF file";
const bool DetachAfterRefusal = false;
const std::vector<std::size_t> QuorventaResourceOrder = {0, 1, 2, 3, 4, 5};

}  // namespace QvTest
