"""Max: a small cream-and-orange robot whose face is a screen; his antenna bobs when he moves."""
from draw import INK, arms, brow, circle, ellipse, eye, group, mouth, path, prop, rect, rotate

META = dict(id="Max", name="Max", width=150, height=192, voice="male", cx=75, ground=186, shadow=30, pad=10)

SHELL = "#f4ead5"
SHELL_DARK = "#ddd0b4"
METAL = "#9aa5b1"
ORANGE = "#ff8a3d"
SCREEN = "#23465a"
GLOW = "#7ef0ff"


def head(p):
    t = p["turn"]
    antenna = path(f"M75,36 Q{75 - p['head'] * 0.4:.2f},26 {75 - p['head'] * 0.6:.2f},18", "none", METAL, 3.5)
    antenna += circle(75 - p["head"] * 0.6, 15, 5.5, "#ff5a5f", INK, 2.2)
    bolts = circle(35, 67, 6.5, ORANGE) + circle(115, 67, 6.5, ORANGE)
    shell = rect(37, 35, 76, 64, 18, SHELL) + path("M44,92 Q75,100 106,92", "none", SHELL_DARK, 3)
    screen = rect(46, 45, 58, 44, 12, SCREEN, INK, 2.2)
    face = ""
    for side, x in ((-1, 63), (1, 87)):
        face += eye(x, 63, 5.5, 7, p, GLOW, "#e8feff")
        if abs(p["brows"]) > 0.1:
            face += brow(x, 53, 10, p, side, GLOW, 2.4)
    face += ellipse(54, 75, 4, 2.5, "#ff8fb1", None, 0, 'fill-opacity="0.7"')
    face += ellipse(96, 75, 4, 2.5, "#ff8fb1", None, 0, 'fill-opacity="0.7"')
    face += mouth(75, 78, p["mouth"], 0.8, GLOW, "#164050", "#ff8fb1")
    glare = path("M52,52 Q56,48 62,48", "none", "#ffffff", 2, 'stroke-opacity="0.5"')
    inner = antenna + bolts + shell + screen + group(face, f"translate({t * 5:.2f},0)") + glare
    return group(inner, f"translate(0,{p['nod']:.2f}) {rotate(p['head'], 75, 104)}")


def draw(p):
    legs = rect(60, 158, 9, 22, 3, METAL) + rect(81, 158, 9, 22, 3, METAL)
    feet = rect(53, 177, 21, 10, 5, SHELL) + rect(76, 177, 21, 10, 5, SHELL)
    neck = rect(68, 96, 14, 14, 3, METAL)
    body = rect(49, 107, 52, 55, 15, SHELL) + path("M53,150 Q75,158 97,150", "none", SHELL_DARK, 3)
    light = circle(75, 129, 11, ORANGE) + circle(72, 126, 3.5, "#ffd2a8", None)
    buttons = circle(66, 150, 3, "#38b2ac", INK, 1.6) + circle(75, 151, 3, "#ffd166", INK, 1.6) + \
        circle(84, 150, 3, "#ff5a5f", INK, 1.6)
    back, front = arms(p, 75, 26, 119, 20, 18, 8, METAL, 7, SHELL)
    top_right = (112 + p["turn"] * 4, 34 + p["nod"])
    return legs + feet + neck + body + light + buttons + back + head(p) + front + prop(p, *top_right)
