/*
 * Holds the ELF target's values, with resources listed in table order.
 */
#include "ModuleFormat.hpp"

namespace QvTest {

const char* const kNotAModule = "not an ELF file";
const bool kDetachAfterRefusal = false;
const std::vector<std::size_t> kQuorventaResourceOrder = {0, 1, 2, 3, 4, 5};

}  // namespace QvTest
