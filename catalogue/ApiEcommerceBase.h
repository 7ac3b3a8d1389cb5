#pragma once

// The client base of the retailer's XML services (the retail-item client, the sales-order client and the
// checkout's look-ups). A call sends one request, with the service's "accept", "consumer" and "contract"
// headers and an XML body, or with the caller's own header list and a JSON body, replays the session
// cookies of GetCookies(), and reads the answer into a record. A successful answer is read on a worker
// thread of its own and handed back through the hub's action queue; failures are reported at once.
// Requests are made and completed on the main thread. A call's completion holds nothing of the client,
// so a client may go before its requests end.
//
// The services' deployment values (addresses, XML namespace root, the retail-item client's consumer and
// contract) come from the built-in resource "retailservice", read when the client is made. The consumer,
// the contract and every answer body are never written to the always-on platform log.

#include "engine/Log.h"
#include "engine/Result.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/Xml.h"

#include <functional>
#include <memory>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zelto {

// The resource "retailservice": a JSON object with these members; missing ones keep the defaults.
struct RetailServiceSettings {
    std::string ProductionUrl;  // scheme and host of the production service, e.g. "https://host"
    std::string TestUrl;        // the same of the test service
    std::string NamespaceRoot;  // the retailer's XML namespace root, domain form without scheme
    std::string ConsumerId = "QZPM";
    std::string ContractId = "64053";

    static RetailServiceSettings Load();

    static constexpr auto fields = std::tuple{platform::Field("ProductionUrl", &RetailServiceSettings::ProductionUrl),
                                              platform::Field("TestUrl", &RetailServiceSettings::TestUrl),
                                              platform::Field("NamespaceRoot", &RetailServiceSettings::NamespaceRoot),
                                              platform::Field("ConsumerId", &RetailServiceSettings::ConsumerId),
                                              platform::Field("ContractId", &RetailServiceSettings::ContractId)};
};

class ApiEcommerceBase {
public:
    enum class AcceptHeader { XML_V1 = 0, XML_V2 = 1 };

    template <class T1, class T2, class T3>
    struct Tuple {
        T1 Value1{};
        T2 Value2{};
        T3 Value3{};
    };

    struct Cookie {
        std::string Name;
        std::string Value;
        bool operator==(const Cookie&) const = default;
    };

    using RequestPtr = std::shared_ptr<platform::HttpRequest>;
    using HeaderList = std::vector<std::pair<std::string, std::string>>;
    // A record, or null for none.
    template <class T>
    using ResultCallback = std::function<void(std::shared_ptr<T> result)>;
    // (status code, status text, the error body's record or null); (0, "Empty response", null) without answer.
    template <class T>
    using ErrorCallback = std::function<void(const Tuple<int, std::string, std::shared_ptr<T>>& error)>;

    static constexpr std::string_view kAcceptV1 = "application/vnd.ruvo.qorb+xml; version=1.0";
    static constexpr std::string_view kAcceptV2 = "application/vnd.ruvo.qorb+xml; version=2.0";

    ApiEcommerceBase();
    explicit ApiEcommerceBase(RetailServiceSettings settings);
    virtual ~ApiEcommerceBase();
    ApiEcommerceBase(const ApiEcommerceBase&) = delete;
    ApiEcommerceBase& operator=(const ApiEcommerceBase&) = delete;

    // ---- the XML call ----
    // postData (may be null) is written as the XML body of a POST or PUT.
    template <class TBody, class TResult, class TError>
    RequestPtr Apicall(std::string url, platform::HttpMethod method, AcceptHeader accept, const std::string& consumer,
                       const std::string& contract, const TBody* postData, ResultCallback<TResult> onResult,
                       ErrorCallback<TError> onErrorResult, bool sendImmediately);
    template <class TResult, class TError>
    RequestPtr Apicall(std::string url, platform::HttpMethod method, AcceptHeader accept, const std::string& consumer,
                       const std::string& contract, ResultCallback<TResult> onResult,
                       ErrorCallback<TError> onErrorResult, bool sendImmediately);
    template <class TResult>
    RequestPtr Apicall(std::string url, platform::HttpMethod method, AcceptHeader accept, const std::string& consumer,
                       const std::string& contract, ResultCallback<TResult> onResult, bool sendImmediately);
    // GET, version 2.0, the retail-item client's own consumer and contract, sent at once. A request to a
    // host other than the retail services (the map-places look-ups) carries none of their headers or
    // cookies.
    template <class TResult>
    RequestPtr Apicall(std::string url, ResultCallback<TResult> onResult);
    // Whether the address is on the production or the test retail service.
    bool IsRetailServiceUrl(std::string_view url) const;

    // ---- the JSON call ----
    // The headers are set in list order (a later one of a name replaces an earlier one); postData (may be
    // null) is written as the JSON body of a POST or PUT. No retail headers are added.
    template <class TBody, class TResult, class TError>
    RequestPtr Apicall(std::string url, platform::HttpMethod method, const HeaderList& headers, const TBody* postData,
                       ResultCallback<TResult> onResult, ErrorCallback<TError> onErrorResult, bool sendImmediately);

    virtual std::vector<Cookie> GetCookies();
    // The hub's locale.
    std::string Locale() const;
    // The call-rate guard: true from the 17th call without an answer in between, or from the 9th within 1 s
    // of the last call it let through.
    bool ReachedCallLimit();
    int CallCounter() const { return callRate_->_callCounter; }

    static bool IsXML(std::string_view text);
    static bool IsJson(std::string_view text);
    // Null for an empty text or one that is neither XML (with its declaration) nor JSON; an error when it
    // does not read as T.
    template <class T>
    static engine::Result<std::shared_ptr<T>> Deserialize(std::string_view text, const std::string& namespaceRoot);

    // The session cookies of an answer: the name and value of every "set-cookie" header.
    static std::vector<Cookie> ReadCookies(const platform::HttpResponse& answer);
    // A value from data as one URL path segment, percent-encoded.
    static std::string PathSegment(std::string_view value);

    const RetailServiceSettings& ServiceSettings() const { return settings_; }
    // The namespace of a document element: the namespace root and the record's path below it ("" for none).
    static std::string DocumentNamespace(const std::string& root, std::string_view belowRoot);

    std::optional<std::vector<Cookie>> authorizationCookies;

protected:
    struct CallRate {
        int _callCounter = 0;
        double _lastTime = 0;
    };

    // How one call ends; the pieces a typed call fills.
    struct Completion {
        bool json = false;
        // Worker thread: reads the body of a successful answer; gives back what to run on the main thread.
        std::function<std::function<void()>(int status, const std::string& statusText, const std::string& body)> parse;
        // Main thread: a failed answer, or (0, "Empty response", "", false) when none came.
        std::function<void(int status, const std::string& statusText, const std::string& body, bool answered)> failed;
        // Main thread, optional: a successful answer as it came, before its body is read.
        std::function<void(const platform::HttpResponse& answer)> succeeded;
    };

    RequestPtr Send(std::string url, platform::HttpMethod method, std::optional<std::string> body,
                    const HeaderList& headers, Completion completion, bool sendImmediately, bool withCookies = true);
    static std::string TypeNameOf(const std::type_info& type);
    static void LogReadError(const std::string& typeName, const engine::Error& error);
    // Error bodies can carry names and addresses: debug builds only.
    static void LogErrorAnswer(int status, const std::string& statusText, const std::string& body);

    template <class TResult, class TError>
    Completion MakeCompletion(bool json, ResultCallback<TResult> onResult, ErrorCallback<TError> onErrorResult) const;
    HeaderList RetailHeaders(AcceptHeader accept, const std::string& consumer, const std::string& contract) const;
    // A request record as its XML document, declaring only the prefixes "os" and "so".
    template <class TBody>
    std::string XmlBody(const TBody& postData) const {
        const std::string& root = settings_.NamespaceRoot;
        platform::XmlWriteOptions options;
        options.namespaces = {{"os", root + "/qorb/SalesOrderService/2.0/"}, {"so", root + "/qorb/SalesOrder/2.0/"}};
        options.namespaceRoot = root;
        static_assert(
            requires { TBody::xmlRootName; }, "an XML body names its document element");
        std::string ns = DocumentNamespace(root, TBody::xmlNamespaceBelowRoot);
        return platform::ToXml(postData, {TBody::xmlRootName, ns}, options);
    }

    RetailServiceSettings settings_;
    std::shared_ptr<CallRate> callRate_ = std::make_shared<CallRate>();
};

// A record of no members: the JSON body "{}".
struct EmptyJsonBody {
    static constexpr auto fields = std::tuple{};
};

// ---- templates ----

template <class T>
engine::Result<std::shared_ptr<T>> ApiEcommerceBase::Deserialize(std::string_view text,
                                                                 const std::string& namespaceRoot) {
    if (text.empty()) return std::shared_ptr<T>();
    std::string type = TypeNameOf(typeid(T));
    engine::PlatformLog::Log("trying to deserialize a type " + type + " and toString " + type);
    auto record = std::make_shared<T>();
    if (IsXML(text)) {
        if constexpr (requires { T::xmlFields; } || platform::xml_detail::ElementCodec<T>) {
            platform::XmlRoot root;
            std::string ns;
            if constexpr (requires { T::xmlRootName; }) {
                ns = DocumentNamespace(namespaceRoot, T::xmlNamespaceBelowRoot);
                root = {T::xmlRootName, ns};
            }
            root.namespaceRoot = namespaceRoot;
            auto doc = platform::XmlDocument::ParseText(text);
            if (!doc) return doc.error();
            if (auto read = platform::FromXmlInto(doc.value(), *record, root); !read) return read.error();
            return record;
        } else {
            return engine::MakeError(engine::ErrorKind::Parse, type + " has no XML form");
        }
    }
    if (IsJson(text)) {
        if constexpr (requires { T::fields; } || platform::json_detail::HasCodec<T>) {
            if (auto read = platform::FromJsonInto(text, *record); !read) return read.error();
            return record;
        } else {
            return engine::MakeError(engine::ErrorKind::Parse, type + " has no JSON form");
        }
    }
    return std::shared_ptr<T>();
}

template <class TResult, class TError>
ApiEcommerceBase::Completion ApiEcommerceBase::MakeCompletion(bool json, ResultCallback<TResult> onResult,
                                                              ErrorCallback<TError> onErrorResult) const {
    Completion c;
    c.json = json;
    // Without an error callback an XML call still answers its caller, with no record; a JSON call does not.
    auto noRecord = [json, onResult] {
        if (!json && onResult) onResult(nullptr);
    };
    auto reportError = [onErrorResult](int status, const std::string& text, std::shared_ptr<TError> error) {
        onErrorResult(Tuple<int, std::string, std::shared_ptr<TError>>{status, text, std::move(error)});
    };
    c.parse = [root = settings_.NamespaceRoot, onResult, onErrorResult, noRecord, reportError](
                  int status, const std::string& statusText, const std::string& body) -> std::function<void()> {
        auto read = [&]() -> engine::Result<std::shared_ptr<TResult>> {
            try {
                return Deserialize<TResult>(body, root);
            } catch (const std::exception& e) {
                return engine::MakeError(engine::ErrorKind::Parse, e.what());
            }
        }();
        if (read) {
            return [onResult, record = std::move(read.value())] {
                if (onResult) onResult(record);
            };
        }
        // An answer that does not read ends as a failure without a record, never as an exception.
        LogReadError(TypeNameOf(typeid(TResult)), read.error());
        if (onErrorResult) return [reportError, status, statusText] { reportError(status, statusText, nullptr); };
        return noRecord;
    };
    c.failed = [root = settings_.NamespaceRoot, onErrorResult, noRecord, reportError](
                   int status, const std::string& statusText, const std::string& body, bool answered) {
        if (!answered) {
            if (onErrorResult) reportError(0, "Empty response", nullptr);
            return;
        }
        if (!onErrorResult) {
            noRecord();
            return;
        }
        LogErrorAnswer(status, statusText, body);
        std::shared_ptr<TError> error;
        if (auto read = Deserialize<TError>(body, root)) {
            error = std::move(read.value());
        } else {
            LogReadError(TypeNameOf(typeid(TError)), read.error());
        }
        reportError(status, statusText, std::move(error));
    };
    return c;
}

template <class TBody, class TResult, class TError>
ApiEcommerceBase::RequestPtr ApiEcommerceBase::Apicall(std::string url, platform::HttpMethod method,
                                                       AcceptHeader accept, const std::string& consumer,
                                                       const std::string& contract, const TBody* postData,
                                                       ResultCallback<TResult> onResult,
                                                       ErrorCallback<TError> onErrorResult, bool sendImmediately) {
    std::optional<std::string> body;
    bool writes = method == platform::HttpMethod::Post || method == platform::HttpMethod::Put;
    if constexpr (!std::is_void_v<TBody>) {
        if (writes && postData) body = XmlBody(*postData);
    }
    return Send(std::move(url), method, std::move(body), RetailHeaders(accept, consumer, contract),
                MakeCompletion<TResult, TError>(false, std::move(onResult), std::move(onErrorResult)), sendImmediately);
}

template <class TResult, class TError>
ApiEcommerceBase::RequestPtr ApiEcommerceBase::Apicall(std::string url, platform::HttpMethod method,
                                                       AcceptHeader accept, const std::string& consumer,
                                                       const std::string& contract, ResultCallback<TResult> onResult,
                                                       ErrorCallback<TError> onErrorResult, bool sendImmediately) {
    return Apicall<void, TResult, TError>(std::move(url), method, accept, consumer, contract, nullptr,
                                          std::move(onResult), std::move(onErrorResult), sendImmediately);
}

template <class TResult>
ApiEcommerceBase::RequestPtr ApiEcommerceBase::Apicall(std::string url, platform::HttpMethod method,
                                                       AcceptHeader accept, const std::string& consumer,
                                                       const std::string& contract, ResultCallback<TResult> onResult,
                                                       bool sendImmediately) {
    return Apicall<void, TResult, TResult>(std::move(url), method, accept, consumer, contract, nullptr,
                                           std::move(onResult), nullptr, sendImmediately);
}

template <class TResult>
ApiEcommerceBase::RequestPtr ApiEcommerceBase::Apicall(std::string url, ResultCallback<TResult> onResult) {
    if (!IsRetailServiceUrl(url)) {
        return Send(std::move(url), platform::HttpMethod::Get, std::nullopt, {},
                    MakeCompletion<TResult, TResult>(false, std::move(onResult), nullptr), true, false);
    }
    return Apicall<TResult>(std::move(url), platform::HttpMethod::Get, AcceptHeader::XML_V2, settings_.ConsumerId,
                            settings_.ContractId, std::move(onResult), true);
}

template <class TBody, class TResult, class TError>
ApiEcommerceBase::RequestPtr ApiEcommerceBase::Apicall(std::string url, platform::HttpMethod method,
                                                       const HeaderList& headers, const TBody* postData,
                                                       ResultCallback<TResult> onResult,
                                                       ErrorCallback<TError> onErrorResult, bool sendImmediately) {
    std::optional<std::string> body;
    bool writes = method == platform::HttpMethod::Post || method == platform::HttpMethod::Put;
    if constexpr (!std::is_void_v<TBody>) {
        if (writes && postData) body = platform::ToJson(*postData);
    }
    return Send(std::move(url), method, std::move(body), headers,
                MakeCompletion<TResult, TError>(true, std::move(onResult), std::move(onErrorResult)), sendImmediately);
}

}  // namespace zelto
