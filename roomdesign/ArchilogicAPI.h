#pragma once

// The furnishing service's client: posts one JSON-RPC request to the settings' address with the two keys
// of the settings as headers, and reads the reply into the result record. Static; the class holds no
// state. Called on the main thread; the completion, the parse and the callbacks run there too. Every
// request ends in at most one callback: none when it was aborted, onResult for a reply that reads,
// onErrorResult otherwise (the body of a failed status, "Empty response." when no answer came, the
// parse error of a reply that does not read). The keys are never logged.

#include "platform/HttpClient.h"
#include "roomdesign/ArchilogicRecords.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zelto {

class ArchilogicAPI {
public:
    static constexpr double DEFAULT_WALL_HEIGHT = 2.4;
    // As the app's other services; the service may take long to furnish a large room.
    static constexpr std::chrono::milliseconds kTimeout{80'000};

    using ErrorCallback = std::function<void(const std::string& text)>;

    // The HTTP request, already sent; null when the settings have not come yet (onErrorResult is told).
    template <class P, class R>
    static std::shared_ptr<platform::HttpRequest> Apicall(platform::HttpMethod method,
                                                          const Archilogic::RequestObj<P>& postData,
                                                          std::function<void(R)> onResult,
                                                          ErrorCallback onErrorResult) {
        return Send(
            method, platform::ToJson(postData),
            [onResult = std::move(onResult)](const std::string& text, const ErrorCallback& onError) {
                auto parsed = ParseReply<R>(text);
                if (!parsed) {
                    if (onError) onError(parsed.error().message);
                    return;
                }
                if (onResult) onResult(std::move(parsed.value()));
            },
            std::move(onErrorResult));
    }

    // The reply as it came; when that does not read, the reply with every backslash removed (the
    // service has been seen to escape its whole answer).
    template <class R>
    static engine::Result<R> ParseReply(const std::string& text) {
        auto parsed = platform::FromJson<R>(text);
        if (parsed) return parsed;
        std::string stripped = StripBackslashes(text);
        if (stripped == text) return parsed;
        auto second = platform::FromJson<R>(stripped);
        return second ? std::move(second) : std::move(parsed);
    }

    static std::string StripBackslashes(const std::string& text);

private:
    using TextCallback = std::function<void(const std::string& text, const ErrorCallback& onError)>;
    static std::shared_ptr<platform::HttpRequest> Send(platform::HttpMethod method, std::string body,
                                                       TextCallback onText, ErrorCallback onErrorResult);
};

}  // namespace zelto
