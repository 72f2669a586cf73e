// Dialog templates built in memory: the DLGTEMPLATE layout with its texts in UTF-16.
#include "classlib/dialogTemplate.hpp"

#include <cstring>

DialogTemplate::DialogTemplate(const char *caption, short x, short y, short cx, short cy, DWORD style)
  : _style(style), _box{x, y, cx, cy}, _caption(caption ? caption : "")
{
}

void DialogTemplate::SetFont(WORD pointSize, const char *face)
{
  _pointSize = pointSize;
  _face = face ? face : "MS Shell Dlg";
  _style |= DS_SETFONT;
}

void DialogTemplate::AppendText(std::vector<WORD> &words, const char *text)
{
  // Texts of the program are in the system code page.
  int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  size_t start = words.size();
  words.resize(start + size_t(length > 0 ? length : 1), 0);
  if (length > 0)
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<wchar_t *>(&words[start]), length);
}

namespace
{
void AppendDword(std::vector<WORD> &words, DWORD value)
{
  words.push_back(LOWORD(value));
  words.push_back(HIWORD(value));
}
} // namespace

void DialogTemplate::AddControl(const char *className, const char *text, WORD id, short x, short y, short cx,
                                short cy, DWORD style, DWORD exStyle)
{
  Control control;
  std::vector<WORD> &w = control.words;
  AppendDword(w, style | WS_CHILD | WS_VISIBLE);
  AppendDword(w, exStyle);
  for (short value : {x, y, cx, cy})
    w.push_back(WORD(value));
  w.push_back(id);
  AppendText(w, className);
  AppendText(w, text ? text : "");
  w.push_back(0);  // no creation data
  _controls.push_back(std::move(control));
}

const DLGTEMPLATE *DialogTemplate::Get()
{
  // Each item starts on a DWORD boundary; the header is 18 bytes plus its texts.
  _image.clear();
  AppendDword(_image, _style);
  AppendDword(_image, 0);
  _image.push_back(WORD(_controls.size()));
  for (short value : _box)
    _image.push_back(WORD(value));
  _image.push_back(0);  // no menu
  _image.push_back(0);  // the standard dialog class
  AppendText(_image, _caption);
  if (_style & DS_SETFONT)
  {
    _image.push_back(_pointSize);
    AppendText(_image, _face);
  }
  for (const Control &control : _controls)
  {
    if (_image.size() % 2)
      _image.push_back(0);
    _image.insert(_image.end(), control.words.begin(), control.words.end());
  }
  _aligned.assign((_image.size() + 1) / 2, 0);
  std::memcpy(_aligned.data(), _image.data(), _image.size() * sizeof(WORD));
  return reinterpret_cast<const DLGTEMPLATE *>(_aligned.data());
}
