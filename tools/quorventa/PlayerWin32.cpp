#include "Player.hpp"

#include <quorventa/Sysutils.hpp>

namespace QuorventaTool {

// The player drives a POSIX terminal: raw keys, its size and the signal of its resizes, and the
// terminal backend's 24-bit colour cells; the console here offers none of that as such.
int Play(const TCommandLine&)
{
    throw Sysutils::EInvalidOperation(
        "play needs a POSIX terminal, which this Windows build has not; render writes the board as PNG or GIF");
}

}  // namespace QuorventaTool
