#!/usr/bin/env python3
"""A systemd user manager for tests: owns org.freedesktop.systemd1 on the bus at argv[1] and
appends one line for each call it gets to the file argv[2] ("Reload", "StartUnit<TAB>name<TAB>
mode", "StopUnit<TAB>name<TAB>mode"); StopUnit of a unit it never started fails with NoSuchUnit,
as the real one does for a unit it has not loaded. Prints "ready" once it owns the name. With
argv[3], it sleeps that many seconds before it answers each call: a manager that hangs."""
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.systemd1.Manager"


class NoSuchUnit(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.systemd1.NoSuchUnit"


class Manager(dbus.service.Object):
    def __init__(self, bus, out):
        super().__init__(bus, "/org/freedesktop/systemd1")
        self.out = out
        self.started = set()
        self.jobs = 0

    def record(self, *fields):
        if len(sys.argv) > 3:
            time.sleep(float(sys.argv[3]))
        self.out.write("\t".join(fields) + "\n")
        self.out.flush()

    def job(self):
        self.jobs += 1
        return dbus.ObjectPath(f"/org/freedesktop/systemd1/job/{self.jobs}")

    @dbus.service.method(IFACE, in_signature="", out_signature="")
    def Reload(self):
        self.record("Reload")

    @dbus.service.method(IFACE, in_signature="ss", out_signature="o")
    def StartUnit(self, name, mode):
        self.record("StartUnit", name, mode)
        self.started.add(str(name))
        return self.job()

    @dbus.service.method(IFACE, in_signature="ss", out_signature="o")
    def StopUnit(self, name, mode):
        self.record("StopUnit", name, mode)
        if str(name) not in self.started:
            raise NoSuchUnit(f"Unit {name} not loaded.")
        self.started.discard(str(name))
        return self.job()


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    with open(sys.argv[2], "a", encoding="utf-8") as out:
        name = dbus.service.BusName("org.freedesktop.systemd1", bus, do_not_queue=True)
        manager = Manager(bus, out)
        print("ready", flush=True)
        GLib.MainLoop().run()
        del manager, name


if __name__ == "__main__":
    main()
