#!/usr/bin/python3
# A window at the top-left corner of the display that drags the files named
# on its command line as "text/uri-list", as a file manager does. The test
# moves the pointer with xdotool.
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

uris = [GLib.filename_to_uri(p, None) for p in sys.argv[1:]]

window = Gtk.Window(title="tornivex-drag-source")
window.set_default_size(200, 200)
window.move(0, 0)
box = Gtk.EventBox()
box.add(Gtk.Label(label="fichiers"))
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
box.connect("drag-data-get", lambda w, c, data, i, t: data.set_uris(uris))
box.connect("drag-end", lambda *a: Gtk.main_quit())
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", lambda *a: (print("ready", flush=True), False)[1])
window.show_all()
Gtk.main()
