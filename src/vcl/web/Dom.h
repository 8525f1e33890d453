#pragma once

// The page, as the web port reaches it: each function is a call into the port's script
// (vcl.js), on the element of a peer's id. Texts are UTF-8, with their length.

#include <cstdint>

namespace vcl::web {

// What the loop is told by the page (vcl.js's VK.CLICK, ...).
enum class Event : int {
    Click = 1,    // a button or a speed button was clicked
    Checked = 2,  // a radio button was checked by the user
    Move = 3,     // the pointer moved over a speed button: x, y in it, shift state
    Close = 4,    // a window's close box
    Moved = 5,    // a window was dragged: x, y its new place
    Arrow = 6,    // an arrow key on a radio button: x is 1 forward, 0 back
    Answered = 7, // the message box was answered
    Call = 8,     // a call the program queued behind what waits (Page.h): x its number
    Area = 9,     // the page's area changed (a resize, a turn, a zoom)
};

struct PageEvent {
    Event type;
    int id;
    int x;
    int y;
    int flags;
};

} // namespace vcl::web

extern "C" {
int vk_create(int kind, int parent);
int vk_create_form();
void vk_remove(int id);
void vk_set_name(int id, const char* name, int length);
void vk_set_bounds(int id, int left, int top, int width, int height);
void vk_set_text(int id, const char* text, int length);
void vk_set_font(int id, const char* face, int length, int size, int style, int color,
                 int spacing);
void vk_set_visible(int id, int visible);
void vk_set_enabled(int id, int enabled);
void vk_set_tab_stop(int id, int tabStop);
void vk_set_checked(int id, int checked);
void vk_set_bevel(int id, int bevel);
void vk_measure(int id, const char* text, int length, int* extent);
int vk_down(int id);
void vk_focus(int id);
void vk_order(int parent, const int* ids, int count);

void vk_set_border(int id, int icons);
void vk_set_taskbar_title(int id, const char* title, int length);
void vk_placement(int id, int* values);
void vk_show(int id, int modal);
void vk_hide(int id);
void vk_activate(int id);
void vk_set_inert(int id, int inert);
int vk_active_form();

int vk_has_page();
int vk_has_face(const char* face, int length);
void vk_set_title(const char* title, int length);
void vk_message(const char* title, int titleLength, const char* text, int textLength);
int vk_next(int* event);
void vk_post_call(int number);
void vk_wait();
}
