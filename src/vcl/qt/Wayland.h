#pragma once

namespace vcl::qt {

// On Wayland, makes the end of the run safe for Qt's event threads; call it once every
// window is gone and no event will be processed again, just before the QApplication goes.
// Elsewhere it does nothing.
void finishWaylandReads();

} // namespace vcl::qt
