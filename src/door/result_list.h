// Result lists: the hits question, the list page by page, and the list of all items.
#pragma once

#include <string_view>

#include "door/call.h"

namespace nelk {

/// After a search with hits: asks whether to show the list (keys in prompt
/// line 4; Enter shows it too) and shows it, or sets showAreaList when the
/// caller declines.
void HitsQuestion(Call& call, bool& showAreaList);

/// Shows the hit list under the heading page by page until the caller leaves
/// it; an item chosen by its number is shown by the text viewer.
void ResultList(Call& call, std::string_view heading, std::string_view mode);

/// Main command 2: every item in the hit list, shown as a result list.
void ListAllCommand(Call& call);

}  // namespace nelk
