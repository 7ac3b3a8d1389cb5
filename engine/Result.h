#pragma once

// Value-or-error result of every library wrapper and fallible engine call. No exception crosses a
// subsystem border: wrappers catch what their library throws and hand back an Error instead.

#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace engine {

enum class ErrorKind {
    Io,        // a file or folder could not be read or written
    Network,   // no answer, dropped connection, time-out
    Http,      // an answer arrived with a failing status
    Parse,     // malformed JSON, XML, archive or image
    Crypto,    // wrong key, bad padding, bad Base64
    NotFound,  // a key, file or resource that is not there
    Invalid,   // an argument or state that the call cannot accept
    Aborted,   // cancelled by the caller
};

struct Error {
    ErrorKind kind = ErrorKind::Invalid;
    std::string message;
    int status = 0;  // HTTP status where one applies
};

inline const char* ToString(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Io:
            return "io";
        case ErrorKind::Network:
            return "network";
        case ErrorKind::Http:
            return "http";
        case ErrorKind::Parse:
            return "parse";
        case ErrorKind::Crypto:
            return "crypto";
        case ErrorKind::NotFound:
            return "not found";
        case ErrorKind::Invalid:
            return "invalid";
        case ErrorKind::Aborted:
            return "aborted";
    }
    return "unknown";
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return check(), std::get<0>(data_); }
    const T& value() const& { return check(), std::get<0>(data_); }
    T&& value() && { return check(), std::get<0>(std::move(data_)); }
    T value_or(T fallback) const { return ok() ? std::get<0>(data_) : std::move(fallback); }

    const Error& error() const { return std::get<1>(data_); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    void check() const {
        if (!ok()) std::abort();  // reading the value of a failed result is a programming error
    }
    std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

inline Error MakeError(ErrorKind kind, std::string message, int status = 0) {
    return Error{kind, std::move(message), status};
}

}  // namespace engine
