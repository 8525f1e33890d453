// Holds Wine's desktop for the bench's whole run: Wine ends its desktop process (explorer.exe)
// a second after the last program on that desktop ends, and starts it again with the next
// one, which then waits for it. Under load a start-up may reach its first window only after
// that second, so some rounds would pay for a desktop and others not. A message-only window,
// which nothing ever shows, makes this program one of the desktop's own until it is killed.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, nullptr);
    if (!window)
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
