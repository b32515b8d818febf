#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/.

The seeds are committed; run this again only to change them.
"""
import os
import pathlib
import sqlite3
import struct
import tempfile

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
HOST_OPTIONS = 64

# The host byte: the host's file (bits 0 to 2), the form --dialect names (bits 3 to 5, 0 for the
# host's own), --wide-counts, --csv-bom.
NATIVE, SYNCHRONET_TAB, SYNCHRONET_DAT, WWIV, ENIGMA, MYSTIC = range(6)
OWN_FORM, NATIVE_FORM, SYNCHRONET_FORM, ANSI_FORM, WWIV_FORM, MYSTIC_FORM = (i << 3 for i in range(6))
WIDE_COUNTS = 64
CSV_BOM = 128
# The --since byte: 30 days for each, 63 for the longest; then --log in bits 6 and 7.
LONGEST_SINCE = 63
LOG_NEW, LOG_EARLIER, LOG_AT_THE_USERS_FILE = (i << 6 for i in range(1, 4))

# The link planted: at an output name (low nibble) to a file (high nibble), as the target lists
# them: outputs MAP.BBS, towns.csv, towns.json, the bulletin; targets MARVOL.CFG, CITY.DAT,
# CITY1.DAT, /dev/null, the users file, then the outputs.
# The log's name run.log is the last output.
AT_CSV, AT_JSON, AT_BULLETIN, AT_LOG = 1, 2, 3, 4
TO_CONFIGURATION, TO_CITY, TO_CITY1, TO_DEV_NULL, TO_USERS, TO_MAP = 0, 1, 2, 3, 4, 5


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


def run_input(flags, configuration, users=b"", leftover=None, options=0, top=0, link=0, host=0,
              since=0):
    data = bytes([flags])
    if flags & OPTIONS:
        data += bytes([options])
        if options & TOP:
            data += bytes([top])
        if options & HOST_OPTIONS:
            data += bytes([host, since])
    if flags & PLANT_LINK:
        data += bytes([link])
    data += struct.pack("<H", len(configuration)) + configuration
    if flags & LEFTOVER_TALLY:
        data += bytes([len(leftover)]) + leftover
    return data + users


# The other hosts' files, from their layouts (src/hosts/synchronet.h, wwiv.h,
# enigma_database.h).
SYNCHRONET_TAB_FIELDS = {"number": 0, "location": 9, "telephone": 11, "misc": 16, "last_on": 30,
                         "logons": 32, "posts": 37, "uploads": 43, "downloads": 45, "level": 49,
                         "restrictions": 55}
SYNCHRONET_DAT_FIELDS = {"location": 276, "telephone": 326, "last_on": 354, "logons": 388,
                         "posts": 418, "uploads": 455, "downloads": 470, "level": 497,
                         "restrictions": 525, "misc": 538}


def synchronet_tab_line(**fields):
    texts = [b""] * 56
    for name, value in fields.items():
        texts[SYNCHRONET_TAB_FIELDS[name]] = value
    line = b"\t".join(texts)
    return line.ljust(999, b"\t") + b"\n"


def synchronet_dat_record(**fields):
    record = bytearray(b"\3" * 834)
    for at in range(98, 833, 100):
        record[at:at + 2] = b"\r\n"
    for name, value in fields.items():
        at = SYNCHRONET_DAT_FIELDS[name]
        record[at:at + len(value)] = value
    return bytes(record)


def wwiv_record(telephone=b"", city=b"", state=b"", country=b"", inact=0, level=10, posts=0,
                uploads=0, downloads=0, logons=0, last_logoff=0):
    record = bytearray(1024)
    for at, text in ((59, telephone), (116, city), (147, state), (150, country)):
        record[at:at + len(text)] = text
    record[576] = inact
    record[584] = level
    struct.pack_into("<H", record, 694, posts)
    struct.pack_into("<HH", record, 714, uploads, downloads)
    struct.pack_into("<H", record, 720, logons)
    struct.pack_into("<I", record, 796, last_logoff)
    return bytes(record)


def enigma_database(users, wal=False, schema=None):
    """The bytes of a user.sqlite3 in small pages, so that a seed stays short."""
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "user.sqlite3")
        db = sqlite3.connect(path)
        db.execute("PRAGMA page_size=512")
        for statement in schema or [
                "CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL UNIQUE)",
                "CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL,"
                " prop_value VARCHAR, UNIQUE(user_id, prop_name) ON CONFLICT REPLACE)"]:
            db.execute(statement)
        for user_id, properties in users:
            db.execute("INSERT INTO user VALUES (?, ?)", (user_id, "user%d" % user_id))
            for name, value in properties.items():
                db.execute("INSERT INTO user_property VALUES (?, ?, ?)", (user_id, name, value))
        db.commit()
        if wal:
            db.execute("PRAGMA journal_mode=WAL")
            db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        db.close()
        return pathlib.Path(path).read_bytes()


def enigma_user(location, logins="3", posts="1", last_login="2026-12-01T20:15:00.000-05:00",
                status="2"):
    properties = {"location": location, "login_count": logins, "post_count": posts,
                  "ul_total_count": "0", "dl_total_count": "2", "last_login_timestamp": last_login}
    if status is not None:
        properties["account_status"] = status
    return properties


ENIGMA_USERS = [(1, enigma_user("Austin, TX")), (2, enigma_user("Montr\u00e9al, Qu\u00e9bec")),
                (5, enigma_user("Halifax NS", last_login="")),
                (7, enigma_user("Tulsa, OK", status="0")), (9, enigma_user("Boise", status=None))]


# A host reader's input: the reading rules (--since, the area-code table, the reader's choice;
# line 4's value; the oldest call), then the host's bytes.
def host_input(choice, host_bytes, since=None, current_table=False, excluded=0):
    flags = choice << 2 | (1 if since is not None else 0) | (2 if current_table else 0)
    return bytes([flags, excluded]) + struct.pack("<i", since or 0) + host_bytes


DAT = 1  # the Synchronet target's choice of user.dat
A_TAB_USER = dict(number=b"1", location=b"Austin, TX", telephone=b"512-555-0100", misc=b"0",
                  last_on=b"20261201T2015Z", logons=b"12", posts=b"3", uploads=b"1",
                  downloads=b"4", level=b"50", restrictions=b"")
A_DAT_USER = dict(location=b"Regina SK", telephone=b"306-555-0100", misc=b"00000000",
                  restrictions=b"00000000", last_on=b"6770C100", logons=b"12", posts=b"3",
                  uploads=b"1", downloads=b"4", level=b"50")
synchronet_users = {
    "tab_caller": host_input(0, synchronet_tab_line(**A_TAB_USER)),
    "tab_fifth_line": host_input(4 << 1, synchronet_tab_line(**dict(A_TAB_USER, number=b"5"))),
    "tab_deleted": host_input(0, synchronet_tab_line(**dict(A_TAB_USER, misc=b"1"))),
    "tab_network_account": host_input(0, synchronet_tab_line(
        **dict(A_TAB_USER, restrictions=b"Q"))),
    "tab_screened_since": host_input(0, synchronet_tab_line(**A_TAB_USER), since=1800000000,
                                     excluded=50),
    "tab_short_line": host_input(0, b"1\tAlias\t\t\t\t\t\t\t\tBoise, ID\n"),
    "tab_huge_figures": host_input(0, synchronet_tab_line(
        **dict(A_TAB_USER, logons=b"99999999999", location=b"Halifax, Nova Scotia"))),
    "dat_caller": host_input(DAT, synchronet_dat_record(**A_DAT_USER), current_table=True),
    "dat_phone_only": host_input(DAT, synchronet_dat_record(**dict(A_DAT_USER, location=b"Nowhere"))),
    "dat_inactive": host_input(DAT, synchronet_dat_record(**dict(A_DAT_USER, misc=b"40"))),
    "dat_broken_level": host_input(DAT, synchronet_dat_record(**dict(A_DAT_USER, level=b"x"))),
}
for name, data in synchronet_users.items():
    write("synchronet_user_fuzz", name, data)

A_WWIV_USER = dict(telephone=b"919-555-0100", city=b"Oakdale", state=b"NC", country=b"USA",
                   level=20, posts=40, uploads=1, downloads=6, logons=12, last_logoff=1796000000)
wwiv_users = {
    "caller": host_input(0, wwiv_record(**A_WWIV_USER)),
    "canadian": host_input(0, wwiv_record(**dict(A_WWIV_USER, city=b"Regina", state=b"SK",
                                                 country=b"CAN")), current_table=True),
    "abroad": host_input(0, wwiv_record(**dict(A_WWIV_USER, state=b"", country=b"GBR"))),
    "phone_only": host_input(0, wwiv_record(**dict(A_WWIV_USER, state=b"", country=b""))),
    "deleted": host_input(0, wwiv_record(**dict(A_WWIV_USER, inact=1))),
    "screened_since": host_input(0, wwiv_record(**A_WWIV_USER), since=1797000000, excluded=20),
    "fields_without_end": host_input(0, wwiv_record(**dict(A_WWIV_USER, city=b"C" * 31,
                                                           telephone=b"9" * 13))),
}
for name, data in wwiv_users.items():
    write("wwiv_user_fuzz", name, data)

def mystic_record(city=b"", home=b"", data=b"", flags=0, security=20, last_on=0, calls=1,
                  downloads=0, uploads=0, posts=0):
    """A Mystic 1.10 users.dat record: Pascal strings and little-endian numbers."""
    record = bytearray(1536)
    struct.pack_into("<i", record, 4, flags)
    for offset, text in ((117, city), (153, home), (169, data)):
        record[offset] = len(text)
        record[offset + 1:offset + 1 + len(text)] = text
    struct.pack_into("<h", record, 921, security)
    struct.pack_into("<IiH", record, 1048, last_on, calls, downloads)
    struct.pack_into("<i", record, 1070, uploads)
    struct.pack_into("<i", record, 1078, posts)
    return bytes(record)


# The Mystic target's choice is the layout (0 is 1.10's).
A_MYSTIC_USER = dict(city=b"Austin Tx", home=b"512-555-0102", last_on=0x5CD6933D, calls=12,
                     downloads=65535, uploads=3, posts=70000)
mystic_users = {
    "caller": host_input(0, mystic_record(**A_MYSTIC_USER)),
    "proper_case": host_input(0, mystic_record(**dict(A_MYSTIC_USER, city=b"Portland, Or"))),
    "data_phone_only": host_input(0, mystic_record(**dict(A_MYSTIC_USER, home=b"",
                                                          data=b"716-555-0100"))),
    "deleted": host_input(0, mystic_record(**dict(A_MYSTIC_USER, flags=0x004))),
    "locked_out_since": host_input(0, mystic_record(**dict(A_MYSTIC_USER, flags=0x001)),
                                   since=1780000000, excluded=20),
    "length_past_field": host_input(0, mystic_record(**A_MYSTIC_USER)[:117] + b"\xff" +
                                    mystic_record(**A_MYSTIC_USER)[118:]),
    "pipe_codes": host_input(0, mystic_record(**dict(A_MYSTIC_USER, city=b"|UN|CL, TX"))),
    "moved_layout": host_input(1, mystic_record(**A_MYSTIC_USER)),
    "packed_layout": host_input(2, b"\x00\x01A\x01\x31\x00\x00\x14\x00" + bytes(18)),
}
for name, data in mystic_users.items():
    write("mystic_user_fuzz", name, data)

# Declarations in a Mystic install's own syntax.
pascal_texts = {
    "user_110": b"""{$PACKRECORDS 1}
Const NameSize = 30; (* sizes *)
Type
  SmallWord = System.Word;
  Integer = SmallInt;
  Word = SmallWord;
  Letters = Set of 1..26;
  RecUser = Record
    Number, Flags : LongInt;
    Names : Array[1..2] of String[NameSize];
    Secret : String[15]; Street : String[NameSize];
    City : String[25]; Postcode : String[9];
    HomePhone, DataPhone : String[15];
    Filler : Array[185..912] of Byte;
    Access : Array[1..2] of Letters;
    Security : Integer;
    Unused : Array[923..1047] of Byte;
    LastOn, Calls : LongInt; CallsToday, DLs, DLsToday : Word;
    DLk, DLkToday, ULs, ULk, Posts : LongInt;
    Rest : Array[1..454] of Byte;
  End;
Const UserDeleted = $00000004;
""",
    "nested_and_variant": b"""Type
  Point = Packed Record X, Y : SmallInt; End;
  T = Record
    Corners : Array[1..4, Boolean] of Point;  // nested
    Inner : Record Kind : (Red, Green); Marks : Set of Char; End;
    case Byte of 0: (A : Byte);
  End;
""",
    "directives_and_pointer": b"""{$IFDEF WIN32} Const N = 10; {$ELSE} Const N = 12; {$ENDIF}
{$MODE OBJFPC}{$H+}
Type T = Record S : String; P : ^Byte; A : Array[1..N] of Integer; End;
""",
}
for name, data in pascal_texts.items():
    write("pascal_records_fuzz", name, data)

# The ENiGMA½ target's choice is the batch size less one.

# The ENiGMA½ target's choice: the database made by SQL instead of given as a file, then the
# batch size less one.
FROM_SQL = 1


def batches_of(size):
    return (size - 1) << 1


ENIGMA_TABLES = ("CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL UNIQUE);\n"
                 "CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL,"
                 " prop_value VARCHAR, UNIQUE(user_id, prop_name) ON CONFLICT REPLACE);\n")
ENIGMA_ROWS = ("INSERT INTO user VALUES (1, 'a'), (2, 'b'), (4, 'c');\n"
               "INSERT INTO user_property VALUES (1, 'location', 'Austin, TX'),"
               " (1, 'login_count', '3'), (1, 'last_login_timestamp', '2026-12-01T20:15:00Z'),"
               " (2, 'location', 'Regina SK'), (2, 'account_status', '1'),"
               " (4, 'location', 'Halifax, Nova Scotia'), (4, 'post_count', '2.5');\n")
enigma_files = {
    "five_users": host_input(batches_of(2), enigma_database(ENIGMA_USERS)),
    "five_users_wal": host_input(0, enigma_database(ENIGMA_USERS, wal=True), since=1790000000),
    "no_users": host_input(0, enigma_database([])),
    "sql_three_users": host_input(FROM_SQL, (ENIGMA_TABLES + ENIGMA_ROWS).encode()),
    "sql_many_users_in_batches": host_input(FROM_SQL | batches_of(7), (
        ENIGMA_TABLES + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 3 FROM n WHERE i < 300)"
        " INSERT INTO user SELECT i, 'u' || i FROM n;\n"
        "INSERT INTO user_property SELECT id, 'location', 'Town ' || (id % 7) || ', OK' FROM user;\n"
    ).encode()),
    "sql_property_index_apart": host_input(FROM_SQL, (
        "CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR);\n"
        "CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL,"
        " prop_value VARCHAR);\n"
        "CREATE INDEX by_user ON user_property (user_id, prop_name);\n" + ENIGMA_ROWS).encode()),
    "sql_statistics_that_favour_a_scan": host_input(FROM_SQL, (
        ENIGMA_TABLES + ENIGMA_ROWS + "ANALYZE;\n"
        "UPDATE sqlite_stat1 SET stat = '1000000 1000000 1000000';\n").encode()),
    "sql_user_an_endless_view": host_input(FROM_SQL, (
        ENIGMA_TABLES.replace("TABLE user ", "TABLE users ") +
        "CREATE VIEW user AS WITH RECURSIVE r(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM r)"
        " SELECT id FROM r;\n").encode()),
    "sql_ids_not_a_key": host_input(FROM_SQL, (
        ENIGMA_TABLES.replace("id INTEGER PRIMARY KEY", "id") +
        "INSERT INTO user VALUES (NULL, 'a'), (1, 'b'), (1, 'c'), ('x', 'd'), (2.5, 'e');\n"
        "INSERT INTO user_property VALUES (1, 'location', 'Austin, TX'),"
        " ('x', 'location', 'Boise, ID');\n").encode()),
    "sql_ids_indexed_not_a_key": host_input(FROM_SQL, (
        ENIGMA_TABLES.replace("id INTEGER PRIMARY KEY", "id UNIQUE") +
        "INSERT INTO user VALUES (1, 'a'), (2.5, 'b'), (2.7, 'c'), (NULL, 'd');\n").encode()),
    "wal_file_cut_short": host_input(0, enigma_database(ENIGMA_USERS, wal=True)[:93]),
    "odd_texts": host_input(batches_of(32), enigma_database([
        (3, enigma_user("x" * 40, logins="50.0", posts="-7", last_login="2026-12-01 20:15:00Z")),
        (4, enigma_user("", logins="9999999999999", last_login="yesterday")),
        (8, {"location": "Kelowna, British Columbia"})])),
    "property_twice_without_unique": host_input(0, enigma_database(
        [(1, enigma_user("Boise, ID"))],
        schema=["CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR)",
                "CREATE TABLE user_property (user_id INTEGER, prop_name VARCHAR, prop_value)"])),
    "user_a_view": host_input(0, enigma_database(
        [], schema=["CREATE TABLE users (id INTEGER PRIMARY KEY, user_name VARCHAR)",
                    "CREATE VIEW user AS SELECT * FROM users",
                    "CREATE TABLE user_property (user_id INTEGER, prop_name VARCHAR, "
                    "prop_value VARCHAR)"])),
    "no_database": host_input(0, b"SQLite format 3\0" + bytes(84)),
}
for name, data in enigma_files.items():
    write("enigma_users_fuzz", name, data)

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
    "home_country_at_width": b"Saint Helen, MI, United States",
    "home_country_cut": b"Sault Ste. Marie, MI, United S",
    "postal_codes": b"Halifax, NS B3H 1A1, Canada",
    "zip_and_emoji": b"Austin, TX 78701-1234 \xf0\x9f\x8c\xb5",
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
    "bulletin_linked_to_configuration": run_input(COMPACT_USERS | SUBDIRECTORY | PLANT_LINK,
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
tab_users = b"".join(synchronet_tab_line(**dict(A_TAB_USER, number=b"%d" % n, location=town))
                    for n, town in enumerate([b"Austin, TX", b"Austin TX", b"Regina SK", b""], 1))
dat_users = b"".join(synchronet_dat_record(**dict(A_DAT_USER, location=town))
                     for town in [b"Regina SK", b"Tulsa, OK", b"Nowhere"])
wwiv_users_file = bytes(1024) + b"".join(
    wwiv_record(**dict(A_WWIV_USER, city=city, state=state))
    for city, state in [(b"Oakdale", b"NC"), (b"Oakdale", b"NC"), (b"Regina", b"SK")])
HOST = OPTIONS
runs.update({
    "synchronet_tab": run_input(HOST, cfg(b"", b"TOWNS", b"0"), tab_users,
                                options=HOST_OPTIONS, host=SYNCHRONET_TAB),
    "synchronet_tab_native_form_since": run_input(HOST | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"0"),
                                                  tab_users, options=HOST_OPTIONS | MAP,
                                                  host=SYNCHRONET_TAB | NATIVE_FORM, since=20),
    "synchronet_dat_wide_csv_bom": run_input(HOST, cfg(b"", b"TOWNS", b"50"), dat_users,
                                             options=HOST_OPTIONS | CSV_EXPORT,
                                             host=SYNCHRONET_DAT | WIDE_COUNTS | CSV_BOM),
    "wwiv_ansi_form": run_input(HOST | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"0"), wwiv_users_file,
                                options=HOST_OPTIONS | JSON_EXPORT, host=WWIV | ANSI_FORM),
    "wwiv_longest_since": run_input(HOST, cfg(b"", b"TOWNS", b"0"), wwiv_users_file,
                                    options=HOST_OPTIONS, host=WWIV, since=LONGEST_SINCE),
    "enigma": run_input(HOST | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"0"),
                        enigma_database(ENIGMA_USERS), options=HOST_OPTIONS | MAP, host=ENIGMA),
    "enigma_wal_wwiv_form": run_input(HOST | SUBDIRECTORY, cfg(b"sub/", b"TOWNS", b"0"),
                                      enigma_database(ENIGMA_USERS, wal=True),
                                      options=HOST_OPTIONS | CSV_EXPORT,
                                      host=ENIGMA | WWIV_FORM | CSV_BOM),
    "log_new": run_input(HOST | COMPACT_USERS, cfg(b"", b"TOWNS", b"0"), b"".join(oakdale),
                         options=HOST_OPTIONS, host=NATIVE, since=LOG_NEW),
    "log_earlier_enigma_since": run_input(HOST, cfg(b"", b"TOWNS", b"0"),
                                          enigma_database(ENIGMA_USERS), options=HOST_OPTIONS,
                                          host=ENIGMA, since=LOG_EARLIER | 40),
    "log_at_the_users_file": run_input(HOST, cfg(b"", b"TOWNS", b"0"), tab_users,
                                       options=HOST_OPTIONS, host=SYNCHRONET_TAB,
                                       since=LOG_AT_THE_USERS_FILE),
    "log_of_a_failed_run": run_input(HOST | NO_USERS_FILE, cfg(b"", b"TOWNS", b"0"),
                                     options=HOST_OPTIONS, host=WWIV, since=LOG_EARLIER),
    "log_linked_to_the_configuration": run_input(HOST | COMPACT_USERS | PLANT_LINK,
                                                 cfg(b"", b"TOWNS", b"0"), b"".join(oakdale),
                                                 options=HOST_OPTIONS, since=LOG_NEW,
                                                 link=AT_LOG | TO_CONFIGURATION << 4),
    "log_linked_to_nothing": run_input(HOST | COMPACT_USERS | PLANT_LINK, cfg(b"", b"TOWNS", b"0"),
                                       b"".join(oakdale), options=HOST_OPTIONS, since=LOG_NEW,
                                       link=AT_LOG | TO_CITY1 << 4),
    "native_synchronet_form_wide": run_input(HOST | COMPACT_USERS, cfg(b"", b"TOWNS", b"0"),
                                             b"".join(oakdale), options=HOST_OPTIONS,
                                             host=NATIVE | SYNCHRONET_FORM | WIDE_COUNTS),
})
mystic_users_file = b"".join(
    mystic_record(**dict(A_MYSTIC_USER, city=city))
    for city in [b"Austin Tx", b"austin tx", b"|CL|UN, TX", b"Portland, Or"])
runs.update({
    "mystic_since": run_input(HOST | EARLIER_BULLETIN, cfg(b"", b"TOWNS", b"0"), mystic_users_file,
                              options=HOST_OPTIONS | MAP, host=MYSTIC, since=LONGEST_SINCE),
    "native_mystic_form": run_input(HOST | COMPACT_USERS, cfg(b"", b"TOWNS", b"0"),
                                    b"".join(oakdale), options=HOST_OPTIONS,
                                    host=NATIVE | MYSTIC_FORM),
})
for name, data in runs.items():
    write("whole_run_fuzz", name, data)
