#include <quorventa/Messages.hpp>

#include <quorventa/UnitCounter.hpp>

// The message record and numbers are all in the header; the unit keeps only its entry pair.
namespace Messages {

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Messages
