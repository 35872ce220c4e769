// The structure layouts that an ELF file's DWARF describes, read with libdwfl so that the
// relocations of an object or a kernel module are applied, as a tree the listing writer lays
// out. elfutils stays behind this header.
#pragma once

#include "tools/zelvon-layout/layout_types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DwarfLayouts {
  public:
    // Reads the file at `path`. On failure returns null and sets `error` to a message for the
    // user (without the file name): a missing or unreadable file, one that is not ELF, an ELF
    // without debug information, debug information that cannot be read.
    static std::unique_ptr<DwarfLayouts> Open(const std::string &path, std::string *error);
    // The same for a file image in memory (the image is copied).
    static std::unique_ptr<DwarfLayouts> OpenImage(std::string_view image, std::string *error);
    ~DwarfLayouts();

    // Every tag a table can be written under, in ascending order: the named structures and
    // unions, and the typedef names of anonymous ones. When debug information defines a tag
    // more than once (each compilation unit has its own copy), the first definition counts.
    const std::vector<std::string> &Tags() const;
    // The layout of the structure or union `tag`, or null when no table has that tag.
    const LayoutType *Find(const std::string &tag);
    // Structures whose tags cannot head a table (too long, or with blanks).
    size_t UnlistableTags() const;

  private:
    struct Impl;
    explicit DwarfLayouts(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
