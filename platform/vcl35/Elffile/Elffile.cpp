#include <quorventa/Elffile.hpp>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include <quorventa/UnitCounter.hpp>

namespace Elffile {

std::string Demangle(const std::string& symbol)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : symbol;
}

TNameBytes::TNameBytes(std::string path, std::uint64_t fileBytes) : path_(std::move(path)), fileBytes_(fileBytes) {}

void TNameBytes::Count(std::size_t nameLength)
{
    taken_ += std::uint64_t{nameLength} + 1;
    if (taken_ > fileBytes_)
        throw Sysutils::EDamagedFile(Sysutils::Quoted(path_) + " is damaged: its names take more than " +
                                     std::to_string(taken_) + " bytes, the file holds " + std::to_string(fileBytes_));
}

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Elffile
