// The entry for GNOME Shell 45 and later, which load an extension as a
// module whose default export is its class.
import Clutter from 'gi://Clutter';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';

export default class VelkinTestExtension extends Extension {
    enable() {
        start();
    }

    disable() {
        stop();
    }
}

