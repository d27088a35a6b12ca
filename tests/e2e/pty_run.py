#!/usr/bin/env python3
"""Runs a command on a new pseudo-terminal, as if a user had typed it.

    pty_run.py OUTPUT_FILE COMMAND [ARGS...]

The command's terminal output is copied to OUTPUT_FILE. Bytes for the
command's keyboard can be fed through the file named by $PTY_INPUT_FIFO (a
FIFO this script reads, if set). On exit the script prints two lines to its
own standard output:

    exit=N            the command's exit code (or -SIGNAL)
    termios=same|changed   whether the terminal's settings after the command
                           are those it was started with

and exits 0, so the caller decides what to assert.
"""
import os
import pty
import select
import signal
import sys
import termios


def main() -> int:
    out_path = sys.argv[1]
    command = sys.argv[2:]
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    pid = os.fork()
    if pid == 0:
        os.setsid()
        os.close(master)
        import fcntl
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        if slave > 2:
            os.close(slave)
        os.execvp(command[0], command)
    fifo_path = os.environ.get("PTY_INPUT_FIFO")
    fifo = os.open(fifo_path, os.O_RDONLY | os.O_NONBLOCK) if fifo_path else None
    # Child pid is known: let the caller signal it.
    pid_file = os.environ.get("PTY_CHILD_PID_FILE")
    if pid_file:
        with open(pid_file, "w") as f:
            f.write(str(pid))
    status = None
    with open(out_path, "wb") as out:
        while True:
            fds = [master] + ([fifo] if fifo is not None else [])
            ready, _, _ = select.select(fds, [], [], 0.1)
            if master in ready:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    data = b""
                if data:
                    out.write(data)
                    out.flush()
            if fifo is not None and fifo in ready:
                data = os.read(fifo, 4096)
                if data:
                    os.write(master, data)
            if status is None:
                done, st = os.waitpid(pid, os.WNOHANG)
                if done:
                    status = st
            if status is not None and master not in ready:
                break
    after = termios.tcgetattr(slave)
    code = os.waitstatus_to_exitcode(status)
    print(f"exit={code}")
    print("termios=" + ("same" if before == after else "changed"))
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    sys.exit(main())
