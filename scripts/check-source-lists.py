#!/usr/bin/env python3
"""Checks that the CMake source lists are explicit and whole.

Every .c/.cc/.cpp/.mm file under Sources, Tests, Benchmarks and Fuzz must be named, by its path from
that folder, in the CMakeLists.txt of its own folder or of a folder above it (both halves of a
platform pair are named, each in its branch of an if(APPLE)); every source a CMakeLists.txt names
must exist; and no CMakeLists.txt or CMake module gathers files with file(GLOB ...).
Prints each finding and a last line "N findings"; exits 1 when there is any.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
folders = ["Sources", "Tests", "Benchmarks", "Fuzz"]
suffixes = {".c", ".cc", ".cpp", ".mm"}
source_name = re.compile(r"[\w./+-]+\.(?:c|cc|cpp|mm)\b")
glob = re.compile(r"\bfile\s*\(\s*GLOB", re.IGNORECASE)


def cmake_text(path):
    # Comments are not lists.
    return "\n".join(line.split("#", 1)[0] for line in path.read_text().splitlines())


lists = {path.parent: cmake_text(path) for path in root.rglob("CMakeLists.txt") if "build" not in path.relative_to(root).parts[:1]}
findings = []

for folder, text in sorted(lists.items()):
    if glob.search(text):
        findings.append(f"{(folder / 'CMakeLists.txt').relative_to(root)}: gathers files with file(GLOB)")
    for name in source_name.findall(text):
        if "${" in name or name.startswith("/"):
            continue
        if not (folder / name).is_file():
            findings.append(f"{(folder / 'CMakeLists.txt').relative_to(root)}: names {name}, which does not exist")

for module in sorted((root / "cmake").glob("*.cmake")):
    if glob.search(cmake_text(module)):
        findings.append(f"{module.relative_to(root)}: gathers files with file(GLOB)")

for top in folders:
    for source in sorted((root / top).rglob("*")):
        if source.suffix not in suffixes or not source.is_file():
            continue
        listed = False
        folder = source.parent
        while True:
            text = lists.get(folder)
            if text is not None:
                relative = re.escape(source.relative_to(folder).as_posix())
                if re.search(r"(?<![\w./+-])" + relative + r"(?![\w./+-])", text):
                    listed = True
                    break
            if folder == root / top:
                break
            folder = folder.parent
        if not listed:
            findings.append(f"{source.relative_to(root)}: in no CMakeLists.txt source list")

for finding in findings:
    print(finding)
print(f"{len(findings)} findings")
sys.exit(1 if findings else 0)
