#!/usr/bin/env python3
"""Tests of tools/make_region_table.py on small data directories made by each test."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_region_table  # noqa: E402

GENERATOR = Path(__file__).resolve().parent / "make_region_table.py"
HEADER = "NPA_ID,ASSIGNED,USE,LOCATION,COUNTRY,IN_SERVICE,IN_SERVICE_DT,NOTES"

# code, assigned, use, location, country, in service, in-service date
REPORT = [
    ("303", "Yes", "G", "CO", "US", "Y", "01-Jan-1947"),
    ("720", "Yes", "G", "CO", "US", "Y", "01-Jun-1998"),
    ("471", "Yes", "G", "MS", "US", "N", "30-Jan-2026"),  # by the cut-off: in
    ("273", "Yes", "G", "QUEBEC", "CANADA", "N", "27-Feb-2027"),  # after it: out
    ("565", "Yes", "G", "GA", "US", "N", ""),  # no date: out
    ("221", "No", "G", "", "", "N", ""),  # not assigned: out
    ("800", "Yes", "N", "NANP AREA", "", "Y", "01-Jan-1966"),  # not geographic: out
    ("437", "Yes", "G", "ONTARIO", "CANADA", "Y", "25-Mar-2013"),
    ("257", "Yes", "G", "BRITISH COLUMBIA", "CANADA", "Y", "05-Apr-2025"),
    ("902", "Yes", "G", "NOVA SCOTIA - PRINCE EDWARD ISLAND", "CANADA", "Y", "01-Jan-1947"),
    ("670", "Yes", "G", "CNMI", "US", "Y", "01-Jul-1997"),
    ("876", "Yes", "G", "JAMAICA", "JAMAICA", "Y", "01-May-1997"),
    ("212", "Yes", "G", "NY", "US", "Y", "01-Jan-1947"),
]

GEOCODING = [
    "1303|Colorado",
    "1720|Colorado",
    "1720555|Cheyenne, WY",  # a stray exchange line: listed, not held against 720
    "1437|Toronto, ON",
    "1257|British Colombia",
    "1902|Nova Scotia/Prince Edward Island",
    "1212200|New York, NY",  # exchange lines only
    "1212201|Manhattan, NY",
    "1876200|Negril",
    "1555|Texas",  # a code the report does not hold
]

METADATA = """<phoneNumberMetadata><territories>
<territory id="CA" countryCode="1"><fixedLine><nationalNumberPattern>
  (?:257|437|902)[2-9]\\d{6}
</nationalNumberPattern></fixedLine></territory>
<territory id="JM" countryCode="1" leadingDigits="658|876"><fixedLine><nationalNumberPattern>
  876\\d{7}</nationalNumberPattern></fixedLine></territory>
<territory id="MP" countryCode="1" leadingDigits="670"><fixedLine><nationalNumberPattern>
  670\\d{7}</nationalNumberPattern></fixedLine></territory>
<territory id="US" countryCode="1"><fixedLine><nationalNumberPattern>
  (?:212|303|720)[2-9]\\d{6}
</nationalNumberPattern></fixedLine></territory>
</territories></phoneNumberMetadata>
"""

README = "| x | y | GitHub repository google/libphonenumber, commit abc1234 (2026-07-17), z |\n"


class Generator(unittest.TestCase):
    def make_data(self, report=REPORT, geocoding=GEOCODING, metadata=METADATA):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        data = Path(directory.name)
        lines = ["File Date,11/26/2025", HEADER]
        lines += [",".join(row) + ',"a note, with a comma"' for row in report]
        (data / "npa_report.csv").write_text("\n".join(lines) + "\n")
        (data / "geocoding-en-1.txt").write_text("# comment\n\n" + "\n".join(geocoding) + "\n")
        (data / "PhoneNumberMetadata.xml").write_text(metadata)
        (data / "README.md").write_text(README)
        return data

    def run_generator(self, data):
        output = data / "table.cc"
        result = subprocess.run([sys.executable, str(GENERATOR), str(data), str(output)],
                                capture_output=True, text=True)
        return result, output

    def test_takes_the_geographic_codes_in_service_by_the_cut_off(self):
        rows, facts = make_region_table.build(self.make_data())
        table = {row.text: row.codes for row in rows}
        self.assertEqual(table, {
            "CO": [303, 720], "MS": [471], "NY": [212], "MP": [670], "Ontario": [437],
            "British Columbia": [257], "Nova Scotia/PEI": [902], "Jamaica": [876]})
        self.assertEqual(facts["later_in_table"], [471])
        self.assertEqual(facts["file_date"].isoformat(), "2025-11-26")

    def test_lists_the_codes_only_one_source_knows(self):
        _, facts = make_region_table.build(self.make_data())
        self.assertEqual(facts["only_nanpa"], [471])
        self.assertEqual(facts["only_libphonenumber"], [555, 658])  # 658: JM metadata
        self.assertEqual(facts["strays"], ["1720555 (Cheyenne, WY)"])

    def test_writes_the_table_with_its_sources(self):
        result, output = self.run_generator(self.make_data())
        self.assertEqual(result.returncode, 0, result.stderr)
        text = output.read_text()
        for part in ["file date 2025-11-26", "commit abc1234 (2026-07-17)",
                     make_region_table.COMMAND, "Known only to NANPA (libphonenumber lacks them): 471.",
                     "constexpr std::int16_t kCO[] = {303, 720};",
                     '{"Nova Scotia/PEI", RegionGroup::kCanada, kNovaScotiaPEI},',
                     '{"MP", RegionGroup::kUsTerritory, kMP},',
                     '{"Jamaica", RegionGroup::kCaribbean, kJamaica},']:
            self.assertIn(part, text)
        self.assertLess(text.index('{"CO"'), text.index('{"MS"'))
        self.assertLess(text.index('{"MS"'), text.index('{"NY"'))

    def test_refuses_when_the_sources_disagree(self):
        cases = [
            ("geocoding", {"geocoding": [line.replace("1303|Colorado", "1303|Utah")
                                         for line in GEOCODING]}, "303 (CO"),
            ("exchange lines", {"geocoding": GEOCODING + ["1212202|Newark, NJ"]}, "212 (NY"),
            ("metadata", {"metadata": METADATA.replace("(?:212|303|720)", "(?:212|303|720|437)")
                          .replace("(?:257|437|902)", "(?:257|902)")}, "437 (Ontario"),
            ("location", {"report": REPORT + [("999", "Yes", "G", "ATLANTIS", "", "Y",
                                               "01-Jan-2000")]}, "ATLANTIS"),
        ]
        for name, change, reason in cases:
            with self.subTest(name):
                data = self.make_data(**change)
                result, output = self.run_generator(data)
                self.assertEqual(result.returncode, 1)
                self.assertIn(reason, result.stderr)
                self.assertFalse(output.exists())


if __name__ == "__main__":
    unittest.main()
