#include "EndingSignals.hpp"

namespace QuorventaTool {

// Nothing to install: the system delivers Ctrl-C and Ctrl-Break on a thread of its own, where the
// renderer's files cannot be ended safely, and Sysutils removes temporaries only through their
// objects here. A command ended that way leaves its temporary beside the target, the target as it was.
TTemporariesRemovedOnSignals::TTemporariesRemovedOnSignals() = default;
TTemporariesRemovedOnSignals::~TTemporariesRemovedOnSignals() = default;

}  // namespace QuorventaTool
