// A library in the plug-in folder that is no plug-in: it exports something, but not the
// plug-in entry point, so the editor logs it and frees it again.
extern "C" __declspec(dllexport) int NotAPlugin() { return 0; }
