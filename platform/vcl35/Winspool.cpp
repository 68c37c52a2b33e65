#include "Winspool.hpp"

#include "UnitCounter.hpp"

namespace Winspool {

namespace {
System::TUnitCounter counter;
}
void Initialize() { counter.Initialize(); }
void Finalize() { counter.Finalize(); }

}  // namespace Winspool
