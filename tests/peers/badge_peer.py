#!/usr/bin/python3
"""A contactless badge for tests: the vsmartcard card emulator (vpicc) connected to
the virtual reader vpcd on 127.0.0.1:PORT. It answers the PC/SC GET DATA command
(FF CA 00 00 00) with its UID, as contactless readers do; other commands get
"instruction not supported". Arguments: port, UID in hex. The card is in the
reader while this runs."""
import hashlib, sys, types
sys.path.insert(0, "/usr/lib/python3/site-packages/virtualsmartcard")
# Without PyCrypto the emulator falls back to the Python 2 module "sha"; this
# card does no cryptography, so the standard library's SHA-1 stands in for it.
if "sha" not in sys.modules:
    sys.modules["sha"] = types.ModuleType("sha")
    sys.modules["sha"].new = hashlib.sha1
from virtualsmartcard.VirtualSmartcard import VirtualICC, SmartcardOS

port, uid = int(sys.argv[1]), bytes.fromhex(sys.argv[2])

# ATR of a PC/SC part 3 storage card (ISO 14443 A).
ATR = bytes.fromhex("3B8F8001804F0CA000000306030001000000006A")


class BadgeOS(SmartcardOS):
    def getATR(self):
        return ATR

    def execute(self, msg):
        if msg[:4] == b"\xff\xca\x00\x00":
            return uid + b"\x90\x00"
        return b"\x6d\x00"


card = VirtualICC(None, "iso7816", "127.0.0.1", port)
card.os = BadgeOS()
print("card ready", flush=True)
card.run()
