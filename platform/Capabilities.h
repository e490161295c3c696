#pragma once

namespace platform {

// Clears every capability the process holds: effective, permitted, inheritable and ambient.
// Aborts if the system will not let go of them: the window must never run privileged.
void DropAllCapabilities();

}  // namespace platform
