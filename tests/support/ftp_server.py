#!/usr/bin/python3
"""An FTP server on 127.0.0.1 for the tests, built on pyftpdlib.

Serves one user (name and password from the environment variables
FTP_TEST_USER and FTP_TEST_PASSWORD) with full rights below --root, on a free
port, and writes "PORT <number>" to standard output once it listens.
  --tls CERT KEY     offer AUTH TLS with that certificate
  --tls-required     with --tls: refuse plain logins and plain data transfers
  --read-limit N     receive at most N bytes a second on data connections
  --record FILE      append the name of every command received to FILE, one
                     a line (the arguments stay out: PASS carries the password)
SIGUSR1 closes every client connection (the server goes on listening) and
writes "DROPPED" to standard output. SIGUSR2 makes the server refuse AUTH TLS
from then on, as a man in the middle that strips TLS would, and writes
"STRIPPING".
"""
import argparse
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--tls-required", action="store_true")
    parser.add_argument("--read-limit", type=int, default=0)
    parser.add_argument("--record")
    args = parser.parse_args()
    stripping = [False]

    class Recording:
        def pre_process_command(self, line, cmd, arg):
            if args.record:
                with open(args.record, "a") as record:
                    record.write(cmd + "\n")
            return super().pre_process_command(line, cmd, arg)

        def ftp_AUTH(self, line):
            if stripping[0] or not args.tls:
                self.respond("502 Command not implemented.")
                return
            return super().ftp_AUTH(line)

    authorizer = DummyAuthorizer()
    authorizer.add_user(os.environ["FTP_TEST_USER"], os.environ["FTP_TEST_PASSWORD"],
                        args.root, perm="elradfmwMT")

    if args.tls:
        from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler

        class Handler(Recording, TLS_FTPHandler):
            pass

        class SecureDtp(TLS_DTPHandler):
            # Clients such as libcurl start the data connection's handshake
            # before they send the transfer command; pyftpdlib's data channel
            # would take that early data for a broken connection.
            def readable(self):
                if self._ssl_requested and not self._ssl_established:
                    return True
                return super().readable()

        Handler.certfile, Handler.keyfile = args.tls
        Handler.tls_control_required = args.tls_required
        Handler.tls_data_required = args.tls_required
        dtp = SecureDtp
    else:
        class Handler(Recording, FTPHandler):
            pass

        dtp = Handler.dtp_handler

    if args.read_limit:
        class SlowDtp(ThrottledDTPHandler, dtp):
            read_limit = args.read_limit
        dtp = SlowDtp

    Handler.dtp_handler = dtp
    Handler.authorizer = authorizer
    Handler.banner = "Trelvo test server ready."
    # A wrong password is answered at once, not after pyftpdlib's 3 seconds.
    Handler.auth_failed_timeout = 0.1
    Handler.passive_ports = None

    logging.basicConfig(level=logging.INFO, stream=sys.stderr)
    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 64

    # Python runs the handler in the main thread between two steps of the
    # event loop, so the connections can be closed right there.
    # A control connection closes its data connection with it.
    def drop(signum, frame):
        for channel in list(server.ioloop.socket_map.values()):
            if isinstance(channel, FTPHandler):
                try:
                    channel.close()
                except Exception:
                    logging.exception("closing %r", channel)
        sys.stdout.write("DROPPED\n")
        sys.stdout.flush()

    signal.signal(signal.SIGUSR1, drop)

    def strip(signum, frame):
        stripping[0] = True
        sys.stdout.write("STRIPPING\n")
        sys.stdout.flush()

    signal.signal(signal.SIGUSR2, strip)
    # Only now, with the signals handled, may the tests send them.
    sys.stdout.write("PORT %d\n" % server.socket.getsockname()[1])
    sys.stdout.flush()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
