#!/usr/bin/env python3
"""Writes a large Notes library for the stand-in host, the shape of a long-kept one.

    scripts/make-large-library.py NOTES OUT.json [--seed N] [--host-delay SECONDS]

Folders of 500 notes in one account; each note about 3 KB of sentences drawn from a few thousand
made-up words (so the text compresses like prose, not like a short word list), and one note in 20
with its own 30 KB PNG picture (random bytes after a PNG signature, so it stays stored). Creation
times spread over ten years; one note in 50 is pinned. The same arguments give the same file.
With --host-delay the stand-in host waits that long before each answer, as Notes takes its time.
"""
import argparse
import base64
import itertools
import json
import random

NOTES_PER_FOLDER = 500
TEXT_BYTES = 3000
PICTURE_BYTES = 30 * 1024
PICTURE_EVERY = 20
PINNED_EVERY = 50
STORE = "8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A"


def vocabulary(rng):
    letters = "etaoinshrdlucmfwypvbgkjqxz"
    weights = [12, 9, 8, 8, 7, 7, 6, 6, 6, 4, 4, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1]
    words = set()
    while len(words) < 4000:
        words.add("".join(rng.choices(letters, weights, k=rng.choice([2, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9]))))
    # Zipf-like use: a few words often, most rarely, as in prose.
    ordered = sorted(words)
    rng.shuffle(ordered)
    return ordered, list(itertools.accumulate(1.0 / (rank + 1) for rank in range(len(ordered))))


def paragraph(rng, words, weights, size):
    sentences = []
    length = 0
    while length < size:
        chosen = rng.choices(words, cum_weights=weights, k=rng.randint(6, 18))
        sentence = " ".join(chosen).capitalize() + rng.choice([".", ".", ".", "?", "!", ":"])
        sentences.append(sentence)
        length += len(sentence) + 1
    return " ".join(sentences)[:size]


def body(rng, words, weights, number):
    html = f"<div><h1>Note {number}</h1></div>"
    while len(html) < TEXT_BYTES:
        html += "<div>" + paragraph(rng, words, weights, rng.randint(200, 700)) + "</div>"
    if number % PICTURE_EVERY == 0:
        picture = b"\x89PNG\r\n\x1a\n" + rng.randbytes(PICTURE_BYTES - 8)
        html += '<div><img src="data:image/png;base64,' + base64.b64encode(picture).decode() + '"></div>'
    return html


def created(number):
    return "%04d-%02d-%02dT%02d:%02d:%02d" % (2015 + number * 7 % 10, 1 + number * 5 % 12, 1 + number * 3 % 28,
                                               number * 11 % 24, number * 13 % 60, number % 60)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("notes", type=int)
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--host-delay", type=float, default=0.0)
    arguments = parser.parse_args()
    rng = random.Random(arguments.seed)
    words, weights = vocabulary(rng)
    folders = (arguments.notes + NOTES_PER_FOLDER - 1) // NOTES_PER_FOLDER
    with open(arguments.out, "w", encoding="utf-8") as out:
        out.write('{"store":"%s",' % STORE)
        if arguments.host_delay > 0:
            out.write('"faults":{"delaySeconds":%s},' % json.dumps(arguments.host_delay))
        out.write('"accounts":[{"name":"iCloud","folders":[')
        for folder in range(1, folders + 1):
            out.write("," if folder > 1 else "")
            out.write('{"name":"Folder %d","id":"x-coredata://%s/ICFolder/p%d","notes":[' % (folder, STORE, folder))
            first = (folder - 1) * NOTES_PER_FOLDER + 1
            for number in range(first, min(first + NOTES_PER_FOLDER, arguments.notes + 1)):
                note = {
                    "id": "x-coredata://%s/ICNote/p%d" % (STORE, number),
                    "name": "Note %d" % number,
                    "created": created(number),
                    "modified": "2024-01-02T03:04:05",
                    "pinned": number % PINNED_EVERY == 0,
                    "body": body(rng, words, weights, number),
                }
                out.write(("," if number > first else "") + json.dumps(note, separators=(",", ":")))
            out.write("]}")
        out.write("]}]}")


if __name__ == "__main__":
    main()
