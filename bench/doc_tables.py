"""The one way the report scripts write into the documentation: the text between a pair of
markers, `<!-- NAME: begin -->` and `<!-- NAME: end -->`, is replaced and the rest of the file
kept as it was. Standard library only."""
import sys


def markers(name):
    return f"<!-- {name}: begin -->", f"<!-- {name}: end -->"


def replace_between_markers(path, name, text):
    """Replaces what lies between the markers NAME in the file PATH with TEXT; exits with a
    message if the file lacks them."""
    begin, end = markers(name)
    with open(path) as f:
        content = f.read()
    if begin not in content or end not in content:
        sys.exit(f"{path} lacks the markers {begin} and {end}")
    head, rest = content.split(begin, 1)
    _, tail = rest.split(end, 1)
    with open(path, "w") as f:
        f.write(head + begin + "\n" + text.strip("\n") + "\n" + end + tail)
