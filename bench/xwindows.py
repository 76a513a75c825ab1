"""The few Xlib calls the benches need, through ctypes: which windows of a
process are docked in the tray or mapped on the screen, and closing a window
the way its close box does. Polling with these takes well under a
millisecond, where a run of xwininfo takes several."""

import ctypes
import ctypes.util

_x = ctypes.CDLL(ctypes.util.find_library("X11"))
_Window = ctypes.c_ulong
_Atom = ctypes.c_ulong


class _WindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", _Window),
        ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("window", _Window), ("message_type", _Atom), ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = _Window
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = _Atom
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XQueryTree.argtypes = [ctypes.c_void_p, _Window, ctypes.POINTER(_Window),
                          ctypes.POINTER(_Window), ctypes.POINTER(ctypes.POINTER(_Window)),
                          ctypes.POINTER(ctypes.c_uint)]
_x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, _Window,
                                    ctypes.POINTER(_WindowAttributes)]
_x.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, _Window, _Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, _Atom,
    ctypes.POINTER(_Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XSendEvent.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_long,
                          ctypes.POINTER(_Event)]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XSetErrorHandler.argtypes = [ctypes.c_void_p]

# A window may vanish between the listing and the question about it.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda display, event: 0)
_x.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, ctypes.c_void_p))

_IS_VIEWABLE = 2
_CLIENT_MESSAGE = 33


class Display:
    def __init__(self):
        self._d = _x.XOpenDisplay(None)
        if not self._d:
            raise SystemExit("cannot open the display")
        self._root = _x.XDefaultRootWindow(self._d)
        atom = lambda name: _x.XInternAtom(self._d, name, 0)
        self._pid_atom = atom(b"_NET_WM_PID")
        self._protocols = atom(b"WM_PROTOCOLS")
        self._delete = atom(b"WM_DELETE_WINDOW")

    def _children(self, window):
        root, parent = _Window(), _Window()
        kids, count = ctypes.POINTER(_Window)(), ctypes.c_uint()
        if not _x.XQueryTree(self._d, window, ctypes.byref(root), ctypes.byref(parent),
                             ctypes.byref(kids), ctypes.byref(count)):
            return []
        found = [kids[i] for i in range(count.value)]
        if kids:
            _x.XFree(kids)
        return found

    def _pid(self, window):
        kind, fmt = _Atom(), ctypes.c_int()
        items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = _x.XGetWindowProperty(self._d, window, self._pid_atom, 0, 1, 0, 0,
                                       ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(items),
                                       ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0] if items.value else None
        _x.XFree(data)
        return pid

    def _attributes(self, window):
        attributes = _WindowAttributes()
        if not _x.XGetWindowAttributes(self._d, window, ctypes.byref(attributes)):
            return None
        return attributes

    def windows(self, pid, unmanaged=False):
        """The process's viewable windows: (window, docked) where docked means
        it hangs below another client's window (a tray), not the root.
        Unmanaged: count override-redirect top-level windows too, which Wine
        makes of every window when it is told there is no window manager."""
        found = []

        def walk(window, depth):
            for child in self._children(window):
                if self._pid(child) == pid:
                    a = self._attributes(child)
                    # Menus and tooltips are override-redirect top-level
                    # windows; a docked icon may be one too.
                    if a and a.map_state == _IS_VIEWABLE and a.width > 1 and a.height > 1 \
                            and not (a.override_redirect and depth == 0 and not unmanaged):
                        found.append((child, depth > 0))
                        continue
                if depth < 3:
                    walk(child, depth + 1)

        walk(self._root, 0)
        return found

    def close(self, window):
        """What a window manager sends for the close box."""
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = self._protocols
        event.client.format = 32
        event.client.data[0] = self._delete
        event.client.data[1] = 0
        _x.XSendEvent(self._d, window, 0, 0, ctypes.byref(event))
        _x.XSync(self._d, 0)
