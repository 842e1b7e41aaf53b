"""A command run on a pseudo-terminal in a network namespace of its own (root),
for tests of the simulator's live view: the simulator listens on the camera's
fixed port, which the namespace keeps to itself."""

import os
import pty
import select
import subprocess
import time

# Runs "$@" with the namespace's loopback up.
IN_OWN_NETWORK = ["unshare", "--net", "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh"]


def on_terminal(argv, env, cwd=None, quit_after=2.0):
    """What argv wrote to the terminal until it ended after 'q', typed quit_after
    seconds in; and its exit status."""
    main, child = pty.openpty()
    process = subprocess.Popen(IN_OWN_NETWORK + list(argv), stdin=child, stdout=child,
                               stderr=child, env=env, cwd=cwd, close_fds=True)
    os.close(child)
    output = b""
    quit_at = time.monotonic() + quit_after
    deadline = quit_at + 15
    sent_quit = False
    while time.monotonic() < deadline:
        if not sent_quit and time.monotonic() >= quit_at:
            os.write(main, b"q")
            sent_quit = True
        ready, _, _ = select.select([main], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(main, 65536)
            except OSError:  # the terminal's other side has closed
                break
            if not chunk:
                break
            output += chunk
        elif process.poll() is not None and sent_quit:
            break
    process.wait(timeout=15)
    os.close(main)
    return output, process.returncode
