#pragma once

// The resources that point the app at outside services, for a run against a resources folder of its own:
// which service each names and what does not work without it. docs/outside-services.md gives their
// forms; keep the two together.

#include <string>
#include <string_view>
#include <vector>

namespace zelto::app {

struct OutsideResource {
    std::string_view name;     // as the app loads it, without the file's extension
    bool required;             // without it the app reaches no back end at all
    std::string_view without;  // what does not work when it is missing
};

const std::vector<OutsideResource>& OutsideResources();

// The resources of the running engine's folder that are missing: the required ones, and one line for
// each optional one saying what will not work.
struct MissingResources {
    std::vector<std::string> required;
    std::vector<std::string> optional;
};
MissingResources FindMissingResources();

}  // namespace zelto::app
