#!/usr/bin/python3
"""Exits 0 when a tray host owns the system-tray selection of screen 0 on
$DISPLAY, 1 otherwise. A tray host's window can exist before it owns the
selection, and a program that looks for the tray in between may miss it."""
import ctypes
import ctypes.util
import sys

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
selection = x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)
owner = x11.XGetSelectionOwner(display, selection)
x11.XCloseDisplay(display)
sys.exit(0 if owner else 1)
