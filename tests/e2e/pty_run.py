#!/usr/bin/env python3
"""Runs a command on a new pseudo-terminal, as if a user had typed it.

    pty_run.py OUTPUT_FILE COMMAND [ARGS...]

The command's terminal output is copied to OUTPUT_FILE. Bytes for the
command's keyboard can be fed through the file named by $PTY_INPUT_FIFO (a
FIFO this script reads, if set; it keeps the FIFO open for writing itself,
so writers may come and go). On exit the script prints to its own standard
output:

    exit=N                 the command's exit code (or -SIGNAL)
    termios=same|changed   whether the terminal's settings after the command
                           are those it was started with
    termios_before=...     the settings before and after, in the form of
    termios_after=...      `stty -g` (flags and control characters in hex)

and exits 0, so the caller decides what to assert.

Further settings, all optional, through the environment:

    PTY_CHILD_PID_FILE   file to receive the command's process id (it leads
                         a session of its own, whose id is the same number)
    PTY_SLAVE_NAME_FILE  file to receive the terminal's device name
    PTY_RAW_OUTPUT=1     the terminal does not turn LF into CR LF (-onlcr),
                         so OUTPUT_FILE holds exactly the bytes written
    PTY_TYPEAHEAD        bytes typed before the command starts (they sit in
                         the terminal's input queue, echoed as usual)
    PTY_STDIN_FILE       standard input from this file instead of the terminal
    PTY_STDIN_CLOSED=1   standard input closed (descriptor 0 free)
    PTY_STDOUT_FILE      standard output to this file instead of the terminal
"""
import fcntl
import os
import pty
import select
import signal
import sys
import termios


def stty_g(attrs) -> str:
    iflag, oflag, cflag, lflag, _ispeed, _ospeed, cc = attrs
    chars = [c if isinstance(c, int) else (c[0] if c else 0) for c in cc]
    return ":".join(f"{v:x}" for v in [iflag, oflag, cflag, lflag] + chars)


def child(slave: int, command) -> None:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    if slave > 2:
        os.close(slave)
    stdin_file = os.environ.get("PTY_STDIN_FILE")
    if stdin_file:
        fd = os.open(stdin_file, os.O_RDONLY)
        os.dup2(fd, 0)
        os.close(fd)
    if os.environ.get("PTY_STDIN_CLOSED") == "1":
        os.close(0)
    stdout_file = os.environ.get("PTY_STDOUT_FILE")
    if stdout_file:
        fd = os.open(stdout_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.dup2(fd, 1)
        os.close(fd)
    os.execvp(command[0], command)


def main() -> int:
    out_path = sys.argv[1]
    command = sys.argv[2:]
    master, slave = pty.openpty()
    if os.environ.get("PTY_RAW_OUTPUT") == "1":
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.ONLCR
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
    before = termios.tcgetattr(slave)
    name_file = os.environ.get("PTY_SLAVE_NAME_FILE")
    if name_file:
        with open(name_file, "w") as f:
            f.write(os.ttyname(slave))
    typeahead = os.environ.get("PTY_TYPEAHEAD")
    echoed = b""
    if typeahead:
        # Typed before the command exists: certainly ahead of anything it
        # does. The terminal takes the bytes in on its own time; its echo
        # shows that they have reached the input queue.
        os.write(master, typeahead.encode("latin-1"))
        # Every byte echoes as one byte at least.
        while before[3] & termios.ECHO and len(echoed) < len(typeahead):
            ready, _, _ = select.select([master], [], [], 10)
            if not ready:
                break
            echoed += os.read(master, 4096)
    pid = os.fork()
    if pid == 0:
        os.close(master)
        try:
            child(slave, command)
        finally:
            os._exit(127)
    fifo_path = os.environ.get("PTY_INPUT_FIFO")
    # Read-write: the FIFO never reports an end when a writer closes it.
    fifo = os.open(fifo_path, os.O_RDWR | os.O_NONBLOCK) if fifo_path else None
    # Child pid is known: let the caller signal it.
    pid_file = os.environ.get("PTY_CHILD_PID_FILE")
    if pid_file:
        with open(pid_file + ".tmp", "w") as f:
            f.write(str(pid))
        os.replace(pid_file + ".tmp", pid_file)
    status = None
    with open(out_path, "wb") as out:
        out.write(echoed)
        out.flush()
        while True:
            # Whatever the child wrote before it ended is in the terminal's
            # buffer by then: stop only after a look that began after its end
            # found nothing more to read.
            ended_before_this_look = status is not None
            fds = [master] + ([fifo] if fifo is not None else [])
            ready, _, _ = select.select(fds, [], [], 0.05)
            if master in ready:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    data = b""
                if data:
                    out.write(data)
                    out.flush()
            if fifo is not None and fifo in ready:
                try:
                    data = os.read(fifo, 4096)
                except BlockingIOError:
                    data = b""
                if data:
                    os.write(master, data)
            if status is None:
                done, st = os.waitpid(pid, os.WNOHANG)
                if done:
                    status = st
            if ended_before_this_look and master not in ready:
                break
    after = termios.tcgetattr(slave)
    code = os.waitstatus_to_exitcode(status)
    print(f"exit={code}")
    print("termios=" + ("same" if before == after else "changed"))
    print("termios_before=" + stty_g(before))
    print("termios_after=" + stty_g(after))
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    sys.exit(main())
