#pragma once

// main() for tests of the program's windows: starts the program as it starts itself, up to
// its event loop, then runs the test object.

#include "Program.h"
#include "Vcl.h"

#include <QtTest>

#define VOKRINTA_PROGRAM_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        /* The test's options are QtTest's: the program gets none. */                              \
        int programArgc = 1;                                                                       \
        char* programArgv[] = {argv[0], nullptr};                                                  \
        vcl::TApplication application(programArgc, programArgv);                                   \
        try {                                                                                      \
            startProgram();                                                                        \
        } catch (const std::exception& e) {                                                        \
            qCritical("start-up failed: %s", e.what());                                            \
            return 1;                                                                              \
        }                                                                                          \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
