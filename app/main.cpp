#include "StartupPrivileges.h"
#include "TApplication.h"
#include "Unit1.h"

int main() {
    // Before Qt or any thread exists: keep access to the LPT1 data register, then give up every
    // privilege, so the window never runs privileged.
    platform::GrantPortThenDropPrivileges(888);

    platform::TApplication application;
    try {
        platform::Application->Initialize();
        platform::Application->CreateForm(Form1);
        platform::Application->Run();
    } catch (const platform::Exception& exception) {
        platform::Application->ShowException(exception);
    }
    return 0;
}
