#pragma once
// The init counter every unit keeps, so that a unit reached through several unit tables is set up
// and torn down once: initialization lowers it, finalization raises it.
#include <cstdint>

namespace System {

class TUnitCounter {
public:
    // True on the first initialization, the one that must do the unit's work.
    bool Initialize() { return --count_ == -1; }
    // True on the last finalization, the one that must undo it.
    bool Finalize() { return ++count_ == 0; }
    std::int32_t Count() const { return count_; }

private:
    std::int32_t count_ = 0;
};

}  // namespace System

// The entry pair of a unit that has no work of its own beyond its init counter; placed inside
// the unit's namespace.
#define QV_COUNTING_UNIT_ENTRIES()                  \
    namespace {                                     \
    System::TUnitCounter unitCounter;               \
    }                                               \
    void Initialize() { unitCounter.Initialize(); } \
    void Finalize() { unitCounter.Finalize(); }
