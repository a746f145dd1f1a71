#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Check that the hosted CI workflow takes its presets from CMake:

    tests/workflow.py SOURCE_DIR

.github/workflows/ci.yml must run one job for each workflow preset, from a
matrix that its first job lists with CMake, with fail-fast off, each job
running .ci/run on its preset, and a job for the steps that are not
presets; it must name no preset itself.  The first job's list is run here,
and must give every workflow preset of CMakePresets.json, in order.
Exits 77, which ctest takes for a skip, where PyYAML is missing.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

SKIP = 77


def fail(why):
    sys.exit(f"tests/workflow.py: .github/workflows/ci.yml: {why}")


def main():
    top = sys.argv[1]
    try:
        import yaml
    except ImportError:
        print("PyYAML is missing (package python3-yaml)")
        sys.exit(SKIP)
    path = os.path.join(top, ".github", "workflows", "ci.yml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    jobs = yaml.safe_load(text)["jobs"]
    with open(os.path.join(top, "CMakePresets.json"), encoding="utf-8") as f:
        presets = [w["name"] for w in json.load(f)["workflowPresets"]]

    # The first job's list, run as the runner would run it.
    lister = jobs["presets"]
    step = next((s for s in lister["steps"] if s.get("id") == "list"), None)
    if step is None or "cmake --workflow --list-presets" not in step["run"]:
        fail("the job presets has no step list that asks CMake for the presets")
    with tempfile.NamedTemporaryFile("r", encoding="utf-8") as out:
        subprocess.run(["bash", "-e", "-c", step["run"]], cwd=top, check=True,
                       env=dict(os.environ, GITHUB_OUTPUT=out.name))
        written = out.read()
    found = re.fullmatch(r"names=(.*)\n", written)
    if not found or json.loads(found.group(1)) != presets:
        fail(f"its list gives {written!r}, not the workflow presets {presets}")
    if lister["outputs"]["names"] != "${{ steps.list.outputs.names }}":
        fail("the job presets does not hand on its list")

    matrix = jobs["preset"]["strategy"]
    if matrix.get("fail-fast") is not False:
        fail("the matrix must not stop at its first failure (fail-fast: false)")
    if matrix["matrix"] != {"preset": "${{ fromJSON(needs.presets.outputs.names) }}"}:
        fail(f"the matrix is {matrix['matrix']}, not the list of the job presets")
    runs = [s.get("run", "") for s in jobs["preset"]["steps"]]
    if 'bash .ci/run preset "${{ matrix.preset }}"' not in runs:
        fail("the matrix's job does not run .ci/run on its preset")
    if not any(s.get("run") == "bash .ci/run steps" for job in jobs.values() for s in job["steps"]):
        fail("no job runs the steps that are not presets (bash .ci/run steps)")

    named = [p for p in presets if re.search(rf"preset\W+{re.escape(p)}\b", text)]
    if named:
        fail(f"it names presets itself: {named}")
    print(f"ci.yml: a job for each of {len(presets)} presets, from CMake's list, and one for the steps")


if __name__ == "__main__":
    main()
