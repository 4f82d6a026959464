# The windows of a process on the X display, for the window tests' scripts.
from Xlib import X


def shown_windows(screen, pid):
    """The shown top-level windows of process `pid` on `screen` (an Xlib display)."""
    wm_pid = screen.intern_atom("_NET_WM_PID")
    for window in screen.screen().root.query_tree().children:
        owner = window.get_full_property(wm_pid, X.AnyPropertyType)
        if owner and owner.value[0] == pid and window.get_attributes().map_state == X.IsViewable:
            yield window
