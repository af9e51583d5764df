// The four colours of COLOR.FIL, for callers in ANSI mode.
#include "door/colour_table.h"

#include <string>

#include "door/field_reader.h"
#include "door/operator_file.h"
#include "platform/host_error.h"

namespace nelk {
namespace {

std::string Colour(const std::string& field) {
  return "\x1b[0;" + field.substr(0, field.find(' ')) + "m";
}

}  // namespace

void LoadColourTable(Call& call) {
  for (size_t n = 1; n < call.colours.size(); ++n) call.colours[n] = Colour("");
  try {
    constexpr std::string_view kName = "COLOR.FIL";
    OperatorFile file(call.drives, kName);
    FieldReader fields(file.lines(), kScreenLineBytes, LogCutLines(call, std::string(kName)));
    std::string field;
    for (size_t n = 1; n < call.colours.size() && fields.ReadField(field); ++n) {
      call.colours[n] = Colour(field);
    }
  } catch (const HostError&) {
    // Colours are a nicety: whatever could not be read keeps its plain reset.
  }
}

void ClearColourTable(Call& call) {
  for (std::string& colour : call.colours) colour.clear();
}

}  // namespace nelk
