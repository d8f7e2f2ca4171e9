#!/bin/sh
# Remakes resources/notification.mp3, the alert sound: a soft two-note chime, G5 and then C6
# a quarter of a second later. Each note is a sine with three quiet overtones, struck with a
# short soft attack and dying away exponentially, the overtones faster than the fundamental,
# as a struck metal bar does; a little room reverb joins the two. 1.9 s in all.
#
# The host serves the file as audio/mpeg because it begins with an MPEG frame header, so it
# carries no ID3 tag. MPEG-1 Layer III, 192 kbit/s CBR, 44.1 kHz, joint stereo; LAME's Info
# frame stays in, since it tells players the exact length.
#
# Usage: tools/make-chime.sh [output.mp3]   (needs sox and lame; same tools, same bytes)
set -eu

out=${1:-"$(dirname "$0")/../resources/notification.mp3"}
length=1.9
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }

# One cycle of the exponential envelope spans the whole clip, so both notes decay at the
# same rate per second; it rises over the first 1 % (19 ms) and then falls by RANGE x 2 dB.
decay=$(calc "1 / $length")

# partial FILE FREQUENCY DURATION WEIGHT RANGE
partial() {
  sox -n -r 44100 -c 1 -b 24 "$1" \
    synth "$3" sine "$2" synth "$3" exp amod "$decay" 0 0 1 "$5" vol "$4"
}

# note NAME FREQUENCY START
note() {
  duration=$(calc "$length - $3")
  partial "$tmp/$1-1.wav" "$2" "$duration" 1.00 30
  partial "$tmp/$1-2.wav" "$(calc "$2 * 2")" "$duration" 0.35 45
  partial "$tmp/$1-3.wav" "$(calc "$2 * 3")" "$duration" 0.12 60
  partial "$tmp/$1-4.wav" "$(calc "$2 * 4.2")" "$duration" 0.06 75
  sox -m -v 1 "$tmp/$1-1.wav" -v 1 "$tmp/$1-2.wav" -v 1 "$tmp/$1-3.wav" -v 1 "$tmp/$1-4.wav" \
    "$tmp/$1.wav" pad "$3"
}

note first 783.99 0
note second 1046.50 0.26
sox -m "$tmp/first.wav" "$tmp/second.wav" "$tmp/mix.wav"
sox "$tmp/mix.wav" -c 2 "$tmp/chime.wav" \
  reverb 30 50 70 100 0 0 trim 0 "$length" fade t 0 "$length" 0.1 gain -n -3
lame --quiet -b 192 --cbr -m j --noreplaygain "$tmp/chime.wav" "$out"
