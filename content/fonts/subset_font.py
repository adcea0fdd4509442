#!/usr/bin/python3
"""Writes one face of a CJK font collection as a small font of its own.

The face keeps the glyphs of every character in the given text files, of the first level of
the given national character set (so that the user's own dialogues rarely need another font),
kana, Latin and the common punctuation, and gets the given family name.

    subset_font.py COLLECTION SOURCE_FAMILY FAMILY CHARSET OUTPUT TEXTFILE...

SOURCE_FAMILY names the face of the collection (for example "Noto Sans CJK JP"); CHARSET is
gb2312 or euc_jp.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

BLOCKS = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x00FF),  # Latin-1
    (0x2010, 0x206F),  # general punctuation
    (0x2190, 0x21FF),  # arrows
    (0x25A0, 0x25FF),  # geometric shapes
    (0x3000, 0x303F),  # CJK punctuation
    (0x3040, 0x30FF),  # kana
    (0xFF00, 0xFFEF),  # full- and half-width forms
]

# The first-level ideographs: rows 16..55 of GB 2312, rows 16..47 of JIS X 0208.
FIRST_LEVEL_ROWS = {"gb2312": (0xB0, 0xD7), "euc_jp": (0xB0, 0xCF)}


def first_level(charset):
    first, last = FIRST_LEVEL_ROWS[charset]
    chars = []
    for high in range(first, last + 1):
        for low in range(0xA1, 0xFF):
            try:
                chars.append(bytes([high, low]).decode(charset))
            except UnicodeDecodeError:
                pass
    return chars


def characters(charset, text_files):
    chars = set(first_level(charset))
    for first, last in BLOCKS:
        chars.update(chr(c) for c in range(first, last + 1))
    for path in text_files:
        with open(path, encoding="utf-8") as f:
            chars.update(f.read())
    return "".join(sorted(c for c in chars if c.isprintable()))


def rename(font, family):
    style = font["name"].getDebugName(2) or "Regular"
    postscript = family.replace(" ", "") + "-" + style
    names = {1: family, 2: style, 3: postscript, 4: family if style == "Regular" else f"{family} {style}",
             6: postscript}
    table = font["name"]
    table.names = [r for r in table.names if r.nameID not in names and r.nameID not in (16, 17)]
    for name_id, value in names.items():
        table.setName(value, name_id, 3, 1, 0x409)
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    top.FullName = names[4]
    top.FamilyName = family


def face_index(collection, source_family):
    faces = TTCollection(collection, lazy=True).fonts
    for index, face in enumerate(faces):
        if face["name"].getDebugName(1) == source_family:
            return index
    sys.exit(f"{collection} has no face named {source_family}")


def main(collection, source_family, family, charset, output, *text_files):
    font = TTFont(collection, fontNumber=face_index(collection, source_family))
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=characters(charset, text_files))
    subsetter.subset(font)
    rename(font, family)
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
