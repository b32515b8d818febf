#pragma once

// Shared by the Windows files of the platform layer only.

#include <windows.h>

#include <string>

#include "platform/owned_handle.h"

namespace marvol::platform {

// A name as the program holds it (bytes in the console's OEM code page, code page 437 on a US
// system, as a DOS sysop's configuration has them) in the wide form the system's calls take.
std::wstring wide_name(const std::string& name);

// A wide name or system text back in the OEM code page, for reasons shown on the console.
std::string oem_text(const std::wstring& text);

// "PATH: WHAT: the system's text for error", the reason a failed system call gives.
std::string windows_error_reason(const std::string& path, const std::string& what, DWORD error);

// The system handle behind a C runtime file descriptor.
HANDLE handle_of(int descriptor);

// A C runtime descriptor that takes the handle over (flags as _open_osfhandle takes them), so that
// closing the descriptor closes it; -1, the handle still owned, when the runtime gives none.
int descriptor_taking(OwnedHandle& handle, int flags);

}  // namespace marvol::platform
