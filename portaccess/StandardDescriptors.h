// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace portaccess {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, as the C library does
// only in secure-execution mode. Otherwise the next file opened, the port's device among them,
// would take that number, and whatever a library writes to its standard output or error would
// go out to it. System calls only: it runs before any library is initialised. Aborts where it
// cannot.
void OpenClosedStandardDescriptors();

}  // namespace portaccess
