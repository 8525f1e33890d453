#include "Wayland.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>

namespace vcl::qt {

// Qt reads the Wayland socket on an event thread of its own, which waits between reads for
// the main thread to prepare the next one on its behalf (wl_display_prepare_read) when it
// next processes events. If the QApplication goes while such a read is prepared and the
// thread has not yet woken to it, the thread is told to quit, leaves without cancelling the
// read, and libwayland waits for that reader for ever: Qt's other event thread, reading the
// compositor's last messages, blocks in wl_display_read_events, and the QApplication's
// destructor waits for that thread. The program outlived its window so, now and then, more
// often on a busy machine.
//
// A round trip of our own on a queue of our own takes part in the reading as every reader
// does, so it returns only once every read prepared before it has been read: the thread has
// taken any read prepared for it, and is back waiting for the main thread, which processes
// no more events. Quitting from there leaves nothing prepared.
void finishWaylandReads()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display =
        native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
               : nullptr;
    if (!display)
        return;
    wl_event_queue* queue = wl_display_create_queue(display);
    if (!queue)
        return;
    // A connection that has failed returns at once; Qt's threads have seen the error too.
    wl_display_roundtrip_queue(display, queue);
    wl_event_queue_destroy(queue);
}

} // namespace vcl::qt
