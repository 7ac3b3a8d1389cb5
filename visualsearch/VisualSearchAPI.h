#pragma once

// The visual-search client. First form: its try count; the requests come with visual search.

#include <string>

namespace zelto {

class VisualSearchAPI {
public:
    int vsTryOuts = 3;

    // Sets the remaining tries; running requests are aborted there too.
    void CancelVSTryOuts(int newTryouts) { vsTryOuts = newTryouts; }
    // One result interaction ("L" a favourite, "P" a shop link) for the service's "track" address. First
    // form: the request comes with visual search.
    void VisualSearchTracking(const std::string& query_id, const std::string& product_id, const std::string& action,
                              int positionInVSResults) {
        (void)query_id, (void)product_id, (void)action, (void)positionInVSResults;
    }
};

}  // namespace zelto
