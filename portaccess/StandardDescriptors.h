// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace portaccess {

// Opens /dev/null, for reading and writing, on each of the descriptors 0, 1 and 2 that is closed.
// Otherwise the next file opened, the port's device among them, would take that number, and
// whatever a library writes to its standard output or error would go out to it. In
// secure-execution mode the C library has already opened /dev/full write-only on a closed 0 and
// /dev/null read-only on a closed 1 and 2, before any of the program's code runs, and leaves
// nothing to do. System calls only: it runs before any library's constructor. Aborts where it
// cannot.
void OpenClosedStandardDescriptors();

}  // namespace portaccess
