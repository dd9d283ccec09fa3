"""zelcam-ctl's bash completion as a user meets it: an interactive bash on a
pseudo-terminal, the completion sourced, a command line typed and Tab
pressed; what readline then holds is the test's answer.

    completion_test.py COMPLETION_FILE
"""
import os
import pty
import select
import sys
import tempfile
import time

MARK = "@@"


def main():
    completion = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp()
    open(os.path.join(folder, "file one.json"), "w").close()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        env = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "HOME": folder, "INPUTRC": "/dev/null", "PS1": "$ "}
        os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)

    def read_until(text, timeout=10):
        seen = ""
        end = time.time() + timeout
        while text not in seen and time.time() < end:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                try:
                    seen += os.read(fd, 4096).decode("utf-8", "replace")
                except OSError:
                    break
        return seen

    def send(text):
        os.write(fd, text.encode())

    # Ctrl-T prints what readline holds, between marks, and leaves it.
    send("source '%s'; bind -x '\"\\C-t\": printf \"%s%%s%s\\n\" \"$READLINE_LINE\"'; echo ready\n"
         % (completion, MARK, MARK))
    read_until("ready\r\n$ ")
    failures = 0

    def line_after(typed, keys="\t", breaks=None):
        """What the line holds after typing and pressing keys; then cleared."""
        if breaks is not None:
            send("COMP_WORDBREAKS=%s; echo set\n" % breaks)
            read_until("set\r\n$ ")
        send(typed)
        time.sleep(0.05)
        send(keys)
        time.sleep(0.3)
        send("\x14")
        seen = read_until(MARK + "\r\n")
        send("\x15")  # Ctrl-U: the line cleared
        start = seen.rfind(MARK, 0, seen.rfind(MARK))
        held = seen[start + len(MARK):seen.rfind(MARK)] if start >= 0 else "(nothing printed) " + seen
        return held, seen

    def expect(typed, wanted, keys="\t", breaks=None):
        nonlocal failures
        held, seen = line_after(typed, keys, breaks)
        if held != wanted:
            failures += 1
            print("FAIL: %r then %r gives %r, not %r" % (typed, keys, held, wanted))
            print("      the terminal showed: %r" % seen)

    def expect_listed(typed, words):
        nonlocal failures
        held, seen = line_after(typed, "\t\t")
        for word in words:
            if word not in seen.split(held)[0] and word not in seen:
                failures += 1
                print("FAIL: %r Tab Tab does not list %r: %r" % (typed, word, seen))
        if "mode=exposure=" in seen or "==" in held:
            failures += 1
            print("FAIL: %r Tab Tab garbles the line: %r" % (typed, seen))

    expect("zelcam-ctl COM1 set mode=e", "zelcam-ctl COM1 set mode=edge ")
    expect("zelcam-ctl COM1 set mode=c", "zelcam-ctl COM1 set mode=continuous ")
    expect("zelcam-ctl COM1 set gain=5 rate=4", "zelcam-ctl COM1 set gain=5 rate=40 ")
    expect("zelcam-ctl COM1 set g", "zelcam-ctl COM1 set gain=")
    expect("zelcam-ctl COM1 set gain=", "zelcam-ctl COM1 set gain=")
    expect_listed("zelcam-ctl COM1 set mode=", ["continuous", "edge"])
    expect_listed("zelcam-ctl --json COM1 set rate=6", ["60", "65"])
    expect("zelcam-ctl --a", "zelcam-ctl --any-type ")
    expect("zelcam-ctl l", "zelcam-ctl list ")
    expect("zelcam-ctl --json COM3 st", "zelcam-ctl --json COM3 store ")
    expect("zelcam-ctl COM1 get v", "zelcam-ctl COM1 get version ")
    expect("zelcam-ctl COM1 get gain ", "zelcam-ctl COM1 get gain ")
    expect("zelcam-ctl help fa", "zelcam-ctl help factory ")
    expect("zelcam-ctl COM1 load fi", "zelcam-ctl COM1 load file\\ one.json ")
    # Without "=" among the word breaks, the whole NAME=VALUE is the word.
    expect("zelcam-ctl COM1 set mode=e", "zelcam-ctl COM1 set mode=edge ", breaks="\"' \\t\\n\"")
    send("exit\n")
    os.waitpid(pid, 0)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
