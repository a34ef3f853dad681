#!/usr/bin/env python3
"""A mouse for a Wayland compositor without input devices (sway's headless back end): a virtual
pointer through the wlr virtual-pointer protocol, spoken on the Wayland socket directly.

Reads commands from standard input, one a line, and answers each with "ok" once the compositor
has taken it (a round trip), or "error ..." :
  move X Y         put the pointer at X Y on the screen (of WIDTH x HEIGHT, the arguments)
  press BUTTON     left, right or middle
  release BUTTON
Usage: wlpointer.py WIDTH HEIGHT   (WAYLAND_DISPLAY and XDG_RUNTIME_DIR name the socket)
"""
import os
import socket
import struct
import sys
import time

BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}


class Wayland:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.next_id = 3  # 1 is the display, 2 the registry
        self.buffer = b""
        self.globals = {}

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, object_id, opcode, body=b""):
        self.socket.sendall(struct.pack("=II", object_id, (8 + len(body)) << 16 | opcode) + body)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                object_id, header = struct.unpack("=II", self.buffer[:8])
                size = header >> 16
                if len(self.buffer) < size:
                    break
                body, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield object_id, header & 0xFFFF, body
            data = self.socket.recv(65536)
            if not data:
                raise RuntimeError("the compositor closed the connection")
            self.buffer += data

    def roundtrip(self):
        callback = self.new_id()
        self.send(1, 0, struct.pack("=I", callback))  # wl_display.sync
        for object_id, opcode, body in self.events():
            if object_id == 1 and opcode == 0:  # wl_display.error
                raise RuntimeError("Wayland error: %r" % body)
            if object_id == 2 and opcode == 0:  # wl_registry.global
                name, length = struct.unpack("=II", body[:8])
                interface = body[8:8 + length - 1].decode()
                self.globals[interface] = name
            if object_id == callback and opcode == 0:
                return

    def bind(self, interface, version):
        if interface not in self.globals:
            raise RuntimeError("the compositor offers no " + interface)
        object_id = self.new_id()
        self.send(2, 0, struct.pack("=I", self.globals[interface]) + self.string(interface) +
                  struct.pack("=II", version, object_id))
        return object_id


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    wayland = Wayland()
    wayland.send(1, 1, struct.pack("=I", 2))  # wl_display.get_registry -> object 2
    wayland.roundtrip()
    seat = wayland.bind("wl_seat", 1)
    manager = wayland.bind("zwlr_virtual_pointer_manager_v1", 1)
    pointer = wayland.new_id()
    wayland.send(manager, 0, struct.pack("=II", seat, pointer))  # create_virtual_pointer
    wayland.roundtrip()
    start = time.monotonic()

    def now():
        return int((time.monotonic() - start) * 1000) & 0xFFFFFFFF

    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "move":
                x, y = int(words[1]), int(words[2])
                wayland.send(pointer, 1, struct.pack("=IIIII", now(), x, y, width, height))
            elif words[0] in ("press", "release"):
                state = 1 if words[0] == "press" else 0
                wayland.send(pointer, 2, struct.pack("=III", now(), BUTTONS[words[1]], state))
            else:
                raise ValueError("unknown command " + words[0])
            wayland.send(pointer, 4)  # frame
            wayland.roundtrip()
            print("ok", flush=True)
        except (ValueError, IndexError, KeyError) as error:
            print("error", error, flush=True)


if __name__ == "__main__":
    main()
