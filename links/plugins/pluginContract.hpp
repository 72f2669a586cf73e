// What the editor and the material editor host fix about plug-in libraries: the entry point
// "MorphekPluginMain" and the interfaces passed across it. Plug-ins are built apart from the
// editor with the same compiler, so the interfaces are abstract classes whose slot order is
// the contract: members are never reordered, and none has a virtual destructor (objects are
// released through their own Release, and a plug-in's objects die in the plug-in).
#pragma once

#include <cstdint>

class LODObject;
class ObjectData;
class Selection;
class SccFunctions;
namespace Viewer
{
class IExternalViewer;
}

class IPluginMenuCommandUpdate;
class IVuzAppSide;

// A command a plug-in puts into a menu; counted references.
class IPluginMenuCommand {
public:
  virtual void Execute() = 0;
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual void Update(IPluginMenuCommandUpdate* update) = 0;
};

// The host's side of one menu item while the plug-in updates it.
class IPluginMenuCommandUpdate {
public:
  virtual void Enable(bool enable) = 0;
  virtual void SetCheck(bool check) = 0;
};

// The material editor inside a plug-in.
class IVuzPluginSide {
public:
  virtual void SetAppSide(IVuzAppSide* appSide) = 0;
  virtual void OpenMaterial(const char* path) = 0;
  // True when a new material file was made in the folder.
  virtual bool CreateMaterial(const char* folder) = 0;
  // The file the last true CreateMaterial made.
  virtual const char* GetCreatedMaterial() = 0;
  // On the viewer link's working thread, before every model update.
  virtual void BeforeViewerUpdate(const ObjectData* source, ObjectData* prepared) = 0;
};

// What the host offers the material editor: preview objects.
class IVuzAppSide {
public:
  virtual void HostAction(int32_t value) = 0;
  virtual bool HostQuery() = 0;
  virtual ObjectData* CreatePrimitivePreview(int32_t kind, int32_t segments, float size, const char* texture,
                                             const char* material) = 0;
  virtual ObjectData* LoadPreviewModel(const char* path, const char* texture, const char* material) = 0;
  virtual void FreePreviewModel(ObjectData* level) = 0;
  virtual void OnClose() {}
};

// The services a general plug-in may ask of the host.
class IPluginGeneralAppSide {
public:
  virtual void ShowInViewer(const ObjectData* level) = 0;                                     // 0
  virtual bool RedrawViewer() = 0;                                                             // 1
  virtual void RequestViewerUpdate() = 0;                                                      // 2
  // The host's source-control project (null: none).
  virtual SccFunctions* GetSccProject() = 0;                                                   // 3
  virtual const char* GetTexturePath() = 0;                                                    // 4
  virtual bool IsViewerConnected() = 0;                                                        // 5
  // The host's link to the external viewer (null: none).
  virtual Viewer::IExternalViewer* GetExternalViewer() = 0;                                    // 6
  virtual void ShowOptions() = 0;                                                              // 7
  virtual void* AddSubMenu(int32_t position, const char* text) = 0;                            // 8
  virtual bool AddMenuCommand(int32_t position, const char* text, IPluginMenuCommand* command) = 0; // 9
  virtual bool AddMenuCommandTo(void* menu, const char* text, IPluginMenuCommand* command) = 0;  // 10
  virtual bool AddPopupMenuCommand(void* menu, const char* text, IPluginMenuCommand* command) = 0; // 11
  virtual void SelectFacesByMaterial(const char* name, bool refreshOnly) = 0;                  // 12
  virtual int32_t CheckReadOnly(const char* path, int32_t flags, void* window) = 0;            // 13
  virtual LODObject* GetLODObject() = 0;                                                       // 14
  virtual ObjectData* GetActiveObjectData() = 0;                                               // 15
  virtual bool SetLODObject(const LODObject* model) = 0;                                       // 16
  virtual bool SetActiveObjectData(const ObjectData* level) = 0;                               // 17
  virtual bool ReplaceSelection(const ObjectData* object, const Selection* selection) = 0;     // 18
  virtual bool BeginAction(const char* name) = 0;                                              // 19
  virtual bool IsFullEditor() = 0;                                                             // 20
  virtual const char* GetConfigString(int32_t id) = 0;                                         // 21
};

// What a general plug-in offers the host.
class IPluginGeneralPluginSide {
public:
  virtual IVuzPluginSide* GetMaterialEditor(int32_t which) = 0;                                // 0
  // False keeps the editor open.
  virtual bool Shutdown() = 0;                                                                 // 1
  virtual void Activate(void* window) = 0;                                                     // 2
  virtual void OnGetLatestVersion() = 0;                                                       // 3
  virtual bool CanReplaceDocument() = 0;                                                       // 4
  virtual void OnDocumentLoaded(const char* path) = 0;                                         // 5
  virtual void OnDocumentSaved(const char* path) = 0;                                          // 6
  // The viewer link reports a finished update.
  virtual void OnViewerUpdated() = 0;                                                          // 7
  virtual void Finish() = 0;                                                                   // 8
  virtual void OnPopupMenu(int32_t menuKind, void* menu, void* window) = 0;                    // 9
  // texts null: the byte size of the array of text pointers needed (0 = none); otherwise
  // fills it and gives the count. The texts stay valid until the call returns.
  virtual int32_t ListDependencies(const char* documentPath, const LODObject* model, const char** texts) = 0; // 10
  // Non-zero when the plug-in consumed the message.
  virtual int32_t PreTranslateMessage(void* message) = 0;                                      // 11
  // Called before the library is freed.
  virtual void Release() = 0;                                                                  // 12
};

// The entry point every general plug-in exports; null refuses loading.
inline constexpr const char* PluginEntryName = "MorphekPluginMain";
using PluginMainFn = IPluginGeneralPluginSide* (*)(IPluginGeneralAppSide* appSide);

// The context menus that ask the plug-ins for items (OnPopupMenu's menu kind).
enum PluginPopupKind : int32_t {
  PopupNamedSelections = 0,
  PopupLodList = 1,
  PopupAnimationList = 2,
  PopupNamedProperties = 3,
};
