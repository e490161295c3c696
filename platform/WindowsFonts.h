#pragma once

namespace platform {

// Makes the Windows font names that forms are designed with resolve to installed fonts of the
// same metrics, so captions fit their design boxes.
void InstallWindowsFontStandIns();

}  // namespace platform
