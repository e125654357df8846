#!/usr/bin/env bash
# Makes examples/sample.mot with srec_cat, laid out as the programmer's
# firmware files are: a run of 32-byte records below 0xFD00, sixteen-byte
# records in the high page 0xFD00-0xFFFF with a hole between them, then a run
# from 0x10000. Pieces are made one by one so that the file keeps this order.
set -euo pipefail
cd "$(dirname "$0")"

piece() {  # FIRST END RECORD_BYTES TEXT
  srec_cat -generate "$1" "$2" -repeat-string "$4" \
    -o - -motorola -address-length=3 -output-block-size="$3" | grep '^S2'
}

{
  srec_cat -generate 0xC000 0xC001 -constant 0 -header "qz20 sample firmware" \
    -execution-start-address 0xC000 -o - -motorola -address-length=3 | grep '^S0'
  piece 0xC000 0xFD00 32 'QZ20 sample firmware, low run. '
  piece 0xFD00 0xFD10 16 'high page head.'
  piece 0xFF80 0x10000 16 'high page tail, vectors.'
  piece 0x10000 0x11000 32 'QZ20 sample firmware, run from 0x10000. '
  srec_cat -generate 0xC000 0xC001 -constant 0 \
    -execution-start-address 0xC000 -o - -motorola -address-length=3 | grep '^S8'
} > sample.mot
