#pragma once
// The UV editor's two modeless dialogs: the manual transform (465), which hands typed
// offsets, rotations and scales about a chosen centre to its owner for preview or apply, and
// the texture lightness (459), which sets the background's brightness, contrast and the
// black-on-white colour mode through its owner.

#include "classlib/dialog.hpp"
#include "tools/uv/uvTransformExport.hpp"

class IDlgUVManualTransform
{
public:
  virtual void ApplyManualTransform(const UVManualTransform &parameters, bool preview) = 0;

protected:
  ~IDlgUVManualTransform() = default;
};

class IDlgUVTexturePropNotify
{
public:
  virtual int32_t GetBrightness() = 0;
  virtual int32_t GetContrast() = 0;
  virtual bool IsBlackOnWhite() = 0;
  virtual void SetBrightness(int32_t value) = 0;
  virtual void SetContrast(int32_t value) = 0;
  virtual void ResetLightness() = 0;
  virtual void SetBlackOnWhite(bool on) = 0;

protected:
  ~IDlgUVTexturePropNotify() = default;
};

class DlgUVManualTransform : public CDialog
{
public:
  explicit DlgUVManualTransform(IDlgUVManualTransform *owner);
  // Creates the window centred on the parent unless it is open, and shows it.
  void Open(CWnd *parent);
  bool IsOpen() const { return _hWnd != nullptr; }
  // The parameters the controls hold now.
  UVManualTransform Read() const;

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

private:
  // u/v for offset and scale, the angle for rotation, the centre edits for "Other...".
  void EnableEdits() const;
  IDlgUVManualTransform *_owner;
  UVManualTransform _values;
};

class DlgUVTextureProp : public CDialog
{
public:
  explicit DlgUVTextureProp(IDlgUVTexturePropNotify *owner);
  // Opens the dialog centred on the parent, or closes it when it is open.
  void Toggle(CWnd *parent);
  bool IsOpen() const { return _hWnd != nullptr; }

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
  void OnOK() override {}
  void OnCancel() override;

private:
  void ShowValues() const;
  IDlgUVTexturePropNotify *_owner;
};
