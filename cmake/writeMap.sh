#!/usr/bin/env bash
# Writes the linker map that the crash reporter reads beside a Windows program: the
# program's public symbols in the "Publics by Value" layout, one line per symbol with
# section:offset, the decorated name, the planned address (Rva+Base) and "f" for code.
# The GNU linker's own map has another layout, so it is made here from the symbol table
# and the section headers of the finished program.
#
#   writeMap.sh PROGRAM.exe NM OBJDUMP     writes PROGRAM.map
set -euo pipefail
program=$1
nm=$2
objdump=$3
map="${program%.*}.map"
name=$(basename "${program%.*}")

sections=$(mktemp)
symbols=$(mktemp)
trap 'rm -f "$sections" "$symbols"' EXIT

# Index, name, size, address and whether the section holds code, of every section that is
# loaded (debug sections are not).
"$objdump" -h "$program" | awk '
  /^ *[0-9]+ / && NF >= 7 { idx = $1; nm = $2; size = $3; vma = $4; next }
  idx != "" && /ALLOC/ { print idx + 1, nm, size, vma, (/CODE/ ? "code" : "data"); idx = "" }
  { idx = "" }' >"$sections"

"$nm" --defined-only "$program" >"$symbols"

awk -v name="$name" -v sectionsFile="$sections" '
  function hex(s,    v, i, c) {
    v = 0
    s = toupper(s)
    for (i = 1; i <= length(s); i++) {
      c = index("0123456789ABCDEF", substr(s, i, 1)) - 1
      if (c < 0) return -1
      v = v * 16 + c
    }
    return v
  }
  BEGIN {
    n = 0
    while ((getline line < sectionsFile) > 0) {
      split(line, f, " ")
      n++
      secNum[n] = f[1]; secName[n] = f[2]; secSize[n] = hex(f[3]); secStart[n] = hex(f[4]); secKind[n] = f[5]
    }
    printf " %s\r\n\r\n Timestamp is 00000000\r\n\r\n", name
    printf " Start         Length     Name                   Class\r\n"
    for (i = 1; i <= n; i++)
      printf " %04X:00000000 %08XH %-23s %s\r\n", secNum[i], secSize[i], secName[i], (secKind[i] == "code" ? "CODE" : "DATA")
    printf "\r\n  Address         Publics by Value              Rva+Base     Lib:Object\r\n\r\n"
  }
  # Code, data, read-only data and zeroed data; section names, local labels and weak
  # aliases (names beginning with a dot) are not functions or variables.
  NF == 3 && $2 ~ /^[TtDdBbRr]$/ && substr($3, 1, 1) != "." {
    a = hex($1)
    for (i = 1; i <= n; i++)
      if (a >= secStart[i] && a < secStart[i] + secSize[i]) {
        printf " %04X:%08X       %-26s %s %s\r\n", secNum[i], a - secStart[i], $3, toupper($1), (secKind[i] == "code" ? "f" : " ")
        break
      }
  }' "$symbols" >"$map.tmp"
mv "$map.tmp" "$map"
