#!/usr/bin/env python3
"""Checks that the export run's stages depend on each other one way only.

The files of Sources/NotesExport/Export below are listed in the order a note meets them on its way
through a run. Each may include the headers of the files before it, never those after it: a stage
takes the result of an earlier one and hands its own on, and nothing reaches back. ExportRun, which
drives the stages, comes last. Prints each finding and a last line "N findings"; exits 1 when there
is any.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
export = root / "Sources" / "NotesExport" / "Export"
public = root / "Sources" / "NotesExport" / "include" / "ombel"  # where a stage's header may be public

stages = [
    "RunContext",      # what every stage reads
    "RunFolders",      # the folders, and which the run reads
    "RunPins",         # a full run's pins
    "BundleFolder",    # a full run's bundle folder and its pictures
    "FolderNotes",     # one folder's notes
    "FolderBodies",    # their bodies
    "NoteLine",        # one note's line
    "NoteConversion",  # the lines and pictures of a folder's notes
    "FolderConversion",  # the same on a few threads, while the next part is fetched
    "SortLines",       # the lines in the order of notes.jsonl
    "BundleFiles",     # manifest.json and notes.jsonl
    "RunCounts",       # the counts carried forward, and the summary
    "ExportRun",       # the run, driving the stages in this order
]
include = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.MULTILINE)

findings = []
for place, stage in enumerate(stages):
    files = [export / (stage + ".h"), public / (stage + ".h"), export / (stage + ".cpp")]
    if not any(path.is_file() for path in files):
        findings.append(f"{stage}: no such stage in {export.relative_to(root)}")
    for path in files:
        if not path.is_file():
            continue
        for name in include.findall(path.read_text()):
            if name in stages and stages.index(name) > place:
                findings.append(f"{path.relative_to(root)}: includes {name}.h, a later stage")

for finding in findings:
    print(finding)
print(f"{len(findings)} findings")
sys.exit(1 if findings else 0)
