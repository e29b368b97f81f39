#include "framework/core/CString.h"
#include "framework/core/Version.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("CorvinTab %s\n", CString(kProgramVersion).ToUtf8().c_str());
    if (argc > 1) std::printf("asked to open: %s\n", argv[1]);
    std::printf("The editor window is not built yet.\n");
    return 0;
}
