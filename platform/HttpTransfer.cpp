/*
 * Sets up one curl handle for an HTTP request and gathers the answer while curl delivers it.
 * Configure builds the handle from the request's settings, collects headers in a list and lets
 * SetBody choose the body form. From then on curl calls OnHeader for header lines and OnBody for
 * body bytes, and both fill the same response. The handle holds raw pointers to this object, its
 * header list, its form text and the request's raw bytes, so the transfer has to stay in place
 * until the handle is cleaned up.
 */
#include "platform/HttpTransfer.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace http_detail {

// Changes ASCII letters only and ignores the locale, so header names compare the same on every
// machine: "Content-TYPE" gives "content-type", and bytes above 127 stay as they are.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The length test comes first so that names of different length are told apart without building
// two lower-case copies.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// Returns a view into the caller's text, so the result is valid only as long as that text is. A
// text of blanks alone ends up empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

const char* StandardReason(int code) {
    static constexpr std::pair<int, const char*> kReasons[] = {{200, "OK"},
                                                               {201, "Created"},
                                                               {202, "Accepted"},
                                                               {204, "No Content"},
                                                               {206, "Partial Content"},
                                                               {301, "Moved Permanently"},
                                                               {302, "Found"},
                                                               {304, "Not Modified"},
                                                               {400, "Bad Request"},
                                                               {401, "Unauthorized"},
                                                               {403, "Forbidden"},
                                                               {404, "Not Found"},
                                                               {405, "Method Not Allowed"},
                                                               {408, "Request Timeout"},
                                                               {409, "Conflict"},
                                                               {410, "Gone"},
                                                               {429, "Too Many Requests"},
                                                               {500, "Internal Server Error"},
                                                               {501, "Not Implemented"},
                                                               {502, "Bad Gateway"},
                                                               {503, "Service Unavailable"},
                                                               {504, "Gateway Timeout"}};
    // A linear search is enough for a table this short; the first entry with the code wins.
    for (const auto& [c, text] : kReasons) {
        if (c == code) return text;
    }
    return "";
}

}  // namespace http_detail

namespace {

using http_detail::Lower;
using http_detail::SameName;
using http_detail::Trim;

}  // namespace

const char* HttpMethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Head:
            return "HEAD";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Patch:
            return "PATCH";
        case HttpMethod::Delete:
            return "DELETE";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new method is left out.
    return "GET";
}

// Also runs for a transfer whose Configure failed or that had no body: the two curl functions
// below accept null.
HttpTransfer::~HttpTransfer() {
    if (easy) curl_easy_cleanup(easy);  // before the mime parts it may still point to
    curl_mime_free(mime);
    curl_slist_free_all(headers);
}

size_t HttpTransfer::OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpTransfer*>(user);
    // curl hands over one header line at a time, with its line end and without a terminating zero,
    // so the length has to come from size * count.
    std::string_view line = Trim(std::string_view(data, size * count));
    if (line.starts_with("HTTP/")) {
        // A new status line (after a redirect or a 100 Continue) starts the answer afresh.
        t.response = HttpResponse{};
        // The reason starts after the second space: in "HTTP/1.1 404 Not Found" the spaces are at
        // 8 and 12, so the text is "Not Found". "HTTP/2 200" has no second space and leaves
        // statusText empty. The number itself is not read here.
        auto code = line.find(' ');
        auto reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
        if (reason != std::string_view::npos) t.response.statusText = std::string(Trim(line.substr(reason + 1)));
    } else if (!line.empty()) {
        auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            t.response.headers.emplace_back(Lower(Trim(line.substr(0, colon))),
                                            std::string(Trim(line.substr(colon + 1))));
        }
    }
    // curl takes any other count as a failure and ends the transfer, so even ignored lines are
    // reported as consumed.
    return size * count;
}

size_t HttpTransfer::OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpTransfer*>(user);
    size_t n = size * count;
    // Tested before anything is stored, so the body never grows past the limit; exactly maxBody_
    // bytes are still accepted. The flag is what tells this case from other write errors.
    if (t.response.body.size() + n > t.request->maxBody_) {
        t.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    if (t.response.body.empty()) {
        // A body of a known length is received into its place: a catalogue of tens of MB is not copied
        // over and over as it grows. The length only hints; a body that differs still arrives whole.
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // The announced length comes from the server, so it reserves memory only when it is known
        // and within the request's own limit.
        if (length > 0 && static_cast<uint64_t>(length) <= t.request->maxBody_)
            t.response.body.reserve(static_cast<size_t>(length));
    }
    t.response.body.insert(t.response.body.end(), data, data + n);
    // curl reports -1 for an unknown length, and the progress callback expects 0 for that. The
    // received count includes the bytes just stored.
    if (t.wantsProgress) {
        curl_off_t total = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        t.request->PostProgress(t.response.body.size(), total > 0 ? static_cast<uint64_t>(total) : 0);
    }
    return n;
}

void HttpTransfer::AddHeader(const std::string& name, const std::string& value) {
    // "Name;" is how curl is told to send a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    // The append may return a new list head, as it does for the first entry, so the result must be
    // stored. curl copies the text, and the local line can go.
    headers = curl_slist_append(headers, line.c_str());
}

void HttpTransfer::RemoveHeader(const std::string& name) {
    // "Name:" drops a header curl would add by itself; nothing of that name goes out.
    headers = curl_slist_append(headers, (name + ":").c_str());
}

// Picks one body form: multipart when there are parts, else form fields, else the raw bytes.
// Fields are not sent when parts exist. The handle must already exist, since the multipart body is
// created for it.
void HttpTransfer::SetBody(bool hasContentType) {
    const auto& parts = request->parts_;
    const auto& fields = request->fields_;
    const auto& raw = request->rawBody_;
    if (!parts.empty()) {
        mime = curl_mime_init(easy);
        for (const auto& part : parts) {
            curl_mimepart* p = curl_mime_addpart(mime);
            curl_mime_name(p, part.name.c_str());
            // curl copies these bytes into the part, unlike the plain body further down.
            curl_mime_data(p, reinterpret_cast<const char*>(part.data.data()), part.data.size());
            if (!part.fileName.empty()) curl_mime_filename(p, part.fileName.c_str());
            if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        return;
    }
    const char* data = "";
    size_t size = 0;
    if (!fields.empty()) {
        for (const auto& [name, value] : fields) {
            // The separator goes in front of each pair but the first, so a=1 and b=2 become
            // "a=1&b=2". Names and values are encoded, so an '&' inside a value cannot split it.
            if (!formBody.empty()) formBody += '&';
            formBody += UrlEncode(name) + "=" + UrlEncode(value);
        }
        data = formBody.data();
        size = formBody.size();
    } else {
        if (raw) {
            data = reinterpret_cast<const char*>(raw->data());
            size = raw->size();
        }
        // Left alone, curl would label raw bytes, or no body at all, as a form.
        if (!hasContentType) RemoveHeader("Content-Type");
    }
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The explicit size lets a body contain zero bytes; without it curl would measure the data as
    // a C string.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    // curl keeps this pointer and does not copy the data. It stays valid because formBody is a
    // member and the raw bytes belong to the request, which the transfer holds.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
}

// Call once per transfer, before the handle is started. False means that curl gave no handle, and
// nothing else has been set up then.
bool HttpTransfer::Configure(HttpCache& cache) {
    const HttpRequest& r = *request;
    easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, r.url_.c_str());
    // Lets the code that drives the handles get from a finished handle back to its transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // Keeps curl from using signals for time-outs, which does not work in a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same schemes, so a server cannot send the client on to a file or
    // another protocol.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Covers the whole transfer, connecting included; with the defaults, connecting may use at
    // most 20 of the 60 seconds.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout_.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout_.count()));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    bool hasContentType = false;
    for (const auto& [name, value] : r.headers_) {
        AddHeader(name, value);
        hasContentType = hasContentType || SameName(name, "Content-Type");
    }
    switch (r.method_) {
        case HttpMethod::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Head:
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            break;
        default:
            SetBody(hasContentType);
            // SetBody has set the handle up as a POST; this changes only the verb on the wire, so
            // PUT, PATCH and DELETE share its body handling.
            if (r.method_ != HttpMethod::Post) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, HttpMethodName(r.method_));
            RemoveHeader("Expect");  // no 100-continue round trip before the body
            break;
    }
    if (r.useCache_ && r.method_ == HttpMethod::Get) {
        cached = cache.Find(r.url_);
        // A validator set by the caller wins over the stored one. Both stored validators are sent
        // when the entry has both.
        if (cached && !cached->etag.empty() && !r.HasHeader("If-None-Match")) AddHeader("If-None-Match", cached->etag);
        if (cached && !cached->lastModified.empty() && !r.HasHeader("If-Modified-Since")) {
            AddHeader("If-Modified-Since", cached->lastModified);
        }
    }
    // Has to follow the last AddHeader or RemoveHeader, because the list head is null until the
    // first append. curl uses the list without copying it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    wantsProgress = static_cast<bool>(r.onProgress_);
    return true;
}

}  // namespace platform
