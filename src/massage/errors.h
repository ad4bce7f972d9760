#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace massage {

/// Base of every failure the program reports to the user; what() is the
/// message shown in the failure's message box.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A file could not be opened for reading.
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& path)
        : Exception("Cannot open file " + path)
    {
    }
};

/// A file could not be created or replaced.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path)
        : Exception("Cannot create file " + path)
    {
    }
};

/// Reading an opened file failed part way.
class EReadError : public Exception {
public:
    EReadError()
        : Exception("Stream read error")
    {
    }
};

/// Writing to a created file failed part way.
class EWriteError : public Exception {
public:
    EWriteError()
        : Exception("Stream write error")
    {
    }
};

/// A text's memory could not be made safe from change: its memfd could not
/// be sealed or mapped read-only.
class EStoreError : public Exception {
public:
    using Exception::Exception;
};

/// An operation a control cannot carry out, such as taking a text larger than it can hold.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

/// The message of a text view that cannot take a text of the size asked for.
inline constexpr const char* kTextExceedsMemoCapacity = "Text exceeds memo capacity";

/// A text larger than a view takes, or than the memory to be had for it.
class ETextExceedsCapacity : public EInvalidOperation {
public:
    ETextExceedsCapacity()
        : EInvalidOperation(kTextExceedsMemoCapacity)
    {
    }
};

/// Does work, a failure to get memory (std::bad_alloc) reported as ETextExceedsCapacity.
template <class Work> decltype(auto) withinCapacity(Work&& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw ETextExceedsCapacity();
    }
}

} // namespace massage
