// The suite's main: the application as a program starts it (with none of the test's options),
// then doctest's run of every case, which takes doctest's command line.

#include "Vcl.h"

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    int applicationArgc = 1;
    char* applicationArgv[] = {argv[0], nullptr};
    vcl::TApplication application(applicationArgc, applicationArgv);
    try {
        application.Initialize();
    } catch (const vcl::EStartupError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return EXIT_FAILURE;
    }
    doctest::Context context(argc, argv);
    return context.run();
}
