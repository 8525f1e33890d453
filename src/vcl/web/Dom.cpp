// The calls into the page: each is one call of the port's script (vcl.js), which Emscripten
// puts in front of the program's own.

#include "Dom.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, vk_create, (int kind, int parent), { return VK.create(kind, parent); });
// Takes no parent: a form is a top-level window, and the returned id is the one its FormPeer holds
// for every later call.
EM_JS(int, vk_create_form, (), { return VK.createForm(); });
EM_JS(void, vk_remove, (int id), { VK.remove(id); });
// UTF8ToString reads exactly `length` bytes, so the text needs no terminating zero; the same holds
// for every string passed with a length below.
EM_JS(void, vk_set_name, (int id, const char* name, int length), {
    VK.setName(id, UTF8ToString(name, length));
});
EM_JS(void, vk_set_bounds, (int id, int left, int top, int width, int height), {
    VK.setBounds(id, left, top, width, height);
});
EM_JS(void, vk_set_text, (int id, const char* text, int length), {
    VK.setText(id, UTF8ToString(text, length));
});
EM_JS(void, vk_set_font, (int id, const char* face, int length, int size, int style, int color,
                          int spacing), {
    VK.setFont(id, UTF8ToString(face, length), size, style, color, spacing);
});
EM_JS(void, vk_set_visible, (int id, int visible), { VK.setVisible(id, visible); });
EM_JS(void, vk_set_enabled, (int id, int enabled), { VK.setEnabled(id, enabled); });
EM_JS(void, vk_set_tab_stop, (int id, int tabStop), { VK.setTabStop(id, tabStop); });
EM_JS(void, vk_set_checked, (int id, int checked), { VK.setChecked(id, checked); });
EM_JS(void, vk_set_bevel, (int id, int bevel), { VK.setBevel(id, bevel); });
// The script writes the text's extent into the caller's `extent` ints rather than returning it.
EM_JS(void, vk_measure, (int id, const char* text, int length, int* extent), {
    VK.measure(id, UTF8ToString(text, length), extent);
});
EM_JS(int, vk_down, (int id), { return VK.down(id) ? 1 : 0; });
EM_JS(void, vk_focus, (int id), { VK.focus(id); });
// `ids` is a byte address into the heap; shifting by 2 turns it into an index into HEAP32.
// Array.from copies the slice, so the script keeps nothing that points at the caller's vector.
EM_JS(void, vk_order, (int parent, const int* ids, int count), {
    VK.order(parent, Array.from(HEAP32.subarray(ids >> 2, (ids >> 2) + count)));
});

// `icons` is a bit set: Form.cpp sends 1 for a system menu and 2 for a minimize box.
EM_JS(void, vk_set_border, (int id, int icons), { VK.setBorder(id, icons); });
EM_JS(void, vk_set_taskbar_title, (int id, const char* title, int length), {
    VK.setTaskbarTitle(id, UTF8ToString(title, length));
});
// Fills the caller's eight ints; Form.cpp treats a non-positive values[6] or values[7] as no
// placement.
EM_JS(void, vk_placement, (int id, int* values), { VK.placement(id, values); });
EM_JS(void, vk_show, (int id, int modal), { VK.show(id, modal); });
EM_JS(void, vk_hide, (int id), { VK.hide(id); });
EM_JS(void, vk_activate, (int id), { VK.activate(id); });
EM_JS(void, vk_set_inert, (int id, int inert), { VK.setInert(id, inert); });
EM_JS(int, vk_active_form, (), { return VK.activeForm(); });

// Checks for the page and the script without calling VK, so it returns 0 where there is no
// document, no VK or no body yet.
EM_JS(int, vk_has_page, (), {
    return typeof document !== 'undefined' && typeof VK !== 'undefined' && !!document.body ? 1 : 0;
});
EM_JS(int, vk_has_face, (const char* face, int length), {
    return VK.hasFace(UTF8ToString(face, length)) ? 1 : 0;
});
EM_JS(void, vk_set_title, (const char* title, int length), {
    VK.setTitle(UTF8ToString(title, length));
});
EM_JS(void, vk_message, (const char* title, int titleLength, const char* text, int textLength), {
    VK.message(UTF8ToString(title, titleLength), UTF8ToString(text, textLength));
});
EM_JS(int, vk_next, (int* event), { return VK.next(event) ? 1 : 0; });
// Queues the triple type, id 0, x = number, which the loop reads as Event::Call with x its number.
EM_JS(void, vk_post_call, (int number), { VK.post([VK.CALL, 0, number]); });
// The one call that suspends the program's stack (ASYNCIFY_IMPORTS).
EM_JS(void, vk_wait, (), { VK.wait(); });
// clang-format on
