#pragma once

/// Sets a flag for as long as it lives and gives it back its earlier value
/// on every way out of the scope, an exception's included.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag)
        : flag_(flag)
        , earlier_(flag)
    {
        flag_ = true;
    }
    ~ScopedFlag() { flag_ = earlier_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
    const bool earlier_;
};
