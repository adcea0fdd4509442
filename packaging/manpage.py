#!/usr/bin/python3
"""Writes a gzipped manual page from a command's --help text.

    manpage.py NAME SUMMARY VERSION OUTPUT.gz COMMAND...

NAME is the command as installed (talvora-lxvp for the tool lxvp), SUMMARY the one line of the
page's NAME section. The help text's first paragraph is the usage (it starts with "usage:" or
"用法："): it becomes the SYNOPSIS, with the command's own name replaced by NAME; the rest is the
DESCRIPTION, kept line for line because the options are laid out in columns.
"""
import gzip
import os
import re
import subprocess
import sys

USAGE = re.compile(r"^(usage:|用法：)\s*", re.IGNORECASE)


def roff(line):
    line = line.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + line if line.startswith((".", "'")) else line


def split_usage(lines):
    """The usage lines, dedented, and the lines after them.

    The usage runs from the first line as long as the lines are indented at least as deep as
    the command's name on its first line, or on the next line when "usage:" stands alone."""
    first = USAGE.sub("", lines[0])
    head = [first] if first else []
    rest = lines[1:]
    if not head and rest:
        head, rest = [rest[0]], rest[1:]
    column = len(lines[0]) - len(first) if first else len(head[0]) - len(head[0].lstrip())
    while rest and rest[0].strip() and len(rest[0]) - len(rest[0].lstrip()) >= column:
        head.append(rest.pop(0))
    head = [line[column:] if line[:column].isspace() else line.lstrip() for line in head]
    while rest and not rest[0].strip():
        rest.pop(0)
    return head, rest


def main(name, summary, version, output, *command):
    env = dict(os.environ, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([*command, "--help"], capture_output=True, text=True, env=env, timeout=60)
    text = run.stdout or run.stderr
    # Qt's warnings (about the environment) may come first.
    lines = text.rstrip("\n").split("\n")
    start = next((i for i, line in enumerate(lines) if USAGE.match(line)), None)
    if start is None:
        sys.exit(f"{command[0]} --help (status {run.returncode}) printed no usage: {text[:200]!r}")
    lines = lines[start:]
    tool = os.path.basename(command[0])
    synopsis, description = split_usage(lines)
    # The installed name is longer: lines that continue a usage line move with it.
    own_name = re.compile(rf"^{re.escape(tool)}\b")
    shift = " " * (len(name) - len(tool))
    synopsis = [own_name.sub(name, line) if own_name.match(line) else shift + line for line in synopsis]

    page = [f'.TH {name.upper()} 1 "" "Talvora {version}" "User Commands"',
            ".SH NAME", f"{roff(name)} \\- {roff(summary)}",
            ".SH SYNOPSIS", ".nf", *map(roff, synopsis), ".fi"]
    if description:
        page += [".SH DESCRIPTION", ".nf", *map(roff, description), ".fi"]
    if name != "talvora":
        page += [".SH SEE ALSO", "\\fBtalvora\\fR(1)"]
    with open(output, "wb") as raw:
        # No name and no time stamp in the gzip header: the same page gives the same bytes.
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as gz:
            gz.write(("\n".join(page) + "\n").encode())


if __name__ == "__main__":
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
