"""Birdie: a round sky-blue bird with a cream belly, a feather crest and a green scarf."""
from draw import INK, brow, ellipse, eye, group, path, prop, rotate

META = dict(id="Birdie", name="Birdie", width=140, height=152, voice="female", cx=70, ground=147, shadow=36, pad=20)
# Wings reach up less far than arms.
TUNE = dict(arm_up=120, cheer=115, wave_bend=30)

BLUE = "#5bb8f0"
WING = "#3a8fd0"
BELLY = "#fff4e0"
BEAK = "#ffa53d"
SCARF = "#5cc28a"


def wing(p, side):
    s = "l" if side < 0 else "r"
    angle = p["arm_" + s] * 0.9 + p["bend_" + s] * 0.35
    shape = path("M0,-4 Q-15,12 -7,38 Q6,30 7,6 Z", WING)
    shape += path("M-5,14 Q-4,24 -3,30", "none", "#2a6fa8", 2)
    mirror = "scale(-1 1)" if side > 0 else ""
    return group(group(shape, mirror), f"translate({70 + side * 40},{92}) rotate({angle * -side:.2f})")


def beak(shape):
    top = path("M61,90 Q70,82 79,90 Q70,94 61,90 Z", BEAK, INK, 2.2)
    drop = {"smile": 0, "small": 3, "e": 3, "o": 6, "a": 8, "grin": 8}[shape]
    width = 6 if shape == "o" else 8
    if drop == 0:
        return top
    lower = path(f"M{70 - width},91 Q70,{91 + drop * 1.6:.1f} {70 + width},91 Z", "#e07b1a", INK, 2.2)
    inside = ellipse(70, 92 + drop * 0.4, width * 0.55, drop * 0.45, "#b8324a", None)
    return lower + inside + top


def face(p):
    t = p["turn"]
    features = ""
    for side, x in ((-1, 55), (1, 85)):
        features += eye(x, 76, 7, 9, p)
        if abs(p["brows"]) > 0.1:
            features += brow(x, 62, 11, p, side, "#2a5d8f", 2.6)
    features += ellipse(43, 89, 6, 3.5, "#ff8f9b", None, 0, 'fill-opacity="0.6"')
    features += ellipse(97, 89, 6, 3.5, "#ff8f9b", None, 0, 'fill-opacity="0.6"')
    features += beak(p["mouth"])
    crest = (path("M66,50 Q56,30 64,24 Q68,36 70,48", WING) + path("M70,48 Q70,24 78,20 Q78,36 73,49", WING)
             + path("M73,50 Q84,32 90,34 Q84,44 76,52", WING))
    return group(crest + group(features, f"translate({t * 8:.2f},{p['nod'] * 0.6:.2f})"),
                 rotate(p["head"], 70, 100))


def draw(p):
    feet = ""
    for x in (58, 82):
        feet += path(f"M{x - 7},146 L{x},138 L{x + 7},146 M{x},138 L{x},147", "none", BEAK, 3.5)
    tail = path("M104,118 Q124,116 126,104 Q114,108 106,110 Z", WING)
    body = ellipse(70, 92, 45, 46, BLUE)
    belly = ellipse(70, 110, 30, 26, BELLY, INK, 2)
    scarf = (path("M29,105 Q70,127 111,105", "none", INK, 13) + path("M29,105 Q70,127 111,105", "none", SCARF, 8)
             + path("M92,115 L99,134 L107,130 L98,113 Z", SCARF, INK, 2))
    top_right = (104 + p["turn"] * 4, 40 + p["nod"])
    wings = wing(p, -1) + wing(p, 1)
    return feet + tail + body + belly + face(p) + scarf + wings + prop(p, *top_right)
