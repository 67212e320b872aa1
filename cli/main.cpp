// mivoctl entry point.
#include <iostream>

#include "cli/mivoctl.h"
#include "platform/system.h"

// Runs one command line, minus the program name, on the standard streams; its status becomes the
// exit status.
int main(int argc, char** argv) {
    return mivo::cli::RunMivoctl(mivo::platform::ProgramArguments(argc, argv), std::cout, std::cerr);
}
