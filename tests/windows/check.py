#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Run the Windows programs under wine and check what the host's text mode does.

    check.py WINE LONGLINE.EXE GREET.EXE

The C runtime reads standard input in text mode: a carriage return before a
line feed is dropped, and Ctrl-Z ends the input. It writes each newline, on
standard error too, as carriage return and line feed. Lengths are counted
after that translation.
Each case feeds bytes from a file and checks the exact bytes of standard
output and standard error and the exit status.
"""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

wine, longline, greet = sys.argv[1:4]
A = b"a"

# How the program's standard streams are given: input as bytes in a file, or
# a directory, which cannot be read; output to a file, to the full device, or
# closed.
DIRECTORY = "directory"
FILE, FULL, CLOSED = "file", "full", "closed"

# name, program, input, output, expected stdout (None: not looked at),
# expected stderr (a pattern), expected status
CASES = [
    ("crlf is one newline, written back as crlf", longline, b"a\r\nbb\r\n", FILE,
     b"bb\r\n", b"", 0),
    ("lengths count the translated newline", longline, b"ab\r\nabcd", FILE, b"abcd", b"", 0),
    ("ctrl-z ends the input", longline, b"ab\x1acdefgh\n", FILE, b"ab", b"", 0),
    ("a lone carriage return is data", longline, b"a\rbc\nxy\n", FILE, b"a\rbc\r\n", b"", 0),
    ("998 bytes and crlf are one whole line", longline, A * 998 + b"\r\nxy\n", FILE,
     A * 998 + b"\r\n", b"", 0),
    ("999 bytes and crlf give a piece and a newline", longline, A * 999 + b"\r\n", FILE,
     A * 999, b"", 0),
    ("zero bytes are data", longline, b"x\0yz\r\nab\n", FILE, b"x\0yz\r\n", b"", 0),
    ("empty input writes nothing", longline, b"", FILE, b"", b"", 0),
    ("longline reports a read error", longline, DIRECTORY, FILE, b"",
     rb"longline: read error: [^\r\n]+\r\n", 1),
    ("longline reports a full device", longline, b"ab\n", FULL, None,
     rb"longline: write error: No space left on device\r\n", 1),
    ("longline reports a closed output", longline, b"ab\n", CLOSED, None,
     rb"longline: write error: Bad file descriptor\r\n", 1),
    ("greet writes the host's newline", greet, b"", FILE, b"hello, World!\r\n", b"", 0),
    ("greet reports a full device", greet, b"", FULL, None,
     rb"greet: write error: No space left on device\r\n", 1),
]


def run(program, data, output):
    """Run program under wine; return its stdout, stderr and exit status."""
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stdout, \
            tempfile.TemporaryFile() as stderr, contextlib.ExitStack() as opened:
        if data == DIRECTORY:
            fd = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
            opened.callback(os.close, fd)
            given_in = fd
        else:
            stdin.write(data)
            stdin.seek(0)
            given_in = stdin
        given_out, closer = stdout, None
        if output == FULL:
            given_out = opened.enter_context(open("/dev/full", "wb"))
        elif output == CLOSED:
            # Closed in the child only.
            given_out, closer = None, lambda: os.close(1)
        proc = subprocess.run([wine, program], stdin=given_in, stdout=given_out, stderr=stderr,
                              preexec_fn=closer)
        stdout.seek(0)
        stderr.seek(0)
        return stdout.read(), stderr.read(), proc.returncode


def shown(out):
    return repr(out) if len(out) <= 24 else f"{len(out)} bytes ending {out[-6:]!r}"


def main():
    prefix = tempfile.mkdtemp(prefix="wine-")
    os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all")
    server = shutil.which("wineserver") or os.path.join(os.path.dirname(wine), "wineserver")
    try:
        # Lay the prefix down first, with a server that stays until the
        # end: the processes wine starts with a server then start once,
        # here, and not with some case whose streams they would share.
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
                 "stderr": subprocess.DEVNULL, "check": False}
        subprocess.run([server, "--persistent"], **quiet)
        subprocess.run([wine, "wineboot", "--init"], **quiet)
        failed = 0
        for name, program, data, output, out, err, status in CASES:
            got_out, got_err, got_status = run(program, data, output)
            ok = (out is None or got_out == out) and re.fullmatch(err, got_err) \
                and got_status == status
            failed += not ok
            print(f"{'ok  ' if ok else 'FAIL'} {name}: out {shown(got_out)}, err {got_err!r}, "
                  f"status {got_status}")
        print(f"{len(CASES) - failed} passed, {failed} failed")
        return 1 if failed else 0
    finally:
        subprocess.run([server, "-k"], stderr=subprocess.DEVNULL, check=False)
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
