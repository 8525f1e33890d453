#pragma once

// The page behind the controls, for code that works with it directly (tests, say).

#include "Vcl.h"

#include <functional>

namespace vcl::web {

// Runs `call` from the event loop that runs next or now, once it has taken what the page
// queued before it (a user's input, say), as a handler is run.
void post(std::function<void()> call);

// The id by which the port's script (vcl.js, VK.els) knows the control's element; 0 for none.
int element(const TControl* control);

} // namespace vcl::web
