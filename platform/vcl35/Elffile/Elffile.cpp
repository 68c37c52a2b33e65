#include <quorventa/Elffile.hpp>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include <quorventa/UnitCounter.hpp>

namespace Elffile {

std::string Demangle(const std::string& symbol)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : symbol;
}

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Elffile
