// The program's own IfuncChoice, which comes first in the loader's search order: the library's
// PLT slot binds to it, and the library's resolver never runs.
extern "C" int IfuncChoice() { return 2; }
