// A drop's names as our layer keeps them: the decoded paths of its URIs, already UTF-8.
#include "platform/drop_names.h"

#include <vector>

std::string DroppedFileName(HDROP drop, UINT index) {
    const UINT length = DragQueryFileA(drop, index, nullptr, 0);
    if (length == 0) {
        return {};
    }
    std::vector<char> name(length + 1);
    return DragQueryFileA(drop, index, name.data(), length + 1) > 0 ? std::string(name.data())
                                                                    : std::string();
}
