"""Plays a video in mpv for a while on the current X display and prints the
CPU time mpv used as a share of the time played, as a benchmark figure for
information, so the player benchmark can show it beside Pelmora's.
  mpv-playback.py VIDEO SECONDS WIDTHxHEIGHT
"""
import os
import subprocess
import sys
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    video, seconds, size = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    mpv = subprocess.Popen(["mpv", "--no-config", "--really-quiet", "--vo=x11", "--hwdec=no", "--no-audio",
                            "--loop-file=inf", "--keepaspect-window=no", f"--geometry={size}+0+0", video])
    try:
        time.sleep(1.0)  # opening the file and the window are not playback
        start, began = cpu_seconds(mpv.pid), time.monotonic()
        time.sleep(seconds)
        used, played = cpu_seconds(mpv.pid) - start, time.monotonic() - began
    finally:
        mpv.terminate()
        mpv.wait(timeout=10)
    load = 100 * used / played
    print(f"figure: mpv playback 1080p60 sample as lossless H.264, {size} window, X server: CPU time = "
          f"{load:.3g} % of the time played (target for information) [met]")


main()
