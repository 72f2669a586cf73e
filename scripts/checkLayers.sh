#!/usr/bin/env bash
# Fails when a library's source includes a header of a library it does not link, directly
# or through the libraries it links, or when the links of the folders form a cycle: a lower
# layer must never reach up. Usage: checkLayers.sh LAYERS ROOT, where LAYERS is the file
# the build writes (vx_write_layers: "folder: linked folders" per line). Tests, fuzz
# targets and benchmarks are not libraries and are not checked.
set -euo pipefail
layers=$1
root=$2
cd "$root"

files=$(mktemp)
includes=$(mktemp)
trap 'rm -f "$files" "$includes"' EXIT
find . -path ./build -prune -o -path ./.git -prune -o -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.inl' \) -print |
  sed 's|^\./||' >"$files"
grep -v -e '/tests/' -e '^fuzz/' -e '^bench/' "$files" | xargs grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' >"$includes" || true

awk -v layersFile="$layers" -v filesFile="$files" '
function owner(path,   u, best) {
  best = ""
  for (u in units)
    if (index(path, u "/") == 1 && length(u) > length(best)) best = u
  return best
}
function normal(path,   n, parts, out, i, k) {
  n = split(path, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == "..") { if (k > 0) k--; continue }
    out[++k] = parts[i]
  }
  path = ""
  for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}
function reach(from, u,   n, list, i) {
  n = split(uses[u], list, " ")
  for (i = 1; i <= n; i++) {
    if (list[i] == from) cycle[from] = 1
    if (!((from, list[i]) in closure)) { closure[from, list[i]] = 1; reach(from, list[i]) }
  }
}
BEGIN {
  while ((getline line < layersFile) > 0) {
    split(line, part, ":")
    unit = part[1]; units[unit] = 1
    n = split(part[2], list, " ")
    for (i = 1; i <= n; i++) if (list[i] != unit) uses[unit] = uses[unit] " " list[i]
  }
  while ((getline line < filesFile) > 0) exists[line] = 1
  for (u in units) reach(u, u)
  for (u in cycle) { print "layering: the links of " u " lead back to it"; bad = 1 }
}
{
  colon = index($0, ":"); file = substr($0, 1, colon - 1)
  text = substr($0, colon + 1); sub(/^[^"]*"/, "", text); sub(/".*$/, "", text)
  from = owner(file)
  if (from == "") next
  target = ""
  if (text in exists) target = text
  else {
    dir = file; sub(/\/[^\/]*$/, "", dir)
    candidate = normal(dir "/" text)
    if (candidate in exists) target = candidate
  }
  if (target == "") next
  to = owner(target)
  if (to == "" || to == from || ((from, to) in closure)) next
  print "layering: " file " includes " target ", but " from " does not link " to
  bad = 1
}
END { exit bad }
' "$includes"
