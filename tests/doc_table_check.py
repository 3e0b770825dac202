"""What the report tests check of a report script's --doc option, in one place: run on a copy of
the real document, the script must leave everything outside the markers `<!-- NAME: begin -->`
and `<!-- NAME: end -->` as it was and put between them exactly the table it printed. Running on
the real document's copy also shows that the document holds the markers its remake command
needs."""
import os
import shutil
import subprocess
import sys


def run_on_copy(command, doc, name, scratch):
    """Runs COMMAND (the report script and its arguments, without --doc) with --doc on a copy of
    DOC in SCRATCH, checks the copy and returns what the script printed."""
    begin, end = f"<!-- {name}: begin -->", f"<!-- {name}: end -->"
    with open(doc) as f:
        original = f.read()
    if original.count(begin) != 1 or original.count(end) != 1:
        sys.exit(f"{doc} must hold {begin} and {end} once each")
    copy = os.path.join(scratch, os.path.basename(doc))
    shutil.copyfile(doc, copy)
    run = subprocess.run([sys.executable, *command, "--doc", copy], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit status {run.returncode}\n{run.stdout}{run.stderr}")
    head, rest = original.split(begin, 1)
    tail = rest.split(end, 1)[1]
    with open(copy) as f:
        text = f.read()
    if text != head + begin + "\n" + run.stdout.strip() + "\n" + end + tail:
        sys.exit(f"{copy} should hold the printed table between the markers, rest intact:\n{text}")
    return run.stdout
