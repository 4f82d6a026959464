#!/usr/bin/python3
# Asks the window of the process given on the command line to close, as a
# window manager does when its close button is pressed: a WM_DELETE_WINDOW
# client message to each of its shown top-level windows.
import sys

from Xlib import X, display, protocol

from x_windows import shown_windows

screen = display.Display()
wm_protocols = screen.intern_atom("WM_PROTOCOLS")
wm_delete = screen.intern_atom("WM_DELETE_WINDOW")

sent = 0
for window in shown_windows(screen, int(sys.argv[1])):
    if wm_delete not in (window.get_wm_protocols() or []):
        continue
    message = protocol.event.ClientMessage(window=window, client_type=wm_protocols, data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    sent += 1
screen.flush()
sys.exit(0 if sent else 1)
