// Main command 3: an item opened by its file name.
#include "door/open_by_name.h"

#include <string>
#include <vector>

#include "door/input_line.h"
#include "door/pause.h"
#include "door/text_viewer.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr size_t kNameLength = 8;
constexpr size_t kExtensionLength = 4;  // the dot and three letters

// The first record whose name is the answer, or 0. The keys are the ones
// loaded at start-up, as every search takes them: no record is read again.
size_t FindByName(const Call& call, const std::string& name) {
  // Names compare with the code page's letters folded as a to z are.
  const std::string wanted = FoldedCase(name);
  const std::vector<std::string>& keys = call.index.names;
  for (size_t n = 1; n <= keys.size(); ++n) {
    const std::string stored = NameOfKey(keys[n - 1], call.directories.present);
    if (!stored.empty() && FoldedCase(stored) == wanted) return n;
  }
  return 0;
}

}  // namespace

std::string NameOfKey(std::string_view key, bool hasLetter) {
  std::string name = TrimRight(key);
  const size_t cut = (hasLetter ? 1 : 0) + kExtensionLength;
  if (name.size() <= cut) return "";
  name.erase(name.size() - kExtensionLength);
  if (hasLetter) name.erase(0, 1);
  return name;
}

void OpenByNameCommand(Call& call) {
  if (call.screenMode == "ANS") call.state.showMenu = false;
  for (;;) {
    SendText(call.io, call.state.promptStart + call.prompts[29] + " ");
    std::string answer = InputLine(call);
    if (answer.empty()) return;
    answer.resize(std::min(answer.size(), kNameLength));
    if (const size_t n = FindByName(call, answer)) {
      ShowText(call, n, call.state.displayMode);
      if (call.screenMode == "ANS") call.state.showMenu = true;
    } else {
      SendText(call.io, call.state.promptStart + call.prompts[30]);
      Pause(call, 2);
    }
  }
}

}  // namespace nelk
