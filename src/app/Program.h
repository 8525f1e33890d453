#pragma once

// Start-up up to the event loop: connects to the display, names the application "Vokrinta"
// and creates the question window, then the prompt. Needs a vcl::TApplication; throws what
// stops start-up (no display, a broken form resource, an embedded font that will not load).
void startProgram();
