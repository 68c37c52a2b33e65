#include "ModuleFormat.hpp"

namespace QvTest {

const char* const NotAModule = "not a PE module";
const bool DetachAfterRefusal = true;
const std::vector<std::size_t> QuorventaResourceOrder = {4, 1, 0, 2, 5, 3};

}  // namespace QvTest
