#pragma once
// Check Textures: the texture and material names of the model's faces whose files are
// missing below the texture root. Each distinct name is looked up once, however many
// faces use it; names that differ only in letter case are one name.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class LODObject;

// At most this many missing names are listed; later ones are dropped.
constexpr size_t MaxMissingTextures = 256;

// The root and the name joined by exactly one backslash (a root of "" leaves the name
// as it is). The root is a folder whether or not the user ended it with a backslash, as
// the drawing and the proxy cache read it: a name glued to a root without one would name
// a file beside the folder and report every texture that is there as missing.
std::string JoinTexturePath(const std::string &root, const char *name);

// The missing names in the order the levels and their faces first use them (per face
// the material, then the texture), without regard to case, at most MaxMissingTextures.
// exists answers whether a file is there; one progress step per face.
std::vector<std::string> FindMissingTextures(const LODObject &model, const std::string &root,
                                             const std::function<bool(const std::string &path)> &exists);
