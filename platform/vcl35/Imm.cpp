#include "Imm.hpp"

#include "UnitCounter.hpp"

namespace Imm {

namespace {
System::TUnitCounter counter;
}
void Initialize() { counter.Initialize(); }
void Finalize() { counter.Finalize(); }

}  // namespace Imm
