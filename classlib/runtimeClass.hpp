#pragma once
// Run-time classes: a named factory per class, entered in one registry of the process,
// so that the layer can make objects whose classes only the program knows — the
// document, frame and view a template names, and the views of new splitter panes.
//
//   class CMyView : public CView { VX_DECLARE_DYNCREATE(); ... };
//   VX_IMPLEMENT_DYNCREATE(CMyView)           // in the unit
//   CCmdTarget *view = CMyView::ThisClass()->CreateObject();

#include "classlib/windowsHeader.hpp"

class CCmdTarget;

struct CRuntimeClass
{
  const char *_className;
  CCmdTarget *(*_create)();

  // A new object of the class; the caller owns it.
  CCmdTarget *CreateObject() const { return _create(); }
  // The class of that name entered by VX_IMPLEMENT_DYNCREATE, or null.
  static const CRuntimeClass *FromName(const char *name);
};

// Enters a class in the registry; used by VX_IMPLEMENT_DYNCREATE.
struct RuntimeClassEntry
{
  explicit RuntimeClassEntry(const CRuntimeClass *runtimeClass);
};

#define VX_DECLARE_DYNCREATE() \
public:                        \
  static const CRuntimeClass *ThisClass()

#define VX_IMPLEMENT_DYNCREATE(CLASS)                                                          \
  const CRuntimeClass *CLASS::ThisClass()                                                      \
  {                                                                                            \
    static const CRuntimeClass info{#CLASS, []() -> CCmdTarget * { return new CLASS; }};       \
    return &info;                                                                              \
  }                                                                                            \
  static const RuntimeClassEntry vxRuntimeClassEntry##CLASS(CLASS::ThisClass());
