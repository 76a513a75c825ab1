// The entry for GNOME Shell 43 and 44, which load an extension as a script.
/* exported init enable disable */
const { Clutter, GLib, Meta, Shell } = imports.gi;
const Main = imports.ui.main;

function init() {}

function enable() {
    start();
}

function disable() {
    stop();
}

