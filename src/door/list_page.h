// The page arithmetic of result lists: which positions a page shows, where the next begins.
#pragma once

#include <cstddef>

namespace nelk {

/// Positions on a list page: a full page shows span + 1 items (the screen
/// length minus 5, plus 1).
struct ListPaging {
  long long hitCount;
  long long span;
};

/// The last position of the page that begins at first: first + span, or the
/// end of the list; a final page that would be exactly full shows one item
/// fewer, so the last item comes alone on the next page.
long long PageLast(const ListPaging& paging, long long first);

/// The first position of the next page (back to 1 after the end).
long long NextPageFirst(const ListPaging& paging, long long last);

/// The first position of the previous page; from the first page it is the
/// end of the list.
long long PreviousPageFirst(const ListPaging& paging, long long first);

}  // namespace nelk
