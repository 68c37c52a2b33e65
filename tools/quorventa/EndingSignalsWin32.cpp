#include "EndingSignals.hpp"

namespace QuorventaTool {

// Nothing to install: the system delivers Ctrl-C and Ctrl-Break on a thread of its own, where the
// renderer's files cannot be ended safely. None is needed either: the system deletes an
// unfinished temporary itself as the process ends (Sysutils::TFileAside), the target as it was.
TTemporariesRemovedOnSignals::TTemporariesRemovedOnSignals() = default;
TTemporariesRemovedOnSignals::~TTemporariesRemovedOnSignals() = default;

}  // namespace QuorventaTool
