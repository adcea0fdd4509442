#!/usr/bin/env python3
"""Draws the program's icon: Cami's head and shoulders, smiling, on a round badge.

    icon.py CHARACTERS_DIR OUT.svg
"""
import os
import sys

sys.dont_write_bytecode = True


def main(characters, out):
    sys.path.insert(0, characters)
    import draw
    look = draw.load_look(os.path.join(characters, "Cami"))
    figure = look.draw({**draw.REST, "eye": "happy", "arm_l": 0.0, "arm_r": 0.0})
    # The badge is 128 units wide; the figure's head sits in its upper half.
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">'
           '<defs><clipPath id="badge"><circle cx="64" cy="64" r="62"/></clipPath></defs>'
           '<circle cx="64" cy="64" r="62" fill="#fff4d6"/>'
           '<g clip-path="url(#badge)"><g transform="translate(-11 -6) scale(1)">' + figure + '</g></g>'
           f'<circle cx="64" cy="64" r="62" fill="none" stroke="{draw.INK}" stroke-width="3"/>'
           "</svg>\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write(svg)


if __name__ == "__main__":
    main(*sys.argv[1:])
