// The compiler listing reader: structure layouts from the aggregate layout tables of a listing,
// each member with the offset and length the compiler gave it.
#pragma once

#include <cstdio>
#include <string_view>

// Lines are read in pieces of at most this many characters.
constexpr size_t LISTING_LINE_MAX = 399;
// The 44th character of a member line starts the member's name.
constexpr size_t LISTING_NAME_COLUMN = 44;

// Fills the structure table from the listing; never fails (result 1). The caller has emptied
// the tables.
int ReadListing(std::FILE *file);
int ReadListingText(std::string_view text);
