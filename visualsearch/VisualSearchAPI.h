#pragma once

// The visual-search client. First form: its try count; the requests come with visual search.

namespace zelto {

class VisualSearchAPI {
public:
    int vsTryOuts = 3;

    // Sets the remaining tries; running requests are aborted there too.
    void CancelVSTryOuts(int newTryouts) { vsTryOuts = newTryouts; }
};

}  // namespace zelto
