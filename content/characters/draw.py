#!/usr/bin/env python3
"""Draws a character's frames and writes its character file sources.

    draw.py CHARACTER_DIR OUT_DIR

CHARACTER_DIR holds look.py: META (id, name, width, height, voice, cx, ground, shadow, and
optionally pad: room added on both sides for arms or wings spread wide) and
draw(pose) returning the SVG elements of one frame. This script owns the poses: every
animation is a list of key poses, eased into frames. OUT_DIR receives the frames (one SVG
per distinct frame) and character.txt, the manifest that charpack turns into the character
file.
"""
import hashlib
import importlib.util
import math
import os
import sys

# Keep the source tree free of bytecode caches when looks import this module.
sys.dont_write_bytecode = True

INK = "#3b2f3f"
# Room above the drawing for jumps and effects: frames are this much taller than a look's height.
HEADROOM = 16

# The rest pose; every animation starts and ends here.
REST = dict(
    bob=0.0,      # whole figure up (negative) or down, px
    lean=0.0,     # whole figure tilt around the feet, degrees
    scale=1.0,    # whole figure size around the feet
    squash=0.0,   # >0 squashes (landing), <0 stretches (take-off)
    head=0.0,     # head tilt, degrees (positive: clockwise)
    nod=0.0,      # head dips down, px
    turn=0.0,     # face turned to screen-left (-1) or screen-right (+1)
    arm_l=10.0,   # screen-left arm: 0 hanging, 90 out sideways, 180 straight up
    arm_r=10.0,
    bend_l=-10.0, # elbow: positive bends the forearm further up/outward
    bend_r=-10.0,
    eyes=1.0,     # 1 open, 0 closed
    eye="normal", # normal, happy, wide
    look=0.0,     # pupils: -1 screen-left .. 1 screen-right
    look_y=0.0,   # -1 up .. 1 down
    brows=0.0,    # -1 frowning .. 1 raised
    mouth="smile",
    prop="",      # sparkle, bang, bulb, question, sweat, confetti, notes
    prop_t=0.0,   # the prop's phase 0..1
    front_l=False,  # arm drawn in front of the head
    front_r=False,
)

DISCRETE = {"eye", "mouth", "prop", "front_l", "front_r"}

SPEECH_MOUTHS = ["smile", "small", "a", "o", "e"]


def ease(t):
    return t * t * (3 - 2 * t)


def mix(a, b, t, raw):
    out = {}
    for k in a:
        if k in DISCRETE:
            out[k] = b[k] if raw >= 0.5 else a[k]
        else:
            out[k] = a[k] + (b[k] - a[k]) * t
    return out


class Anim:
    def __init__(self, name):
        self.name = name
        self.frames = []
        self.pose = dict(REST)

    def to(self, n, ms, **changes):
        """Eases from the current pose to the current pose with `changes` over n frames."""
        target = {**self.pose, **changes}
        for i in range(1, n + 1):
            raw = i / n
            self.frames.append((mix(self.pose, target, ease(raw), raw), ms))
        self.pose = target
        return self

    def hold(self, ms):
        self.frames.append((dict(self.pose), ms))
        return self

    def rest(self, n, ms):
        """Back to the rest pose, props gone."""
        return self.to(n, ms, **REST)


def animations(tune):
    """Every animation of every character. `tune` lets a look adjust angles (wings are not arms)."""
    up = tune.get("arm_up", 150)       # a waving arm
    cheer = tune.get("cheer", 125)     # both arms up in a V, hands clear of the head
    wave_bend = tune.get("wave_bend", 35)
    A = []

    a = Anim("RestPose").hold(100)
    A.append(a)

    a = Anim("Blink")
    a.to(1, 40, eyes=0.45).to(1, 60, eyes=0.0).to(1, 40, eyes=0.45).to(1, 40, eyes=1.0)
    A.append(a)

    a = Anim("Show")
    a.pose.update(scale=0.15, squash=-0.2, eye="happy", mouth="grin", prop="sparkle", prop_t=0.0)
    a.to(4, 45, scale=1.1, squash=-0.08, prop_t=0.5).to(2, 45, scale=0.95, squash=0.08, prop_t=0.8)
    a.to(2, 45, scale=1.0, squash=0.0, prop_t=1.0).rest(2, 60)
    A.append(a)

    a = Anim("Wave")
    a.to(4, 60, arm_r=up, bend_r=wave_bend, head=-6, eye="happy", mouth="grin", front_r=True)
    for _ in range(3):
        a.to(2, 70, bend_r=-wave_bend, head=-3).to(2, 70, bend_r=wave_bend, head=-7)
    a.to(1, 70, bend_r=0).rest(4, 60)
    A.append(a)

    a = Anim("Greet")
    a.to(3, 60, arm_r=up - 20, bend_r=20, eye="happy", mouth="grin", front_r=True, head=-5)
    a.to(3, 80, nod=9, bob=5, squash=0.05, eyes=0.3, head=0).hold(200)
    a.to(3, 80, nod=0, bob=0, squash=0.0, eyes=1.0, head=6)
    a.to(2, 70, bend_r=-10).to(2, 70, bend_r=25).rest(4, 60)
    A.append(a)

    for name, side in (("LookRight", -1), ("LookLeft", 1)):
        a = Anim(name)
        a.to(3, 60, look=side, turn=side * 0.6, head=side * 5).hold(500)
        a.to(1, 60, eyes=0.1).to(1, 60, eyes=1.0).hold(200).rest(3, 60)
        A.append(a)

    a = Anim("GlanceRight")
    a.to(2, 50, look=-1, look_y=-0.2).hold(300).rest(2, 60)
    A.append(a)

    a = Anim("Acknowledge")
    a.to(2, 60, eye="happy", mouth="grin")
    for _ in range(2):
        a.to(2, 70, nod=8, head=3).to(2, 70, nod=0, head=0)
    a.hold(150).rest(2, 60)
    A.append(a)

    a = Anim("Alert")
    a.to(2, 50, eye="wide", brows=1, mouth="o", prop="bang", prop_t=0.3, squash=0.08)
    a.to(2, 50, bob=-12, squash=-0.08, arm_l=50, arm_r=50, bend_l=30, bend_r=30, prop_t=0.8)
    a.to(2, 60, bob=0, squash=0.05, prop_t=1.0).to(1, 60, squash=0).hold(500).rest(3, 70)
    A.append(a)

    a = Anim("Congratulate")
    a.to(3, 60, arm_l=cheer, arm_r=cheer, bend_l=10, bend_r=10, eye="happy", mouth="grin", prop="confetti",
         prop_t=0.0, front_l=True, front_r=True)
    for i in range(2):
        a.to(2, 60, bob=-14, squash=-0.06, prop_t=0.25 + i * 0.35).to(2, 60, bob=0, squash=0.07,
                                                                          prop_t=0.4 + i * 0.35)
    a.to(2, 70, squash=0, prop_t=1.0).hold(200).rest(4, 60)
    A.append(a)

    a = Anim("MoveRet")
    a.to(2, 60, squash=0.08, eye="happy", mouth="grin")
    for side in (1, -1):
        a.to(2, 60, bob=-10, lean=side * 8, squash=-0.05, arm_l=35, arm_r=35)
        a.to(2, 60, bob=0, lean=0, squash=0.07, arm_l=15, arm_r=15)
    a.to(1, 60, squash=0).rest(2, 60)
    A.append(a)

    a = Anim("Warn")
    a.to(3, 60, arm_r=up - 40, bend_r=60, brows=-1, mouth="e", front_r=True, head=4)
    for _ in range(2):
        a.to(2, 70, lean=-3, head=-2).to(2, 70, lean=3, head=6)
    a.to(1, 70, lean=0).hold(200).rest(3, 60)
    A.append(a)

    a = Anim("Suggest")
    a.to(3, 70, arm_r=130, bend_r=120, look=0.6, look_y=-1, head=8, mouth="small", front_r=True)
    a.hold(400).to(2, 60, prop="question", prop_t=0.5).hold(300)
    a.to(3, 60, arm_r=up - 10, bend_r=5, look=0, look_y=-0.3, head=-4, eye="happy", mouth="grin",
         prop="bulb", prop_t=1.0, brows=1).hold(600).rest(3, 60)
    A.append(a)

    a = Anim("Idle1_1")
    a.to(3, 80, look=-1, head=-4).hold(400).to(3, 80, look=1, head=4).hold(400)
    a.to(2, 80, look=0, head=0).to(3, 90, arm_l=up, arm_r=up, bend_l=40, bend_r=40, eyes=0.0,
                                    mouth="o", bob=-4, squash=-0.04, front_l=True, front_r=True)
    a.hold(300).rest(4, 80)
    A.append(a)

    a = Anim("Decline")
    a.to(2, 60, arm_l=70, arm_r=70, bend_l=80, bend_r=80, eyes=0.0, mouth="e", prop="sweat",
         prop_t=0.2, brows=-0.5)
    for _ in range(2):
        a.to(2, 70, turn=-0.7, head=-5).to(2, 70, turn=0.7, head=5, prop_t=0.6)
    a.to(2, 70, turn=0, head=0, prop_t=1.0).hold(150).rest(3, 60)
    A.append(a)
    return A


# ---- SVG helpers for the looks ----

def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def pt(x, y):
    return f"{fmt(x)},{fmt(y)}"


def attrs(fill="none", stroke=INK, sw=2.5, extra=""):
    s = f'fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{fmt(sw)}" stroke-linejoin="round" stroke-linecap="round"'
    return s + (" " + extra if extra else "")


def ellipse(cx, cy, rx, ry, fill, stroke=INK, sw=2.5, extra=""):
    return f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" {attrs(fill, stroke, sw, extra)}/>'


def circle(cx, cy, r, fill, stroke=INK, sw=2.5, extra=""):
    return ellipse(cx, cy, r, r, fill, stroke, sw, extra)


def path(d, fill="none", stroke=INK, sw=2.5, extra=""):
    return f'<path d="{d}" {attrs(fill, stroke, sw, extra)}/>'


def rect(x, y, w, h, r, fill, stroke=INK, sw=2.5, extra=""):
    return (f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(r)}" '
            f'{attrs(fill, stroke, sw, extra)}/>')


def group(content, transform=""):
    return f'<g transform="{transform}">{content}</g>' if transform else f"<g>{content}</g>"


def rotate(deg, x, y):
    return f"rotate({fmt(deg)} {fmt(x)} {fmt(y)})"


def limb(sx, sy, side, angle, bend, l1, l2, width, colour, outline=2.5):
    """An arm from the shoulder (sx, sy) on screen side -1 or 1; returns (svg, hand point)."""
    a = math.radians(angle)
    ex, ey = sx + l1 * side * math.sin(a), sy + l1 * math.cos(a)
    b = math.radians(angle + bend)
    hx, hy = ex + l2 * side * math.sin(b), ey + l2 * math.cos(b)
    d = f"M{pt(sx, sy)} L{pt(ex, ey)} L{pt(hx, hy)}"
    svg = path(d, "none", INK, width + 2 * outline) + path(d, "none", colour, width)
    return svg, (hx, hy)


def arms(p, cx, shoulder_dx, shoulder_y, l1, l2, width, sleeve, hand_r, hand):
    """Both arms, from shoulders at cx -/+ shoulder_dx, with round hands. Returns the arms
    drawn behind the head and those in front of it (raised ones, or as the pose says)."""
    back = front = ""
    for side, s in ((-1, "l"), (1, "r")):
        svg, (hx, hy) = limb(cx + side * shoulder_dx, shoulder_y, side, p["arm_" + s], p["bend_" + s], l1, l2,
                             width, sleeve)
        svg += circle(hx, hy, hand_r, hand, INK, 2.2)
        if p["front_" + s] or p["arm_" + s] > 100:
            front += svg
        else:
            back += svg
    return back, front


def eye(x, y, rx, ry, p, colour=INK, shine="#ffffff"):
    """A cartoon eye: a dark oval with a shine that follows the look; blinks and expressions."""
    x += p["look"] * rx * 0.45
    y += p["look_y"] * ry * 0.3
    if p["eye"] == "happy":
        return path(f"M{pt(x - rx, y + 2)} Q{pt(x, y - ry * 1.1)} {pt(x + rx, y + 2)}", "none", colour, 3)
    if p["eyes"] < 0.2:
        return path(f"M{pt(x - rx, y)} Q{pt(x, y + ry * 0.5)} {pt(x + rx, y)}", "none", colour, 3)
    wide = p["eye"] == "wide"
    rx2, ry2 = (rx * 1.15, ry * 1.2) if wide else (rx, ry)
    ry2 *= p["eyes"]
    out = ellipse(x, y, rx2, ry2, colour, None)
    if p["eyes"] > 0.5:
        out += circle(x + rx2 * 0.35, y - ry2 * 0.4, rx2 * (0.3 if wide else 0.38), shine, None)
        out += circle(x - rx2 * 0.35, y + ry2 * 0.45, rx2 * 0.15, shine, None)
    return out


def brow(x, y, w, p, side, colour=INK, sw=3):
    """An eyebrow over the eye at x; side -1 or 1 tells which way is inward."""
    lift = p["brows"] * 4
    inner = -p["brows"] * 3 if p["brows"] < 0 else 0
    x0, x1 = x - w / 2, x + w / 2
    y0 = y - lift + (inner if side > 0 else 0) * -1
    y1 = y - lift + (inner if side < 0 else 0) * -1
    return path(f"M{pt(x0, y0)} Q{pt(x, y - lift - 3)} {pt(x1, y1)}", "none", colour, sw)


def mouth(x, y, shape, s=1.0, line=INK, inside="#8c2f3f", tongue="#ff8a95"):
    """Mouth shapes, speech shapes (small, a, o, e) among them."""
    if shape == "smile":
        return path(f"M{pt(x - 7 * s, y - 1 * s)} Q{pt(x, y + 6 * s)} {pt(x + 7 * s, y - 1 * s)}", "none", line, 2.5)
    if shape == "small":
        return ellipse(x, y + 1 * s, 3.5 * s, 2.8 * s, inside, line, 2)
    if shape == "a":
        return (path(f"M{pt(x - 7 * s, y - 2 * s)} Q{pt(x, y + 13 * s)} {pt(x + 7 * s, y - 2 * s)} Z", inside, line, 2)
                + ellipse(x, y + 5 * s, 3.5 * s, 2 * s, tongue, None))
    if shape == "o":
        return ellipse(x, y + 2 * s, 4 * s, 5.5 * s, inside, line, 2)
    if shape == "e":
        return path(f"M{pt(x - 7 * s, y)} Q{pt(x, y + 6 * s)} {pt(x + 7 * s, y)} Q{pt(x, y - 1 * s)} "
                    f"{pt(x - 7 * s, y)} Z", inside, line, 2)
    if shape == "grin":
        return (path(f"M{pt(x - 9 * s, y - 2 * s)} Q{pt(x, y + 14 * s)} {pt(x + 9 * s, y - 2 * s)} Z", inside, line, 2)
                + ellipse(x, y + 6 * s, 4 * s, 2.5 * s, tongue, None))
    raise ValueError(shape)


def star(x, y, r, fill, sw=1.5):
    d = []
    for i in range(8):
        a = math.pi / 4 * i - math.pi / 2
        rr = r if i % 2 == 0 else r * 0.38
        d.append(pt(x + rr * math.cos(a), y + rr * math.sin(a)))
    return path("M" + " L".join(d) + " Z", fill, INK, sw)


def prop(p, x, y):
    """Effects beside the head; (x, y) is the head's top right."""
    kind, t = p["prop"], p["prop_t"]
    if not kind:
        return ""
    if kind == "sparkle":
        s = math.sin(t * math.pi)
        return (star(x + 8, y + 4, 9 * s + 0.1, "#ffd84a") + star(x - 88, y + 30, 7 * s + 0.1, "#ffd84a")
                + star(x - 10, y - 4 + 40 * (1 - s), 5 * s + 0.1, "#ff9fd0"))
    if kind == "bang":
        k = min(1.0, t * 1.4)
        return group(path("M-4,-26 L4,-26 L2,0 L-2,0 Z", "#ff5a4f", INK, 2) + circle(0, 8, 3.5, "#ff5a4f", INK, 2),
                     f"translate({pt(x + 6, y + 16)}) scale({fmt(k)}) rotate(12)")
    if kind == "question":
        return group(path("M-7,-14 Q-7,-24 0,-24 Q8,-24 8,-16 Q8,-10 2,-7 Q0,-5 0,0", "none", "#5b7cfa", 4)
                     + circle(0, 7, 2.5, "#5b7cfa", None), f"translate({pt(x + 4, y + 8)}) scale({fmt(t * 1.6)})")
    if kind == "bulb":
        rays = "".join(path(f"M{pt(13 * math.cos(a), 13 * math.sin(a))} L{pt(19 * math.cos(a), 19 * math.sin(a))}",
                            "none", "#f5b400", 2.5) for a in [math.radians(d) for d in (-160, -120, -90, -60, -20)])
        return group(rays + circle(0, 0, 9, "#ffe066", INK, 2) + rect(-5, 8, 10, 7, 2, "#b8c2cc", INK, 2),
                     f"translate({pt(x + 4, y + 2)}) scale({fmt(t)})")
    if kind == "sweat":
        return group(path("M0,-9 Q7,0 4,5 Q0,9 -4,5 Q-7,0 0,-9 Z", "#8fd3ff", INK, 2),
                     f"translate({pt(x + 2, y + 22 + 12 * t)})")
    if kind == "confetti":
        colours = ["#ff6b6b", "#ffd84a", "#5bc0eb", "#9bdb5b", "#c77dff", "#ff9f1c"]
        out = ""
        for i in range(12):
            cx = x - 100 + (i * 37) % 125 + 6 * math.sin(t * 6 + i)
            cy = y - 8 + ((i * 23) % 40) + 90 * t * (0.6 + (i % 3) * 0.2)
            out += rect(cx, cy, 6, 3.5, 1, colours[i % len(colours)], None, 0,
                        f'transform="{rotate(i * 47 + t * 300, cx + 3, cy + 2)}"')
        return out
    raise ValueError(kind)


# ---- frames and manifest ----

def frame_svg(look, p):
    m = look.META
    w, h = frame_size(m)
    cx, ground = m["cx"] + m.get("pad", 0), m["ground"] + HEADROOM
    lift = max(0.0, -p["bob"])
    shadow = ellipse(cx, ground, m["shadow"] * p["scale"] * (1 - lift / 40), 5 * p["scale"], INK, None, 0,
                     'fill-opacity="0.16"')
    sx = p["scale"] * (1 + p["squash"] * 0.5)
    sy = p["scale"] * (1 - p["squash"])
    body = group(look.draw(p), f"translate({pt(cx, ground + p['bob'])}) rotate({fmt(p['lean'])}) "
                               f"scale({fmt(sx)} {fmt(sy)}) translate({pt(-m['cx'], -m['ground'])})")
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"{shadow}{body}</svg>\n")


def frame_size(m):
    return m["width"] + 2 * m.get("pad", 0), m["height"] + HEADROOM


class Writer:
    def __init__(self, look, out):
        self.look, self.out, self.names = look, out, {}

    def image(self, pose):
        svg = frame_svg(self.look, pose)
        name = self.names.get(svg)
        if not name:
            name = "f" + hashlib.sha1(svg.encode()).hexdigest()[:10] + ".svg"
            self.names[svg] = name
            with open(os.path.join(self.out, name), "w", encoding="utf-8") as f:
                f.write(svg)
        return name

    def frames(self, anim):
        merged = []
        for pose, ms in anim.frames:
            name = self.image(pose)
            if merged and merged[-1][0] == name:
                merged[-1][1] += ms
            else:
                merged.append([name, ms])
        return merged


def load_look(folder):
    spec = importlib.util.spec_from_file_location("look", os.path.join(folder, "look.py"))
    look = importlib.util.module_from_spec(spec)
    sys.modules["look"] = look
    spec.loader.exec_module(look)
    return look


def main(folder, out):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    look = load_look(folder)
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        os.remove(os.path.join(out, old))
    m = look.META
    w = Writer(look, out)
    lines = [f"# {m['id']}: written by draw.py from look.py", f"id\t{m['id']}", f"name\t{m['name']}",
             "size\t%d\t%d" % frame_size(m), f"voice\t{m['voice']}",
             "mouth\t" + "\t".join(w.image({**REST, "mouth": s}) for s in SPEECH_MOUTHS)]
    for anim in animations(getattr(look, "TUNE", {})):
        lines.append("animation\t" + anim.name + "\t" + "\t".join(f"{n}:{ms}" for n, ms in w.frames(anim)))
    with open(os.path.join(out, "character.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
