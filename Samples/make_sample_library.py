#!/usr/bin/env python3
"""Writes Samples/SampleLibrary.json, the Notes library that the demo and the tests run the stand-in
host against. The pictures are real: the PNGs are drawn here and packed with zlib and struct, the JPEG
is that of a PNG drawn here, encoded by ImageMagick (`convert png:- -quality 80 jpg:-`).

Run it from anywhere: python3 Samples/make_sample_library.py
"""

import base64
import json
import pathlib
import struct
import subprocess
import zlib

STORE = "8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A"
HERE = pathlib.Path(__file__).resolve().parent


def folder_id(number):
    return f"x-coredata://{STORE}/ICFolder/p{number}"


def note_id(number):
    return f"x-coredata://{STORE}/ICNote/p{number}"


def png(width, height, pixel):
    """An RGB PNG whose pixel (x, y) has the colour pixel(x, y)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def sunset(x, y):
    return (255, 120 + 4 * y, 40 + 6 * x) if y < 10 else (20, 60 + 3 * x, 140)


def checkers(x, y):
    return (230, 230, 230) if (x // 4 + y // 4) % 2 else (40, 90, 200)


def meadow(x, y):
    return (90 + 3 * x, 160 + y, 60) if y > 12 else (150, 200, 250 - 2 * y)


def jpeg(png_bytes):
    return subprocess.run(["/usr/bin/convert", "png:-", "-quality", "80", "jpg:-"], input=png_bytes,
                          capture_output=True, check=True).stdout


def data_url(kind, data):
    return f"data:image/{kind};base64," + base64.b64encode(data).decode("ascii")


SUNSET = data_url("png", png(16, 16, sunset))
CHECKERS = data_url("png", png(12, 12, checkers))
MEADOW = data_url("jpeg", jpeg(png(24, 20, meadow)))


def note(number, name, body, created, modified, **extra):
    record = {"id": note_id(number), "name": name, "body": body}
    record.update({"createdRaw": created} if created == "missing value" else {"created": created})
    record["modified"] = modified
    record.update(extra)
    return record


def folder(number, name, notes=(), folders=()):
    return {"name": name, "id": folder_id(number), "notes": list(notes), "folders": list(folders)}


ICLOUD = [
    folder(3, "Notes", [
        note(101, "Shopping list",
             '<div><h1>Shopping list</h1></div>\n'
             '<ul class="checklist">\n'
             '<li class="checked">Oat milk</li>\n'
             '<li class="checked">Eggs (free range)</li>\n'
             '<li>Sourdough bread</li>\n'
             '<li>Tomatoes &amp; basil</li>\n'
             '</ul>\n'
             '<div><br></div>\n'
             '<div>Budget: about 25&nbsp;€</div>\n',
             "2024-03-02T09:15:00", "2024-03-09T18:42:07", pinned=True),
        note(102, "Trip to Kyoto 京都",
             '<div><h2>Trip to Kyoto 京都</h2></div>\n'
             '<div>Day 1: Fushimi Inari at sunrise, then <b>Nishiki market</b>.</div>\n'
             '<div>Day 2: 金閣寺 (Kinkaku-ji) and the bamboo grove in Arashiyama.</div>\n'
             '<div><br></div>\n'
             f'<div><img src="{SUNSET}" alt="sunset"><br></div>\n'
             '<div>Hotel: <a href="https://example.com/ryokan?stay=3&amp;guests=2">Ryokan Hana</a></div>\n',
             "2023-10-11T21:03:44", "2023-10-20T07:30:00"),
        note(103, "Recipe: Crème brûlée",
             '<div><h1>Crème brûlée</h1></div>\n'
             '<div><i>Serves 4</i> &mdash; takes 45&nbsp;minutes plus chilling.</div>\n'
             '<div><br></div>\n'
             '<div><b>Ingredients</b></div>\n'
             '<ul>\n<li>500&nbsp;ml cream</li>\n<li>5 egg yolks</li>\n<li>100&nbsp;g sugar</li>\n'
             '<li>1 vanilla pod</li>\n</ul>\n'
             '<div><br></div>\n'
             '<div><b>Method</b></div>\n'
             '<ol>\n<li>Heat the cream with the vanilla; don&#39;t let it boil.</li>\n'
             '<li>Whisk yolks &amp; sugar until pale.</li>\n<li>Bake at 150&nbsp;°C in a water bath.</li>\n</ol>\n',
             "2022-12-24T16:20:00", "2023-01-02T11:05:31"),
        note(104, "   ",
             '<div>   </div>\n<div>Just a few words under a name of spaces.</div>\n',
             "2024-01-05T08:00:00", "2024-01-05T08:00:10"),
        note(105, "Bank details",
             '<div>This note is locked.</div>\n',
             "2021-06-30T12:00:00", "2023-02-14T10:10:10", locked=True),
        note(106, "Meeting 10:00",
             '<div><b>Attendees:</b> Ana, Bo, Chiara</div>\n<div>Decisions follow in the next note.</div>\n',
             "2024-04-15T10:00:00", "2024-04-15T10:45:12"),
        note(107, "Meeting 10:00 — decisions",
             '<div><ul>\n<li>Ship the beta on <u>Friday</u></li>\n<li><strike>Move the offsite</strike> '
             'Keep the offsite date</li>\n</ul></div>\n',
             "2024-04-15T10:00:00", "2024-04-15T11:02:00"),
        note(108, "🎉 Party ideas",
             '<div>🎉🎂 Theme: <span style="color: rgb(220, 40, 40);">red</span> &amp; '
             '<span style="font-weight: bold;">gold</span></div>\n'
             '<div>Playlist: 80s, 90s 🎶</div>\n<div>Guests: 👩‍👩‍👧‍👦 family + friends</div>\n',
             "2024-05-30T19:45:00", "2024-06-01T09:00:00"),
    ]),
    folder(4, "Work", [
        note(111, "Project plan",
             '<div><h1>Project plan</h1></div>\n'
             '<div><table cellspacing="0" cellpadding="0" style="border-collapse: collapse;"><tbody>\n'
             '<tr><td valign="top"><div><b>Phase</b></div></td><td valign="top"><div><b>Owner</b></div></td>'
             '<td valign="top"><div><b>Due</b></div></td></tr>\n'
             '<tr><td valign="top"><div>Design</div></td><td valign="top"><div>Ana</div></td>'
             '<td valign="top"><div>May 3</div></td></tr>\n'
             '<tr><td valign="top"><div>Build | test</div></td><td valign="top"><div>Bo</div></td>'
             '<td valign="top"><div>June 14</div></td></tr>\n'
             '</tbody></table></div>\n'
             '<div><br></div>\n<div>Risks: vendor delays.</div>\n',
             "2024-02-01T14:30:00", "2024-04-22T16:18:45", pinned=True),
        note(112, "Code snippet",
             '<div>Reset a branch with <tt>git switch -C main origin/main</tt>:</div>\n'
             '<pre>for f in *.log; do\n  gzip "$f"   # keep the &lt;originals&gt; small\ndone\n</pre>\n'
             '<div>Done.</div>\n',
             "2023-08-08T08:08:08", "2023-08-09T09:09:09"),
        note(113, "Quotes",
             '<blockquote><div>Simplicity is prerequisite for reliability.</div></blockquote>\n'
             '<div>— Edsger W. Dijkstra</div>\n<div><br></div>\n'
             '<blockquote><div>« Le mieux est l’ennemi du bien. »</div></blockquote>\n<div>— Voltaire</div>\n',
             "2020-02-29T23:59:59", "2022-07-01T00:00:00"),
    ], [
        folder(5, "2024", [
            note(121, "Q1 review",
                 '<div><h2>Q1 review</h2></div>\n'
                 '<ul>\n<li>Revenue\n<ul>\n<li>EU up 12%</li>\n<li>US flat</li>\n</ul>\n</li>\n'
                 '<li>Hiring\n<ol>\n<li>Two engineers</li>\n<li>One designer</li>\n</ol>\n</li>\n</ul>\n'
                 '<hr>\n<div>Next review in July.</div>\n',
                 "2024-04-02T09:00:00", "2024-04-03T17:25:00"),
            note(122, "Offsite photos",
                 '<div>The meadow behind the venue:</div>\n'
                 f'<div><img src="{MEADOW}"></div>\n'
                 '<div>And the sunset from the Kyoto trip, for the slide deck:</div>\n'
                 f'<div><img src="{SUNSET}"></div>\n',
                 "2024-06-20T18:00:00", "2024-06-21T08:30:00"),
            note(123, "Salary review",
                 '<div>This note is locked.</div>\n',
                 "2024-03-15T13:00:00", "2024-03-15T13:30:00", locked=True),
        ]),
    ]),
    folder(6, "Archive", [
        note(131, "Old roadmap",
             '<div><h3>Roadmap 2021</h3></div>\n<div>Everything here shipped or was dropped.</div>\n'
             f'<div><img src="{CHECKERS}" alt="pattern"></div>\n',
             "2021-01-04T10:00:00", "2021-12-31T23:00:00"),
    ], [
        folder(7, "Recently Deleted", [
            note(132, "Old draft",
                 '<div>A draft deleted from the archive.</div>\n',
                 "2021-03-03T03:03:03", "2024-06-01T12:00:00"),
        ]),
    ]),
    folder(8, "Recently Deleted", [
        note(141, "Untitled",
             '<div>deleted by mistake?</div>\n',
             "2024-06-02T07:00:00", "2024-06-02T07:01:00"),
        note(142, "Parking spot",
             '<div>Level 3, row F</div>\n',
             "2024-05-18T15:30:00", "2024-05-18T15:30:00"),
    ]),
    folder(9, "Recently Deleted Items", [
        note(151, "Things I threw away",
             '<div>A list of what went to the recycling centre — this folder is a normal one.</div>\n',
             "2023-09-09T09:00:00", "2023-09-10T10:00:00"),
    ]),
    folder(10, "Empty"),
]

ON_MY_MAC = [
    folder(20, "Notes", [
        note(201, "Journal — März",
             '<div>Grüße aus München! Heute: Frühstück im Café, danach Spaziergang an der Isar.</div>\n'
             '<div>Ça va très bien. Ñandú, smörgåsbord, Øresund.</div>\n',
             "2024-03-10T20:15:00", "2024-03-10T21:00:00", pinned=True),
        note(202, "Links",
             '<div>Reading: <a href="https://example.org/articles/plain-text">Plain text forever</a></div>\n'
             '<div>Docs: <a href="https://example.org/docs?q=notes&amp;lang=en"><u>search results</u></a></div>\n'
             '<div><span style="font-size: 18px;">Big text</span> and '
             '<span style="font-family: Menlo;">monospace text</span></div>\n',
             "2023-11-11T11:11:11", "2023-11-12T12:12:12"),
        note(203, "Note from an old import",
             '<div>Imported from another app; Notes has no creation date for it.</div>\n',
             "missing value", "2019-07-04T12:00:00"),
        note(204, "Empty note", '', "2024-06-10T10:10:10", "2024-06-10T10:10:10"),
    ]),
    folder(21, "Private", [
        note(211, "Passwords hint",
             '<div>This note is locked.</div>\n',
             "2022-02-22T22:22:22", "2022-02-22T22:30:00", locked=True),
        note(212, "Gift ideas",
             '<div>For Mum: a <i>good</i> teapot 🫖</div>\n<div>For Leo: 🧩 puzzle, 1000&nbsp;pieces</div>\n',
             "2023-11-30T19:00:00", "2023-12-20T08:00:00"),
    ], [
        folder(22, "Someday", []),
    ]),
]

LIBRARY = {
    "about": "Generated by Samples/make_sample_library.py; edit that script, not this file.",
    "store": STORE,
    "accounts": [
        {"name": "iCloud", "folders": ICLOUD},
        {"name": "On My Mac", "folders": ON_MY_MAC},
    ],
}

(HERE / "SampleLibrary.json").write_text(json.dumps(LIBRARY, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")
