#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

/** The data of the host feature with this URI, or null when the host does not offer it. */
template <typename Data>
Data findLv2Feature (const LV2_Feature* const* features, const char* uri)
{
    if (features != nullptr)
        for (auto* const* f = features; *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return static_cast<Data> ((*f)->data);
    return nullptr;
}
