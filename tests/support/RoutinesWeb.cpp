#include "Routines.hpp"

namespace QvTest {

bool SameRoutine(void (*first)(), void (*second)()) { return first == second; }

}  // namespace QvTest
