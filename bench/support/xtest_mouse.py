#!/usr/bin/env python3
# A mouse on the X display in $DISPLAY, driven through the XTEST extension as
# a real device would be: each line on stdin is "move X Y", "down" or "up"
# (the left button), acted on at once; "ok" on stdout after each.
import ctypes
import sys

x11 = ctypes.CDLL('libX11.so.6')
xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit('no X display')
for line in sys.stdin:
    words = line.split()
    if words[:1] == ['move']:
        xtst.XTestFakeMotionEvent(display, -1, int(words[1]), int(words[2]), 0)
    elif words[:1] in (['down'], ['up']):
        xtst.XTestFakeButtonEvent(display, 1, 1 if words[0] == 'down' else 0, 0)
    x11.XFlush(display)
    sys.stdout.write('ok\n')
    sys.stdout.flush()
