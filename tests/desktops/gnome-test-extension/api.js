// Test only, shared by both entry forms (legacy.js for GNOME Shell 43 and
// 44, module.js for 45 and later, each put in front of this file as the
// extension's extension.js): the names Clutter, GLib, Meta, Shell and Main
// come from the entry. The headless shell starts in the overview, where no
// window has the keyboard; leaveOverview() leaves it once the shell's
// start-up is over. start() turns on the shell's unsafe mode, so that the
// tests may call Eval and the shell's Screenshot and Introspect, and gives
// them global.velkinTest: the windows as the shell sees them, and a
// keyboard and a pointer of their own.
let keyboard = null;
let pointer = null;

function now() {
    return GLib.get_monotonic_time();
}

function find(id) {
    return global.display.list_all_windows().find(w => w.get_id() === id) || null;
}

// The actor the shell takes the pointer to be over: what a click goes to.
// GNOME 50 keeps it per sprite and hands it to no script (its seat has no
// get_pointer): there it is the actor at the pointer's position if that
// actor's has-pointer says a pointer is over it.
function pointerActor() {
    const seat = Clutter.get_default_backend().get_default_seat();
    if (seat.get_pointer)
        return global.stage.get_device_actor(seat.get_pointer(), null);
    const [x, y] = global.get_pointer();
    const there = global.stage.get_actor_at_pos(Clutter.PickMode.REACTIVE, x, y);
    return there && there.hasPointer ? there : null;
}

const api = {
    // True once the shell has started and is out of its overview; "starting"
    // before. Never hidden during the start-up: the shell's start-up
    // animation shows the overview and waits for its first layout, which a
    // hidden overview never gets, and the start-up would never end (GNOME
    // 43 and 48 alike, the more often the busier the machine).
    leaveOverview() {
        if (Main.layoutManager._startingUp)
            return 'starting';
        if (Main.overview.visible || Main.overview.animationInProgress) {
            Main.overview.hide();
            return false;
        }
        return true;
    },
    // How far a start-up that does not end has come.
    startupState() {
        const layout = Main.layoutManager;
        return {
            primaryMonitor: Boolean(layout.primaryMonitor), prepared: Boolean(layout._coverPane),
            systemBackground: Boolean(layout._systemBackground), overview: Main.overview.visible,
        };
    },
    // What X clients of this session need, as the shell has it.
    getenv(name) {
        return GLib.getenv(name);
    },
    // Every window, bottom of the stack first.
    windows() {
        const tracker = Shell.WindowTracker.get_default();
        const stack = global.display.sort_windows_by_stacking(global.display.list_all_windows())
            .filter(w => [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG,
                Meta.WindowType.MODAL_DIALOG].includes(w.get_window_type()));
        return stack.map(w => {
            const app = tracker.get_window_app(w);
            const r = w.get_frame_rect();
            return {
                id: w.get_id(), title: w.get_title(), pid: w.get_pid(),
                focus: w.has_focus(), attention: w.demands_attention || w.urgent,
                minimized: w.minimized, shown: w.showing_on_its_workspace(), app: app ? app.get_id() : null,
                x11: w.get_client_type() === Meta.WindowClientType.X11,
                // An X client's window, as the X server names it ("0x..."
                // first in the shell's description of it).
                xid: w.get_client_type() === Meta.WindowClientType.X11
                    ? w.get_description().split(' ')[0] : null,
                transient: w.get_transient_for() ? w.get_transient_for().get_id() : null,
                rect: [r.x, r.y, r.width, r.height],
                // What the shell's own ways to maximise ask (a double-click
                // on a title it draws, Super+Up, the window menu). GNOME 50
                // names get_maximized get_maximize_flags.
                maximisable: w.can_maximize(),
                maximised: Boolean((w.get_maximize_flags ?? w.get_maximized).call(w)),
            };
        });
    },
    activate(id) {
        find(id).activate(global.get_current_time());
    },
    close(id) {
        find(id).delete(global.get_current_time());
    },
    // As the shell's own minimise does (Super+H, the window menu), unknown
    // to a Wayland client.
    minimize(id) {
        find(id).minimize();
    },
    // Keys by their Clutter names, pressed in order and released in reverse.
    press(names) {
        const syms = names.map(n => Clutter[`KEY_${n}`]);
        if (syms.includes(undefined))
            throw new Error(`unknown key in ${names}`);
        syms.forEach(s => keyboard.notify_keyval(now(), s, Clutter.KeyState.PRESSED));
        syms.reverse().forEach(s => keyboard.notify_keyval(now(), s, Clutter.KeyState.RELEASED));
    },
    move(x, y) {
        pointer.notify_absolute_motion(now(), x, y);
    },
    // Whether the shell takes the pointer to be over what is at x, y now:
    // what a click goes to.
    pointerOver(x, y) {
        const over = pointerActor();
        return over !== null &&
            over === global.stage.get_actor_at_pos(Clutter.PickMode.REACTIVE, x, y);
    },
    // Whether the pointer is on the item of an icon's menu with that label,
    // in what the shell last drew: a click now goes to that item.
    pointerOnMenuItem(key, label) {
        const over = pointerActor();
        const item = Main.panel.statusArea[key].menu._getMenuItems()
            .find(i => i.visible && i.label && i.label.text === label);
        return Boolean(item && over && item.contains(over));
    },
    // What the pointer is over, and where it is: for a click that went
    // nowhere.
    pointerAt() {
        const over = pointerActor();
        const [x, y] = global.get_pointer();
        return { x, y, over: over ? `${over}` : null };
    },
    click(button, count) {
        for (let i = 0; i < count; i++) {
            pointer.notify_button(now(), button, Clutter.ButtonState.PRESSED);
            pointer.notify_button(now(), button, Clutter.ButtonState.RELEASED);
        }
    },
    // The status-notifier icons in the top bar, with where they are.
    trayIcons() {
        return Object.entries(Main.panel.statusArea)
            .filter(([key, icon]) => key.startsWith('appindicator-') && icon)
            .map(([key, icon]) => {
                const [x, y] = icon.get_transformed_position();
                const [w, h] = icon.get_transformed_size();
                return { key, id: icon._indicator ? icon._indicator.id : null, rect: [x, y, w, h],
                    visible: icon.is_visible(), menuOpen: icon.menu.isOpen,
                    // A click opens no menu that shows no item yet.
                    menuEmpty: icon.menu.isEmpty() };
            });
    },
    // An icon's menu as the shell shows it, with where each item is.
    menuItems(key) {
        return Main.panel.statusArea[key].menu._getMenuItems()
            .filter(item => item.visible && item.label)
            .map(item => {
                const [x, y] = item.get_transformed_position();
                const [w, h] = item.get_transformed_size();
                return { label: item.label.text, rect: [x, y, w, h] };
            });
    },
};

function start() {
    global.context.unsafe_mode = true;
    // Made now: the first event of a device made on the spot was lost.
    const seat = Clutter.get_default_backend().get_default_seat();
    keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    // No banners over the windows in the screenshots ("Screen Lock disabled").
    Main.messageTray.bannerBlocked = true;
    global.velkinTest = api;
}

function stop() {
    delete global.velkinTest;
    keyboard = pointer = null;
}
