#pragma once

namespace portaccess {

// Makes every exec fail with EPERM from now on, in this process, its threads and any child it
// forks: no program can ever start with the port that this process holds, whatever a library
// does. Needs no_new_privs first. System calls only; aborts if the system refuses the filter.
void RefuseExecForGood();

}  // namespace portaccess
