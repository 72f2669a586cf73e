// XRef instance files: the writer over a level's proxies and the reader of the class
// "XRefInstancies".
#include "script/ObjectTools/xrefInstances.hpp"

#include "base/Debugging/diag.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "script/ObjectTools/paramRead.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/ObjectTools/replaceFile.hpp"

#include <string>

using namespace ObjectToolsRead;

namespace
{
// The level of a part whose faces carry the textures a building changes.
constexpr float TexturedResolution = 2000;

// Names are formatted whole, whatever their length: names cut short would collide.
std::string Numbered(const char *stem, int32_t n) { return stem + std::to_string(n); }

// Fills one instance class with the members LoadXRefInstance and TextureSetLoadable::Load read
// back, so member names and value order must stay in step with them. The selection must have a
// face, which the caller checks, and from and to must be equally long.
void WriteInstance(ParamClass &instance, ObjectData &level, const char *selection, const char *folder,
                   const TexturePairs &from, const TexturePairs &to)
{
  int32_t face = level.FirstFaceOfNamedSel(selection);
  Matrix4P m;
  FaceT(&level, face).GetProxyTransform(m, false);
  ParamEntryPtr orientation = instance.AddArray("orientation");
  // Nine values, row by row: row 1, column 2 becomes element 5, the index 3 * row + column the
  // reader uses.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) orientation->AddValue(m.Get(row, column));
  ParamEntryPtr position = instance.AddArray("position");
  for (int axis = 0; axis < 3; ++axis) position->AddValue(m.Position()[axis]);

  instance.Add("model", PathBelowFolder(ProxyPartFile(selection, folder), folder));

  ParamEntryPtr changes = instance.AddArray("materialChange");
  for (int32_t i = 0; i < from.Size(); ++i)
  {
    std::string name = Numbered("Vuz", i);
    changes->AddValue(name.c_str());
    // The change classes are nested in the instance class, so numbering can restart at 0 for each
    // instance without names colliding.
    ParamClassPtr change = instance.AddClass(name.c_str());
    change->Add("from_texture", from[i].texture.Data());
    change->Add("from_qvmat", from[i].material.Data());
    change->Add("to_texture", to[i].texture.Data());
    change->Add("to_qvmat", to[i].material.Data());
    // The shifts are not derived from the faces; zeros are written so that the reader finds both
    // members.
    change->Add("u_shift", int32_t(0));
    change->Add("v_shift", int32_t(0));
  }
}
} // namespace

bool WriteXRefInstances(const char *output, ObjectData &level, const ObjectData &reference,
                        const AutoArray<RString> &proxies, const char *folder)
{
  ParamFile file;
  ParamClassPtr root = file.AddClass("XRefInstancies");
  ParamEntryPtr names = root->AddArray("names");
  for (int32_t c = 0; c < proxies.Size(); ++c)
  {
    const char *selection = proxies[c];
    if (level.FindNamedSel(selection) < 0)
    {
      DiagWarning("No selection '%s' in the level: instance skipped", selection);
      continue;
    }
    // The number is the place in the proxy list, not a running count: when the second of three
    // proxies is skipped, the classes are Inst0 and Inst2.
    std::string name = Numbered("Inst", c);
    names->AddValue(name.c_str());
    ParamClassPtr instance = root->AddClass(name.c_str());
    // A proxy without a face places no part: its class stays empty.
    if (level.FirstFaceOfNamedSel(selection) < 0) continue;

    LODObject part(0);
    AutoArray<RString> one;
    one.Add(proxies[c]);
    Matrix4P frame;
    // The part is assembled from this one proxy alone, so the changes collected below belong to
    // this instance and not to its neighbours.
    CreateLODObjectFromProxies(level, part, one, frame, folder, false, false);
    TexturePairs from, to;
    int32_t textured = part.FindLevelExact(TexturedResolution);
    // A part without this level leaves both lists empty; the instance is still written, with its
    // placement, its model and an empty change list.
    if (textured >= 0) CollectMaterialChanges(*part.Level(textured), from, to, reference);
    WriteInstance(*instance, level, selection, folder, from, to);
  }
  // The file is saved under a temporary name handed in by ReplaceFile, and Save reports success as
  // 0, hence the comparison that turns it into a bool.
  bool saved = ObjectToolsFiles::ReplaceFile(output, [&](const char *temporary) { return file.Save(temporary) == 0; });
  if (!saved) DiagLog("XRef instances not saved: cannot write '%s'", output);
  return saved;
}

void LoadXRefInstance(const ParamEntry &instance, XRefInstanceInfo &out)
{
  out.name = instance.GetName();
  out.model = BankedRString(MemberText(instance, "model"));
  Matrix4P m = M4IdentityP;
  ParamEntryPtr orientation = Member(instance, "orientation");
  int32_t n = ArraySize(*orientation);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
    {
      int32_t i = 3 * row + column;
      // Elements beyond the end of a short array become 0, not the identity's values: a missing
      // orientation gives an all-zero rotation part, although the matrix starts as identity.
      m.Set(row, column) = i < n ? ElementFloat(*orientation, i) : 0.0f;
    }
  ParamEntryPtr position = Member(instance, "position");
  n = ArraySize(*position);
  for (int axis = 0; axis < 3; ++axis) m.Position()[axis] = axis < n ? ElementFloat(*position, axis) : 0.0f;
  out.transform = m;
  // Each instance gets a texture set of its own, held by the reference in out, so loading one
  // never changes another's.
  out.textures = new TextureSetLoadable;
  out.textures->Load(instance);
}

void LoadXRefInstances(const ParamEntry &file, XRefInstances &out)
{
  // Cleared before the class is looked up, so a file without it leaves an empty list and not the
  // earlier contents.
  out.Clear();
  ParamEntryPtr root = file.FindEntry("XRefInstancies");
  if (!root || !IsDefinedClass(*root)) return;
  ForEachListedClass(*root, "names", [&](const RString &, const ParamEntry &instance) {
    // The entry is added first and then filled in place through its index.
    LoadXRefInstance(instance, out[out.Add(XRefInstanceInfo())]);
  });
}
