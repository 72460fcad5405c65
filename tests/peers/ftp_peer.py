#!/usr/bin/python3
"""FTP server for tests (pyftpdlib) on loopback.
Arguments: port, home folder. User KV_PEER_USER/KV_PEER_PASSWORD may read and
write; user "leser" (same password) may only read, so uploads by it are refused."""
import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

port, home = int(sys.argv[1]), sys.argv[2]
user, password = os.environ["KV_PEER_USER"], os.environ["KV_PEER_PASSWORD"]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elradfmw")
authorizer.add_user("leser", password, home, perm="elr")
handler = FTPHandler
handler.authorizer = authorizer
handler.permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", port), handler)
server.serve_forever()
