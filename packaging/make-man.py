#!/usr/bin/env python3
"""Writes the manual pages varnholt(1) and varnholt-tool(1).

    make-man.py VARNHOLT VARNHOLT_TOOL VERSION DATE DATADIR LIBEXECDIR OUTDIR

The commands, their options and arguments, the options of varnholt, its keys
and its environment are read from the programs' own help, so a page names
everything the program has; the prose around them is written here. DATE
(YYYY-MM-DD) is the release's date from debian/changelog, DATADIR and
LIBEXECDIR the installed places (/usr/share/varnholt, /usr/libexec/varnholt).
"""

import re
import textwrap
import subprocess
import sys


def run(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def esc(text):
    """Plain text as roff text: backslashes and minus signs escaped, a line
    that would start with a control character made plain."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"^([.'])", r"\\&\1", text, flags=re.M)


def bold(text):
    return "\\fB" + esc(text) + "\\fR"


def italic(text):
    return "\\fI" + esc(text) + "\\fR"


def prose(text):
    """Help prose as a roff paragraph: lines joined, words in backquotes and
    options in bold."""
    words = " ".join(line.strip() for line in text.strip().splitlines())
    out = esc(words)
    out = re.sub(r"`([^`]+)`", lambda m: "\\fB" + m.group(1) + "\\fR", out)
    out = re.sub(r"(?<![\w\\])(\\-\\-[a-z][a-z\\-]*[a-z])", r"\\fB\1\\fR", out)
    return wrap(out)


def wrap(text):
    """A roff text line broken at spaces before column 80, each line kept
    from starting with a control character."""
    lines = textwrap.wrap(text, width=79, break_long_words=False, break_on_hyphens=False)
    return "\n".join(re.sub(r"^([.'])", r"\\&\1", line) for line in lines)


def sentence(text, notes):
    """A description and the notes about its option, as sentences."""
    text = text.strip()
    if notes and text and text[-1] not in ".:;!?)":
        text += "."
    return " ".join([text] + notes)


def entries(block):
    """The entries of a help block of two columns: (term, description), a
    description continued on the lines indented past the term's."""
    items = []
    for line in block.splitlines():
        if not line.strip():
            continue
        body = line[2:]
        if line.startswith("   ") and items:
            items[-1][1].append(line.strip())
        elif line.startswith("  "):
            term, description = split_term(body)
            items.append([term, [description] if description else []])
        else:
            items.append([None, [line.strip()]])
    return [(term, " ".join(description)) for term, description in items]


def split_term(body):
    """ "TERM   description" at the first run of two or more spaces."""
    parts = re.split(r"\s{2,}", body, maxsplit=1)
    return parts[0], parts[1] if len(parts) > 1 else ""


def sections(text):
    """A help text's blocks by their heading line ("Options:"), each the lines
    up to the next heading or blank line."""
    found = {}
    current = None
    for line in text.splitlines():
        if re.match(r"^[A-Z][A-Za-z ()]*:$", line) or re.match(r"^Files \(.*\):$", line):
            current = line[:-1]
            found[current] = []
        elif current is not None:
            if not line.strip():
                current = None
            else:
                found[current].append(line)
    return {name: "\n".join(lines) for name, lines in found.items()}


# CLI11 writes an option as "-o,--output TEXT REQUIRED" and its text from
# column 30 on.
CLI11_COLUMN = 30


def cli11_entries(block):
    items = []
    for line in block.splitlines():
        if line.startswith(" " * CLI11_COLUMN) and items:
            items[-1][1] += " " + line.strip()
            continue
        entry = line[:CLI11_COLUMN].strip()
        text = line[CLI11_COLUMN:].strip()
        if len(line.rstrip()) > CLI11_COLUMN and line[CLI11_COLUMN - 1] != " ":
            entry, _, text = line.strip().partition("  ")
        items.append([entry, text])
    return items


def option_term(entry):
    """ "-o,--output TEXT REQUIRED" as roff: the names in bold, the value in
    italics; requirements and exclusions become words of the description."""
    notes = []
    entry = entry.strip()
    m = re.search(r"\s+Excludes:\s+(.*)$", entry)
    if m:
        notes.append("Not with " + ", ".join(m.group(1).split()) + ".")
        entry = entry[: m.start()]
    m = re.search(r"\s+Needs:\s+(.*)$", entry)
    if m:
        notes.append("Needs " + ", ".join(m.group(1).split()) + ".")
        entry = entry[: m.start()]
    if entry.endswith(" REQUIRED"):
        notes.append("Required.")
        entry = entry[: -len(" REQUIRED")]
    names, _, value = entry.partition(" ")
    m = re.match(r"(\w+):\w+ in \[(-?\d+) - (-?\d+)\]", value)
    if m:
        value = "N"
        notes.append("N is %s to %s." % (m.group(2), m.group(3)))
    elif value:
        value = {"TEXT": "VALUE", "INT": "N", "UINT": "N"}.get(value.split()[0], value.split()[0])
    term = ", ".join(bold(name) for name in names.split(","))
    if value:
        term += " " + italic(value)
    return term, notes


def command_help(tool, command):
    text = run(tool, command, "--help")
    head, _, rest = text.partition("Usage: ")
    usage, _, rest = rest.partition("\n")
    footer = rest.find("\nFiles: ")
    if footer >= 0:
        rest = rest[:footer]
    return head, usage, sections(rest)


def command_page(tool, command, summary):
    head, usage, blocks = command_help(tool, command)
    words = usage.split()
    out = [".SS " + esc(command), ".B varnholt\\-tool " + esc(command)]
    args = []
    for word in words[2:]:
        if word == "[OPTIONS]":
            args.append("[" + italic("OPTIONS") + "]")
        elif word.startswith("["):
            args.append("[" + italic(word.strip("[].").upper()) + "]" + ("..." if word.endswith("...") else ""))
        else:
            args.append(italic(word.upper()))
    if args:
        out[-1] = ".B varnholt\\-tool " + esc(command) + "\n" + " ".join(args)
    out.append(".PP")
    out.append(prose(head or summary))
    for entry, text in cli11_entries(blocks.get("Positionals", "")):
        name = entry.split()[0]
        out += [".TP", italic(name.upper()), prose(text)]
    for entry, text in cli11_entries(blocks.get("Options", "")):
        if entry.startswith("-h,--help"):
            continue
        term, notes = option_term(entry)
        out += [".TP", term, prose(sentence(text, notes))]
    return out


def common_footer(tool, command):
    text = run(tool, command, "--help")
    start = text.find("\nFiles: ")
    return text[start + 1 :] if start >= 0 else ""


def tool_commands(tool):
    text = run(tool, "help")
    block = sections(text).get("Subcommands", "")
    return [(entry.split()[0], summary) for entry, summary in cli11_entries(block)]


def header(name, date, version, description):
    return [
        '.TH %s 1 %s "varnholt %s" "User Commands"' % (esc(name.upper()), date, version),
        ".SH NAME",
        "%s \\- %s" % (esc(name), description),
    ]


def varnholt_page(varnholt, version, date, datadir):
    text = run(varnholt, "--help")
    blocks = sections(text)
    out = header("varnholt", date, version, "walk a tile-map world on an emulated PC screen")
    out += [
        ".SH SYNOPSIS",
        ".B varnholt",
        "[" + italic("OPTIONS") + "] [" + italic("DIR") + "]",
        ".SH DESCRIPTION",
        ".B varnholt",
        "shows a world of 320 x 200 cells one window of 13 x 11 tiles at a time on an",
        "emulated PC screen, an 80 x 25 colour text page and a 320 x 200, 256\\-colour",
        "graphics plane, in a window. It reads the world's seven files from",
        italic("DIR") + ",",
        "or from the current directory without it, shows a title page, waits up to",
        "five seconds for a key, and then draws the window around the figure's position.",
        ".PP",
        "A missing or malformed file, a value that does not fit or a cell above 3 that",
        "comes into view ends the program with a one\\-line report on standard output,",
        "such as",
        ".RS",
        ".B File not found in module VARNHOLT at address 0011:000B",
        ".RE",
        "and, on the screen, the prompt to press a key. Without a display the window",
        "cannot open: the report is",
        ".B Illegal function call",
        "and one line on standard error says why.",
        ".PP",
        "Standard input redirected from a file or pipe gives the keys instead, one byte",
        "a key; its end ends the program.",
        ".SH OPTIONS",
    ]
    for term, text in entries(blocks.get("Options", "")):
        if term is None:
            out += [".PP", prose(text)]
            continue
        out += [".TP", ", ".join(bold(name.strip()) for name in term.split(",")), prose(text)]
    out.append(".SH KEYS")
    for term, text in entries(blocks.get("Keys", "")):
        if term is None:
            continue
        out += [".TP", bold(term), prose(text)]
    out += [
        ".TP",
        "any other key",
        "redraws the view unchanged.",
        ".PP",
        "A game controller's d\\-pad or left stick walks as the keys do; Start or Back",
        "leaves.",
        ".SH FILES",
    ]
    for term, text in entries(blocks.get("Files (names matched without regard to case)", "")):
        if term is None:
            continue
        out += [".TP", italic(term), prose(text)]
    out += [
        ".PP",
        "Names are matched without regard to case. The picture files are text: numbers",
        "separated by commas, spaces or CR LF line ends.",
        ".TP",
        italic(datadir + "/world"),
        "The demo world.",
        ".SH ENVIRONMENT",
    ]
    for term, text in entries(blocks.get("Environment", "")):
        if term is None:
            continue
        out += [".TP", ", ".join(bold(name.strip()) for name in term.split(",")), prose(text)]
    out += [
        ".SH EXIT STATUS",
        "0 after every ending of the program, an error report included; 2 for a bad",
        "command line (an unknown option, a second directory, a",
        italic("DIR"),
        "that is not a directory), before any window opens.",
        ".SH EXAMPLES",
        "Walk the demo world:",
        ".PP",
        ".RS",
        ".EX",
        esc("varnholt " + datadir + "/world"),
        ".EE",
        ".RE",
        ".PP",
        "Make a world of your own from it and walk it:",
        ".PP",
        ".RS",
        ".EX",
        esc("varnholt-tool new-world mine && varnholt mine"),
        ".EE",
        ".RE",
        ".PP",
        "Walk four cells east and leave, keys from a pipe:",
        ".PP",
        ".RS",
        ".EX",
        esc("printf ' 6666\\033' | varnholt mine"),
        ".EE",
        ".RE",
        ".SH SEE ALSO",
        ".BR varnholt\\-tool (1),",
        ".BR tiled (1)",
    ]
    return out


def tool_page(tool, version, date, datadir, libexecdir):
    commands = tool_commands(tool)
    out = header("varnholt-tool", date, version, "check, draw, record and convert varnholt worlds")
    out += [
        ".SH SYNOPSIS",
        ".B varnholt\\-tool",
        italic("COMMAND") + " [" + italic("OPTIONS") + "] [" + italic("ARGUMENTS") + "]",
        ".br",
        ".B varnholt\\-tool help",
        "[" + italic("COMMAND") + "]",
        ".br",
        ".B varnholt\\-tool",
        bold("--help") + " | " + bold("--version"),
        ".SH DESCRIPTION",
        ".B varnholt\\-tool",
        "is the companion of",
        ".BR varnholt (1)",
        "for the makers of worlds. A world is a directory holding",
        italic("map.bsv") + ",",
        "the tiles",
        italic("t0.til") + " to " + italic("t3.til") + ",",
        "the figure",
        italic("man.chr"),
        "and its mask",
        italic("man.msk") + ".",
        "The tool checks a world as the engine would load and draw it, draws and",
        "records what the engine shows, converts pictures and maps to and from PNG and",
        "the Tiled map editor, writes a world as one web page and opens it in the real",
        "window. Every command reads a world with the engine's own loaders.",
        ".PP",
    ]
    footer = common_footer(tool, commands[1][0] if len(commands) > 1 else "help")
    out.append(prose(footer) if footer else "")
    out.append(".SH COMMANDS")
    for command, summary in commands:
        if command == "help":
            out += [".SS help", ".B varnholt\\-tool help", "[" + italic("COMMAND") + "]", ".PP",
                    prose(summary) + "."]
            continue
        out += command_page(tool, command, summary)
    out += [
        ".SH FILES",
        ".TP",
        italic(datadir + "/web/varnholt-web.html"),
        "The web page that",
        bold("web"),
        "fills with a world.",
        ".TP",
        italic(datadir + "/tiled/varnholt-map.js"),
        "The Tiled extension that",
        bold("tiled-extension --install"),
        "copies.",
        ".TP",
        italic(datadir + "/world"),
        "The demo world, which",
        bold("new-world"),
        "also writes.",
        ".TP",
        italic(libexecdir + "/varnholt-play"),
        "The window program that",
        bold("play"),
        "starts.",
        ".PP",
        bold("varnholt-tool help"),
        "says which of these files the tool uses.",
        ".SH ENVIRONMENT",
        ".TP",
        bold("XDG_CONFIG_HOME"),
        "Where",
        bold("tiled-extension --install"),
        "puts the extension:",
        italic("$XDG_CONFIG_HOME/tiled/extensions") + ",",
        "or",
        italic("~/.config/tiled/extensions"),
        "when it is unset or empty.",
        ".TP",
        bold("DISPLAY") + ", " + bold("WAYLAND_DISPLAY") + ", " + bold("SDL_VIDEODRIVER"),
        "The display that",
        bold("play"),
        "opens its window on, as for",
        ".BR varnholt (1).",
        ".SH EXIT STATUS",
        "0 on success; 1 when a command fails (for",
        bold("check") + ":",
        "the engine would stop on the world); 2 for bad usage: an unknown option or a",
        "value an option cannot take.",
        ".SH EXAMPLES",
        "Start a world from the demo world, check it and draw its first screen:",
        ".PP",
        ".RS",
        ".EX",
        esc("varnholt-tool new-world mine"),
        esc("varnholt-tool check mine"),
        esc("varnholt-tool render mine --at 100,111 --scale 2 -o view.png"),
        ".EE",
        ".RE",
        ".PP",
        "Paint the map in Tiled and bring it back:",
        ".PP",
        ".RS",
        ".EX",
        esc("varnholt-tool map-to-tiled mine -o mine.tmx"),
        esc("tiled mine.tmx"),
        esc("varnholt-tool map-from-tiled mine.tmx -o mine/map.bsv"),
        ".EE",
        ".RE",
        ".PP",
        "Share it as a web page, and keep it open in the window while you work:",
        ".PP",
        ".RS",
        ".EX",
        esc("varnholt-tool web mine -o mine.html"),
        esc("varnholt-tool play mine --at 100,111 --watch"),
        ".EE",
        ".RE",
        ".SH SEE ALSO",
        ".BR varnholt (1),",
        ".BR tiled (1)",
    ]
    return out


def main():
    varnholt, tool, version, date, datadir, libexecdir, outdir = sys.argv[1:8]
    for name, lines in (
        ("varnholt", varnholt_page(varnholt, version, date, datadir)),
        ("varnholt-tool", tool_page(tool, version, date, datadir, libexecdir)),
    ):
        with open("%s/%s.1" % (outdir, name), "w", encoding="utf-8") as page:
            page.write("\n".join(line for line in lines if line != "") + "\n")


if __name__ == "__main__":
    main()
