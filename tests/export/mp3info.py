#!/usr/bin/python3
"""Prints what independent tools see in an MP3 file, as JSON: the stream (mutagen), the
decoded length (mpg123) and both ID3 tags (mutagen; ID3v1 texts read as GB18030)."""
import json
import os
import subprocess
import sys
import tempfile

import mutagen.id3
import mutagen.mp3

path = sys.argv[1]
info = mutagen.mp3.MP3(path).info
out = {
    "sample_rate": info.sample_rate,
    "bitrate": info.bitrate // 1000,
    "mode": ["stereo", "joint", "dual", "mono"][info.mode],
    "channels": info.channels,
}

with tempfile.TemporaryDirectory() as tmp:
    wav = os.path.join(tmp, "decoded.wav")
    subprocess.run(["mpg123", "-q", "-w", wav, path], check=True)
    with open(wav, "rb") as f:
        header = f.read(44)
    channels = int.from_bytes(header[22:24], "little")
    rate = int.from_bytes(header[24:28], "little")
    data = os.path.getsize(wav) - 44
    out["decoded_seconds"] = data / (2 * channels * rate)

try:
    tag = mutagen.id3.ID3(path, v2_version=3, load_v1=False)
    out["id3v2_version"] = tag.version[1]
    frames = {}
    for key, frame in tag.items():
        if key.startswith("COMM"):
            frames["COMM"] = str(frame.text[0])
            frames["COMM_encoding"] = int(frame.encoding)
        else:
            frames[key] = str(frame.text[0])
            frames[key + "_encoding"] = int(frame.encoding)
    out["id3v2"] = frames
except mutagen.id3.ID3NoHeaderError:
    out["id3v2"] = None

with open(path, "rb") as f:
    f.seek(-128, 2)
    raw = f.read(128)
v1 = mutagen.id3.ParseID3v1(raw) if raw.startswith(b"TAG") else None
if v1 is None:
    out["id3v1"] = None
else:
    def text(prefix):
        for key, frame in v1.items():
            if key.startswith(prefix):
                return str(frame.text[0]).encode("latin-1").decode("gb18030")
        return ""
    out["id3v1"] = {"title": text("TIT2"), "artist": text("TPE1"), "album": text("TALB"), "comment": text("COMM")}
print(json.dumps(out, ensure_ascii=False))
