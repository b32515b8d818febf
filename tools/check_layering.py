#!/usr/bin/env python3
"""Checks that each folder includes only the folders ARCHITECTURE.md's "Layers" table lets it.

    python3 tools/check_layering.py [ROOT]

Reads the table's rows ("| `src/tally/` | `platform`, `places`, `hosts`, `tally` |") from
ROOT/ARCHITECTURE.md and every '#include "FOLDER/..."' of the .cc and .h files under each row's
folder, FOLDER being one of the folders of src/. Prints each include the table does not allow,
as FILE:LINE, and exits 1 if there is one (an include of tools/, bench/ or tests/ too, unless the
row names it); a folder of src/ with no row is an error too, so a
new folder cannot slip past the table.
"""
import pathlib
import re
import sys

ROW = re.compile(r"^\|\s*`([\w/]+/)`\s*\|\s*((?:`\w+`(?:,\s*)?)+)\s*\|")
INCLUDE = re.compile(r'^\s*#\s*include\s+"(\w+)/')
# Folders beside src/ whose headers no row may include unless it names them.
OUTSIDE = {"bench", "tests", "tools"}


def read_table(architecture):
    allowed = {}
    in_layers = False
    for line in architecture.read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_layers = line.strip() == "## Layers"
            continue
        match = ROW.match(line) if in_layers else None
        if match:
            allowed[match.group(1)] = set(re.findall(r"`(\w+)`", match.group(2)))
    return allowed


def main(root):
    root = pathlib.Path(root)
    allowed = read_table(root / "ARCHITECTURE.md")
    if not allowed:
        print(f"{root / 'ARCHITECTURE.md'}: no rows under '## Layers'")
        return 1
    faults = []
    layers = {path.name for path in (root / "src").iterdir() if path.is_dir()}
    for layer in sorted(layers):
        if f"src/{layer}/" not in allowed:
            faults.append(f"src/{layer}/: no row in the Layers table of ARCHITECTURE.md")
    for folder, may_include in sorted(allowed.items()):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cc", ".h"):
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in layers | OUTSIDE and match.group(1) not in may_include:
                    name = path.relative_to(root)
                    faults.append(f"{name}:{number}: includes {match.group(1)}/, which "
                                  f"{folder} may not (ARCHITECTURE.md, Layers)")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent))
