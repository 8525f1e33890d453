/*
 * Creates the application, then runs start-up and the event loop; a std::exception from either is
 * printed and ends with failure.
 */
#include "Program.h"
#include "Vcl.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char* argv[])
{
    vcl::TApplication application(argc, argv);
    try {
        startProgram();
        return vcl::Application->Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vokrinta: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
