"""Cami: a cheerful young teacher with a dark bob, round glasses and a teal dress."""
from draw import INK, arms, brow, circle, ellipse, eye, group, mouth, path, prop, rect, rotate, pt

META = dict(id="Cami", name="Cami", width=150, height=200, voice="female", cx=75, ground=193, shadow=32)

SKIN = "#ffe3cc"
HAIR = "#4a2f2b"
DRESS = "#2fb4a6"
DRESS_DARK = "#23897f"


def head(p):
    t = p["turn"]
    face = ellipse(75, 74, 36, 33, SKIN)
    back_hair = path("M33,80 Q28,28 75,27 Q122,28 117,80 L119,104 Q111,112 103,104 L100,92 L50,92 L47,104 "
                     "Q39,112 31,104 Z", HAIR)
    fx = t * 7
    features = ""
    for side, x in ((-1, 61), (1, 89)):
        features += eye(x, 78, 5.5, 7.5, p)
        features += brow(x, 64, 12, p, side, HAIR, 2.6)
        features += circle(x, 78, 11.5, "#ffffff", "#8a4b3a", 2, 'fill-opacity="0.18"')
    features += path(f"M{pt(72.5, 77)} Q{pt(75, 74)} {pt(77.5, 77)}", "none", "#8a4b3a", 2)
    features += ellipse(49, 91, 6, 3.5, "#ff8f9b", None, 0, 'fill-opacity="0.55"')
    features += ellipse(101, 91, 6, 3.5, "#ff8f9b", None, 0, 'fill-opacity="0.55"')
    features += mouth(75, 96, p["mouth"])
    bangs = path("M38,72 Q37,34 75,33 Q113,34 112,72 Q106,60 98,55 Q93,63 84,59 Q78,50 70,57 Q61,64 54,55 "
                 "Q46,61 38,72 Z", HAIR)
    shine = path("M52,42 Q62,36 74,36", "none", "#7d5149", 3)
    clip = "".join(circle(104 + 5 * _c(a), 47 + 5 * _s(a), 4, "#ffd166", INK, 1.6) for a in range(0, 360, 72))
    clip += circle(104, 47, 3, "#ff8c42", INK, 1.4)
    inner = (back_hair + face + group(features, f"translate({fx:.2f},0)")
             + group(bangs + shine, f"translate({t * 3:.2f},0)") + clip)
    return group(inner, f"translate(0,{p['nod']:.2f}) {rotate(p['head'], 75, 106)}")


def _c(a):
    import math
    return math.cos(math.radians(a - 90))


def _s(a):
    import math
    return math.sin(math.radians(a - 90))


def draw(p):
    legs = rect(61, 156, 9, 31, 3, "#5a4a6e") + rect(80, 156, 9, 31, 3, "#5a4a6e")
    shoes = ellipse(64, 188, 10, 5.5, "#e0565b") + ellipse(86, 188, 10, 5.5, "#e0565b")
    neck = rect(70, 100, 10, 14, 3, SKIN)
    dress = path("M66,110 Q75,115 84,110 L93,118 Q99,140 104,163 Q75,173 46,163 Q51,140 57,118 Z", DRESS)
    hem = path("M48,157 Q75,166 102,157", "none", DRESS_DARK, 3)
    collar = path("M64,111 Q67,123 75,117 Q83,123 86,111 Q75,117 64,111 Z", "#ffffff", INK, 2)
    buttons = circle(75, 129, 2.4, "#ffd166", INK, 1.2) + circle(75, 141, 2.4, "#ffd166", INK, 1.2)
    back, front = arms(p, 75, 15, 121, 20, 19, 10, DRESS, 6, SKIN)
    top_right = (112 + p["turn"] * 4, 30 + p["nod"])
    return (legs + shoes + neck + dress + hem + collar + buttons + back + head(p) + front
            + prop(p, *top_right))
