// Entry point of mivo-config.
#include <iostream>

#include "app/program.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    // Arguments are converted by the platform; normal output and errors go to the standard
    // streams.
    return mivo::RunMivoConfig(mivo::platform::ProgramArguments(argc, argv), std::cout, std::cerr);
}
