"""Makes a linked web build ready to serve: names each file of the page by its content hash,
writes the offline copy's service worker and the favicon, and compresses what is sent (gzip, and
Brotli when Debian's python3-brotli is there), so that the server only picks a file.
usage: python3 web/finish.py BUILD_DIR WEB_SOURCE_DIR
"""
import gzip
import hashlib
import json
import re
import shutil
import struct
import subprocess
import sys
from pathlib import Path

try:
    import brotli
    compress_br = lambda data: brotli.compress(data, quality=11)
except ImportError:  # a Python without Debian's module: Debian's brotli tool, when there
    tool = shutil.which("brotli")
    compress_br = tool and (lambda data: subprocess.run([tool, "-c", "-q", "11"], input=data,
                                                        stdout=subprocess.PIPE, check=True).stdout)

out, src = Path(sys.argv[1]), Path(sys.argv[2])


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()[:16]


# The favicon: an icon file holding one PNG (every current browser reads that).
png = (out / "icon-32.png").read_bytes()
(out / "favicon.ico").write_bytes(struct.pack("<HHH", 0, 1, 1) +
                                  struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(png), 22) + png)
shutil.copyfile(src / "nimbrel.webmanifest", out / "nimbrel.webmanifest")

hashed = {name: digest(out / name) for name in ("nimbrel.js", "nimbrel.wasm", "nimbrel.data")}
page = (out / "nimbrel.html").read_text()
page = re.sub(r"const BUILD = \{.*?\};", "const BUILD = " + json.dumps(hashed) + ";", page, count=1)
page, n = re.subn(r'src="nimbrel\.js(\?v=\w+)?"', f'src="nimbrel.js?v={hashed["nimbrel.js"]}"', page)
if n != 1:
    sys.exit("finish.py: nimbrel.html does not load nimbrel.js once")
(out / "nimbrel.html").write_text(page)

plain = ["nimbrel.html", "nimbrel.webmanifest", "favicon.ico", "icon-192.png", "icon-512.png",
         "icon-maskable-512.png"]
urls = plain + [f"{name}?v={h}" for name, h in hashed.items()]
build = hashlib.sha256(" ".join([digest(out / p) for p in plain] + list(hashed.values())).encode()).hexdigest()[:16]
worker = (src / "sw.js").read_text().replace("'__BUILD__'", json.dumps(build)).replace(
    "__FILES__", json.dumps(urls))
(out / "sw.js").write_text(worker)

for name in ("nimbrel.html", "nimbrel.js", "nimbrel.wasm", "nimbrel.data", "sw.js",
             "nimbrel.webmanifest", "favicon.ico"):
    data = (out / name).read_bytes()
    (out / (name + ".gz")).write_bytes(gzip.compress(data, 9, mtime=0))
    if compress_br:
        (out / (name + ".br")).write_bytes(compress_br(data))
    else:
        (out / (name + ".br")).unlink(missing_ok=True)
print(f"web: build {build}, {'gzip and Brotli' if compress_br else 'gzip only (install brotli or python3-brotli)'}")
