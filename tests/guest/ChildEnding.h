#pragma once

#include <string>

namespace guest {

// How a child ended, for a check's message: "signal N" or "status N", from its wait status.
std::string ChildEnding(int waitStatus);

}  // namespace guest
