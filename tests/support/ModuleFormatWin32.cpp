/*
 * Holds the PE target's values; place 4, ICON, is listed first.
 */
#include "ModuleFormat.hpp"

namespace QvTest {

const char* const kNotAModule = "not a PE module";
const bool kDetachAfterRefusal = true;
const std::vector<std::size_t> kQuorventaResourceOrder = {4, 1, 0, 2, 5, 3};

}  // namespace QvTest
