#include "Sysinit.hpp"

#include "UnitCounter.hpp"

namespace Sysinit {

namespace {
System::TUnitCounter counter;
}
void Initialize() { counter.Initialize(); }
void Finalize() { counter.Finalize(); }

}  // namespace Sysinit
