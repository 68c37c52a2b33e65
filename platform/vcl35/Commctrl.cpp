#include "Commctrl.hpp"

#include "UnitCounter.hpp"

namespace Commctrl {

namespace {
System::TUnitCounter counter;
}
void Initialize() { counter.Initialize(); }
void Finalize() { counter.Finalize(); }

}  // namespace Commctrl
