/*
 * Holds the fixed table of resources that name outside services, and compares it with the
 * resources folder of the running engine. FindMissingResources walks the table and asks the engine
 * about each name, so both result lists keep the table's order.
 */
#include "app/OutsideServices.h"

#include "engine/Application.h"

namespace zelto::app {

// The table is built at the first call and lives until the program ends, so the reference stays
// valid.
const std::vector<OutsideResource>& OutsideResources() {
    // The furnishing tables move into a resource of their own; its row joins here when it is named.
    static const std::vector<OutsideResource> kResources = {
        {"backendurls", true, "the settings, catalogue, languages, pictures and models"},
        {"kp", true, "the catalogue's cipher"},
        {"retailservice", false, "the shopping bag's sales orders and retail items (bag, delivery price, checkout)"},
        {"placesaddress", false, "the map-places look-ups of the postcode bar and the checkout's address suggestions"},
        {"googleapikey", false, "the map-places look-ups of the postcode bar and the checkout's address suggestions"},
        {"reachability", false, "the network probe before downloads"},
        {"vstokenhost", false, "the photo search (its token)"},
        {"retailsite", false, "relative links in a product's extra information"},
        {"zendeskauth", false, "the feedback form's support requests"},
        {"pushappid", false, "push notifications"},
        {"storepage", false, "the app-store page (an update the back end asks for, the chat's store button)"},
        {"roomdesign", false, "room design (its furnishing categories and the chairs of smart suggestions)"},
        {"smartsuggestions", false, "the smart suggestions of chairs for a placed table"},
        {"Languages/en-us", false, "the built-in English texts, used when no market language is loaded"},
    };
    return kResources;
}

MissingResources FindMissingResources() {
    MissingResources missing;
    for (const auto& r : OutsideResources()) {
        if (engine::Resources::Exists(r.name)) continue;
        if (r.required) {
            missing.required.emplace_back(r.name);
        } else {
            // The row's text is put in front of "will not work.", so it has to be a noun phrase. A
            // missing "reachability" gives: The resource "reachability" is missing: the network
            // probe before downloads will not work.
            missing.optional.push_back("The resource \"" + std::string(r.name) +
                                       "\" is missing: " + std::string(r.without) + " will not work.");
        }
    }
    // Two empty lists mean that the engine found each resource of the table.
    return missing;
}

}  // namespace zelto::app
