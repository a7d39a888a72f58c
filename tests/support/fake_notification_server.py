#!/ usr / bin / env python3
"""A desktop notification service for tests: owns org.freedesktop.Notifications on the bus at
argv[1], appends "app<TAB>icon<TAB>desktop-entry hint<TAB>summary<TAB>body" for each Notify call
to the file argv[2], and prints "ready" once it owns the name. With argv[3], it sleeps that many
seconds before it answers each call: a service that hangs."""
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, out):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.out = out
        self.next_id = 1

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        if len(sys.argv) > 3:
            time.sleep(float(sys.argv[3]))
        entry = hints.get("desktop-entry", "")
        self.out.write(f"{app}\t{icon}\t{entry}\t{summary}\t{body}\n")
        self.out.flush()
        self.next_id += 1
        return self.next_id - 1


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    with open(sys.argv[2], "a", encoding="utf-8") as out:
        name = dbus.service.BusName(IFACE, bus, do_not_queue=True)
        server = Server(bus, out)
        print("ready", flush=True)
        GLib.MainLoop().run()
        del server, name


if __name__ == "__main__":
    main()
