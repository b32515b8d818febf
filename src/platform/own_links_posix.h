#pragma once

#include <string>

#include "platform/owned_handle.h"

namespace marvol::platform {

// The directory ("" the current one) opened name by name, each name opened in the directory
// opened before it and never followed by the system: a link on the way is followed only where
// it belongs to the process's own user or root, as follow_own_links() looks, but with nothing
// left to swap between the look and the open (an account that may write a directory further up
// would otherwise put its link to /etc there meanwhile). A link of another user throws
// marvol::Failure naming target; any other failure gives no handle, errno saying why.
// kOpenIn gives a handle to open files in (it needs only the right to search the directory),
// kList one that also lists it.
enum class DirectoryUse { kOpenIn, kList };
OwnedHandle open_directory_following_own_links(const std::string& directory,
                                               const std::string& target, DirectoryUse use);

}  // namespace marvol::platform
