"""Leo: a friendly student in an orange hoodie, headphones round his neck, spiky chestnut hair."""
from draw import INK, arms, brow, circle, ellipse, eye, group, mouth, path, prop, rect, rotate

META = dict(id="Leo", name="Leo", width=150, height=200, voice="male", cx=75, ground=193, shadow=33)

SKIN = "#f6cfa8"
HAIR = "#7b4424"
HOODIE = "#f5923e"
HOODIE_DARK = "#d9772a"


def head(p):
    t = p["turn"]
    ears = ellipse(41 + t * 2, 80, 6, 8, SKIN) + ellipse(109 + t * 2, 80, 6, 8, SKIN)
    face = ellipse(75, 74, 35, 33, SKIN)
    features = ""
    for side, x in ((-1, 62), (1, 88)):
        features += eye(x, 80, 5, 6.5, p)
        features += brow(x, 67, 13, p, side, HAIR, 4)
        features += "".join(circle(x + side * 11 + dx, 91 + dy, 1.1, "#c98a5a", None)
                            for dx, dy in ((-2.5, 0), (2.5, 0.5), (0, 3)))
    features += mouth(75, 98, p["mouth"])
    hair = path("M40,74 Q35,42 55,33 Q58,20 71,26 Q79,13 90,25 Q104,20 105,35 Q117,44 110,74 Q105,57 94,52 "
                "Q86,60 75,53 Q65,60 57,52 Q46,58 40,74 Z", HAIR)
    shine = path("M60,36 Q70,31 80,33", "none", "#a0613a", 3)
    inner = ears + face + group(features, f"translate({t * 7:.2f},0)") + group(hair + shine, f"translate({t * 3:.2f},0)")
    return group(inner, f"translate(0,{p['nod']:.2f}) {rotate(p['head'], 75, 106)}")


def draw(p):
    legs = rect(60, 150, 12, 36, 4, "#34466e") + rect(78, 150, 12, 36, 4, "#34466e")
    shoes = ""
    for x in (63, 87):
        shoes += ellipse(x, 188, 11, 6, "#ffffff") + path(f"M{x - 7},188 L{x + 5},185", "none", "#3b82c4", 2.5)
    neck = rect(69, 100, 12, 14, 3, SKIN)
    hood = path("M56,116 Q75,128 94,116 Q92,105 75,105 Q58,105 56,116 Z", HOODIE_DARK)
    body = path("M62,110 Q75,116 88,110 L97,118 Q102,138 101,159 Q75,165 49,159 Q48,138 53,118 Z", HOODIE)
    pocket = path("M60,141 L90,141 L86,155 L64,155 Z", "none", HOODIE_DARK, 2.5)
    strings = (path("M70,118 L69,132", "none", "#ffffff", 2.5) + path("M80,118 L81,132", "none", "#ffffff", 2.5)
               + circle(69, 133, 1.8, "#ffffff", INK, 1) + circle(81, 133, 1.8, "#ffffff", INK, 1))
    phones = (path("M56,110 Q75,124 94,110", "none", "#4a5568", 4.5) + ellipse(55, 108, 6, 8, "#4a5568")
              + ellipse(95, 108, 6, 8, "#4a5568") + ellipse(55, 108, 2.5, 4, "#38b2ac", None)
              + ellipse(95, 108, 2.5, 4, "#38b2ac", None))
    back, front = arms(p, 75, 17, 121, 21, 19, 11, HOODIE, 6.5, SKIN)
    top_right = (110 + p["turn"] * 4, 30 + p["nod"])
    return (legs + shoes + neck + hood + body + pocket + strings + back + head(p) + phones + front
            + prop(p, *top_right))
