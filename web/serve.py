"""Serves the web build on 127.0.0.1 only.

Every response carries the cross-origin isolation headers (a threaded build needs them) and no
caching, so a rebuilt game is always the one loaded. With port 0 the system picks a free port;
the first line printed is the address.
usage: python3 web/serve.py [PORT] [FOLDER]     (defaults: 8765 and build/web)
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


port = int(sys.argv[1]) if len(sys.argv) > 1 else 8765
root = sys.argv[2] if len(sys.argv) > 2 else "build/web"
server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                         functools.partial(Handler, directory=root))
print(f"http://127.0.0.1:{server.server_address[1]}/nimbrel.html", flush=True)
server.serve_forever()
