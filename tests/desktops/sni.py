"""What a status-notifier host sees of the program, asked over D-Bus the way
a panel asks: the watcher's registered items, an item's properties, its
exported menu, and the calls a panel makes on a click."""
import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


class Bus:
    def __init__(self, address):
        self.address = address
        self._bus = None

    def _connection(self):
        if self._bus is None:
            self._bus = dbus.bus.BusConnection(self.address)
        return self._bus

    def _watcher_property(self, name):
        try:
            watcher = self._connection().get_object(WATCHER, "/StatusNotifierWatcher",
                                                    introspect=False)
            return dbus.Interface(watcher, dbus.PROPERTIES_IFACE).Get(WATCHER, name, timeout=3)
        except dbus.DBusException:
            return None

    def host_registered(self):
        return bool(self._watcher_property("IsStatusNotifierHostRegistered"))

    def items(self):
        """The registered items as (service, path)."""
        found = []
        for entry in self._watcher_property("RegisteredStatusNotifierItems") or []:
            service, slash, path = str(entry).partition("/")
            service = service.removesuffix("@")  # GNOME's watcher writes "service@/path"
            found.append((service, "/" + path if slash else "/StatusNotifierItem"))
        return found

    def owner_pid(self, name):
        try:
            return int(self._connection().call_blocking(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "GetConnectionUnixProcessID", "s", (name,), timeout=3))
        except dbus.DBusException:
            return None

    def names(self):
        """The names owned on the bus now."""
        try:
            return [str(n) for n in self._connection().list_names()]
        except dbus.DBusException:
            return []

    def owner_name(self, name):
        """The unique name of the name's owner, or None."""
        try:
            return str(self._connection().get_name_owner(name))
        except dbus.DBusException:
            return None

    def items_of(self, pid):
        """The registered items whose owner is the process `pid`."""
        return [(service, path) for service, path in self.items()
                if self.owner_pid(service) == pid]

    def _object(self, service, path):
        return self._connection().get_object(service, path, introspect=False)

    def properties(self, item):
        return dbus.Interface(self._object(*item), dbus.PROPERTIES_IFACE).GetAll(ITEM, timeout=3)

    def tooltip_title(self, item):
        # ToolTip is (icon name, icon pixmaps, title, description).
        return str(self.properties(item)["ToolTip"][2])

    def menu(self, item):
        """The exported menu's top-level items as (id, label), or None."""
        path = str(self.properties(item).get("Menu", "/NO_DBUSMENU"))
        if path == "/NO_DBUSMENU":
            return None
        menu = dbus.Interface(self._object(item[0], path), MENU)
        menu.AboutToShow(0, timeout=3)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), timeout=3)
        entries = []
        for child in layout[2]:
            child_id, props = int(child[0]), child[1]
            if props.get("visible", True) and props.get("type", "standard") != "separator":
                entries.append((child_id, str(props.get("label", "")).replace("&", "")))
        return entries

    def choose(self, item, label):
        """Sends the click a panel sends when `label` is chosen in the menu."""
        path = str(self.properties(item)["Menu"])
        ids = [i for i, text in self.menu(item) or [] if text == label]
        if not ids:
            raise LookupError(label)
        menu = dbus.Interface(self._object(item[0], path), MENU)
        menu.Event(ids[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0), timeout=3)

    def activate(self, item):
        dbus.Interface(self._object(*item), ITEM).Activate(0, 0, timeout=3)
