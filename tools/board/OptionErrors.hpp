#pragma once
// Errors of the command's input, each naming the option (or TEXT) that it comes from.
#include <string>

#include <quorventa/Sysutils.hpp>

#include "CommandRun.hpp"

namespace QuorventaTool {

// An error that already names the options it comes from.
class EOptionError : public Sysutils::EConvertError {
public:
    using Sysutils::EConvertError::EConvertError;
};

[[noreturn]] inline void Refuse(const std::string& option, const std::string& what)
{
    throw EOptionError(option + ": " + what);
}

// Runs a platform call whose error message names the value but not the option it came from. An
// error of the machine rather than of the input passes as it is.
template <typename Action>
auto ForOption(const std::string& option, Action action)
{
    try {
        return action();
    } catch (const EOptionError&) {
        throw;
    } catch (const Sysutils::Exception& error) {
        if (StatusOfCurrentError() != ExitBadInput) throw;
        Refuse(option, error.Message());
    }
}

}  // namespace QuorventaTool
