"""Serves the web build on 127.0.0.1 only, as a real host would.

A file named with its content hash (nimbrel.js?v=HASH, as the page asks for them) is kept by
caches for good; everything else is checked again each time (ETag, answered 304 when unchanged).
The Brotli or gzip copy web/finish.py made is sent when the browser takes it. Every response
carries the cross-origin isolation headers (a threaded build needs them). With port 0 the system
picks a free port; the first line printed is the address.
usage: python3 web/serve.py [PORT] [FOLDER]     (defaults: 8765 and build/web)
"""
import email.utils
import hashlib
import http.server
import os
import sys
import urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".ico": "image/x-icon", ".json": "application/json"}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
hashes = {}  # path -> (mtime, size, sha256 prefix)


def content_hash(path, st):
    known = hashes.get(path)
    if known and known[:2] == (st.st_mtime_ns, st.st_size):
        return known[2]
    with open(path, "rb") as f:
        h = hashlib.sha256(f.read()).hexdigest()[:16]
    hashes[path] = (st.st_mtime_ns, st.st_size, h)
    return h


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "build/web"

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        url = urllib.parse.urlsplit(self.path)
        name = urllib.parse.unquote(url.path).lstrip("/") or "nimbrel.html"
        path = os.path.realpath(os.path.join(self.root, name))
        if not path.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(path):
            return self.plain(404, "not found\n", body)
        st = os.stat(path)
        digest = content_hash(path, st)
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        encoding, sent = None, path
        for enc, suffix in ENCODINGS:
            if enc in accepted and os.path.isfile(path + suffix) and os.stat(path + suffix).st_mtime_ns >= st.st_mtime_ns:
                encoding, sent = enc, path + suffix
                break
        etag = f'"{digest}{"-" + encoding if encoding else ""}"'
        version = urllib.parse.parse_qs(url.query).get("v", [None])[0]
        lasting = version == digest
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.common(etag, lasting)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(sent, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.common(etag, lasting)
        self.end_headers()
        if body:
            self.wfile.write(data)

    def common(self, etag, lasting):
        self.send_header("ETag", etag)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if lasting else "no-cache")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")

    def plain(self, code, text, body):
        data = text.encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if body:
            self.wfile.write(data)

    def log_message(self, *args):
        pass


port = int(sys.argv[1]) if len(sys.argv) > 1 else 8765
Handler.root = sys.argv[2] if len(sys.argv) > 2 else "build/web"
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
print(f"http://127.0.0.1:{server.server_address[1]}/nimbrel.html", flush=True)
server.serve_forever()
