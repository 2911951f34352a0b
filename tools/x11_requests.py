"""Requests to an X server that xdotool cannot make, over libX11 through ctypes:
- bind_keysym: a free keycode of the keyboard map made to type a keysym for good, so that
  xdotool presses that key instead of remapping a spare one for a moment (a client on a loaded
  machine can read such a key after its mapping was taken back, and sees another character);
- ask_to_close: what a window manager's close button sends, a WM_PROTOCOLS client message
  carrying WM_DELETE_WINDOW;
- WindowPixels: a rectangle of a window's pixels as the server holds them, read often enough
  to watch a window change while the program draws (an `import` takes too long for that).
KeyboardMapWatch tells whether anyone changed the keyboard map while it watched.
An X server given these must run with -noreset: it forgets its keyboard map whenever its last
client leaves.
"""

import ctypes
import ctypes.util

_CLIENT_MESSAGE = 33
_MAPPING_NOTIFY = 34
_NO_SYMBOL = 0


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XkbAny(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("time", ctypes.c_ulong), ("xkb_type", ctypes.c_int),
                ("device", ctypes.c_uint)]


class _Event(ctypes.Union):
    # An XEvent is 24 longs whatever it carries.
    _fields_ = [("client", _ClientMessage), ("xkb", _XkbAny), ("pad", ctypes.c_long * 24)]


class _Image(ctypes.Structure):
    # The leading fields of an XImage, up to the ones read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_ALL_PLANES = 0xFFFFFFFF
_Z_PIXMAP = 2


def _library():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
    xlib.XStringToKeysym.restype = ctypes.c_ulong
    xlib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_int)]
    xlib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int)]
    xlib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    xlib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XInternAtom.restype = ctypes.c_ulong
    int_pointer = ctypes.POINTER(ctypes.c_int)
    xlib.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [int_pointer] * 5
    xlib.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint,
                                     ctypes.c_uint]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_Event)]
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XGetImage.restype = ctypes.POINTER(_Image)
    xlib.XDestroyImage.argtypes = [ctypes.POINTER(_Image)]
    return xlib


class _Connection:
    def __init__(self, display):
        self.xlib = _library()
        self.display = self.xlib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open X display %s" % display)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.xlib.XSync(self.display, 0)
        self.xlib.XCloseDisplay(self.display)


def keyboard_map(display):
    """{keycode: (keysym, ...)} of the whole keyboard map."""
    with _Connection(display) as x:
        low, high = ctypes.c_int(), ctypes.c_int()
        x.xlib.XDisplayKeycodes(x.display, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        per = ctypes.c_int()
        symbols = x.xlib.XGetKeyboardMapping(x.display, low.value, count, ctypes.byref(per))
        try:
            return {low.value + i: tuple(symbols[i * per.value + j] for j in range(per.value))
                    for i in range(count)}
        finally:
            x.xlib.XFree(symbols)


def bind_keysym(display, lower, upper):
    """Gives the highest keycode without any keysym the keysyms named lower and upper
    (unshifted and shifted); returns that keycode."""
    mapping = keyboard_map(display)
    free = [code for code, symbols in mapping.items() if all(s == _NO_SYMBOL for s in symbols)]
    if not free:
        raise RuntimeError("no free keycode in the keyboard map")
    with _Connection(display) as x:
        symbols = (ctypes.c_ulong * 2)(*(x.xlib.XStringToKeysym(name.encode())
                                        for name in (lower, upper)))
        if _NO_SYMBOL in symbols:
            raise RuntimeError("unknown keysym %s or %s" % (lower, upper))
        x.xlib.XChangeKeyboardMapping(x.display, max(free), 2, symbols, 1)
    return max(free)


def ask_to_close(display, window):
    """Sends the window what a window manager's close button sends."""
    with _Connection(display) as x:
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = x.xlib.XInternAtom(x.display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x.xlib.XInternAtom(x.display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        if not x.xlib.XSendEvent(x.display, window, 0, 0, ctypes.byref(event)):
            raise RuntimeError("the close request could not be sent")


class WindowPixels(_Connection):
    """Reads the rectangle (x, y, width, height) of a window's pixels: read() gives its bytes
    (rows of 32-bit pixels as the server keeps them), None when the window cannot be read."""

    def __init__(self, display, window, rect):
        super().__init__(display)
        self.window = int(window)
        self.rect = rect

    def read(self):
        x, y, width, height = self.rect
        image = self.xlib.XGetImage(self.display, self.window, x, y, width, height, _ALL_PLANES,
                                    _Z_PIXMAP)
        if not image:
            return None
        try:
            return ctypes.string_at(image.contents.data,
                                    image.contents.bytes_per_line * image.contents.height)
        finally:
            self.xlib.XDestroyImage(image)


class KeyboardMapWatch(_Connection):
    """Hears of every change of the keyboard map: a core client is told of one unasked
    (MappingNotify), one that speaks XKB, as Xlib does, asks for XKB's map notices."""

    _USE_CORE_KEYBOARD = 0x100
    _MAP_NOTIFY = 1

    def __enter__(self):
        opcode, error_base, major, minor = (ctypes.c_int() for _ in range(4))
        event_base = ctypes.c_int(-1)
        major.value, minor.value = 1, 0
        if self.xlib.XkbQueryExtension(self.display, ctypes.byref(opcode),
                                       ctypes.byref(event_base), ctypes.byref(error_base),
                                       ctypes.byref(major), ctypes.byref(minor)):
            mask = 1 << self._MAP_NOTIFY
            self.xlib.XkbSelectEvents(self.display, self._USE_CORE_KEYBOARD, mask, mask)
        self.xkb_event = event_base.value
        self.xlib.XSync(self.display, 0)
        return self

    def changed(self):
        self.xlib.XSync(self.display, 0)
        seen = False
        event = _Event()
        while self.xlib.XPending(self.display):
            self.xlib.XNextEvent(self.display, ctypes.byref(event))
            kind = event.client.type
            seen = seen or kind == _MAPPING_NOTIFY or (
                kind == self.xkb_event and event.xkb.xkb_type == self._MAP_NOTIFY)
        return seen
