// The parts of the application that are the same on every port.

#include "Application.h"

#include <cstdio>
#include <exception>

namespace vcl {

TApplication* Application = nullptr;

void handleException() noexcept
{
    String message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception.";
    }
    try {
        if (Application)
            Application->ShowException(message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

} // namespace vcl
