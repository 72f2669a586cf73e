// Image lists from bitmaps with a mask colour, and the common controls' registration.
#include "classlib/imageList.hpp"

#include "classlib/resources.hpp"

#include <mutex>
#include <utility>

// Builds an image list from a bitmap and keeps its handle in _list until it is destroyed or
// detached. The resource overload goes through the handle overload, which goes through Create, so
// the common controls are registered first and an earlier list is destroyed.
void EnsureCommonControls()
{
  static std::once_flag once;
  std::call_once(once, [] {
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                ICC_DATE_CLASSES};
    ::InitCommonControlsEx(&init);
  });
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
  EnsureCommonControls();
  DeleteImageList();
  _list = ImageList_Create(cx, cy, flags, initial, grow);
  return _list != nullptr;
}

BOOL CImageList::CreateFromBitmap(HBITMAP bitmap, int cx, COLORREF mask)
{
  BITMAP info = {};
  // The width test also guards the division below.
  if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info) || cx <= 0)
    return FALSE;
  // A bitmap 64 wide with cx 16 starts with room for 4 pictures.
  if (!Create(cx, info.bmHeight, ILC_COLOR32 | ILC_MASK, info.bmWidth / cx, 4))
    return FALSE;
  if (AddMasked(bitmap, mask) < 0)
  {
    DeleteImageList();
    return FALSE;
  }
  return TRUE;
}

BOOL CImageList::CreateFromBitmap(UINT bitmapId, int cx, COLORREF mask)
{
  HBITMAP bitmap = LoadBitmapResource(bitmapId);
  BOOL made = CreateFromBitmap(bitmap, cx, mask);
  // The image list holds its own copy of the pixels.
  if (bitmap)
    ::DeleteObject(bitmap);
  return made;
}

BOOL CImageList::DeleteImageList()
{
  // Detaching clears _list first, so a repeated call returns FALSE.
  HIMAGELIST list = Detach();
  return list && ImageList_Destroy(list);
}

HIMAGELIST CImageList::Detach() { return std::exchange(_list, nullptr); }
