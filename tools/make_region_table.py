#!/usr/bin/env python3
"""Writes marvol's current region table, src/places/current_region_table.cc.

Reads the area-code data in DATA (normally ../shared/area-codes, which holds NANPA's area-code
report and libphonenumber's geocoding and metadata for country code 1), takes every geographic
code that is assigned and in service by the cut-off date, gives it its region text, checks each
code against libphonenumber, and writes the table as C++.

    python3 tools/make_region_table.py ../shared/area-codes src/places/current_region_table.cc

Exits 1, writing nothing, when the sources disagree on a code's region or a location has no
region text; the codes only one source knows are listed in the table's header comment.
"""

import argparse
import csv
import datetime
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

CUT_OFF = datetime.date(2026, 12, 31)
COMMAND = "python3 tools/make_region_table.py ../shared/area-codes src/places/current_region_table.cc"

US_STATE = "US_STATE"
US_TERRITORY = "US_TERRITORY"
CANADA = "CANADA"
CARIBBEAN = "CARIBBEAN"

GROUPS = {
    US_STATE: ("RegionGroup::kUsState", "US states and DC"),
    US_TERRITORY: ("RegionGroup::kUsTerritory", "US territories"),
    CANADA: ("RegionGroup::kCanada", "Canada"),
    CARIBBEAN: ("RegionGroup::kCaribbean", "other members in the Caribbean and Atlantic"),
}

# The 50 states and DC: postal abbreviation and full name. Rows follow the full names in
# alphabetical order, as the 1996 table's states do.
US_STATES = {
    "AL": "Alabama", "AK": "Alaska", "AZ": "Arizona", "AR": "Arkansas", "CA": "California",
    "CO": "Colorado", "CT": "Connecticut", "DE": "Delaware", "DC": "District of Columbia",
    "FL": "Florida", "GA": "Georgia", "HI": "Hawaii", "ID": "Idaho", "IL": "Illinois",
    "IN": "Indiana", "IA": "Iowa", "KS": "Kansas", "KY": "Kentucky", "LA": "Louisiana",
    "ME": "Maine", "MD": "Maryland", "MA": "Massachusetts", "MI": "Michigan", "MN": "Minnesota",
    "MS": "Mississippi", "MO": "Missouri", "MT": "Montana", "NE": "Nebraska", "NV": "Nevada",
    "NH": "New Hampshire", "NJ": "New Jersey", "NM": "New Mexico", "NY": "New York",
    "NC": "North Carolina", "ND": "North Dakota", "OH": "Ohio", "OK": "Oklahoma", "OR": "Oregon",
    "PA": "Pennsylvania", "RI": "Rhode Island", "SC": "South Carolina", "SD": "South Dakota",
    "TN": "Tennessee", "TX": "Texas", "UT": "Utah", "VT": "Vermont", "VA": "Virginia",
    "WA": "Washington", "WV": "West Virginia", "WI": "Wisconsin", "WY": "Wyoming",
}

# US territories: NANPA's location, region text, libphonenumber's territory.
US_TERRITORIES = [
    ("AS", "AS", "AS"),
    ("GU", "GU", "GU"),
    ("CNMI", "MP", "MP"),
    ("PR", "PR", "PR"),
    ("VI", "VI", "VI"),
]

# Canada: NANPA's location, region text. The first nine are the 1996 table's provinces in its
# order and with its texts; a code serving several provinces or territories names them all.
CANADA_REGIONS = [
    ("ALBERTA", "Alberta"),
    ("BRITISH COLUMBIA", "British Columbia"),
    ("MANITOBA", "Manitoba"),
    ("ONTARIO", "Ontario"),
    ("QUEBEC", "Quebec"),
    ("SASKATCHEWAN", "Saskatchewan"),
    ("NEWFOUNDLAND AND LABRADOR", "Newfoundland"),
    ("NEW BRUNSWICK", "New Brunswick"),
    ("NOVA SCOTIA - PRINCE EDWARD ISLAND", "Nova Scotia/PEI"),
    ("NORTHWEST TERRITORIES -YUKON - NUNAVUT", "Yukon/NT/Nunavut"),
]

# How libphonenumber's geocoding names each Canadian region of the table.
CANADA_GEOCODING = {
    "Alberta": "Alberta",
    "British Columbia": "British Columbia",
    "British Colombia": "British Columbia",  # its spelling for 257
    "Manitoba": "Manitoba",
    "Ontario": "Ontario",
    "Quebec": "Quebec",
    "Saskatchewan": "Saskatchewan",
    "Newfoundland and Labrador": "Newfoundland",
    "New Brunswick": "New Brunswick",
    "Nova Scotia/Prince Edward Island": "Nova Scotia/PEI",
    "Northwest Territories/Nunavut/Yukon": "Yukon/NT/Nunavut",
}
CANADA_POSTAL = {
    "AB": "Alberta", "BC": "British Columbia", "MB": "Manitoba", "ON": "Ontario", "QC": "Quebec",
    "SK": "Saskatchewan", "NL": "Newfoundland", "NB": "New Brunswick", "NS": "Nova Scotia/PEI",
    "PE": "Nova Scotia/PEI", "YT": "Yukon/NT/Nunavut", "NT": "Yukon/NT/Nunavut",
    "NU": "Yukon/NT/Nunavut",
}

# The other members: NANPA's location, region text (a short country name), libphonenumber's
# territory.
CARIBBEAN_MEMBERS = [
    ("ANGUILLA", "Anguilla", "AI"),
    ("ANTIGUA/BARBUDA", "Antigua/Barbuda", "AG"),
    ("BAHAMAS", "Bahamas", "BS"),
    ("BARBADOS", "Barbados", "BB"),
    ("BERMUDA", "Bermuda", "BM"),
    ("BRITISH VIRGIN ISLANDS", "Br. Virgin Is.", "VG"),
    ("CAYMAN ISLANDS", "Cayman Islands", "KY"),
    ("DOMINICA", "Dominica", "DM"),
    ("DOMINICAN REPUBLIC", "Dominican Rep.", "DO"),
    ("GRENADA", "Grenada", "GD"),
    ("JAMAICA", "Jamaica", "JM"),
    ("MONTSERRAT", "Montserrat", "MS"),
    ("SINT MAARTEN", "Sint Maarten", "SX"),
    ("ST. KITTS & NEVIS", "St. Kitts/Nevis", "KN"),
    ("ST. LUCIA", "St. Lucia", "LC"),
    ("ST. VINCENT & GRENADINES", "St. Vincent", "VC"),
    ("TRINIDAD & TOBAGO", "Trinidad/Tobago", "TT"),
    ("TURKS & CAICOS ISLANDS", "Turks & Caicos", "TC"),
]


class DataError(Exception):
    pass


class Row:
    def __init__(self, text, group, territory):
        self.text = text
        self.group = group
        self.territory = territory  # libphonenumber's territory for the code's country
        self.codes = []


def make_rows():
    """Every row the table may hold, in table order, keyed by NANPA's location."""
    rows = {}
    for postal, name in sorted(US_STATES.items(), key=lambda item: item[1]):
        rows[postal] = Row(postal, US_STATE, "US")
    for location, text, territory in US_TERRITORIES:
        rows[location] = Row(text, US_TERRITORY, territory)
    for location, text in CANADA_REGIONS:
        rows[location] = Row(text, CANADA, "CA")
    for location, text, territory in CARIBBEAN_MEMBERS:
        rows[location] = Row(text, CARIBBEAN, territory)
    return rows


def read_nanpa(path):
    """(file date, [(code, location, in-service date or None, in service now)]) of the
    geographic codes that are assigned."""
    with open(path, newline="", encoding="utf-8") as file:
        lines = list(csv.reader(file))
    if not lines or lines[0][:1] != ["File Date"] or len(lines[0]) < 2:
        raise DataError(f"{path}: the first line is not the report's file date")
    file_date = datetime.datetime.strptime(lines[0][1], "%m/%d/%Y").date()
    header = lines[1]
    codes = []
    for number, fields in enumerate(lines[2:], start=3):
        if len(fields) != len(header):
            raise DataError(f"{path} line {number}: {len(fields)} fields, the header has {len(header)}")
        entry = dict(zip(header, fields))
        if entry["USE"] != "G" or entry["ASSIGNED"] != "Yes":
            continue
        date = entry["IN_SERVICE_DT"].strip()
        in_service_date = datetime.datetime.strptime(date, "%d-%b-%Y").date() if date else None
        codes.append((int(entry["NPA_ID"]), entry["LOCATION"].strip(), in_service_date,
                      entry["IN_SERVICE"] == "Y"))
    return file_date, codes


def geocoding_region(description):
    """The table's region text for one description of libphonenumber's geocoding, or None for
    a place it names without its state or province (the Caribbean's towns and islands)."""
    names = {name: postal for postal, name in US_STATES.items()}
    names["Washington State"] = "WA"
    names["Washington D.C."] = "DC"
    if description in names:
        return names[description]
    if description in CANADA_GEOCODING:
        return CANADA_GEOCODING[description]
    match = re.fullmatch(r".+, ([A-Z]{2})", description)
    if match:
        postal = match.group(1)
        if postal in US_STATES:
            return postal
        if postal in CANADA_POSTAL:
            return CANADA_POSTAL[postal]
    return None


def read_geocoding(path):
    """({code: set of region texts}, [stray exchange lines]): the regions come from the
    area-code lines ("1303|Colorado") and, for a code without one, from its exchange lines
    ("1201200|Jersey City, NJ"); an exchange line naming another region than its code's
    area-code line is stray, listed but not held against the code."""
    whole = {}
    exchanges = {}
    exchange_lines = []
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            prefix, _, description = line.partition("|")
            if not prefix.startswith("1") or len(prefix) < 4 or not prefix.isdigit():
                raise DataError(f"{path}: a line that is no prefix of country code 1: {line!r}")
            code = int(prefix[1:4])
            region = geocoding_region(description)
            if len(prefix) == 4:
                if region is None:
                    raise DataError(f"{path}: no region for the area-code line {line!r}")
                whole.setdefault(code, set()).add(region)
            elif region is not None:
                exchanges.setdefault(code, set()).add(region)
                exchange_lines.append((code, prefix, description, region))
    strays = [f"{prefix} ({description})" for code, prefix, description, region in exchange_lines
              if code in whole and region not in whole[code]]
    for code, regions in exchanges.items():
        whole.setdefault(code, regions)
    return whole, strays


def read_metadata(path):
    """{code: libphonenumber territory} for every code 200-999 whose fixed-line numbers one
    territory of country code 1 describes: the members that name their codes as leading digits,
    then Canada and the United States by their fixed-line patterns."""
    root = ElementTree.parse(path).getroot()
    territories = [t for t in root.iter("territory") if t.get("countryCode") == "1"]
    owner = {}

    def fixed_line(territory):
        node = territory.find("fixedLine/nationalNumberPattern")
        return re.compile(re.sub(r"\s+", "", node.text))

    # Numbers of a code: a few exchanges and lines, enough to meet a pattern that accepts any
    # exchange of the code.
    samples = ["2345678", "5551234", "8001234", "9990000", "2000000", "4567890"]
    for territory in territories:
        leading = territory.get("leadingDigits")
        if leading is None:
            continue
        pattern = re.compile(leading)
        for code in range(200, 1000):
            if pattern.fullmatch(str(code)):
                owner.setdefault(code, territory.get("id"))
    for territory_id in ("CA", "US"):
        territory = next(t for t in territories if t.get("id") == territory_id)
        pattern = fixed_line(territory)
        for code in range(200, 1000):
            if code not in owner and any(pattern.fullmatch(f"{code}{s}") for s in samples):
                owner[code] = territory_id
    return owner


def read_release(path):
    """libphonenumber's commit and its date, from the data directory's README."""
    text = path.read_text(encoding="utf-8")
    match = re.search(r"google/libphonenumber, commit ([0-9a-f]+) \((\d{4}-\d{2}-\d{2})\)", text)
    if not match:
        raise DataError(f"{path}: no libphonenumber commit and date")
    return match.group(1), match.group(2)


def codes_text(codes):
    return ", ".join(str(code) for code in codes) if codes else "none"


def build(data):
    file_date, nanpa = read_nanpa(data / "npa_report.csv")
    geocoding, strays = read_geocoding(data / "geocoding-en-1.txt")
    metadata = read_metadata(data / "PhoneNumberMetadata.xml")
    commit, release_date = read_release(data / "README.md")

    rows = make_rows()
    problems = []
    taken = []
    later = []
    later_in_table = []
    for code, location, in_service_date, in_service in nanpa:
        if not (in_service or (in_service_date is not None and in_service_date <= CUT_OFF)):
            if in_service_date is not None:
                later.append(code)
            continue
        row = rows.get(location)
        if row is None:
            problems.append(f"{code}: no region text for NANPA's location {location!r}")
            continue
        row.codes.append(code)
        taken.append((code, row))
        if not in_service:
            later_in_table.append(code)

    taken_codes = {code for code, _ in taken}
    only_nanpa = []
    disagree = []
    for code, row in sorted(taken, key=lambda item: item[0]):
        territory = metadata.get(code)
        if territory is not None and territory != row.territory:
            disagree.append(f"{code} ({row.text}: libphonenumber's metadata has {territory})")
        if row.group in (US_STATE, CANADA):
            regions = geocoding.get(code)
            if regions is None:
                only_nanpa.append(code)
            elif regions != {row.text}:
                disagree.append(f"{code} ({row.text}: libphonenumber's geocoding has "
                                f"{', '.join(sorted(regions))})")
        elif territory is None:
            only_nanpa.append(code)
    only_libphonenumber = sorted(
        code for code in set(geocoding) | {c for c, t in metadata.items() if t in ("US", "CA")}
        if code not in taken_codes)
    # The members that name their codes as leading digits may list codes the report has not put
    # in service: those count as known only to libphonenumber too.
    only_libphonenumber = sorted(set(only_libphonenumber) | {
        code for code, t in metadata.items() if t not in ("US", "CA") and code not in taken_codes})

    if disagree:
        problems.append("the sources disagree on " + "; ".join(disagree))
    for row in rows.values():
        if not (2 <= len(row.text) <= 16 and all(32 <= ord(c) < 127 for c in row.text)):
            problems.append(f"region text {row.text!r} is not 2 to 16 printable characters")
    if problems:
        raise DataError("\n".join(problems))

    used = [row for row in rows.values() if row.codes]
    for row in used:
        row.codes.sort()
    facts = {
        "file_date": file_date,
        "commit": commit,
        "release_date": release_date,
        "only_nanpa": only_nanpa,
        "only_libphonenumber": only_libphonenumber,
        "later": sorted(later),
        "later_in_table": sorted(later_in_table),
        "count": len(taken),
        "strays": strays,
    }
    return used, facts


def identifier(text):
    words = re.findall(r"[A-Za-z0-9]+", text)
    return "k" + "".join(word if word.isupper() else word[0].upper() + word[1:] for word in words)


def fill(first, words, indent, width=100):
    """Lines of at most width characters: first, then the words separated by blanks; every line
    after the first starts with indent."""
    lines = []
    line = first
    for word in words:
        joiner = "" if line == first and first.endswith(("{", " ")) else " "
        if len(line) + len(joiner) + len(word) > width and line != first:
            lines.append(line)
            line = indent + word
        else:
            line += joiner + word
    lines.append(line)
    return lines


def comment(text):
    return fill("//", text.split(" "), "// ")


def code_array(name, codes):
    first = f"constexpr std::int16_t {name}[] = {{"
    one_line = first + ", ".join(str(code) for code in codes) + "};"
    if len(one_line) <= 100:
        return [one_line]
    words = [f"{code}," for code in codes[:-1]] + [f"{codes[-1]}}};"]
    return [first] + fill("    ", words, "    ")


def render(rows, facts):
    groups = {}
    for row in rows:
        groups[row.group] = groups.get(row.group, 0) + len(row.codes)
    out = []
    out.extend(comment("The current region table: every geographic area code of the North American "
                       f"numbering plan assigned and in service by {CUT_OFF.isoformat()}, with its "
                       "region text."))
    out.append("//")
    out.append("// Written by tools/make_region_table.py; do not edit. Regenerate with")
    out.append(f"//   {COMMAND}")
    out.append("// Sources (kept outside the repository, in ../shared/area-codes/):")
    out.extend(fill("// -", f"NANPA's area-code report, file date {facts['file_date'].isoformat()} "
                    "(npa_report.csv): the codes, their use, location and in-service dates.".split(" "),
                    "//   "))
    out.extend(fill("// -", f"libphonenumber, commit {facts['commit']} ({facts['release_date']}): its "
                    "geocoding for country code 1 (geocoding-en-1.txt) and numbering metadata "
                    "(PhoneNumberMetadata.xml), against which each code's state, province or country "
                    "is checked; they agree on every code both know.".split(" "), "//   "))
    counts = ", ".join(f"{GROUPS[g][1]} {groups[g]}" for g in GROUPS if g in groups)
    out.extend(comment(f"{facts['count']} codes: {counts}."))
    out.extend(comment("Put in service after the report's date, by then: "
                       + codes_text(facts["later_in_table"]) + "."))
    out.extend(comment("Known only to NANPA (libphonenumber lacks them): "
                       + codes_text(facts["only_nanpa"]) + "."))
    out.extend(comment("Known only to libphonenumber (so not in the table): "
                       + codes_text(facts["only_libphonenumber"]) + "."))
    out.extend(comment("Exchange lines of libphonenumber's geocoding naming another region than "
                       "their code's own line (the code's line stands): "
                       + codes_text(facts["strays"]) + "."))
    out.append("")
    out.append('#include "places/region_table.h"')
    out.append("")
    out.append("namespace marvol::survey {")
    out.append("namespace {")
    out.append("")
    out.append("// The generator lays out the rows itself, the same on every machine.")
    out.append("// clang-format off")
    names = []
    for row in rows:
        name = identifier(row.text)
        names.append(name)
        out.extend(code_array(name, row.codes))
    out.append("")
    out.append("constexpr RegionRow kRows[] = {")
    for row, name in zip(rows, names):
        out.append(f'    {{"{row.text}", {GROUPS[row.group][0]}, {name}}},')
    out.append("};")
    out.append("// clang-format on")
    out.append("")
    out.append("constexpr RegionTable kTable(kRows);")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const RegionTable& current_region_table() { return kTable; }")
    out.append("")
    out.append("}  // namespace marvol::survey")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Writes marvol's current region table.")
    parser.add_argument("data", type=Path, help="the area-code data directory")
    parser.add_argument("output", type=Path, help="the C++ file to write")
    arguments = parser.parse_args()
    try:
        rows, facts = build(arguments.data)
    except (DataError, OSError, KeyError, ValueError) as error:
        print(f"make_region_table: {error}", file=sys.stderr)
        return 1
    arguments.output.write_text(render(rows, facts), encoding="utf-8")
    print(f"make_region_table: {facts['count']} codes in {len(rows)} rows to {arguments.output}; "
          f"known only to NANPA: {codes_text(facts['only_nanpa'])}; known only to "
          f"libphonenumber: {codes_text(facts['only_libphonenumber'])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
