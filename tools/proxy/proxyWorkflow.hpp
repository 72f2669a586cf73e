#pragma once
// The two proxy workflows of the named-selections bar: moving a named selection out into
// a proxy model file with a proxy triangle in its place, and extracting a proxy (its
// triangle replaced by the geometry of the model it names). Every step runs through the
// command interpreter inside one action; a step that fails undoes the whole action.

#include "base/Math/math3dP.hpp"
#include "links/rocheck/roCheck.hpp"

#include <functional>
#include <string>

class CComInt;
class CICommand;
class LODObject;
class ObjectData;
class ProxyCache;

struct ProxyWorkflow
{
  // Runs every step; its model is the model the workflow is given.
  CComInt *interp = nullptr;
  // The proxy models of extractions (the document's cache).
  ProxyCache *cache = nullptr;
  // The read-only guard of the proxy file; null: none.
  IROCheck *guard = nullptr;
  // "Proxy object "%1" already exists, overwrite?": true for Yes.
  std::function<bool(const char *path)> confirmOverwrite;
  // The simple mesh operation of the code (14 detaches the selected faces, 15 deletes the
  // selection); null when the operations are missing, which fails the step.
  std::function<CICommand *(int32_t code)> simpleCommand;

  // Moves the selection (in every level holding it, or in the active level) into the
  // file: the question when the file exists, the guard, the folders of the path (made
  // only then), the file written whole, then in the action "Move Selection To Proxy"
  // for each level: its activation (all levels), the selection used, its faces detached
  // and deleted, a proxy of the path less its drive placed at the centre (the origin
  // when there is none), the selection's name deleted; the active level active again.
  // False, with the model as it was, on No, a refusing guard or any failure.
  bool MoveSelectionToProxy(LODObject &model, bool allLevels, const char *selection, const char *path,
                            const Vector3P *centre) const;
  // Replaces the proxy of that name in the active level by the model's level of that
  // resolution; the caller's action holds the steps. False when the name is not a proxy
  // name, the model cannot be loaded or a step fails.
  bool ExtractProxy(const char *selection, LODObject &model, float resolution) const;
  // The same in every level holding the proxy (each made active first), the active level
  // active again at the end; false at the first failure.
  bool ExtractProxyAllLods(const char *selection, LODObject &model) const;
  // Places the copy (a proxy model's level) where the proxy triangle of that name stands
  // in the active level and replaces the triangle by it: false when the name has no face
  // or a step fails.
  bool InsertProxyContent(ObjectData copy, LODObject &model, const char *selection) const;

private:
  bool Run(CICommand *command) const;
};

// Creates each missing folder of the file's path from the top down; false when one
// cannot be made.
bool MakeFoldersOf(const char *path);
