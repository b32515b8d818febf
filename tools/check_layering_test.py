#!/usr/bin/env python3
"""Runs tools/check_layering.py on small trees of its own."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).with_name("check_layering.py")

TABLE = """# map

## Layers

| Folder | May include |
|---|---|
| `src/low/` | `low` |
| `src/high/` | `low`, `high` |

## Next
| `src/low/` | `high` |
"""


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayering(unittest.TestCase):
    def test_includes_down_the_table_pass(self):
        status, out = run({"ARCHITECTURE.md": TABLE, "src/low/a.h": '#include "low/b.h"\n',
                           "src/high/c.cc": '#include "low/a.h"\n#include <vector>\n'})
        self.assertEqual((status, out), (0, ""))

    def test_an_include_up_the_table_is_named_with_its_line(self):
        # The row after the table's section does not count: low may not include high.
        status, out = run({"ARCHITECTURE.md": TABLE, "src/high/c.h": "",
                           "src/low/sub/a.cc": '// x\n#include "high/c.h"\n'})
        self.assertEqual(status, 1)
        self.assertIn("src/low/sub/a.cc:2: includes high/", out)

    def test_a_folder_without_a_row_fails(self):
        status, out = run({"ARCHITECTURE.md": TABLE, "src/low/a.h": "", "src/high/b.h": "",
                           "src/new/c.h": '#include "low/a.h"\n'})
        self.assertEqual(status, 1)
        self.assertIn("src/new/: no row", out)


if __name__ == "__main__":
    unittest.main()
