"""An HTTPS server that gives each request method a fixed answer, for the WebDAV answers a real
server cannot be made to give on demand (409, 423, 507, a body cut short, a stalled transfer).

    python3 answering_server.py PORT CERT KEY "PUT=507,MKCOL=409,GET=cut,*=404"
"""

import http.server
import ssl
import sys
import time

port, certificate, key, spec = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
answers = dict(item.split("=", 1) for item in spec.split(","))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        what = answers.get(self.command, answers.get("*", "404"))
        if what == "cut":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.close_connection = True
            return
        if what == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.flush()
            time.sleep(30)
            return
        self.send_response(int(what))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


for method in ("GET", "PUT", "MKCOL", "MOVE", "PROPFIND", "DELETE"):
    setattr(Handler, "do_" + method, Handler.answer)

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
server.daemon_threads = True
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
