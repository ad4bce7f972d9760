#pragma once

/// Shows the busy cursor over the program's windows for as long as it lives,
/// so that a user whose clicks go unanswered during a long run sees why. The
/// earlier cursor comes back also when the run ends in an exception.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
