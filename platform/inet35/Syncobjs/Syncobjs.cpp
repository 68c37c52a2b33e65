/*
 * Holds the parts of the synchronisation classes that need no system primitive.
 */
#include <quorventa/Syncobjs.hpp>

#include <quorventa/UnitCounter.hpp>

namespace Syncobjs {

QV_DEFINE_CLASS(TSynchroObject, System::TObject, "Syncobjs", nullptr, nullptr)
QV_DEFINE_CLASS(TEvent, TSynchroObject, "Syncobjs", nullptr, nullptr)
QV_DEFINE_CLASS(TCriticalSection, TSynchroObject, "Syncobjs", nullptr, nullptr)

TSynchroObject::~TSynchroObject() = default;
// TEvent overrides neither this nor Release, so acquiring an event does not wait.
void TSynchroObject::Acquire() {}
void TSynchroObject::Release() {}

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Syncobjs
