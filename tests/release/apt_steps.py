#!/usr/bin/python3
"""Prints the commands that the README and the user guide give for one step
of using Velkin's APT repository (install, upgrade or remove), the
project's placeholder address replaced by ADDRESS, one command a line.
The step is the literal block after the README's `<!-- apt-steps: NAME -->`
and after the guide's `.. apt-steps: NAME`; the two must say the same.

  apt_steps.py README GUIDE NAME ADDRESS
"""
import sys

PLACEHOLDER = "https://velkin.example"


def indented_block(lines, start):
    """The indented lines of the literal block that follows START, after
    blank lines."""
    i = start
    while i < len(lines) and not lines[i].strip():
        i += 1
    block = []
    while i < len(lines) and (not lines[i].strip() or lines[i].startswith("    ")):
        block.append(lines[i].strip())
        i += 1
    return [line for line in block if line]


def readme_step(path, name):
    lines = open(path, encoding="utf-8").read().splitlines()
    marker = f"<!-- apt-steps: {name} -->"
    if marker not in lines:
        raise SystemExit(f"{path} has no {marker}")
    return indented_block(lines, lines.index(marker) + 1)


def guide_step(path, name):
    lines = open(path, encoding="utf-8").read().splitlines()
    marker = f".. apt-steps: {name}"
    found = [i for i, line in enumerate(lines) if line.strip() == marker]
    if not found:
        raise SystemExit(f"{path} has no {marker}")
    i = found[0] + 1
    # The marker's own indent is the definition's; the block is the "::"
    # paragraph that follows, indented further.
    while i < len(lines) and lines[i].strip() != "::":
        i += 1
    indent = len(lines[i]) - len(lines[i].lstrip())
    block = []
    i += 1
    while i < len(lines) and (not lines[i].strip() or len(lines[i]) - len(lines[i].lstrip()) > indent):
        if lines[i].strip():
            block.append(lines[i].strip())
        i += 1
    return block


def main():
    readme, guide, name, address = sys.argv[1:5]
    from_readme = readme_step(readme, name)
    from_guide = guide_step(guide, name)
    if not from_readme:
        raise SystemExit(f"the README's step '{name}' has no command")
    if from_readme != from_guide:
        raise SystemExit(f"the README and the guide give other commands for '{name}':\n"
                         + "\n".join(from_readme) + "\n---\n" + "\n".join(from_guide))
    for command in from_readme:
        print(command.replace(PLACEHOLDER, address.rstrip("/")))


if __name__ == "__main__":
    main()
