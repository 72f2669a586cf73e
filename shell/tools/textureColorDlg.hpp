#pragma once
// The colour dialog of procedural colour textures: the platform's colour dialog, fully
// expanded, with the panel of template 471 below it whose "Texture type:" combo box
// offers the type tags. _tag holds the tag shown and, after OK, the one chosen.

#include "classlib/windowsHeader.hpp"

#include <string>

class CWnd;

class DlgTextureColor
{
public:
  DlgTextureColor(COLORREF initial, std::string tag, CWnd *parent = nullptr);
  // IDOK or IDCANCEL; scripted answers key it by template 471.
  INT_PTR DoModal();
  COLORREF GetColor() const { return _color; }

  COLORREF _color;
  std::string _tag;

private:
  static UINT_PTR CALLBACK Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  CWnd *_parent;
  HWND _panel = nullptr;
};
