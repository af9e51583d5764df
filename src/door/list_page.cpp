// The page arithmetic of result lists: which positions a page shows, where the next begins.
#include "door/list_page.h"

#include <algorithm>

namespace nelk {

long long PageLast(const ListPaging& paging, long long first) {
  long long last = std::min(first + paging.span, paging.hitCount);
  if (last == paging.hitCount && last - first == paging.span) --last;
  return last;
}

long long NextPageFirst(const ListPaging& paging, long long last) {
  const long long first = last + 1;
  return first > paging.hitCount ? 1 : first;
}

long long PreviousPageFirst(const ListPaging& paging, long long first) {
  long long previous = first - paging.span - 1;
  if (previous == -paging.span) previous = paging.hitCount - paging.span + 2;
  return std::max(previous, 1LL);
}

}  // namespace nelk
