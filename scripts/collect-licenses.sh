#!/bin/bash
# Copies the licence texts of the libraries the program links from Debian's
# copyright files into the given folder (the build runs it into the build
# tree; the texts are not kept in the repository), each followed by the full
# text of every common licence it refers to, plus the GPL v3 as gpl3.txt.
#   collect-licenses.sh OUT_DIR   writes the texts
#   collect-licenses.sh --names   prints the file names it writes
#   collect-licenses.sh --sources prints the files it reads
# Fails, naming every one, when a copyright file is missing.
set -euo pipefail

# resource name, then the Debian package (scripts/packages.txt) whose
# copyright file holds the text
components="
qt qt6-base-dev
box2d libbox2d-dev
polyclipping libpolyclipping-dev
cgal libcgal-dev
gmp libgmp-dev
eigen libeigen3-dev
zlib zlib1g-dev
libdeflate libdeflate-dev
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
glib libglib2.0-dev
tinygltf libtinygltf-dev
stb libstb0
pocketsphinx libpocketsphinx-dev
soxr libsoxr-dev
glu libglu1-mesa-dev
libx11 libx11-dev
inter fonts-inter
breeze breeze-icon-theme
"
gpl3=/usr/share/common-licenses/GPL-3

case "${1:-}" in
--names)
    while read -r name package; do
        [ -n "$name" ] && echo "$name.txt"
    done <<< "$components"
    echo gpl3.txt
    exit 0
    ;;
--sources)
    while read -r name package; do
        [ -n "$name" ] && echo "/usr/share/doc/$package/copyright"
    done <<< "$components"
    echo "$gpl3"
    exit 0
    ;;
"" | -*)
    echo "usage: $0 OUT_DIR | --names | --sources" >&2
    exit 2
    ;;
esac
out=$1

missing=0
while read -r name package; do
    [ -z "$name" ] && continue
    if [ ! -f "/usr/share/doc/$package/copyright" ]; then
        echo "collect-licenses: missing /usr/share/doc/$package/copyright (the licence text" \
             "of $name, from the package $package): run scripts/setup.sh" >&2
        missing=1
    fi
done <<< "$components"
if [ ! -f "$gpl3" ]; then
    echo "collect-licenses: missing $gpl3 (package base-files)" >&2
    missing=1
fi
[ "$missing" = 0 ] || exit 1

mkdir -p "$out"
while read -r name package; do
    [ -z "$name" ] && continue
    source="/usr/share/doc/$package/copyright"
    {
        cat "$source"
        for common in $(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*' "$source" |
                        sed 's/[.]$//' | sort -u); do
            [ -f "$common" ] || continue
            printf '\n\n==== %s ====\n\n' "$(basename "$common")"
            cat "$common"
        done
    } > "$out/$name.txt.part"
    mv "$out/$name.txt.part" "$out/$name.txt"
done <<< "$components"
cp "$gpl3" "$out/gpl3.txt"
