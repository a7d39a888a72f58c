#!/usr/bin/env bash
# Checks the #include lines of src/ against the folder table of the README's Architecture
# section: a folder may include itself and the folders listed before it, never one after it, so
# no cycle between folders can form; the engine's rooms (platform/...) include nothing of the
# game; every folder of src/ must be in the table. Prints each breach and fails on any.
#   bash tools/layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
python3 - "$root" <<'EOF'
import os, re, sys

root = sys.argv[1]
readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
section = readme.split("### The folders", 1)[1].split("\n### ", 1)[0]
order = re.findall(r"^\| `src/([a-z_/]+)/` \|", section, re.M)
if not order:
    sys.exit("layers: no folder table under '### The folders' in README.md")
rank = {folder: i for i, folder in enumerate(order)}

def folder_of(path):
    """The table's folder that holds path (relative to src/), the deepest one listed."""
    parts = path.split("/")[:-1]
    while parts:
        name = "/".join(parts)
        if name in rank:
            return name
        parts.pop()
    return None

src = os.path.join(root, "src")
breaches, unlisted, files = [], set(), 0
for dirpath, _, names in os.walk(src):
    for name in sorted(names):
        if not name.endswith((".h", ".cpp")):
            continue
        rel = os.path.relpath(os.path.join(dirpath, name), src)
        if "/" not in rel:
            unlisted.add(rel)
            continue
        home = folder_of(rel)
        if home is None:
            unlisted.add(os.path.dirname(rel))
            continue
        files += 1
        for n, line in enumerate(open(os.path.join(dirpath, name), encoding="utf-8"), 1):
            m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not m or not os.path.exists(os.path.join(src, m.group(1))):
                continue  # generated headers and headers beside the file
            target = folder_of(m.group(1))
            if target is None:
                unlisted.add(os.path.dirname(m.group(1)))
            elif home.startswith("platform") and not target.startswith("platform"):
                breaches.append(f"src/{rel}:{n}: the engine includes the game's {target}/")
            elif rank[target] > rank[home]:
                breaches.append(f"src/{rel}:{n}: {home}/ includes {target}/, which comes after it")

for u in sorted(unlisted):
    print(f"layers: src/{u} is in no row of the README's folder table")
for b in breaches:
    print(b)
if breaches or unlisted:
    sys.exit(f"layers: {len(breaches)} includes against the order, {len(unlisted)} folders unlisted")
print(f"layers: {files} files in {len(order)} folders, every include in order")
EOF
