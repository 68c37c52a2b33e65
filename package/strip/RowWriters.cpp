#include "RowWritersInternal.hpp"

#include <algorithm>
#include <cstdlib>

namespace Ledscroller::Strip {

namespace {

// Whether names, separated by spaces or commas, holds name.
bool Lists(std::string_view names, std::string_view name)
{
    constexpr std::string_view Separators = " ,";
    for (std::size_t at = names.find_first_not_of(Separators); at != std::string_view::npos;) {
        const std::size_t end = std::min(names.find_first_of(Separators, at), names.size());
        if (names.substr(at, end - at) == name) return true;
        at = names.find_first_not_of(Separators, end);
    }
    return false;
}

std::string_view DisabledSets()
{
    const char* const disabled = std::getenv("QV_DISABLE");
    return disabled ? disabled : "";
}

}  // namespace

std::span<const TRowWriters> RowWriterSets()
{
    static const std::vector<TRowWriters> sets = [] {
        std::vector<TRowWriters> all{PortableRowWriters()};
        for (const TRowWriters& set : VectorRowWriters()) all.push_back(set);
        return all;
    }();
    return sets;
}

const TRowWriters& ChooseRowWriters(std::string_view disabled)
{
    const std::span<const TRowWriters> sets = RowWriterSets();
    if (Lists(disabled, "all")) return sets.front();
    const auto on = std::find_if(sets.rbegin(), sets.rend() - 1,
                                 [&](const TRowWriters& set) { return !Lists(disabled, set.Name); });
    return *on;
}

const TRowWriters& RowWriters()
{
    static const TRowWriters& chosen = ChooseRowWriters(DisabledSets());
    return chosen;
}

}  // namespace Ledscroller::Strip
