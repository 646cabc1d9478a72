#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The documentation's links lead somewhere: in README*.md, CONTRIBUTING.md
and docs/*.md every relative link names a file or folder of the tree, and
every #anchor a heading of its page, by the names GitHub gives headings.
Links with a scheme (https:, mailto:) are left alone: no network. The pages
use ATX headings (# …) only, so those are the headings read.

Before the tree, the checker is tried on a table of small pages, each with
the links it must find broken: a checker that no longer finds a broken link
fails here rather than passing every page.

  markdown_links_test.py --root <source tree>
"""

import argparse
import os
import re
import sys
import tempfile
import unicodedata
import unittest
from urllib.parse import unquote

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
HEADING = re.compile(r"^ {0,3}#{1,6}(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
INLINE_LINK = re.compile(r"\]\(\s*(?:<([^>]*)>|([^)\s]*))(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?([^>\s]+)>?")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def text_lines(markdown):
    """The page's lines outside fenced code blocks, with their numbers: what
    may hold a heading or a link."""
    fence = None
    for number, line in enumerate(markdown.splitlines(), start=1):
        opening = FENCE.match(line)
        if fence is None and opening:
            fence = opening.group(1)
        elif fence is not None:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
        else:
            yield number, line


def slug(heading):
    """GitHub's name for a heading: its text as shown (links as their text,
    no code or emphasis marks), in lower case, without any character but
    letters, marks, digits, "_", "-" and blanks, each blank a "-"."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.replace("`", "").replace("*", "").lower()
    kept = (c for c in text if c in " -" or unicodedata.category(c)[0] in "LM"
            or unicodedata.category(c) in ("Nd", "Nl", "Pc"))
    return "".join(kept).replace(" ", "-")


def anchors(markdown):
    """Every anchor of a page; a repeated heading's gets -1, -2, …"""
    seen = {}
    names = set()
    for _, line in text_lines(markdown):
        heading = HEADING.match(line)
        if heading:
            name = slug(heading.group(1) or "")
            count = seen.get(name, 0)
            seen[name] = count + 1
            names.add(name if count == 0 else f"{name}-{count}")
    return names


def links(markdown):
    """The links of a page: (line number, target as written)."""
    for number, line in text_lines(markdown):
        line = CODE_SPAN.sub(lambda span: " " * len(span.group(0)), line)
        reference = REFERENCE.match(line)
        if reference:
            yield number, reference.group(1)
            continue
        for link in INLINE_LINK.finditer(line):
            yield number, link.group(1) if link.group(1) is not None else link.group(2)


def read(path):
    with open(path, encoding="utf-8") as page:
        return page.read()


def broken_links(root, page):
    """The links of `page` (a path below `root`) that lead nowhere: (line
    number, target, why)."""
    root = os.path.realpath(root)
    folder = os.path.dirname(os.path.join(root, page))
    markdown = read(os.path.join(root, page))
    found = []
    for number, target in links(markdown):
        if SCHEME.match(target):
            continue
        path, _, anchor = target.partition("#")
        why = None
        if not path and not anchor:
            why = "empty link"
        elif path.startswith("/"):
            why = "a path from the server's root, not the tree's"
        else:
            resolved = os.path.realpath(os.path.join(folder, unquote(path))) if path else \
                os.path.join(root, page)
            if os.path.commonpath([root, resolved]) != root:
                why = "outside the tree"
            elif not os.path.exists(resolved):
                why = "no such file"
            elif anchor and not resolved.endswith(".md"):
                why = "an anchor into a file that is not a Markdown page"
            elif anchor and unquote(anchor) not in anchors(read(resolved)):
                why = "no heading of that name"
        if why:
            found.append((number, target, why))
    return found


def documentation(root):
    """The pages checked, as paths below `root`."""
    pages = [name for name in os.listdir(root)
             if name.endswith(".md") and (name.startswith("README") or name == "CONTRIBUTING.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        pages += [os.path.join("docs", name) for name in os.listdir(docs) if name.endswith(".md")]
    return sorted(pages)


# The pages the checker is tried on: a page, and the targets of its links
# that it must report, no more and no fewer. Every page lies in a tree that
# also holds other.md (below), picture.png and the folder sub/.
OTHER = """# Other page
## Its `--output` section
"""
CASES = [
    ("links to what is there", """
[a](other.md) [b](other.md#other-page) ![c](picture.png) [d](sub/) [e](./other.md)
[f](other.md#its---output-section "with a title") [g](<other.md>)
""", []),
    ("links to what is not", """
[a](missing.md) ![b](missing.png) [c](other.md#missing) [d](#missing)
""", ["missing.md", "missing.png", "other.md#missing", "#missing"]),
    ("paths that leave the tree or start at the server's root", """
[a](../other.md) [b](/other.md) [c]()
""", ["../other.md", "/other.md", ""]),
    ("an anchor into a file that has no headings", "[a](picture.png#top)\n",
     ["picture.png#top"]),
    ("GitHub's names for headings", """
# S(n) = k1·n + k2
## Installing on Windows ##
### The `--output` file
## See [the manual page](other.md)
## Über das *Fenster*
## 10^7 and 2^64: under_scores
[a](#sn--k1n--k2) [b](#installing-on-windows) [c](#the---output-file)
[d](#see-the-manual-page) [e](#über-das-fenster) [f](#%C3%BCber-das-fenster)
[g](#107-and-264-under_scores) [h](#installing-on-windows-)
""", ["#installing-on-windows-"]),
    ("repeated headings", """
## Notes
## Notes
## Notes
[a](#notes) [b](#notes-1) [c](#notes-2) [d](#notes-3)
""", ["#notes-3"]),
    ("code and external links are not followed", """
`[a](missing-in-code.md)` and ``[b](missing-too.md)``
```
[c](missing-in-a-fence.md)
# not a heading
```
~~~~
[d](missing-in-another-fence.md)
~~~~
[e](https://example.invalid/missing.md) [f](mailto:nobody@example.invalid)
[g](#not-a-heading)
""", ["#not-a-heading"]),
    ("reference definitions", """
[a][one] [b][two]

[one]: other.md#other-page
[two]: <missing-reference.md>
""", ["missing-reference.md"]),
]


class TheChecker(unittest.TestCase):
    def test_cases(self):
        for name, page, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tree:
                for path, text in (("page.md", page), ("other.md", OTHER),
                                   ("picture.png", "")):
                    with open(os.path.join(tree, path), "w", encoding="utf-8") as file:
                        file.write(text)
                os.mkdir(os.path.join(tree, "sub"))
                reported = [target for _, target, _ in broken_links(tree, "page.md")]
                self.assertEqual(reported, expected)


class TheTree(unittest.TestCase):
    root = None

    def test_every_link_leads_somewhere(self):
        pages = documentation(self.root)
        self.assertIn("README.md", pages)
        self.assertIn("CONTRIBUTING.md", pages)
        broken = [f"{page}:{number}: {target}: {why}"
                  for page in pages for number, target, why in broken_links(self.root, page)]
        if broken:
            self.fail("broken links:\n" + "\n".join(broken))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True, help="the source tree")
    arguments = parser.parse_args()
    TheTree.root = arguments.root
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
