#pragma once
// Whether two routine addresses are one routine. On Win32 a module that calls a routine of another
// module takes its address as that of an import thunk of its own (a jump through its import
// table), which this looks through; on Linux and the web an address is the routine's own.
namespace QvTest {

bool SameRoutine(void (*first)(), void (*second)());

}  // namespace QvTest
