#!/usr/bin/env bash
# Makes the animated GIF corpus of the format benchmark: GIFs written by other
# programs (ImageMagick, ffmpeg's palette filters, gifsicle) from pictures and
# generators that Debian's packages ship. Between them they cover every
# disposal mode, transparency, local palettes, small-rectangle updates,
# dithered photographic pictures and long or large animations.
#   make-gif-corpus.sh OUTDIR
set -euo pipefail
out=${1:?usage: make-gif-corpus.sh OUTDIR}
mkdir -p "$out"
cd "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff=(ffmpeg -hide_banner -loglevel error -y)

# A palette per clip, then the clip dithered with it: the usual way to make a
# GIF of a video.
gif_from_video() {  # NAME FILTERGRAPH-INPUT DITHER [EXTRA-PALETTE-OPTIONS]
  local name=$1 src=$2 dither=$3 popts=${4:-}
  "${ff[@]}" -f lavfi -i "$src,palettegen${popts}" "$work/$name-palette.png"
  "${ff[@]}" -f lavfi -i "$src" -i "$work/$name-palette.png" \
    -lavfi "[0:v][1:v]paletteuse=dither=$dither" "$name.gif"
}

# A photograph panned and zoomed: 48 dithered frames, 320 x 240.
convert rose: -resize 640x420! "$work/rose.png"
"${ff[@]}" -loop 1 -i "$work/rose.png" -vf "zoompan=z='1.2+0.01*on':x='iw/2-iw/zoom/2+on*2':y='ih/2-ih/zoom/2':d=48:s=320x240:fps=12" -frames:v 48 "$work/pan.mp4"
gif_from_video photo-pan "movie=$work/pan.mp4" sierra2_4a

# A fractal zoom: every pixel changes, 30 frames, then optimised by gifsicle.
"${ff[@]}" -f lavfi -i "mandelbrot=size=320x240:rate=15,trim=end_frame=30" "$work/mandel.gif"
gifsicle -O3 --colors 256 "$work/mandel.gif" -o mandelbrot-gifsicle.gif

# A test pattern whose frames change in small rectangles, bayer-dithered.
gif_from_video testsrc-rectangles "testsrc2=size=320x240:rate=25,trim=end_frame=50" "bayer:bayer_scale=3:diff_mode=rectangle" "=stats_mode=diff"

# Game of life: two colours, 240 x 240, 60 frames of scattered small changes.
gif_from_video life "life=size=240x240:mold=0:rate=20:ratio=0.2:death_color=#202040:life_color=#ffcc00:seed=7,trim=end_frame=60" none

# A scrolling one-dimensional automaton: the whole picture moves each frame.
gif_from_video cellauto "cellauto=rule=110:size=200x200:rate=20:seed=3,trim=end_frame=60" none

# Smooth gradients, dithered: the hardest kind for a palette. Colours and
# points given: this generator's seed alone does not repeat its frames, and
# the palette must be made from the frames it dithers.
"${ff[@]}" -f lavfi -i "gradients=size=256x256:rate=10:n=3:c0=0x2040c0:c1=0xf0a040:c2=0x40c080:x0=10:y0=20:x1=240:y1=230:speed=0.05,trim=end_frame=20" -c:v ffv1 "$work/gradients.mkv"
gif_from_video gradients "movie=$work/gradients.mkv" floyd_steinberg

# A ball moving over a transparent canvas, each frame cleared to the
# background (disposal 2).
args=()
for i in $(seq 0 23); do
  x=$((10 + i * 6)); y=$((60 + (i % 12 - 6) * (i % 12 - 6)))
  args+=(\( -size 180x140 xc:none -fill "rgb(200,$((i*10)),60)" -draw "circle $x,$y $((x+14)),$y" \))
done
convert -dispose Background -delay 6 "${args[@]}" -loop 0 ball-dispose-background.gif

# A logo that stays, with a blinking mark restored to the previous picture
# each time (disposal 3), and a first frame kept (disposal 1).
convert logo: -resize 320x240 "$work/logo.png"
args=(-dispose None -delay 50 "$work/logo.png" -dispose Previous)
for i in $(seq 0 11); do
  args+=(-delay 8 \( -size 40x40 xc:none -fill "hsl($((i*30)),100%,50%)" -draw "rectangle 4,4 36,36" -repage "+$((20 + i * 22))+$((150 + i % 3 * 10))" \))
done
convert "${args[@]}" -loop 0 logo-dispose-previous.gif

# A picture recoloured frame by frame, each frame with a palette of its own.
args=()
for i in $(seq 0 9); do
  args+=(\( wizard: -resize 240x320 -modulate 100,$((60 + i * 10)),$((100 + i * 20)) -colors $((32 + i * 20)) \))
done
convert -delay 20 "${args[@]}" -loop 0 "$work/wizard.gif"
gifsicle --no-warnings --colors 256 --no-conserve-memory "$work/wizard.gif" -o "$work/wizard-global.gif" 2>/dev/null || true
cp "$work/wizard.gif" wizard-local-palettes.gif

# A clock face: a large still picture with a small hand that moves, stored as
# small rectangles by ImageMagick's optimiser.
args=()
for i in $(seq 0 39); do
  a=$(awk "BEGIN{printf \"%d,%d\", 160+90*sin($i*0.157), 160-90*cos($i*0.157)}")
  args+=(\( "$work/rose.png" -resize 320x320! -fill none -stroke white -strokewidth 5 -draw "line 160,160 $a" \))
done
convert -delay 10 "${args[@]}" -layers optimize -loop 0 clock-small-updates.gif

# The rose turning, optimised with transparency by ImageMagick.
args=()
for i in $(seq 0 35); do
  args+=(\( "$work/rose.png" -resize 200x200! -background "#203040" -rotate $((i * 10)) -gravity center -extent 200x200 \))
done
convert -delay 5 "${args[@]}" -layers optimize -loop 0 rose-turning.gif

ls -l --block-size=1 ./*.gif | awk '{print $5, $9}'
