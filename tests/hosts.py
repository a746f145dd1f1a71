#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Check that the documents list the hosts of a release as the presets do:

    tests/hosts.py SOURCE_DIR

release/hosts.sh reads the hosts of a release from the presets, through
CMake; each list below, a sentence of a document, must name in backticks
exactly their archives' CPUs or their Debian architectures, in the order of
CMakePresets.json.
"""

import os
import re
import subprocess
import sys

# The file, the sentence (its list is the group), and what it lists.
LISTS = [
    ("README.md", r"Ready packages, for Debian 12 on (.*?)\n\(", "debian"),
    ("README.md", r"\*\*Ready programs for Linux\*\* on (.*?), and a zip", "archive"),
    ("NEWS.md", r"- Debian packages for (.*?), a zip", "debian"),
    ("NEWS.md", r"programs for Linux\s+on (.*?), all made", "archive"),
    ("HACKING.md", r"`RELEASE_ARCHIVE_CPU` to its CPU \((.*?)\)", "archive"),
    ("HACKING.md", r"`RELEASE_DEBIAN_ARCH` to its architecture \((.*?)\)", "debian"),
]


def main():
    top = sys.argv[1]
    shown = subprocess.run(["bash", "-c", "source release/hosts.sh && release_hosts"], cwd=top,
                           check=True, capture_output=True, text=True).stdout
    hosts = [line.split() for line in shown.splitlines()]
    want = {"archive": [h[2] for h in hosts if h[2] != "-"],
            "debian": [h[3] for h in hosts if h[3] != "-"]}
    wrong = []
    for name, sentence, kind in LISTS:
        with open(os.path.join(top, name), encoding="utf-8") as f:
            found = re.search(sentence, f.read(), re.S)
        if not found:
            wrong.append(f"{name} has no sentence like /{sentence}/")
            continue
        listed = re.findall(r"`([^`]+)`", found.group(1))
        if listed != want[kind]:
            wrong.append(f"{name} lists {listed}, and the presets {want[kind]}")
    if wrong:
        sys.exit("tests/hosts.py: " + "\n  ".join(["the hosts of a release differ:"] + wrong))
    print(f"every list names {want['archive']} and {want['debian']}, as the presets do")


if __name__ == "__main__":
    main()
