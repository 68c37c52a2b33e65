#include "Messages.hpp"

#include "UnitCounter.hpp"

// The message record and numbers are all in the header; the unit keeps only its entry pair.
namespace Messages {

namespace {
System::TUnitCounter counter;
}
void Initialize() { counter.Initialize(); }
void Finalize() { counter.Finalize(); }

}  // namespace Messages
