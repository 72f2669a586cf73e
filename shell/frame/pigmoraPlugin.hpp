#pragma once
// The material editor bridge: the editor's side of a plug-in's material editor. The frame
// makes one with the first material editor a loaded plug-in offers; the editor opens
// material files through it (files from other programs, the resource library), asks it
// for new materials, shows it every model on its way to the viewer, and builds the preview
// objects the material editor asks for (IVuzAppSide).
#include "shell/frame/viewerControl.hpp"

#include "links/plugins/pluginContract.hpp"

// Where a material file that another program hands over is opened: the material editor
// bridge implements it; without one the frame refuses such requests.
class IMaterialEditorPort
{
public:
  virtual void OpenMaterial(const char *path) = 0;
  // A new material file in the folder, named and written by the editor; false when the
  // editor offers none.
  virtual bool CreateMaterial(const char *) { return false; }

protected:
  ~IMaterialEditorPort() = default;
};

class CPigmoraPlugin final : public IVuzAppSide, public IMaterialEditorPort, public IViewerUpdateHook
{
public:
  // The preview kinds of CreatePrimitivePreview.
  enum PreviewKind : int32_t
  {
    PreviewSphere = 0,
    PreviewBox = 1,
    PreviewPlane = 2,
    PreviewCylinder = 3,
  };

  CPigmoraPlugin() = default;
  CPigmoraPlugin(const CPigmoraPlugin &) = delete;
  CPigmoraPlugin &operator=(const CPigmoraPlugin &) = delete;

  // Binds the material editor (null: none) and hands it this object.
  void Bind(IVuzPluginSide *editor);
  IVuzPluginSide *Editor() const { return _editor; }

  // IVuzAppSide. The levels returned belong to the caller, who hands them back to
  // FreePreviewModel.
  void HostAction(int32_t) override {}
  bool HostQuery() override { return false; }
  // A sphere, box, plane or cylinder of the size (null for another kind) with every face
  // given the texture and material when they are given, edges sharper than 45 degrees
  // made sharp and the normals computed.
  ObjectData *CreatePrimitivePreview(int32_t kind, int32_t segments, float size, const char *texture,
                                     const char *material) override;
  // The active level of the model file with texture and material on every face when
  // given, normals computed, nothing selected; null when the file does not load.
  ObjectData *LoadPreviewModel(const char *path, const char *texture, const char *material) override;
  void FreePreviewModel(ObjectData *level) override;

  // IMaterialEditorPort.
  void OpenMaterial(const char *path) override;
  bool CreateMaterial(const char *folder) override;
  // The file the last successful CreateMaterial made (empty without an editor).
  const char *CreatedMaterial() const;

  // IViewerUpdateHook, on the editor's thread, which asked for the update.
  void BeforeViewerUpdate(const ObjectData *source, ObjectData *prepared) override;

private:
  IVuzPluginSide *_editor = nullptr;
};
