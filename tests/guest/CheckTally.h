#pragma once

#include <string>

namespace guest {

// Counts the guest's checks and prints one line per check on the serial console, then the
// closing line "N passed, N failed" that the host reads its verdict from.
class CheckTally {
public:
    // `what` says what was checked and what was seen.
    void Expect(bool passed, const std::string& what);
    // Prints the closing line; the exit status for the guest program.
    int Close() const;

private:
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace guest
