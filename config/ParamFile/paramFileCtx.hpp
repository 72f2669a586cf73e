#pragma once
// A read-only view of a configuration class through a visibility test: member classes
// count, are listed and are found only when the test admits them, values and arrays
// always. Lookups through the view give views with the same test, so the restriction
// follows the caller down the tree.
#include "config/ParamFile/paramFile.hpp"

// The error entry of the view: an empty class on which every lookup fails again.
class ParamEntryCtxError final : public ParamClass
{
public:
  bool IsError() const override { return true; }
  size_t GetOwnSize() const override { return sizeof(*this); }
};
// Built among the program's start-up steps (config/ParamFile/startupSteps67to72.inl).
extern ParamEntryCtxError GParamEntryCtxError;

// Holds no load lock: the caller keeps the class alive.
class ParamEntryCtx
{
  const IParamVisibleTest *_test;
  const ParamEntry *_entry;

public:
  ParamEntryCtx(const IParamVisibleTest &test, const ParamEntry &entry) : _test(&test), _entry(&entry) {}

  const ParamEntry &GetEntryRef() const { return *_entry; }
  const ParamEntry *operator->() const { return _entry; }
  const IParamVisibleTest &GetTest() const { return *_test; }

  // Values and arrays, and the member classes the test admits.
  int32_t GetEntryCount() const;
  // The member at that place among those counted; past them the program stops.
  const ParamEntry &GetEntry(int32_t index) const;
  ParamEntryPtr FindEntryNoInheritance(const char *name) const;
  ParamEntryPtr FindEntry(const char *name) const;
  // A view of the member found, or of the view's error entry after a report.
  ParamEntryCtx operator>>(const char *name) const;

private:
  // Whether a member is counted: values always, classes when the test admits them.
  bool Admits(const ParamClass &cls, int32_t index) const;
};

// Admits a class of the same owner as the class it is looked up in, of no owner, or of
// an owner on the allowed list; every refusal is logged.
class ParamOwnerAccessTest final : public IParamVisibleTest
{
  AutoArray<BankedRString> _allowed;

public:
  void Allow(const char *owner);
  bool IsVisible(const ParamClass &cls, const ParamEntry &member) const override;
  bool IsRootVisible(const ParamClass &cls) const override { return CheckOwner(cls); }
  bool CheckOwner(const ParamEntry &cls) const;
};
