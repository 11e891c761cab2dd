#!/bin/bash
# Copies the licence texts of the libraries the program links from Debian's
# copyright files into resources/licenses/, each followed by the full text of
# every common licence it refers to. Run again after a library is added.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/licenses
mkdir -p "$out"

# resource name, then the Debian package whose copyright file holds the text
components="
qt qt6-base-dev
box2d libbox2d-dev
polyclipping libpolyclipping-dev
cgal libcgal-dev
gmp libgmp-dev
eigen libeigen3-dev
zlib zlib1g-dev
libzip libzip-dev
ffmpeg libavformat-dev
mpg123 libmpg123-dev
rubberband librubberband-dev
giflib libgif-dev
sdl2 libsdl2-dev
libjpeg_turbo libturbojpeg0-dev
libgphoto2 libgphoto2-dev
libraw libraw-dev
opencv libopencv-core-dev
gstreamer libgstreamer1.0-dev
pocketsphinx libpocketsphinx-dev
glu libglu1-mesa-dev
inter fonts-inter
breeze breeze-icon-theme
"

while read -r name package; do
    [ -z "$name" ] && continue
    source="/usr/share/doc/$package/copyright"
    if [ ! -f "$source" ]; then
        echo "missing $source: run scripts/setup.sh" >&2
        exit 1
    fi
    {
        cat "$source"
        for common in $(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*' "$source" |
                        sed 's/[.]$//' | sort -u); do
            [ -f "$common" ] || continue
            printf '\n\n==== %s ====\n\n' "$(basename "$common")"
            cat "$common"
        done
    } > "$out/$name.txt"
done <<< "$components"
cp /usr/share/common-licenses/GPL-3 "$out/gpl3.txt"
