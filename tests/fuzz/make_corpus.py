#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/.

The seeds are committed; run this again only to change them.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent / "corpus"

COMPACT_USERS = 1
EARLIER_BULLETIN = 2
LEFTOVER_TALLY = 4
SUBDIRECTORY = 8
ANSI_CONSOLE = 16
NO_USERS_FILE = 32
OPTIONS = 64
PLANT_LINK = 128

# The options byte.
TOP = 1
MAP = 2
CSV_EXPORT = 4
JSON_EXPORT = 8
CURRENT_AREA_CODES = 16
MAP_ON_THE_BULLETIN = 32

# The link planted: at an output name (low nibble) to a file (high nibble), as the target lists
# them: outputs MAP.BBS, towns.csv, towns.json, the bulletin; targets MARVOL.CFG, CITY.DAT,
# CITY1.DAT, /dev/null, the users file, then the outputs.
AT_CSV, AT_JSON, AT_BULLETIN = 1, 2, 3
TO_CONFIGURATION, TO_CITY, TO_DEV_NULL, TO_USERS, TO_MAP = 0, 1, 3, 4, 5


def write(target, name, data):
    directory = HERE / target
    directory.mkdir(parents=True, exist_ok=True)
    (directory / name).write_bytes(data)


def cfg(users_dir, base, excluded):
    return b"reserved\r\n" + users_dir + b"\r\n" + base + b"\r\n" + excluded + b"\r\nreserved\r\n"


def summary(city, phone, screening=10, calls=0, uploads=0, downloads=0, messages=0):
    return (city.ljust(31, b"\0")[:31] + phone.ljust(31, b"\0")[:31] +
            struct.pack("<hhiii", screening, calls, uploads, downloads, messages))


def user_record(city, phone, screening=10, calls=0, uploads=0, downloads=0, messages=0):
    record = bytearray(1024)
    record[220:220 + len(city)] = city
    record[324:324 + len(phone)] = phone
    struct.pack_into("<hh", record, 408, screening, calls)
    struct.pack_into("<ii", record, 432, uploads, downloads)
    struct.pack_into("<i", record, 448, messages)
    return bytes(record)


def run_input(flags, configuration, users=b"", leftover=None, options=0, top=0, link=0):
    data = bytes([flags])
    if flags & OPTIONS:
        data += bytes([options])
        if options & TOP:
            data += bytes([top])
    if flags & PLANT_LINK:
        data += bytes([link])
    data += struct.pack("<H", len(configuration)) + configuration
    if flags & LEFTOVER_TALLY:
        data += bytes([len(leftover)]) + leftover
    return data + users


# The line-reading rule: byte 0 chooses padding (high four bits set) in front of the rest.
lines = {
    "crlf": b"\0line 1\r\nline 2\r\n",
    "no_final_end": b"\0a\r\nb",
    "lf_alone": b"\0a\nb\nc\n",
    "lf_then_cr": b"\0a\n\r\rb\r\n",
    "nul_inside": b"\0XY\0Z\r\n\0\r\0\n",
    "cr_nul_lf": b"\0a\r\0\nb\r",
    "end_mark": b"\0TO\x1aWNS\r\n0\r\n",
    "padded_boundary": b"\xf3ab\r\ncd\n\re\x1af",
    "padded_split_crlf": b"\xf1\rx\r\n",
}
for name, data in lines.items():
    write("line_reader_fuzz", name, data)

# The leading-number rule: telephone fields and configuration values.
numbers = {
    "phone": b"303-555-0100", "blanks_first": b"   303-555-0100", "slash": b"303/555-0100",
    "parenthesis": b"(303) 555-0100", "blank_inside": b"303 555-0100", "points": b"303.555.0100",
    "plus_one": b"+1 303 555 0100", "exponent": b"303E2-0100", "d_exponent": b"1d-3",
    "nul_field": bytes(31), "percent": b"123%", "percent_point": b"1.5%", "ampersand": b"70000&",
    "hex": b"&HFFFF", "hex_32": b"&H12345678&", "octal": b"&O777", "bare_octal": b"&17",
    "too_large": b"1E400", "too_small": b"1E-400", "many_digits": b"9" * 400,
    "cr_first": b"\r&H10", "exponent_sign_only": b"5E-%",
}
for name, data in numbers.items():
    write("leading_number_fuzz", name, data)

locations = {
    "comma_code": b"Austin, TX",
    "word_code_lower": b"Portland or",
    "full_name": b"Santa Fe New Mexico",
    "home_country": b"Toronto, ON, Canada",
    "accents": b"Montr\x82al, Qu\x82bec",
    "dotted_letters": b"Washington, D.C.",
    "abroad": b"Perth, WA, Australia",
    "town_alone": b"Port Washington",
    "cut_short": b"Kitchener-Waterloo, British Co",
    "control_bytes": b"Austin\x1b[2J,\tTX\x00",
}
for name, data in locations.items():
    write("location_text_fuzz", name, data)

# marvol-view's reading of a bulletin (a whole bulletin made by a run is committed beside these).
bulletins = {
    "page_header": b"@X0F@MOREON@@BREAKON@@CLS@\r\n",
    "colours": b"@X0F\xdb@X7F\xdf\xdf@X71 Marvollenroster @x1b low @X1\r\n",
    "page_break": b" \r\n@X0F@MORE@\r\n@X0F@CLS@",
    "lone_controls": b"@CLS@MORE@ @MOREON @BREAKON@@X@@\r\r\n\n",
    "wide_line": b"@X1F" + b"\xb3" * 200 + b"\r\n",
}
for name, data in bulletins.items():
    write("bulletin_parser_fuzz", name, data)

oakdale = [summary(b"Oakdale", b"919-555-0100", calls=12, uploads=1, downloads=6, messages=40),
           summary(b"Oakdale", b"919-555-0101", calls=5, uploads=2, downloads=3, messages=7),
           summary(b"Tulsa", b"918-555-0100", calls=340),
           summary(b"Nowhere", b"(303) 555-0100"),
           summary(b"Skipped", b"303-555-0100", screening=0)]
runs = {
    "compact_three_towns": run_input(COMPACT_USERS | EARLIER_BULLETIN,
                                     cfg(b"", b"TOWNS", b"0"), b"".join(oakdale)),
    "raw_two_records": run_input(0, cfg(b"", b"TOWNS", b"10"),
                                 user_record(b"Mobile", b"251-555-0100", screening=3) +
                                 user_record(b"Regina", b"306-555-0100", screening=3)),
    "subdirectory": run_input(COMPACT_USERS | SUBDIRECTORY | EARLIER_BULLETIN | ANSI_CONSOLE,
                              cfg(b"sub/", b"sub/TOWNS", b"&H0"), b"".join(oakdale)),
    "leftover_tally": run_input(COMPACT_USERS | LEFTOVER_TALLY, cfg(b"", b"TOWNS", b"0"),
                                b"".join(oakdale[:2]),
                                leftover=b"Oakdale".ljust(33, b"\0") + b"NC".ljust(41, b"\0") +
                                struct.pack("<hhhhh", 1, 1, 1, 1, 1) + bytes(44) + b"tail"),
    "no_users_file": run_input(NO_USERS_FILE | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"0")),
    "missing_users_directory": run_input(EARLIER_BULLETIN, cfg(b"nodir/", b"TOWNS", b"0")),
    "excluded_overflow": run_input(COMPACT_USERS | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"1D999"),
                                   b"".join(oakdale[:1])),
    "phone_percent": run_input(COMPACT_USERS, cfg(b"", b"TOWNS", b"0"),
                               summary(b"A", b"70000%")),
    "city_without_end": run_input(COMPACT_USERS | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"0"),
                                  oakdale[0] + summary(b"X" * 31, b"919")),
    "calls_overflow": run_input(COMPACT_USERS | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"0"),
                                summary(b"A", b"919", calls=32760) + summary(b"A", b"919", calls=8)),
    "text_part_too_long": run_input(COMPACT_USERS | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"0"),
                                    summary(b"T" * 29, b"919")),
    "two_pages": run_input(COMPACT_USERS, cfg(b"", b"B", b"0"),
                           b"".join(summary(b"Town %d" % i, b"%d" % (201 + i), calls=i)
                                    for i in range(16))),
    "short_configuration": run_input(EARLIER_BULLETIN, b"a\r\n\r\nTOWNS\r\n"),
    "lf_configuration": run_input(0, b"a\n\nTOWNS\n0\n\n"),
    "every_option": run_input(COMPACT_USERS | EARLIER_BULLETIN | OPTIONS, cfg(b"", b"TOWNS", b"0"),
                              b"".join(oakdale), options=TOP | MAP | CSV_EXPORT | JSON_EXPORT |
                              CURRENT_AREA_CODES, top=2),
    "map_on_the_bulletin": run_input(COMPACT_USERS | EARLIER_BULLETIN | OPTIONS,
                                     cfg(b"", b"TOWNS", b"0"), b"".join(oakdale),
                                     options=MAP | MAP_ON_THE_BULLETIN),
    "export_linked_to_users": run_input(COMPACT_USERS | OPTIONS | PLANT_LINK,
                                        cfg(b"", b"TOWNS", b"0"), b"".join(oakdale),
                                        options=CSV_EXPORT, link=AT_CSV | TO_USERS << 4),
    "bulletin_linked_to_configuration": run_input(COMPACT_USERS | PLANT_LINK,
                                                  cfg(b"sub/", b"sub/TOWNS", b"0"),
                                                  b"".join(oakdale),
                                                  link=AT_BULLETIN | TO_CONFIGURATION << 4),
    "export_linked_to_a_device": run_input(COMPACT_USERS | OPTIONS | PLANT_LINK,
                                           cfg(b"", b"TOWNS", b"0"), b"".join(oakdale),
                                           options=JSON_EXPORT, link=AT_JSON | TO_DEV_NULL << 4),
    "export_linked_to_the_map": run_input(COMPACT_USERS | OPTIONS | PLANT_LINK,
                                          cfg(b"", b"TOWNS", b"0"), b"".join(oakdale),
                                          options=MAP | CSV_EXPORT, link=AT_CSV | TO_MAP << 4),
    "export_linked_to_a_work_file": run_input(COMPACT_USERS | OPTIONS | PLANT_LINK,
                                              cfg(b"", b"TOWNS", b"0"), b"".join(oakdale),
                                              options=CSV_EXPORT, link=AT_CSV | TO_CITY << 4),
}
for name, data in runs.items():
    write("whole_run_fuzz", name, data)
