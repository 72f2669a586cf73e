#!/usr/bin/env bash
# Remakes the picture fixtures with ImageMagick (Debian's imagemagick package): one
# 37 x 23 plasma picture saved in the forms the raster readers take, and ImageMagick's
# own decoding of each form as raw bytes (red, green, blue[, alpha] per pixel, top row
# first) for the readers' tests to compare against. The plasma is random: after a remake
# every file changes together.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -seed 7 -size 37x23 plasma:fractal "$tmp/src.png"
convert "$tmp/src.png" -alpha set -channel A -fx 'i/w' +channel "$tmp/srca.png"
convert "$tmp/src.png" BMP3:rgb24.bmp
convert "$tmp/src.png" -colors 64 -type Palette -compress None BMP3:pal8.bmp
convert "$tmp/src.png" -colors 64 -type Palette -compress RLE BMP3:pal8rle.bmp
convert "$tmp/src.png" -define bmp:subtype=RGB565 rgb565.bmp
convert "$tmp/srca.png" BMP:argb32v5.bmp
convert "$tmp/src.png" -colors 64 -type Palette pal8.pcx
convert "$tmp/src.png" rgb24.tga
convert "$tmp/src.png" -compress RLE rgb24rle.tga
convert "$tmp/srca.png" argb32.tga
convert "$tmp/src.png" -colors 64 -type Palette pal8.tga
convert "$tmp/src.png" -colorspace Gray -type Grayscale -compress RLE grey8rle.tga
convert rgb24.bmp rgb:truecolour.rgb
convert pal8.bmp rgb:palette.rgb
convert grey8rle.tga rgb:grey.rgb
convert rgb565.bmp rgb:rgb565.rgb
convert argb32.tga rgba:argb.rgba
