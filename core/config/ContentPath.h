#pragma once
// The file a resource path names, for content error lines.
#include <string>

#include "host/resources.h"

namespace fh {

inline std::string ContentPath(const std::string& resourcePath) {
    if (auto full = host::Resources::Locate(resourcePath)) return *full;
    return host::Resources::Root() + "/" + resourcePath;
}

}  // namespace fh
