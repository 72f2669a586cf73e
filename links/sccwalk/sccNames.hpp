#pragma once
// The files a model depends on are named in the model (face textures and materials,
// proxies), in material files and by plug-ins: texts that come from outside. Before such
// a name reaches the provider (get, add, check-in) it becomes one full path under the
// texture root, or nothing.

#include <string>

// The full path of a dependency name under the texture root (option 1002, ending with
// its separator), or the empty text when the name names no file to work on:
// - an empty name, or one beginning with '#' (a procedural texture), is none;
// - one leading backslash is dropped (a name written relative to the root); a second
//   one stays and the name is then still taken under the root;
// - a name that is a full path with a drive (a plug-in may give one) is taken as it is,
//   any other is joined to the root;
// - the result is normalised (NormaliseWindowsPath) and must lie inside the root: a name
//   that climbs out with "..", holds a colon, a wildcard or another character no file
//   name has, or a root that is empty gives none.
std::string SccDependencyPath(const std::string &root, const char *name);

// The path with '/' read as '\', repeated separators collapsed and the steps "." and
// ".." resolved, keeping its start (a drive "X:", a share "\\server\share" or a leading
// backslash). Empty when ".." climbs above that start or the path is empty.
std::string NormaliseWindowsPath(const std::string &path);

// Whether the path is the folder or lies inside it, compared without case; both in the
// form NormaliseWindowsPath gives.
bool IsPathInside(const std::string &path, const std::string &folder);
