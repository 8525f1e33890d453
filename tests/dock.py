#!/usr/bin/env python3
"""A dock along the bottom of the X screen, as a desktop panel is: a window of type
_NET_WM_WINDOW_TYPE_DOCK that reserves HEIGHT pixels with _NET_WM_STRUT_PARTIAL, so that the
window manager takes them out of the work area (_NET_WORKAREA). It stays until killed.

    dock.py HEIGHT
"""
import ctypes
import signal
import sys

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultScreen.argtypes = [ctypes.c_void_p]
x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XRootWindow.restype = ctypes.c_ulong
x.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                  ctypes.c_ulong]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                              ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

height = int(sys.argv[1])
display = x.XOpenDisplay(None)
if not display:
    sys.exit("dock.py: cannot open the display")
screen = x.XDefaultScreen(display)
width, screen_height = x.XDisplayWidth(display, screen), x.XDisplayHeight(display, screen)
window = x.XCreateSimpleWindow(display, x.XRootWindow(display, screen), 0,
                               screen_height - height, width, height, 0, 0, 0x808080)
atom = lambda name: x.XInternAtom(display, name.encode(), 0)
cardinal, atom_type = atom("CARDINAL"), atom("ATOM")
dock = (ctypes.c_long * 1)(atom("_NET_WM_WINDOW_TYPE_DOCK"))
x.XChangeProperty(display, window, atom("_NET_WM_WINDOW_TYPE"), atom_type, 32, 0, dock, 1)
# left, right, top, bottom, then the start and end of each: the bottom edge, all across.
strut = (ctypes.c_long * 12)(0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1)
x.XChangeProperty(display, window, atom("_NET_WM_STRUT_PARTIAL"), cardinal, 32, 0, strut, 12)
x.XChangeProperty(display, window, atom("_NET_WM_STRUT"), cardinal, 32, 0, strut, 4)
x.XMapWindow(display, window)
x.XSync(display, 0)
print(window, flush=True)
signal.sigwait({signal.SIGTERM, signal.SIGINT})
