#pragma once

/// Sets a flag for as long as it lives and clears it again on every way out
/// of the scope, an exception's included.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};
