// The object tools on the proxy root's own drive: "p:" mapped to a temporary folder for the
// test and removed again at its end, the root left at its default.
#include "base/Common/pathname.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "model/faceT.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/ObjectTools/proxyGroups.hpp"
#include "script/ObjectTools/xrefInstances.hpp"
#include "script/tests/objectToolsTestSupport.hpp"

#include <windows.h>
#include <winioctl.h>

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

namespace
{
std::wstring Wide(const std::string &text)
{
  std::wstring wide(text.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), int(wide.size()));
  wide.resize(n > 0 ? size_t(n - 1) : 0);
  return wide;
}

// A drive letter that names a folder while the object lives. Windows keeps such a name
// through DefineDosDevice; Wine's file calls do not follow those names, so under Wine the
// drive is made the way Wine's own configuration makes one, through its mount manager,
// which links the letter to the folder's Unix path in the prefix.
class MappedDrive
{
  wchar_t _letter;
  std::wstring _folder;
  bool _mapped = false, _wine = false;

  // The mount manager's record of a Unix drive, followed by the mount point text.
#pragma pack(push, 1)
  struct UnixDrive
  {
    uint32_t size, type, fsType, serial;
    uint64_t unixDevice;
    wchar_t letter;
    uint16_t mountPointOffset, deviceOffset, labelOffset;
  };
#pragma pack(pop)
  static_assert(sizeof(UnixDrive) == 32);

  static bool DefineUnixDrive(wchar_t letter, uint32_t type, const char *mountPoint)
  {
    HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE) return false;
    std::vector<char> record(sizeof(UnixDrive) + (mountPoint ? std::strlen(mountPoint) + 1 : 0));
    UnixDrive head{};
    head.size = uint32_t(record.size());
    head.type = type;
    head.letter = wchar_t(letter - L'A' + L'a');
    head.mountPointOffset = mountPoint ? uint16_t(sizeof(UnixDrive)) : 0;
    std::memcpy(record.data(), &head, sizeof head);
    if (mountPoint) std::memcpy(record.data() + sizeof head, mountPoint, std::strlen(mountPoint) + 1);
    constexpr DWORD DefineUnixDriveCode =
        CTL_CODE(DWORD('m'), 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
    DWORD returned = 0;
    BOOL done = DeviceIoControl(manager, DefineUnixDriveCode, record.data(), DWORD(record.size()), nullptr, 0,
                                &returned, nullptr);
    CloseHandle(manager);
    return done != FALSE;
  }

public:
  MappedDrive(wchar_t letter, const std::string &folder) : _letter(letter), _folder(Wide(folder))
  {
    const wchar_t root[] = {letter, L':', L'\\', 0};
    if (GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR) return; // a drive of the machine: never replaced
    _wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const wchar_t device[] = {letter, L':', 0};
    if (!_wine)
    {
      _mapped = DefineDosDeviceW(0, device, _folder.c_str()) != FALSE;
      return;
    }
    using UnixName = char *(__cdecl *)(const wchar_t *);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char *mountPoint = unixName ? unixName(_folder.c_str()) : nullptr;
    if (!mountPoint) return;
    _mapped = DefineUnixDrive(letter, DRIVE_FIXED, mountPoint);
    HeapFree(GetProcessHeap(), 0, mountPoint);
  }
  ~MappedDrive()
  {
    if (!_mapped) return;
    const wchar_t device[] = {_letter, L':', 0};
    if (_wine) DefineUnixDrive(_letter, DRIVE_NO_ROOT_DIR, nullptr);
    else DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, device, _folder.c_str());
  }
  MappedDrive(const MappedDrive &) = delete;
  MappedDrive &operator=(const MappedDrive &) = delete;

  bool Mapped() const { return _mapped; }
};

bool DriveExists(wchar_t letter)
{
  const wchar_t root[] = {letter, L':', L'\\', 0};
  return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

TEST(ProxyRootDrive, TheObjectToolsReadAndWriteTheDefaultRootOnAMappedDrive)
{
  ASSERT_STREQ(GetProxyModelRoot(), "p:\\") << "the root stays at its default here";
  if (DriveExists(L'P')) GTEST_SKIP() << "the machine has a drive P: of its own";
  std::string root = FreshFolder("vx_proxy_drive");
  RecordingAppFrame reports;
  {
    MappedDrive drive(L'P', root);
    ASSERT_TRUE(drive.Mapped());
    WriteModel(root + "parts/box.p3d", LatticeModel(1, 0.5f));
    WriteModel(root + "parts/low.p3d", LatticeModel(1, 0.5f, 0.1f));
    ASSERT_TRUE(Pathname::FileExistsText("p:\\parts\\box.p3d")) << "the drive shows the folder";

    ObjectData level;
    AutoArray<RString> boxes;
    for (float x : {0.0f, 1.2f}) boxes.Add(RString(AddProxy(level, "parts\\box", Translation(x, 1, 0)).c_str()));
    std::string low = AddProxy(level, "parts\\low", Translation(9, 0, 9));

    // The parts assembled from the drive: both boxes merged into level 1.
    LODObject stack(0);
    Matrix4P frame;
    CreateLODObjectFromProxies(level, stack, boxes, frame, GetProxyModelRoot(), false, false);
    ASSERT_NE(stack.FindLevelExact(1), -1);
    EXPECT_EQ(stack.Level(stack.FindLevelExact(1))->NPoints(), 2 * 27);

    // Instances name their models below the root.
    std::string instances = root + "instances.cfg";
    ObjectData reference;
    ASSERT_TRUE(WriteXRefInstances(instances.c_str(), level, reference, boxes, GetProxyModelRoot()));
    ParamFile file;
    ASSERT_EQ(file.Parse(instances.c_str()), 0);
    XRefInstances read;
    LoadXRefInstances(file, read);
    ASSERT_EQ(read.Size(), 2);
    EXPECT_STREQ(read[1].model.Data(), "parts\\box.p3d");

    // The graph reads the models from the default root: the sunk part is on the ground,
    // the two boxes touch and form one group.
    level.GetSelection()->SelectAll();
    EXPECT_EQ(CreateProxyGroups(level, "grp", 3, 5), 2);
    EXPECT_EQ(level.GetNamedSelByName("grp000")->NFaces(), 1);
    EXPECT_TRUE(level.GetNamedSelByName("grp000")->FaceSelected(level.FirstFaceOfNamedSel(low.c_str())));
    EXPECT_EQ(level.GetNamedSelByName("grp001")->NFaces(), 2);

    // Recentring rewrites the model on the drive; the group becomes a file there.
    EXPECT_TRUE(CenterProxies(level, boxes, GetProxyModelRoot()));
    LODObject centred;
    ASSERT_EQ(LODObject::Load(centred, (root + "parts/box.p3d").c_str()), 0);
    EXPECT_TRUE(SamePosition(centred.Level(0)->Point(0).Position(), Vector3P(-0.5f, -0.5f, -0.5f)));
    AutoArray<RString> written = CreateProxiesFromGroups(level, "grp", GetProxyModelRoot());
    ASSERT_EQ(written.Size(), 2);
    EXPECT_STREQ(written[1], "p:\\001.p3d");
    EXPECT_TRUE(Pathname::FileExistsText((root + "001.p3d").c_str()));
  }
  EXPECT_FALSE(DriveExists(L'P')) << "the drive is removed at the end";
  EXPECT_TRUE(reports.Texts(RecordingAppFrame::Kind::Warning).empty());
}
} // namespace
