/*
 * Does the untyped HTTP half of a service call. Apicall serialises the request and wraps the parse
 * of the reply in a text callback, then Send adds address and headers and starts the request. Its
 * completion handler sorts the outcome into abort, no response, success or failed status.
 * StripBackslashes serves ParseReply's second attempt.
 */
#include "roomdesign/ArchilogicAPI.h"

#include "catalogue/WebAPI.h"
#include "core/Debug.h"

#include <algorithm>

namespace zelto {
namespace {

using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpState;

}  // namespace

// Genuine escapes go too: \n inside a string value becomes the letter n, so the result suits only
// a reply that failed to read as it came.
std::string ArchilogicAPI::StripBackslashes(const std::string& text) {
    std::string out = text;
    out.erase(std::remove(out.begin(), out.end(), '\\'), out.end());
    return out;
}

std::shared_ptr<HttpRequest> ArchilogicAPI::Send(HttpMethod method, std::string body, TextCallback onText,
                                                 ErrorCallback onErrorResult) {
    const auto& api = WebAPI::Instance().api;
    const RuvoSettings* settings = api ? api->Settings().get() : nullptr;
    if (!settings || settings->ArchilogicAPIURL.empty()) {
        Debug::LogError()("RuderovER: the furnishing service's address is not known yet.");
        if (onErrorResult) onErrorResult("Empty response.");
        return nullptr;
    }
    const std::string url = settings->ArchilogicAPIURL;
    auto request = HttpRequest::Create(
        method, url, [onText = std::move(onText), onError = std::move(onErrorResult)](HttpRequest& done) {
            HttpState state = done.State();
            if (state == HttpState::Aborted) return;
            const auto& response = done.Response();
            if (!response) {
                if (onError) onError("Empty response.");
                return;
            }
            std::string text = response->BodyText();
            if (state == HttpState::Finished && response->IsSuccess()) {
                Debug::Log()(text);
                // onText gets onError as well, so that a reply which arrived but does not parse is
                // still reported through the caller's error callback.
                onText(text, onError);
                return;
            }
            Debug::LogError()("RuderovER: API call returned unsuccesful with status code " +
                              std::to_string(response->statusCode) + ": " + response->statusText);
            Debug::LogError()(text);
            if (onError) onError(text);
        });
    // The body is passed without a move because the log line after Send still prints it.
    if (method == HttpMethod::Post) request->SetRawBody(body);
    request->SetHeader("Content-Type", "application/json");
    request->SetHeader("X-Publishable-Key", settings->ArchilogicAPIKey);
    request->SetHeader("x-api-key", settings->ArchilogicAPISecret);
    request->SetTimeout(kTimeout);
    request->Send();
    Debug::Log()(std::string(platform::HttpMethodName(method)) + " call sent to " + url + " with post data:\n" + body);
    return request;
}

}  // namespace zelto
